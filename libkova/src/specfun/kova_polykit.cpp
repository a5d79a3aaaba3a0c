// Truncated power-series arithmetic and polynomial roots.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "kova/kova_polykit.h"
#include "kova/kova_specfun.h"

// Does arithmetic on polynomials and truncated power series stored lowest power first, so a[i]
// multiplies x^i. polini has to run before the series routines: it sets MAXPOL, the degree at
// which results are cut, and allocates the work arrays that polmul and polsbt share. Division,
// substitution and multiplication are the building blocks; polatn, polsqt, polsin and polcos
// combine them with the Taylor tables below. Root finding in polrt and evaluation in poleva use
// neither MAXPOL nor the shared arrays.
int MAXPOL = 0;

// Taylor coefficients of atan(x), indexed by power, so patan[3] is -1/3. The tables end at x^16,
// which is why the series functions reject nn above 16.
double patan[17] = {
    0.0, 1.0000000000000000,     0.0, -3.3333333333333333e-1, 0.0, 2.0000000000000000e-1,
    0.0, -1.4285714285714286e-1, 0.0, 1.1111111111111111e-1,  0.0, -9.0909090909090909e-2,
    0.0, 7.6923076923076923e-2,  0.0, -6.6666666666666667e-2, 0.0,
};
double psin[17] = {
    0.0, 1.0000000000000000,     0.0, -1.6666666666666667e-1,  0.0, 8.3333333333333333e-3,
    0.0, -1.9841269841269841e-4, 0.0, 2.7557319223985891e-6,   0.0, -2.5052108385441719e-8,
    0.0, 1.6059043836821615e-10, 0.0, -7.6471637318198165e-13, 0.0,
};
double pcos[17] = {
    1.0000000000000000,     0.0, -5.0000000000000000e-1,  0.0, 4.1666666666666667e-2,  0.0,
    -1.3888888888888889e-3, 0.0, 2.4801587301587302e-5,   0.0, -2.7557319223985891e-7, 0.0,
    2.0876756987868099e-9,  0.0, -1.1470745597729725e-11, 0.0, 4.7794773323873853e-14,
};
double pasin[17] = {
    0.0, 1.0000000000000000,    0.0, 1.6666666666666667e-1, 0.0, 7.5000000000000000e-2,
    0.0, 4.4642857142857143e-2, 0.0, 3.0381944444444444e-2, 0.0, 2.2372159090909091e-2,
    0.0, 1.7352764423076923e-2, 0.0, 1.3964843750000000e-2, 0.0,
};
// Series of sqrt(1 + x): 1 + x/2 - x^2/8 + x^3/16 and so on. The argument must have its constant 1
// removed first, as polsqt does.
double psqrt[17] = {
    1.0000000000000000,     5.0000000000000000e-1, -1.2500000000000000e-1, 6.2500000000000000e-2,
    -3.9062500000000000e-2, 2.7343750000000000e-2, -2.0507812500000000e-2, 1.6113281250000000e-2,
    -1.3092041015625000e-2, 1.0910034179687500e-2, -9.2735290527343750e-3, 8.0089569091796875e-3,
    -7.0078372955322266e-3, 6.1992406845092773e-3, -5.5350363254547119e-3, 4.9815326929092407e-3,
    -4.5145140029489994e-3,
};

namespace {
// Work arrays of MAXPOL + 1 doubles: pt1 and pt2 serve polsbt, pt3 polmul.
double *pt1 = nullptr;
double *pt2 = nullptr;
// polmul builds its product here, apart from its operands, so that the output may be one of the
// inputs.
double *pt3 = nullptr;
int psize = 0;

// Nulling the pointers makes a second call harmless and lets polmul and polsbt detect that the kit
// is not initialised.
void release() {
  std::free(pt3);
  std::free(pt2);
  std::free(pt1);
  pt1 = pt2 = pt3 = nullptr;
}

// Keeps the heap arrays of the series functions; nullptr-safe on failure.
bool alloc_work(std::vector<double> &v, int n) {
  try {
    // n is a degree, hence n + 1 entries. Callers rely on the zero fill for coefficients they do
    // not set.
    v.assign(static_cast<size_t>(n) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}
}  // namespace

// May be called again to change the degree, since the old arrays are freed first. After a failure
// it returns 1 with MAXPOL at 0 and null arrays, so polmul and polsbt return without writing.
int polini(int maxdeg) {
  release();
  if (maxdeg < 0) {
    MAXPOL = 0;
    psize = 0;
    mtherr("polini", 34);
    return 1;
  }
  MAXPOL = maxdeg;
  psize = (maxdeg + 1) * static_cast<int>(sizeof(double));
  pt1 = static_cast<double *>(std::malloc(psize));
  pt2 = static_cast<double *>(std::malloc(psize));
  pt3 = static_cast<double *>(std::malloc(psize));
  if (!pt1 || !pt2 || !pt3) {
    // No process end from library code: the kit is left unusable.
    release();
    MAXPOL = 0;
    psize = 0;
    mtherr("polini", 34);
    return 1;
  }
  return 0;
}

// Each number takes d + 9 columns with its trailing space, and a line is broken before it would
// reach column 78. With d = 6 that is 15 columns, so five numbers (75) fit and the sixth starts a
// new line.
void polprt(double a[], int na, int d) {
  if (d < 0) d = 0;
  if (d > 91) d = 91;
  int col = 0;
  for (int i = 0; i <= na; ++i) {
    col += d + 9;
    if (col >= 78) {
      std::printf("\n");
      col = d + 9;
    }
    std::printf("%*.*e ", d + 8, d, a[i]);
  }
  std::printf("\n");
}

void polclr(double a[], int n) {
  if (n > MAXPOL) n = MAXPOL;
  for (int i = 0; i <= n; ++i) a[i] = 0.0;
}

void polmov(double a[], int na, double b[]) {
  if (na > MAXPOL) na = MAXPOL;
  for (int i = 0; i <= na; ++i) b[i] = a[i];
}

// Terms above MAXPOL are dropped, and only coefficients 0 to min(na + nb, MAXPOL) of c are
// written. Multiplying {1, 1} by {1, -1} gives {1, 0, -1}.
void polmul(double a[], int na, double b[], int nb, double c[]) {
  if (!pt3) return;
  for (int i = 0; i <= MAXPOL; ++i) pt3[i] = 0.0;
  for (int i = 0; i <= na && i <= MAXPOL; ++i) {
    const double x = a[i];
    for (int j = 0; j <= nb && i + j <= MAXPOL; ++j) pt3[i + j] += x * b[j];
  }
  int nc = na + nb;
  if (nc > MAXPOL) nc = MAXPOL;
  for (int i = 0; i <= nc; ++i) c[i] = pt3[i];
}

namespace {

// c = b + sign * a over the larger degree (capped at MAXPOL); sign is +1 or -1,
// so each coefficient is exactly the sum or the difference.
void pol_combine(const double a[], int na, const double b[], int nb, double c[], double sign) {
  int n = na > nb ? na : nb;
  if (n > MAXPOL) n = MAXPOL;
  // Index i of both inputs is read before c[i] is written, so c may be a or b. The two tests keep
  // the loop from reading past the end of the shorter polynomial.
  for (int i = 0; i <= n; ++i) {
    if (i > na)
      c[i] = b[i];
    else if (i > nb)
      c[i] = sign * a[i];
    else
      c[i] = b[i] + sign * a[i];
  }
}

}  // namespace

void poladd(double a[], int na, double b[], int nb, double c[]) {
  pol_combine(a, na, b, nb, c, 1.0);
}

// Subtracts the first polynomial from the second: c = b - a.
void polsub(double a[], int na, double b[], int nb, double c[]) {
  pol_combine(a, na, b, nb, c, -1.0);
}

// Computes the series c = b / a, with the divisor first, and fills c up to MAXPOL. The return
// value counts the factors of x still to be divided out: for a = x and b = 1 it is 1 and c is 1,
// meaning 1/x. A zero divisor is reported through mtherr and leaves c unwritten.
int poldiv(double a[], int na, double b[], int nb, double c[]) {
  const int len = std::max(std::max(na, nb), MAXPOL) + 1;
  std::vector<double> ta, tb, tq;
  if (!alloc_work(ta, len) || !alloc_work(tb, len) || !alloc_work(tq, len)) {
    mtherr("poldiv", KOVA_SF_OVERFLOW);
    return 0;
  }
  for (int i = 0; i <= na; ++i) ta[i] = a[i];
  for (int i = 0; i <= nb; ++i) tb[i] = b[i];
  if (a[0] == 0.0) {
    bool allzero = true;
    for (int i = 0; i <= na; ++i)
      if (ta[i] != 0.0) allzero = false;
    if (allzero) {
      mtherr("poldiv", KOVA_SF_SING);
      return 0;
    }
    // A zero constant term cannot be divided by, so a factor x is taken out of a, and out of b if
    // it has one. Each recursive call moves the lowest nonzero coefficient of a one place down, so
    // the recursion ends.
    for (int i = 0; i < na; ++i) ta[i] = ta[i + 1];
    ta[na] = 0.0;
    int sing = 0;
    if (b[0] != 0.0) {
      sing = 1;  // the quotient has a pole at 0: divide the result by x
    } else {
      for (int i = 0; i < nb; ++i) tb[i] = tb[i + 1];
      tb[nb] = 0.0;
    }
    return sing + poldiv(ta.data(), na, tb.data(), nb, c);
  }
  // Long division from the lowest power: each q cancels tb[i] and its multiple of a is taken from
  // the rest. For 1 / (1 - x), q is 1 at i = 0, which turns tb[1] into 1, and so on, giving 1 + x
  // + x^2 + ...
  for (int i = 0; i <= MAXPOL; ++i) {
    const double q = tb[i] / ta[0];
    for (int j = 0; i + j <= MAXPOL; ++j) tb[i + j] -= q * ta[j];
    tq[i] = q;
  }
  for (int i = 0; i <= MAXPOL; ++i) c[i] = tq[i];
  return 0;
}

// Computes c(x) = b(a(x)). pt2 holds the current power of a and pt1 the running sum, and c is
// written only at the end. For a = 2x and b = 1 + 3x + x^2 the result is 1 + 6x + 4x^2.
void polsbt(double a[], int na, double b[], int nb, double c[]) {
  if (!pt1 || !pt2 || !pt3) return;
  for (int i = 0; i <= MAXPOL; ++i) pt1[i] = pt2[i] = 0.0;
  pt1[0] = b[0];
  pt2[0] = 1.0;
  int m = 0;
  for (int i = 1; i <= nb; ++i) {
    polmul(a, na, pt2, m < MAXPOL ? m : MAXPOL, pt2);
    m += na;
    const int k = m < MAXPOL ? m : MAXPOL;
    const double x = b[i];
    for (int j = 0; j <= k; ++j) pt1[j] += x * pt2[j];
  }
  // This bound exceeds the true degree na * nb by nb, so c needs room for min(nb + na * nb,
  // MAXPOL) + 1 coefficients; the extra ones are zero.
  long nc = nb + static_cast<long>(na) * nb;
  if (nc > MAXPOL) nc = MAXPOL;
  for (long i = 0; i <= nc; ++i) c[i] = pt1[i];
}

double poleva(double a[], int na, double x) {
  if (na < 0) return 0.0;
  double s = a[na];
  for (int i = na - 1; i >= 0; --i) s = s * x + a[i];
  return s;
}

void polatn(double num[], double den[], double ans[], int nn) {
  if (nn > 16) {
    mtherr("polatn", KOVA_SF_OVERFLOW);
    return;
  }
  if (nn > MAXPOL) nn = MAXPOL;
  double t = num[0], s = den[0];
  if (t == 0.0 && s == 0.0) {
    t = num[1];
    s = den[1];
  }
  // atan2 of the leading terms gives the constant of the result in the right quadrant, which the
  // quotient alone could not.
  t = std::atan2(t, s);
  std::vector<double> Q, U, V;
  if (!alloc_work(Q, MAXPOL) || !alloc_work(U, MAXPOL) || !alloc_work(V, MAXPOL)) return;
  double *q = Q.data(), *u = U.data(), *v = V.data();
  poldiv(den, nn, num, nn, q);
  // With the quotient written as a + q, atan(a + q) = atan(a) + atan(q / (1 + a^2 + a q)). The
  // inner series has no constant term, so powers beyond nn cannot affect the kept coefficients.
  // For 1 + x over 1, a is 1 and the result starts pi/4 + x/2 - x^2/4.
  const double a = q[0];
  q[0] = 0.0;
  polmov(q, nn, u);
  for (int i = 0; i <= nn; ++i) u[i] *= a;
  u[0] += 1.0 + a * a;
  poldiv(u, nn, q, nn, v);
  polsbt(v, nn, patan, nn, u);
  u[0] += t;
  polmov(u, nn, ans);
}

void polsqt(double pol[], double ans[], int nn) {
  if (nn > 16) {
    mtherr("polatn", KOVA_SF_OVERFLOW);
    return;
  }
  if (nn > MAXPOL) nn = MAXPOL;
  std::vector<double> X, Y;
  if (!alloc_work(X, MAXPOL) || !alloc_work(Y, MAXPOL)) return;
  double *x = X.data(), *y = Y.data();
  polmov(pol, nn, x);
  int n = 0;
  while (n < nn && x[n] == 0.0) ++n;
  if (n >= nn) {
    polmov(y, nn, ans);
    return;
  }
  if (n > 0) {
    // An odd lowest power has no square root as a power series; ans is left unwritten.
    if (n % 2 == 1) {
      std::printf("error, sqrt of odd polynomial\n");
      return;
    }
    // Divide by x^n alone, so that x[n] stays the constant term whose square
    // root scales the result; the numerator is read to its own degree nn.
    y[n] = 1.0;
    poldiv(y, nn, pol, nn, x);
    y[n] = 0.0;
  }
  // Factoring out the constant t leaves sqrt(t) * sqrt(1 + u) with u free of a constant term. For
  // 4 + 4x + x^2, t is 4 and u is x + x^2/4, so the table gives 1 + x/2 and the scaling 2 + x.
  const double t = x[0];
  for (int i = 1; i <= nn; ++i) x[i] /= t;
  x[0] = 0.0;
  polsbt(x, nn, psqrt, nn, y);
  const double st = std::sqrt(t);
  for (int i = 0; i <= nn; ++i) y[i] *= st;
  if (n > 0) {
    // x still holds the normalised quotient, so it is cleared to become the single term x^(n/2),
    // the square root of the factor divided out earlier.
    for (int i = 0; i <= MAXPOL; ++i) x[i] = 0.0;
    x[n / 2] = 1.0;
    polmul(x, nn, y, nn, y);
  }
  polmov(y, nn, ans);
}

namespace {
void polsincos(double x[], double y[], int nn, bool sine) {
  if (nn > 16) {
    mtherr("polatn", KOVA_SF_OVERFLOW);
    return;
  }
  if (nn > MAXPOL) nn = MAXPOL;
  std::vector<double> W, C, S;
  if (!alloc_work(W, MAXPOL) || !alloc_work(C, MAXPOL) || !alloc_work(S, MAXPOL)) return;
  double *w = W.data(), *c = C.data(), *s = S.data();
  // Copied before y is cleared, so x and y may be the same array.
  polmov(x, nn, w);
  // The constant term is split off and restored by the angle addition formulas, which keeps the
  // truncated tables exact in the coefficients up to nn. For x = 2x, polcos gives 1 - 2x^2.
  const double a = w[0];
  w[0] = 0.0;
  polclr(y, nn);
  polsbt(w, nn, pcos, nn, c);
  polsbt(w, nn, psin, nn, s);
  const double sa = std::sin(a), ca = std::cos(a);
  for (int i = 0; i <= nn; ++i) y[i] = sine ? sa * c[i] + ca * s[i] : ca * c[i] - sa * s[i];
}
}  // namespace

void polsin(double x[], double y[], int nn) { polsincos(x, y, nn, true); }
void polcos(double x[], double y[], int nn) { polsincos(x, y, nn, false); }

namespace {
// p(x) and p'(x) of c[0] x^n + c[1] x^(n-1) + ... + c[n] (highest first).
void eval_high(const double *c, int n, dcomplex x, dcomplex *p, dcomplex *dp) {
  double pr = c[0], pi = 0.0, dr = 0.0, di = 0.0;
  for (int i = 1; i <= n; ++i) {
    // The derivative is advanced before the value because it needs the previous p: p' becomes p' x
    // + p, then p becomes p x + c[i].
    const double tr = dr * x.r - di * x.i + pr;
    di = dr * x.i + di * x.r + pi;
    dr = tr;
    const double ur = pr * x.r - pi * x.i + c[i];
    pi = pr * x.i + pi * x.r;
    pr = ur;
  }
  p->r = pr;
  p->i = pi;
  dp->r = dr;
  dp->i = di;
}

// One Newton iteration; false when the derivative vanishes.
bool newton_step(const double *c, int n, dcomplex *x, double *step) {
  dcomplex p, dp;
  eval_high(c, n, *x, &p, &dp);
  const double mag = dp.r * dp.r + dp.i * dp.i;
  if (mag == 0.0) return false;
  // p / p' is formed as p times the conjugate of p', over |p'|^2.
  const double dxr = (p.r * dp.r + p.i * dp.i) / mag;
  const double dxi = (p.i * dp.r - p.r * dp.i) / mag;
  x->r -= dxr;
  x->i -= dxi;
  *step = std::fabs(dxr) + std::fabs(dxi);
  return true;
}
}  // namespace

// Takes xcof lowest power first and writes m roots. Returns 1 for m below 1, 2 for m above 36, 3
// when Newton fails from five starts and 4 for a zero leading coefficient. Each root found is
// divided out of cof, which is overwritten.
int polrt(double xcof[], double cof[], int m, dcomplex root[]) {
  if (m <= 0) return 1;
  if (m > 36) return 2;
  if (xcof[m] == 0.0) return 4;
  int n = m;
  // cof must not overlap xcof, which is read again below to fill orig.
  for (int j = 0; j <= m; ++j) cof[m - j] = xcof[j];
  // The given polynomial, highest power first, for the polishing pass.
  double orig[37];
  for (int j = 0; j <= m; ++j) orig[m - j] = xcof[j];
  int nroot = 0;
  while (n > 0) {
    if (cof[n] == 0.0) {  // root at 0
      root[nroot].r = 0.0;
      root[nroot].i = 0.0;
      ++nroot;
      --n;
      continue;
    }
    // Off the real axis on purpose: with real coefficients, Newton from a real point stays real
    // and could not reach a complex root.
    dcomplex start = {0.00500101, 0.01000101};
    dcomplex x = start;
    int tries = 0;
    bool found = false;
    while (!found) {
      x = start;
      bool restart = false;
      for (int iter = 0; iter < 500; ++iter) {
        double step;
        if (!newton_step(cof, n, &x, &step)) {
          restart = true;
          break;
        }
        if (step < 1.0e-6) {
          found = true;
          break;
        }
      }
      if (found) break;
      // A vanishing derivative or 500 iterations without convergence: try
      // again from another start.
      (void)restart;
      ++tries;
      if (tries >= 5) return 3;
      // The parts are swapped and scaled by -10, so the second start is about (-0.1, -0.05) and
      // the third about (0.5, 1.0).
      const double r = start.r;
      start.r = -10.0 * start.i;
      start.i = -10.0 * r;
    }
    if (std::fabs(x.i / x.r) < 1.0e-4) x.i = 0.0;
    // Polish on the given polynomial.
    const dcomplex saved = x;
    // Deflation leaves rounding errors in cof, so the root is refined against the untouched
    // coefficients.
    for (int iter = 0; iter < 500; ++iter) {
      double step;
      if (!newton_step(orig, m, &x, &step)) {
        x = saved;
        break;
      }
      if (step < 1.0e-6) break;
    }
    double k, q;
    bool pair = false;
    // Real coefficients make complex roots come in conjugate pairs, so both are stored and the
    // factor x^2 - k x + q is removed. A pair needs a remaining degree of at least 2.
    if (n >= 2 && std::fabs(x.i / x.r) >= 1.0e-5) {
      root[nroot].r = x.r;
      root[nroot].i = x.i;
      root[nroot + 1].r = x.r;
      root[nroot + 1].i = -x.i;
      nroot += 2;
      pair = true;
      k = 2.0 * x.r;
      q = x.r * x.r + x.i * x.i;
    } else {
      root[nroot].r = x.r;
      root[nroot].i = 0.0;
      ++nroot;
      k = x.r;
      q = 0.0;
    }
    // Synthetic division in place, in ascending j because each step uses quotient coefficients
    // already computed. Removing root 1 from {1, -3, 2} gives {1, -2, 0}, that is x - 2 with
    // remainder 0.
    cof[1] += k * cof[0];
    for (int j = 1; j < n; ++j) cof[j + 1] += k * cof[j] - q * cof[j - 1];
    n -= pair ? 2 : 1;
  }
  return 0;
}
