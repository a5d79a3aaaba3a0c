"""Fails when a method or option source indexes its parameter or result list
by a bare number (Par[2], Res[0]): every position has a name, so that a
reordered list cannot silently read the wrong entry."""
import pathlib
import re
import sys

PATTERN = re.compile(r"\b(Par|Res)\s*\[\s*\d+\s*\]")


def main(root: pathlib.Path) -> int:
    found = []
    for folder in ("mod", "opt"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                if PATTERN.search(line):
                    found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} numbered parameter or result indices: give each position a name")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
