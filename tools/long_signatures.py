#!/usr/bin/env python3
"""Lists the function definitions that take at least a given number of
parameters.

Usage: python3 tools/long_signatures.py [LIMIT [PATH ...]]
LIMIT defaults to 9 parameters; PATH (files or folders) to mod, common,
frontend, toolbox and opt. Run from the source root. A definition is what
tools/long_functions.py takes for a function (a brace at namespace or class
scope after a parenthesised head); its parameters are the top-level commas
of the head's outermost parentheses plus one, none for `()` or `(void)`.
Declarations without a body are not counted."""
import os, re, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_functions import strip, KEYWORDS, SCOPES  # noqa: E402


def parameter_count(head):
    """The parameters of the first parenthesised list after the name."""
    start = head.find('(')
    if start < 0:
        return None
    depth, angle, count, seen, i = 0, 0, 0, False, start
    for i in range(start, len(head)):
        c = head[i]
        if c in '([{':
            depth += 1
            if depth == 1:
                continue
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                break
        elif depth == 1 and c == '<':
            angle += 1
        elif depth == 1 and c == '>' and angle > 0:
            angle -= 1
        elif depth == 1 and angle == 0 and c == ',':
            count += 1
            continue
        if depth >= 1 and not c.isspace():
            seen = True
    inside = head[start + 1:i].strip()
    if inside in ('', 'void'):
        return 0
    return count + 1 if seen else 0


def definitions(path):
    """(parameter count, name, line) for each function definition."""
    text = strip(open(path, encoding='utf-8', errors='replace').read())
    stack, prefix, paren, line, found = [], [], 0, 1, []
    prefix_line = 1
    for c in text:
        if c == '\n':
            line += 1
        in_fn = any(k == 'fn' for k, _ in stack)
        if c == '(':
            paren += 1
        elif c == ')':
            paren -= 1
        if c == '{' and paren == 0 and not in_fn:
            flat = ' '.join(''.join(prefix).split())
            kind = 'block'
            if SCOPES.match(flat) and not re.search(r'\)\s*(const\s*)?$', flat):
                kind = 'scope'
            elif '(' in flat and not re.search(r'(^|[^=!<>])=\s*$', flat) and not re.search(
                    r'(^|[^=!<>])=[^=].*$', flat.replace('operator=', 'operator').replace('==', '')
                    .replace('!=', '').replace('<=', '').replace('>=', '')):
                name = flat.split('(')[0].split()
                if name and name[-1] not in KEYWORDS:
                    kind = 'fn'
                    n = parameter_count(flat)
                    if n is not None:
                        found.append((n, name[-1].lstrip('*&'), prefix_line))
            stack.append((kind, line))
            prefix = []
            continue
        if c == '{':
            stack.append(('inner', line))
            prefix = []
            continue
        if c == '}':
            if stack:
                stack.pop()
            prefix = []
            continue
        if c == ';' and paren == 0:
            prefix = []
            continue
        if not prefix and not c.isspace():
            prefix_line = line
        if prefix or not c.isspace():
            prefix.append(c)
    return found


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 9
    roots = sys.argv[2:] or ['mod', 'common', 'frontend', 'toolbox', 'opt']
    rows = []
    for root in roots:
        paths = [root] if os.path.isfile(root) else [
            os.path.join(d, f) for d, dirs, files in sorted(os.walk(root))
            for f in sorted(files) if f.endswith(('.cpp', '.h', '.cc', '.hpp', '.c'))]
        for p in paths:
            for n, name, start in definitions(p):
                if n >= limit:
                    rows.append((n, name, f'{p}:{start}'))
    rows.sort(key=lambda r: (-r[0], r[2]))
    for n, name, where in rows:
        print(f'{n:5d}  {name}  {where}')
    print(f'{len(rows)} function definitions with {limit} or more parameters')


if __name__ == '__main__':
    main()
