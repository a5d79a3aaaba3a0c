#!/usr/bin/env python3
"""Fails when two method files under mod/ have the same body once names are
set aside: such a pair is one method written twice, and belongs in one file
over one function (taking a flag where the two records differ).

A method file is a source that defines a PricingMethod record. Its body is
compared after removing comments, preprocessor lines and the text of string
and character literals, and after replacing, inside every identifier, the
file's own names: the model's folder name (also without its dimension suffix,
KOU1D -> KOU), the pricing's folder name and its family part, and the names
of the records the file defines, case-insensitively. Numbers,
operators, calls and every other name are compared as written.

Usage: method_copies_test.py REPOSITORY_ROOT
Prints every group of files found alike; fails when the pairs they form
exceed ALLOWED_PAIRS.
"""
import collections
import itertools
import pathlib
import re
import sys
import tempfile

# Pairs of alike method files the tree may still hold. Lower it as pairs are
# merged; never raise it.
ALLOWED_PAIRS = 0

RECORD = re.compile(r"^PricingMethod\s+(\w+)\s*=", re.MULTILINE)
TOKEN = re.compile(
    r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"
              |(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"
              |'(?:\\.|[^'\\\n])*')
  | (?P<pp>^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[\w.]|[eEpP][+-])*)
  | (?P<space>\s+)
  | (?P<punct>.)
    """,
    re.VERBOSE | re.DOTALL | re.MULTILINE,
)


def own_names(path: pathlib.Path, root: pathlib.Path, records):
    """The names a method file may carry that say only whose method it is."""
    parts = path.relative_to(root / "mod").parts
    names = set(records)
    if len(parts) >= 2:
        model = parts[0]
        names.add(model)
        short = re.sub(r"\d+D$", "", model)
        if len(short) >= 3:
            names.add(short)
    if len(parts) >= 3:
        pricing = parts[1]
        names.add(pricing)
        if parts[0] and pricing.upper().startswith(parts[0].upper() + "_"):
            family = pricing[len(parts[0]) + 1:]
            if len(family) >= 3:
                names.add(family)
    # Longest first, so that a record name is replaced before the model's.
    ordered = sorted({n for n in names if n}, key=len, reverse=True)
    return re.compile("|".join(re.escape(n) for n in ordered), re.IGNORECASE)


def normalised(text: str, names) -> str:
    out = []
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind in ("comment", "space", "pp"):
            continue
        if kind == "delim":  # only inside a raw string, never the last group
            continue
        token = match.group(0)
        if match.group("string") is not None:
            out.append('"' if token.endswith('"') else "'")
        elif kind == "ident":
            out.append(names.sub("@", token))
        else:
            out.append(token)
    return " ".join(out)


def method_files(root: pathlib.Path):
    for path in sorted((root / "mod").rglob("*.cpp")):
        text = path.read_text(encoding="utf-8", errors="replace")
        records = RECORD.findall(text)
        if records:
            yield path, text, records


def alike_groups(root: pathlib.Path):
    groups = collections.defaultdict(list)
    for path, text, records in method_files(root):
        body = normalised(text, own_names(path, root, records))
        groups[body].append(path.relative_to(root))
    return [sorted(files) for files in groups.values() if len(files) > 1]


# Three method files: the first two differ only in their own names, strings
# and comments; the third also in a flag. Only the first two are alike.
SELF_TEST_FILES = {
    "mod/AAA1D/AAA1D_STD/cf_aaa.cpp": """// Call under AAA.
#include "mod/AAA1D/AAA1D_STD/aaa1d_std.h"
namespace {
int CALC_AAA1D_STD_CF_Aaa(void *Opt, void *Mod, PricingMethod *met) {
  return aaa1d_std_kit(Opt, Mod, met, /*put=*/false, "CF_Aaa");
}
}  // namespace
PricingMethod AAA1D_STD_CF_Aaa = quorvel_method("CF_Aaa", CALC_AAA1D_STD_CF_Aaa);
""",
    "mod/BBB2D/BBB2D_STD/cf_bbb.cpp": """// Call under BBB, same kit.
#include "mod/BBB2D/BBB2D_STD/bbb2d_std.h"
namespace {
int CALC_BBB2D_STD_CF_Bbb(void *Opt, void *Mod, PricingMethod *met) {
  return bbb2d_std_kit(Opt, Mod, met, false, R"(CF_Bbb)");
}
}  // namespace
PricingMethod BBB2D_STD_CF_Bbb = quorvel_method("CF_Bbb", CALC_BBB2D_STD_CF_Bbb);
""",
    "mod/AAA1D/AAA1D_STD/cf_aaa_put.cpp": """// Put under AAA.
#include "mod/AAA1D/AAA1D_STD/aaa1d_std.h"
namespace {
int CALC_AAA1D_STD_CF_AaaPut(void *Opt, void *Mod, PricingMethod *met) {
  return aaa1d_std_kit(Opt, Mod, met, true, "CF_AaaPut");
}
}  // namespace
PricingMethod AAA1D_STD_CF_AaaPut = quorvel_method("CF_AaaPut", CALC_AAA1D_STD_CF_AaaPut);
""",
}


def self_test() -> bool:
    """The comparison finds the known pair of a small tree, and only it."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in SELF_TEST_FILES.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        found = [[str(p) for p in g] for g in alike_groups(root)]
    expected = [["mod/AAA1D/AAA1D_STD/cf_aaa.cpp", "mod/BBB2D/BBB2D_STD/cf_bbb.cpp"]]
    if found != expected:
        print(f"self-test: found {found}, expected {expected}")
        return False
    return True


def main(argv) -> int:
    root = pathlib.Path(argv[1])
    if not self_test():
        return 1
    groups = sorted(alike_groups(root))
    pairs = sum(len(list(itertools.combinations(g, 2))) for g in groups)
    for group in groups:
        print("alike: " + "  ".join(str(p) for p in group))
    print(f"{pairs} pairs of alike method files in {len(groups)} groups "
          f"(allowed: {ALLOWED_PAIRS})")
    if pairs > ALLOWED_PAIRS:
        print("merge each group into one file over one function, or lower the copies")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
