#!/usr/bin/env python3
"""Capture what quorvel-cli prints for every pair of the accuracy table at its
defaults, so that a refactor can be checked byte for byte.

  capture_outputs.py BUILD_DIR OUT_DIR [--jobs N] [--model GLOB]
  capture_outputs.py --compare DIR_BEFORE DIR_AFTER

Each pair runs in its own scratch folder from a batch file that selects the
asset, model, option and method and sets nothing else. The standard output,
the standard error, the exit status and quorvel.out are written to one file
per pair; the two lines that name the build's data and help folders are left
out, and the build folder in echoed paths is masked, since they differ
between build trees. --compare lists the pairs whose
files differ and exits 1 when any does.
"""
import argparse
import concurrent.futures
import fnmatch
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def asset_labels():
    labels = {}
    pattern = re.compile(r'\{"([A-Za-z_]+)",\s*\w+,\s*\w+,\s*\w+,\s*\'(\w)\'\}')
    with open(os.path.join(ROOT, "mod", "registry.cpp")) as f:
        for m in pattern.finditer(f.read()):
            labels[m.group(1)] = m.group(2)
    return labels


def pairs(build, labels):
    tool = os.path.join(build, "bin", "quorvel-accuracy")
    text = subprocess.run([tool, "--list"], capture_output=True, text=True, check=True).stdout
    seen = []
    for line in text.splitlines():
        head = line.split(":", 1)[0].split()
        # The listing also shows each group's reference runs: keep the pairs.
        if len(head) == 4 and head[0] in labels and tuple(head) not in seen:
            seen.append(tuple(head))
    return seen


# The build tree's folder, wherever it lies, as it appears in echoed paths
# of data files.
BUILD_PATH = re.compile(r"(/[^\s/:]+)+/build/[^\s/:]+/")


def clean(text):
    return "".join(BUILD_PATH.sub("<build>/", l) for l in text.splitlines(True)
                   if not l.startswith(("quorvel_data_dir:", "quorvel_man_dir:")))


def run_one(build, label, pair, out_dir):
    asset, model, option, method = pair
    cli = os.path.join(build, "bin", "quorvel-cli")
    with tempfile.TemporaryDirectory(prefix="capture_") as tmp:
        with open(os.path.join(tmp, "run.in"), "w") as f:
            f.write(f"pro {label}\nact p\nmod {model}\nopt {option}\n{method}\n")
        try:
            r = subprocess.run([cli, "run.in"], cwd=tmp, capture_output=True, timeout=600)
            out, err, rc = r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace"), r.returncode
        except subprocess.TimeoutExpired:
            out, err, rc = "", "", "timeout"
        report = ""
        path = os.path.join(tmp, "quorvel.out")
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                report = f.read()
    name = "__".join((model, option, method)).replace("/", "_") + ".txt"
    with open(os.path.join(out_dir, name), "w") as f:
        f.write(f"status {rc}\n== stdout\n{clean(out)}== stderr\n{clean(err)}== quorvel.out\n{clean(report)}")


def compare(a, b):
    names = sorted(set(os.listdir(a)) | set(os.listdir(b)))
    bad = []
    for n in names:
        pa, pb = os.path.join(a, n), os.path.join(b, n)
        if not (os.path.exists(pa) and os.path.exists(pb)):
            bad.append(n + " (only in one)")
            continue
        with open(pa, errors="replace") as fa, open(pb, errors="replace") as fb:
            # Captures made before the build folder was masked are masked here.
            if clean(fa.read()) != clean(fb.read()):
                bad.append(n)
    for n in bad:
        print("differs:", n)
    print(f"{len(names)} pairs compared, {len(bad)} differ")
    return 1 if bad else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dirs", nargs=2)
    ap.add_argument("--compare", action="store_true")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--model", default="*")
    a = ap.parse_args()
    if a.compare:
        return compare(*a.dirs)
    build, out_dir = (os.path.abspath(d) for d in a.dirs)
    os.makedirs(out_dir, exist_ok=True)
    labels = asset_labels()
    todo = [p for p in pairs(build, labels) if fnmatch.fnmatch(p[1], a.model)]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        futures = [ex.submit(run_one, build, labels[p[0]], p, out_dir) for p in todo]
        for fu in futures:
            fu.result()
    print(f"{len(todo)} pairs captured in {out_dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
