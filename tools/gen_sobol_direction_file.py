#!/usr/bin/env python3
"""Writes the binary Sobol direction-number table data/G_SOBOL_1 from the
published primitive polynomials and initial direction numbers (Bratley-Fox
for dimensions 1-40, Joe-Kuo 2003 up to 1111).

Usage: tools/gen_sobol_direction_file.py <table.txt> [<output>]
       (default output: data/G_SOBOL_1 beside this script's repository)

The table file holds one line per dimension, "dim poly s a m_1 .. m_s"; lines
starting with '#' are comments. Dimension 1 (degree 0) is the van der Corput
sequence (every direction number 1).

File layout, every integer in this machine's byte order, no padding:
  int32 DIG = 32, int32 DIM, uint16 P = 2, int32 SKIP = 0,
  DIM x DIG int32 m[i][l], dimension-major,
  DIM int32 initial states (0).
m[i][l] is the row l of the generator matrix of dimension i: bit c of m[i][l]
is digit l + 1 (weight 2^-(l+1)) of direction vector v_c, where v_c is the
usual 32-bit direction number with its first digit in the top bit. A reader
that keeps, per dimension, the state x and does x ^= v_c with c the index of
the lowest zero bit of the point counter produces the Sobol points in Gray-code
order, point k (k = 1, 2, ...) being XOR of v_c over the set bits c of
k ^ (k >> 1).
"""
import os
import struct
import sys

DIG = 32


def read_table(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [int(x) for x in line.split()]
            dim, poly, s, a = fields[:4]
            m = fields[4:]
            if dim != len(rows) + 1:
                raise SystemExit("dimension %d out of order" % dim)
            if dim > 1:
                if len(m) != s or poly.bit_length() - 1 != s:
                    raise SystemExit("dimension %d: degree and direction numbers disagree" % dim)
                if a != (poly >> 1) & ((1 << (s - 1)) - 1):
                    raise SystemExit("dimension %d: a does not match poly" % dim)
                for k, mk in enumerate(m, start=1):
                    if mk % 2 == 0 or mk >= 1 << k:
                        raise SystemExit("dimension %d: bad m_%d" % (dim, k))
            rows.append((s, a, m))
    return rows


def direction_numbers(s, a, m):
    """The DIG direction numbers v_0 .. v_(DIG-1) as DIG-bit integers."""
    if s == 0:
        return [1 << (DIG - 1 - c) for c in range(DIG)]
    v = [0] * DIG
    for k in range(min(s, DIG)):
        v[k] = m[k] << (DIG - 1 - k)
    for k in range(s, DIG):
        x = v[k - s] ^ (v[k - s] >> s)
        for i in range(1, s):
            if (a >> (s - 1 - i)) & 1:
                x ^= v[k - i]
        v[k] = x
    return v


def generator_rows(v):
    """m[l] = sum over c of bit (DIG - 1 - l) of v_c, shifted to position c."""
    rows = []
    for l in range(DIG):
        word = 0
        for c in range(DIG):
            if (v[c] >> (DIG - 1 - l)) & 1:
                word |= 1 << c
        rows.append(word)
    return rows


def to_int32(x):
    return x - (1 << 32) if x >= 1 << 31 else x


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    rows = read_table(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(root, "data", "G_SOBOL_1")
    # Known values: dimension 2 gives m = 1, 3, 5, 15, 17, 51; dimension 3
    # gives 1, 1, 7, 11, 13, 61 (v_k = m_k 2^(DIG-1-k)).
    for dim, expect in ((2, [1, 3, 5, 15, 17, 51]), (3, [1, 1, 7, 11, 13, 61])):
        v = direction_numbers(*rows[dim - 1])
        got = [v[k] >> (DIG - 1 - k) for k in range(len(expect))]
        if got != expect:
            raise SystemExit("dimension %d expands to %s, not %s" % (dim, got, expect))
    dim = len(rows)
    with open(out, "wb") as f:
        f.write(struct.pack("=iiHi", DIG, dim, 2, 0))
        for s, a, m in rows:
            f.write(struct.pack("=%di" % DIG, *[to_int32(w) for w in generator_rows(direction_numbers(s, a, m))]))
        f.write(struct.pack("=%di" % dim, *([0] * dim)))
    print("wrote %s: %d dimensions, %d digits" % (out, dim, DIG))


if __name__ == "__main__":
    main()
