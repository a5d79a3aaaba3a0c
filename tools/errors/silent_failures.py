#!/usr/bin/env python3
"""Lists failure returns that leave no reason line.

A failure return is `return COMPUTATION_FAILED;` or `return 1;` in a source
under the given folders (default: mod).  It is silent unless one of the
WINDOW lines before it (stopping at the end of an earlier function) prints
through Fprintf(0, ...) or carries the comment `reason printed by the callee`
for a callee that already printed why it failed.  The option checks of the
methods (CHK_OPT_...) are left out: their 1 means "not offered for this
option", which the menus and the batch reader act on, not a failure.

Usage: tools/errors/silent_failures.py [--count] [DIR ...]
"""
import os
import re
import sys

WINDOW = 6
RETURN = re.compile(r"\breturn\s+(COMPUTATION_FAILED|1)\s*;")
REASON = re.compile(r"\bFprintf\(|reason printed by the callee")
# A definition starts at the first column with a word (not a brace, a
# comment or a preprocessor line).
DEFINITION = re.compile(r"^[A-Za-z_]")
OPTION_CHECK = re.compile(r"\bCHK_OPT_\w*\(")


def silent_returns(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    function = ""
    for i, line in enumerate(lines):
        if DEFINITION.match(line):
            function = line
        if not RETURN.search(line):
            continue
        if OPTION_CHECK.search(function):
            continue
        if REASON.search(line):
            continue
        ok = False
        for j in range(i - 1, max(-1, i - 1 - WINDOW), -1):
            if lines[j].startswith("}"):
                break
            if REASON.search(lines[j]):
                ok = True
                break
        if not ok:
            yield i + 1, line.strip()


def main(argv):
    count_only = "--count" in argv
    dirs = [a for a in argv if not a.startswith("--")] or ["mod"]
    n = 0
    for d in dirs:
        for root, _, files in sorted(os.walk(d)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                for lineno, text in silent_returns(path):
                    n += 1
                    if not count_only:
                        print(f"{path}:{lineno}: {text}")
    print(f"silent failure returns: {n}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
