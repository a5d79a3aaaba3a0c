#!/usr/bin/env python3
"""Fails when a header's include guard is not named after the header's path,
so that a header moved to another folder does not keep the guard of the
folder it left (and two headers of one name in two folders never share one).

A header outside libkova/ is guarded by QUORVEL_ and its path from the
repository root, upper case, every character other than a letter or a digit
written as '_' (common/math/fourier/carr.h: QUORVEL_COMMON_MATH_FOURIER_CARR_H).
The numerical library's headers, included as "kova/<name>.h", are guarded by
their file name alone (libkova/include/kova/kova_fft.h: KOVA_FFT_H). The
guard is the first directive of the header, an #ifndef followed by the
#define of the same name, and its #endif the last line that is not blank or
a comment, so that no declaration lies outside it.

Usage: include_guards_test.py REPOSITORY_ROOT
Prints every header whose guard is not the one it should have.

The headers are found on the file system, so that the check runs the same in
a checkout and in an unpacked release archive: every .h and .hpp below the
root, leaving out hidden folders and build trees (a folder named build or
build-*, or one that holds a CMakeCache.txt).
"""
import os
import pathlib
import re
import sys

IFNDEF = re.compile(r"^#\s*ifndef\s+(\w+)\s*$")
DEFINE = re.compile(r"^#\s*define\s+(\w+)\s*$")


def expected(path: str) -> str:
    if path.startswith("libkova/"):
        return re.sub(r"[^A-Za-z0-9]", "_", pathlib.PurePosixPath(path).stem).upper() + "_H"
    return "QUORVEL_" + re.sub(r"[^A-Za-z0-9]", "_", path).upper()


def code_lines(text: str):
    """The lines of text that are not blank or a comment, stripped."""
    out = []
    in_block = False
    for line in text.splitlines():
        stripped = line.strip()
        if in_block:
            in_block = "*/" not in stripped
            continue
        if not stripped or stripped.startswith("//"):
            continue
        if stripped.startswith("/*"):
            in_block = "*/" not in stripped
            continue
        out.append(stripped)
    return out


def guard_problem(text: str, want: str):
    """What is wrong with the guard of a header whose guard should be want:
    the first line that is not blank or a comment must be "#ifndef <want>",
    the next such line "#define <want>" and the last such line an #endif.
    None when the guard is sound."""
    lines = code_lines(text)
    first = IFNDEF.match(lines[0]) if lines else None
    second = DEFINE.match(lines[1]) if len(lines) > 1 else None
    if first is None or second is None or first.group(1) != second.group(1):
        return f"no #ifndef and #define of one name before the first declaration, should be {want}"
    if first.group(1) != want:
        return f"guard {first.group(1)}, should be {want}"
    if not re.match(r"^#\s*endif\b", lines[-1]):
        return f"declarations after the #endif of the guard {want}"
    return None


def is_build_tree(folder: pathlib.Path, name: str) -> bool:
    return name == "build" or name.startswith("build-") or (folder / "CMakeCache.txt").exists()


def source_headers(root: pathlib.Path):
    """The headers of the source tree, as paths from root with '/'."""
    found = []
    for folder, subfolders, files in os.walk(root):
        here = pathlib.Path(folder)
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not is_build_tree(here / d, d))
        for f in files:
            if f.endswith((".h", ".hpp")):
                found.append((here / f).relative_to(root).as_posix())
    return sorted(found)


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    headers = source_headers(root)
    if not headers:
        print("no headers found under", root)
        return 1
    bad = 0
    for path in headers:
        text = (root / path).read_text(errors="replace")
        problem = guard_problem(text, expected(path))
        if problem is not None:
            print(f"{path}: {problem}")
            bad += 1
    print(f"{len(headers)} headers, {bad} without a guard named after their path around them")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
