/*
 * Computes first-passage and lookback quantities by numerical inversion of their Laplace
 * transforms in time. Each transform's f(s) has barrier_terms or lookback_terms solve G(x) = c
 * through kou_exponent_roots, then combines the two roots beta1 and beta2 in closed form; if the
 * roots cannot be found it returns a value that is not a number. The functions from psiM to dCLB
 * invert one transform at one time, while rebateproba inverts the first-passage density along a
 * time grid and sums it with discounting.
 */
#include "common/math/kou_laplace/kou_transforms.h"

#include <cmath>

#include "common/error_msg.h"

namespace {

// Cap on the steps of each bracket walk of the root search.
constexpr int WALK_MAX_STEPS = 100000;
// Time-integration step of rebateproba, and the most steps it will take.
constexpr double TIME_STEP = 0.01;
constexpr long TIME_MAX_STEPS = 1000000;

void set_status(int *status, int value) {
  if (status) *status = value;
}

bool finite_all(const long double *v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Bisection to |G - c| <= 1e-5 on [a, b], then Newton to 1e-16. The Newton
// result must stay within the bracket.
int refine_root(const KCE &G, long double a, long double b, long double *root) {
  int st = 0;
  const long double x0 = dichotomie(&G, a, b, 1e-5L).racine(&st)[0];
  if (st != 0) return COMPUTATION_FAILED;
  const long double x = newton(&G, x0, 1e-16L).racine(&st)[0];
  // The comparison is negated so that a Newton result that is not a number fails too. Leaving the
  // bracket could mean crossing the pole at eta1 and landing on the other root, which would mix up
  // beta1 and beta2 in the transforms.
  if (st != 0 || !(x >= std::fmin(a, b) && x <= std::fmax(a, b))) return COMPUTATION_FAILED;
  *root = x;
  return QUORVEL_OK;
}

// Barrier transforms: the roots at c = s and the exponentials e^(-beta b).
struct BarrierTerms {
  long double b1, b2, eta1, D, e1, e2;
};

// On false the remaining fields are unset, so callers must test the result before reading bt.
bool barrier_terms(const long double *par, long double s, BarrierTerms *bt) {
  if (kou_exponent_roots(par, s, &bt->b1, &bt->b2) != 0) return false;
  const long double b = par[7];
  bt->eta1 = par[4];
  bt->D = bt->b2 - bt->b1;
  bt->e1 = std::exp(-bt->b1 * b);
  bt->e2 = std::exp(-bt->b2 * b);
  return true;
}

// Lookback transforms: the roots at c = s + r and the shared factors.
struct LookbackTerms {
  long double b1, b2, eta1, D, S0, M, sr, sd;
};

// Slot 7 shifts s for sr and slot 10 shifts it for sd. The roots are taken at sr, so s + par[7]
// must be positive or kou_exponent_roots refuses it.
bool lookback_terms(const long double *par, long double s, LookbackTerms *lt) {
  lt->S0 = par[6];
  lt->M = par[9];
  lt->sr = s + par[7];
  lt->sd = s + par[10];
  if (kou_exponent_roots(par, lt->sr, &lt->b1, &lt->b2) != 0) return false;
  lt->eta1 = par[4];
  lt->D = lt->b2 - lt->b1;
  return true;
}

template <class Transform>
long double invert_at(const long double *par, const long double &t, int *status) {
  // F is a named local because inverselaplace receives its address and needs it alive during the
  // inversion.
  const Transform F(par);
  return inverselaplace(&F).InvLF(t, status);
}

}  // namespace

// Returns G(x) - c, with poles at eta1 and -eta2. At x = 0 the jump part is lambda (p + q - 1) =
// 0, so the value is -c. The parameters are rounded to double as in Df, so that Newton's slope
// belongs to the same curve.
long double KCE::f(const long double &x) const {
  const double mu = static_cast<double>(par[0]), sigma = static_cast<double>(par[1]);
  const double lambda = static_cast<double>(par[2]), p = static_cast<double>(par[3]);
  const double eta1 = static_cast<double>(par[4]), eta2 = static_cast<double>(par[5]);
  const double c = static_cast<double>(par[6]), q = static_cast<double>(par[7]);
  const double sigma2 = sigma * sigma, peta1 = p * eta1, qeta2 = q * eta2;
  return mu * x + sigma2 * x * x / 2 + lambda * (peta1 / (eta1 - x) + qeta2 / (eta2 + x) - 1) - c;
}

long double KCE::Df(const long double &x) const {
  const double mu = static_cast<double>(par[0]), sigma = static_cast<double>(par[1]);
  const double lambda = static_cast<double>(par[2]), p = static_cast<double>(par[3]);
  const double eta1 = static_cast<double>(par[4]), eta2 = static_cast<double>(par[5]);
  const double q = static_cast<double>(par[7]);
  const double sigma2 = sigma * sigma, peta1 = p * eta1, qeta2 = q * eta2;
  return mu + x * sigma2 +
         lambda * (peta1 / ((eta1 - x) * (eta1 - x)) - qeta2 / ((eta2 + x) * (eta2 + x)));
}

int kou_exponent_roots(const long double *par, long double c, long double *beta1,
                       long double *beta2) {
  // c > 0 makes G - c negative at 0, which gives the brackets for beta1 their left end at 1e-16.
  if (!finite_all(par, 6) || !std::isfinite(c) || !(c > 0)) return COMPUTATION_FAILED;
  const long double sigma = par[1], lambda = par[2], p = par[3], eta1 = par[4], eta2 = par[5];
  if (sigma < 0 || lambda < 0 || p < 0 || p > 1 || !(eta1 > 0) || !(eta2 > 0))
    return COMPUTATION_FAILED;
  // KCE has its own layout, with c in slot 6 and q in slot 7; a barrier block holds b in slot 7,
  // so par cannot be handed to it directly.
  const long double kb[8] = {par[0], sigma, lambda, p, eta1, eta2, c, 1 - p};
  const KCE G(kb);

  if (static_cast<double>(lambda) * static_cast<double>(p) == 0) {
    // No upward jumps: G - c is convex on (-eta2, inf), negative at 0, and
    // has one positive root; the second root is at its limit eta1.
    long double x = 1;
    int steps = 0;
    while (G.f(x) < 0) {
      if (++steps > 200) return COMPUTATION_FAILED;
      x *= 2;
    }
    // A value that is not a number also ends the walk, since it compares false with 0, hence the
    // separate test.
    if (std::isnan(G.f(x)) || refine_root(G, 1e-16L, x, beta1) != 0) return COMPUTATION_FAILED;
    *beta2 = eta1;
    // With beta2 = eta1 the terms in (b2 - eta1) vanish: for distinct roots LPsiMB is 0, as there
    // is no overshoot without upward jumps, and LPsiMA reduces to e^(-b1 b).
    return QUORVEL_OK;
  }

  // First root, in (0, eta1): walk up in steps of 0.01 from eta1 - 0.1 until
  // G >= c. A step that would reach the pole at eta1 goes half-way to it
  // instead, so that the bracket never contains the pole.
  long double x = eta1 - 0.1L;
  if (!(x > 0)) x = eta1 / 2;
  int steps = 0;
  while (G.f(x) < 0) {
    long double next = x + 0.01L;
    if (next >= eta1) next = (x + eta1) / 2;
    // next == x means the midpoint has rounded back to x, so the walk can get no closer to the
    // pole.
    if (next == x || ++steps > WALK_MAX_STEPS) return COMPUTATION_FAILED;
    x = next;
  }
  if (std::isnan(G.f(x)) || refine_root(G, 1e-16L, x, beta1) != 0) return COMPUTATION_FAILED;

  // Second root, above eta1: a left end where G <= c (walking down towards
  // the pole, never across it) and a right end where G >= c.
  long double lo = eta1 + 0.1L;
  steps = 0;
  // Just above eta1 the term peta1/(eta1 - x) falls to minus infinity, so moving towards the pole
  // brings G below c.
  while (G.f(lo) > 0) {
    long double next = lo - 0.01L;
    if (next <= eta1) next = (lo + eta1) / 2;
    if (next == lo || ++steps > WALK_MAX_STEPS) return COMPUTATION_FAILED;
    lo = next;
  }
  long double hi = eta1 + 10;
  steps = 0;
  // Far above eta1 the jump part levels off and, for sigma > 0, the quadratic term lifts G past c.
  // The cap ends the walk when nothing does, as with sigma = 0 and mu < 0.
  while (G.f(hi) < 0) {
    if (++steps > WALK_MAX_STEPS) return COMPUTATION_FAILED;
    hi += 10;
  }
  if (std::isnan(G.f(lo)) || std::isnan(G.f(hi)) || refine_root(G, lo, hi, beta2) != 0)
    return COMPUTATION_FAILED;
  return QUORVEL_OK;
}

long double LPsiM::f(const long double &s) const {
  BarrierTerms t;
  if (!barrier_terms(par, s, &t)) return NAN;
  return (t.b2 * (t.eta1 - t.b1) * t.e1 + t.b1 * (t.b2 - t.eta1) * t.e2) / (t.eta1 * t.D * s);
}

// This is s times LPsiM, the transform of its time derivative. For b = 0 both exponentials are 1
// and the quotient is exactly 1.
long double LdPsiM::f(const long double &s) const {
  BarrierTerms t;
  if (!barrier_terms(par, s, &t)) return NAN;
  return (t.b2 * (t.eta1 - t.b1) * t.e1 + t.b1 * (t.b2 - t.eta1) * t.e2) / (t.eta1 * t.D);
}

long double LPsiMA::f(const long double &s) const {
  BarrierTerms t;
  if (!barrier_terms(par, s, &t)) return NAN;
  return ((t.eta1 - t.b1) * t.e1 + (t.b2 - t.eta1) * t.e2) / t.D;
}

// The overshoot part of the first passage. Added to the creeping part LPsiMA it gives LdPsiM, so
// the three formulas have to change together.
long double LPsiMB::f(const long double &s) const {
  BarrierTerms t;
  if (!barrier_terms(par, s, &t)) return NAN;
  return (t.e1 - t.e2) * (t.b2 - t.eta1) * (t.eta1 - t.b1) / (t.eta1 * t.D);
}

// The last two terms are the transform of M e^(-par[7] t) - S0 e^(-par[10] t). Neither root may
// equal 1, because b1 - 1 and b2 - 1 are divisors.
long double LPLB::f(const long double &s) const {
  LookbackTerms t;
  if (!lookback_terms(par, s, &t)) return NAN;
  const long double den = t.eta1 * t.sr * t.D, ratio = t.S0 / t.M;
  return std::pow(ratio, t.b2 - 1) * t.S0 * (t.b2 - t.eta1) * t.b1 / (t.b2 - 1) / den +
         std::pow(ratio, t.b1 - 1) * t.S0 * (t.eta1 - t.b1) * t.b2 / (t.b1 - 1) / den + t.M / t.sr -
         t.S0 / t.sd;
}

// LPLB differentiated in S0: S0 (S0/M)^(b-1) becomes b (S0/M)^(b-1), and the term in M alone drops
// out.
long double DLPLB::f(const long double &s) const {
  LookbackTerms t;
  if (!lookback_terms(par, s, &t)) return NAN;
  const long double den = t.sr * t.eta1 * t.D, ratio = t.S0 / t.M;
  return std::pow(ratio, t.b2 - 1) * t.b2 * (t.b2 - t.eta1) * t.b1 / (t.b2 - 1) / den +
         std::pow(ratio, t.b1 - 1) * t.b1 * (t.eta1 - t.b1) * t.b2 / (t.b1 - 1) / den - 1 / t.sd;
}

long double LCLB::f(const long double &s) const {
  LookbackTerms t;
  if (!lookback_terms(par, s, &t)) return NAN;
  const long double den = t.eta1 * t.sr * t.D, ratio = t.M / t.S0;
  return std::pow(ratio, t.b2 + 1) * t.S0 * (t.b2 - t.eta1) * t.b1 / (t.b2 + 1) / den +
         std::pow(ratio, t.b1 + 1) * t.S0 * (t.eta1 - t.b1) * t.b2 / (t.b1 + 1) / den - t.M / t.sr +
         t.S0 / t.sd;
}

// LCLB differentiated in S0: S0 (M/S0)^(b+1) becomes -b (M/S0)^(b+1), hence the minus signs.
long double DLCLB::f(const long double &s) const {
  LookbackTerms t;
  if (!lookback_terms(par, s, &t)) return NAN;
  const long double den = t.sr * t.eta1 * t.D, ratio = t.M / t.S0;
  return -std::pow(ratio, t.b1 + 1) * t.b1 * (t.eta1 - t.b1) * t.b2 / (t.b1 + 1) / den -
         std::pow(ratio, t.b2 + 1) * t.b2 * (t.b2 - t.eta1) * t.b1 / (t.b2 + 1) / den + 1 / t.sd;
}

long double psiM(const long double *par, const long double &t, int *status) {
  return invert_at<LPsiM>(par, t, status);
}
long double dpsiM(const long double *par, const long double &t, int *status) {
  return invert_at<LdPsiM>(par, t, status);
}
long double psiMA(const long double *par, const long double &t, int *status) {
  return invert_at<LPsiMA>(par, t, status);
}
long double psiMB(const long double *par, const long double &t, int *status) {
  return invert_at<LPsiMB>(par, t, status);
}
long double PLB(const long double *par, const long double &t, int *status) {
  return invert_at<LPLB>(par, t, status);
}
// The derivative here and in dCLB is in S0, whereas dpsiM is a derivative in time.
long double dPLB(const long double *par, const long double &t, int *status) {
  return invert_at<DLPLB>(par, t, status);
}
long double CLB(const long double *par, const long double &t, int *status) {
  return invert_at<LCLB>(par, t, status);
}
long double dCLB(const long double *par, const long double &t, int *status) {
  return invert_at<DLCLB>(par, t, status);
}

long double rebateproba(const long double *par, const long double &r, const long double &T,
                        int *status) {
  if (!std::isfinite(T) || !std::isfinite(r) || T / TIME_STEP > TIME_MAX_STEPS) {
    set_status(status, COMPUTATION_FAILED);
    return NAN;
  }
  long m = static_cast<long>(std::trunc(T / TIME_STEP));
  // Keeps the last node strictly before T: T = 1 gives nodes 0.01 to 0.99, whether the quotient
  // truncates to 99 or reaches 100 and is lowered here. For T = 0.01 or less no node is left and
  // the sum is 0.
  if (T - static_cast<long double>(TIME_STEP) * m < 1e-16L) --m;
  const LdPsiM density(par);
  const inverselaplace inverse(&density);
  long double sum = 0.0L;
  for (long i = 1; i <= m; ++i) {
    const long double t = static_cast<long double>(TIME_STEP) * i;
    int st = 0;
    const long double g = inverse.InvLF(t, &st);
    // One failed inversion discards the whole sum, so no partial result is returned.
    if (st != 0) {
      set_status(status, COMPUTATION_FAILED);
      return NAN;
    }
    sum += std::exp(-r * t) * g * TIME_STEP;
  }
  set_status(status, QUORVEL_OK);
  return sum;
}
