"""Fails when a source indexes a parameter or result list by a bare number
(Par[2], Res[0]): every position has a name, so that a reordered list cannot
silently read the wrong entry.

Method and option sources under mod/ and opt/ hold none. Tests and benchmarks
read a record's entries by label through tests/catalogue_lookup.h (par_of,
res_of); the numbered reads they still hold are counted against
ALLOWED_IN_TESTS, which is lowered as they are mended and never raised."""
import pathlib
import re
import sys

PATTERN = re.compile(r"\b(Par|Res)\s*\[\s*\d+\s*\]")

# Numbered reads left in tests/ and bench/.
ALLOWED_IN_TESTS = 925


def numbered(root: pathlib.Path, folders):
    found = []
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".inc") or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                for _ in PATTERN.finditer(line):
                    found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
    return found


def main(root: pathlib.Path) -> int:
    failed = False
    sources = numbered(root, ("mod", "opt"))
    for line in sources:
        print(line)
    if sources:
        print(f"{len(sources)} numbered parameter or result indices: give each position a name")
        failed = True
    tests = numbered(root, ("tests", "bench"))
    print(f"{len(tests)} numbered parameter or result indices in tests and benchmarks "
          f"(allowed: {ALLOWED_IN_TESTS})")
    if len(tests) > ALLOWED_IN_TESTS:
        for line in tests:
            print(line)
        print("read them by label (tests/catalogue_lookup.h: par_of, res_of)")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
