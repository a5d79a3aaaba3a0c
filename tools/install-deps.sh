#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -euo pipefail
# gnuplot and the LaTeX packages let the tests run the produced plot scripts
# and compile the report; pdflatex and qpdf write the help documents (one
# LaTeX run, split into one PDF per record); clang and its runtime libraries (libFuzzer) build
# the fuzz target.
packages=(g++ cmake ninja-build liblapack-dev libblas-dev liblpsolve55-dev libgtest-dev
          libbenchmark-dev python3-mpmath gnuplot-nox texlive-latex-base texlive-latex-recommended
          texlive-pictures texlive-fonts-recommended qpdf clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
