#!/usr/bin/env python3
"""Regenerates the option families into a temporary folder and fails on any
difference with the sources under opt/: a generated file edited by hand, a
generator change not run, or a generated file left behind by a removed option.

Usage: gen_option_families_test.py REPOSITORY_ROOT
"""
import difflib
import importlib.util
import os
import subprocess
import sys
import tempfile


def load_generator(script):
    sys.dont_write_bytecode = True  # leave no cache in the source tree
    spec = importlib.util.spec_from_file_location("gen_option_families", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def generated_files(root, first_line):
    """Paths (relative to root) of the files under root/opt that say they are generated."""
    found = set()
    for folder, _, files in os.walk(os.path.join(root, "opt")):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                if f.readline().rstrip("\n") == first_line:
                    found.add(os.path.relpath(path, root))
    return found


def main():
    root = os.path.abspath(sys.argv[1])
    script = os.path.join(root, "tools", "gen_option_families.py")
    generator = load_generator(script)
    failures = []
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, script, "--out-root", out], check=True)
        fresh = generated_files(out, generator.GENERATED_LINE)
        if not fresh:
            failures.append("the generator wrote no file marked as generated")
        checked_in = generated_files(root, generator.GENERATED_LINE)
        for rel in sorted(fresh - checked_in):
            failures.append("%s: missing or not marked as generated in the sources" % rel)
        for rel in sorted(checked_in - fresh):
            failures.append("%s: marked as generated but the generator no longer writes it" % rel)
        for rel in sorted(fresh & checked_in):
            with open(os.path.join(out, rel), encoding="utf-8") as f:
                want = f.readlines()
            with open(os.path.join(root, rel), encoding="utf-8") as f:
                have = f.readlines()
            if want != have:
                diff = difflib.unified_diff(have, want, "sources/" + rel, "generated/" + rel, n=1)
                failures.append("%s differs:\n%s" % (rel, "".join(list(diff)[:40])))
    for line in failures:
        print("FAIL: " + line)
    if failures:
        print("Run %s from the repository root and commit its output." % generator.COMMAND)
        return 1
    print("%d generated files match" % len(fresh))
    return 0


if __name__ == "__main__":
    sys.exit(main())
