#!/usr/bin/env python3
"""Lists the functions whose body (the lines between the line of its opening
brace and the line of its closing brace) is longer than a limit.

Usage: python3 tools/long_functions.py [LIMIT [PATH ...]]
LIMIT defaults to 100 lines; PATH (files or folders) to mod, common, opt,
libkova, frontend and toolbox. Run from the source root. A function is a
brace at namespace or class scope after a parenthesised head; lambdas and
local classes count as part of the function that holds them."""
import os, re, sys

KEYWORDS = ('if', 'for', 'while', 'switch', 'catch', 'do', 'else', 'return', 'sizeof', 'decltype')
SCOPES = re.compile(r'^\s*(template\s*<.*>\s*)?(namespace|struct|class|union|extern\s+"C"|enum)\b')


def strip(text):
    """Comments, strings and character literals blanked, newlines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(')' + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + re.sub(r'[^\n]', '', text[i:end]))
                i = end
            else:
                out.append(c)
                i += 1
        elif c in '"\'':
            if c == "'" and i > 0 and (text[i - 1].isalnum()):  # digit separator
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def functions(path):
    text = strip(open(path, encoding='utf-8', errors='replace').read())
    # stack entries: (kind, start_line, name)
    stack = []
    prefix = []
    paren = 0
    line = 1
    found = []
    for idx, c in enumerate(text):
        if c == '\n':
            line += 1
        in_fn = any(k == 'fn' for k, _, _ in stack)
        if c == '(':
            paren += 1
        elif c == ')':
            paren -= 1
        if c == '{' and paren == 0 and not in_fn:
            p = ''.join(prefix)
            flat = ' '.join(p.split())
            kind = 'block'
            if SCOPES.match(flat) and not re.search(r'\)\s*(const\s*)?$', flat):
                kind = 'scope'
            elif '(' in flat and not re.search(r'(^|[^=!<>])=\s*$', flat) and not re.search(r'(^|[^=!<>])=[^=].*$', flat.replace('operator=', 'operator').replace('==', '').replace('!=', '').replace('<=', '').replace('>=', '')):
                head = flat.split('(')[0].split()
                if head and head[-1] not in KEYWORDS:
                    kind = 'fn'
            elif flat == '' or flat.endswith(':'):
                kind = 'block'
            stack.append((kind, line, flat))
            prefix = []
            continue
        if c == '{':
            stack.append(('inner', line, ''))
            prefix = []
            continue
        if c == '}':
            if stack:
                kind, start, flat = stack.pop()
                if kind == 'fn':
                    name = re.findall(r'([~\w:]+(?:<[^()]*>)?|operator\W+)\s*$', flat.split('(')[0])
                    found.append((line - start - 1, name[0] if name else flat[:40], start))
            prefix = []
            continue
        if c == ';' and paren == 0:
            prefix = []
            continue
        prefix.append(c)
    return found


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    roots = sys.argv[2:] or ['mod', 'common', 'opt', 'libkova', 'frontend', 'toolbox']
    rows = []
    for root in roots:
        if os.path.isfile(root):
            for n, name, start in functions(root):
                if n > limit:
                    rows.append((n, name, f'{root}:{start}'))
            continue
        for d, dirs, files in os.walk(root):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(('.cpp', '.h', '.cc', '.hpp', '.c')):
                    p = os.path.join(d, f)
                    for n, name, start in functions(p):
                        if n > limit:
                            rows.append((n, name, f'{p}:{start}'))
    rows.sort(key=lambda r: (-r[0], r[2]))
    for n, name, where in rows:
        print(f'{n:5d}  {name}  {where}')
    print(f'{len(rows)} functions with a body over {limit} lines')


if __name__ == '__main__':
    main()
