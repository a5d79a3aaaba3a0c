#!/usr/bin/env python3
"""Derives the short-maturity expansion of the value of a put exercised when the
spot first reaches the scaled level x, for Heston variance with a CIR short rate.

Coordinates: theta = ln(K/S)/(y sqrt(tau)), y = sqrt(V), r the short rate.
The value is G = sum_{n>=1} tau^(n/2) G_n(theta, y, r) with
G_n = p_n(theta) Phi(theta) + q_n(theta) phi(theta); each order solves
  (n/2) G_n - (theta/2) G_n' - 1/2 G_n'' = A[G_{n-1}] + B[G_{n-2}]
with G_n(x) = K (-1)^(n+1) (x y)^n / n! on the exercise level.
Prints the C++ body that evaluates A_n = p_n(theta0), B_n = q_n(theta0).
Usage: python3 tools/hescir_ms_expansion.py > mod/HESCIR1D/HESCIR1D_STD/ms_expansion_coefficients.inc
"""
import sys
import sympy as sp

th, y, r, x, K = sp.symbols('theta y r x K')
Nx, nx = sp.symbols('Nx nx')  # Phi(x), phi(x)
sigY, rhoY, rhoR, rhoYR = sp.symbols('sigY rhoY rhoR rhoYR')
muY = sp.Function('muY')(y)
sr = sp.Function('sr')(r)
mur = sp.Function('mur')(r)
NORD = 5


def poly_clean(e):
    return sp.expand(e)


class G:
    """p(theta) Phi(theta) + q(theta) phi(theta)."""

    def __init__(self, p, q):
        self.p = sp.expand(p)
        self.q = sp.expand(q)

    def __add__(self, o):
        return G(self.p + o.p, self.q + o.q)

    def scale(self, c):
        return G(c * self.p, c * self.q)

    def dth(self):
        return G(sp.diff(self.p, th), self.p + sp.diff(self.q, th) - th * self.q)

    def d(self, v):
        return G(sp.diff(self.p, v), sp.diff(self.q, v))


def opA(g):
    g1 = g.dth()
    g2 = g1.dth()
    return (g1.scale(y / 2 - r / y) + (g1.scale(1 / y) + g.d(y).dth().scale(-1) + g2.scale(th / y)).scale(rhoY * sigY)
            + g.d(r).dth().scale(-rhoR * sr))


def opB(g):
    g1 = g.dth()
    g2 = g1.dth()
    py = g.d(y) + g1.scale(-th / y)
    pyy = g.d(y).d(y) + g.d(y).dth().scale(-2 * th / y) + g1.scale(2 * th / y**2) + g2.scale(th**2 / y**2)
    pyr = g.d(y).d(r) + g.d(r).dth().scale(-th / y)
    return (py.scale(muY) + pyy.scale(sigY**2 / 2) + g.d(r).scale(mur) + g.d(r).d(r).scale(sr**2 / 2)
            + pyr.scale(rhoYR * sigY * sr) + g.scale(-r))


def homogeneous(n):
    """n! times the n-fold integral of Phi: h(theta) Phi + g(theta) phi."""
    h = G(th, 1)  # I1
    for k in range(2, n + 1):
        # antiderivative of h: try ansatz
        cs = sp.symbols('c0:%d' % (2 * k + 2))
        P = sum(cs[i] * th**i for i in range(k + 1))
        Q = sum(cs[k + 1 + i] * th**i for i in range(k))
        cand = G(P, Q)
        dd = cand.dth()
        eqs = sp.Poly(dd.p - k * h.p, th).all_coeffs() + sp.Poly(dd.q - k * h.q, th).all_coeffs()
        sol = sp.solve(eqs, cs, dict=True)[0]
        h = G(P.subs(sol).subs({c: 0 for c in cs}), Q.subs(sol).subs({c: 0 for c in cs}))
    return h


def coeffs(e):
    e = sp.expand(e)
    pol = sp.Poly(e, th)
    return {m[0]: c for m, c in zip(pol.monoms(), pol.coeffs())}


def solve_order(n, rhs):
    R = coeffs(rhs.p)
    p = {}
    for k in sorted(R.keys(), reverse=True):
        c = sp.expand(R.get(k, 0))
        if c == 0:
            continue
        if k == n:
            raise RuntimeError('resonant term at order %d' % n)
        pk = c / sp.Rational(n - k, 2)
        p[k] = pk
        R[k] = 0
        if k >= 2:
            R[k - 2] = R.get(k - 2, 0) + pk * sp.Rational(k * (k - 1), 2)
    P = sum(c * th**k for k, c in p.items())
    S = coeffs(rhs.q + sp.diff(P, th))
    q = {}
    for k in sorted(S.keys(), reverse=True):
        c = sp.expand(S.get(k, 0))
        if c == 0:
            continue
        qk = c / sp.Rational(n + 1 + k, 2)
        q[k] = qk
        S[k] = 0
        if k >= 2:
            S[k - 2] = S.get(k - 2, 0) + qk * sp.Rational(k * (k - 1), 2)
    Q = sum(c * th**k for k, c in q.items())
    return G(P, Q)


def Lop(n, g):
    g1 = g.dth()
    g2 = g1.dth()
    return g.scale(sp.Rational(n, 2)) + g1.scale(-th / 2) + g2.scale(-sp.Rational(1, 2))


Hx = sp.symbols('H1:%d' % (NORD + 1))  # n! I_n(x)
afun = [sp.Function('a%d' % n)(y, r) for n in range(1, NORD + 1)]
orders = [G(0, 0)]
defs = []
for n in range(1, NORD + 1):
    hom = homogeneous(n)
    assert sp.expand(Lop(n, hom).p) == 0 and sp.expand(Lop(n, hom).q) == 0
    rhs = opA(orders[n - 1]) if n >= 2 else G(0, 0)
    if n >= 3:
        rhs = rhs + opB(orders[n - 2])
    part = solve_order(n, rhs)
    chk = Lop(n, part)
    assert sp.expand(chk.p - rhs.p) == 0 and sp.expand(chk.q - rhs.q) == 0
    bc = K * (-1)**(n + 1) * (x * y)**n / sp.factorial(n)
    part_x = (part.p * Nx + part.q * nx).subs(th, x)
    defs.append((bc - part_x) / Hx[n - 1])
    orders.append(part + hom.scale(afun[n - 1]))
    print('order', n, 'done', file=sys.stderr)

muY0, muY1, muY2, muY3 = sp.symbols('muY0 muY1 muY2 muY3')
sr0, sr1, sr2, sr3 = sp.symbols('sr0 sr1 sr2 sr3')
mur0, mur1, mur2, mur3 = sp.symbols('mur0 mur1 mur2 mur3')


def a_symbol(k, i, j):
    return sp.Symbol('a%d_%d%d' % (k, i, j))


def derivative_index(d):
    """(k, i, j) of a_k differentiated i times in y and j times in r."""
    if isinstance(d, sp.Derivative):
        f = d.expr
        counts = dict(d.variable_count)
        return int(str(f.func)[1:]), counts.get(y, 0), counts.get(r, 0)
    return int(str(d.func)[1:]), 0, 0


def at_point(e):
    found = set()
    rep = {}
    for d in e.atoms(sp.Derivative):
        if isinstance(d.expr, sp.Function) and str(d.expr.func).startswith('a'):
            idx = derivative_index(d)
            rep[d] = a_symbol(*idx)
            found.add(idx)
    for f, s in ((muY, (muY0, muY1, muY2, muY3)), (sr, (sr0, sr1, sr2, sr3)), (mur, (mur0, mur1, mur2, mur3))):
        v = list(f.free_symbols)[0]
        for k in (3, 2, 1):
            rep[sp.Derivative(f, (v, k))] = s[k]
    e = e.subs(rep)
    rep = {}
    for fa in e.atoms(sp.Function):
        if str(fa.func).startswith('a'):
            idx = derivative_index(fa)
            rep[fa] = a_symbol(*idx)
            found.add(idx)
    e = e.subs(rep).subs({muY: muY0, sr: sr0, mur: mur0})
    # The CIR drift is linear (mur2 = 0) and the weight of the third derivative
    # of the rate diffusion cancels in the price; both are dropped.
    e = e.subs({mur2: 0, sr3: 0})
    return e, found


outs = []
need = set()
for n in range(1, NORD + 1):
    for e in (orders[n].p, orders[n].q):
        v, f = at_point(sp.expand(e))
        outs.append(v)
        need |= f
# Definitions of the needed derivatives of the a_k, highest k first needs lower ones.
definitions = {}
todo = set(need)
while todo:
    k, i, j = todo.pop()
    if (k, i, j) in definitions:
        continue
    e = defs[k - 1]
    if i:
        e = sp.diff(e, y, i)
    if j:
        e = sp.diff(e, r, j)
    v, f = at_point(e)
    definitions[(k, i, j)] = v
    todo |= {t for t in f if t not in definitions}
order = sorted(definitions)
free = set().union(*[o.free_symbols for o in outs + list(definitions.values())])
print('free symbols:', sorted(map(str, free)), file=sys.stderr)
print('a derivatives:', order, file=sys.stderr)
exprs = [definitions[t] for t in order] + outs
repl, red = sp.cse(exprs, symbols=sp.numbered_symbols('t'), optimizations='basic')
# The a_k derivatives are plain assignments after the shared subexpressions of
# lower orders; emit all subexpressions first (they only use inputs and
# earlier a symbols through the ordering check below).
emitted = set(map(str, free - {a_symbol(*t) for t in order}))
lines = []
pending = list(repl)
pending_defs = list(zip(order, red[:len(order)]))
while pending or pending_defs:
    progress = False
    for s, e in list(pending):
        if {str(v) for v in e.free_symbols} <= emitted:
            lines.append('  const double %s = %s;' % (s, sp.ccode(e)))
            emitted.add(str(s))
            pending.remove((s, e))
            progress = True
    for t, e in list(pending_defs):
        if {str(v) for v in e.free_symbols} <= emitted:
            lines.append('  const double %s = %s;' % (a_symbol(*t), sp.ccode(e)))
            emitted.add(str(a_symbol(*t)))
            pending_defs.remove((t, e))
            progress = True
    if not progress:
        raise RuntimeError('cyclic definitions')
for i, e in enumerate(red[len(order):]):
    lines.append('  c[%d] = %s;' % (i, sp.ccode(e)))
HEADER = '''// Generated by tools/hescir_ms_expansion.py: the coefficients A_k = c[2k-2]
// and B_k = c[2k-1], k = 1..5, of the short-maturity expansion of the value
// of a put exercised at the scaled level x. Do not edit.
// Included inside the expansion's function body, which defines the inputs.
'''
print(HEADER + '\n'.join(lines).replace('pow(', 'std::pow('))
