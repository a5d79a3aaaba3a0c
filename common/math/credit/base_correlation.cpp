// Implied intensities, tranche prices in the one-factor Gaussian model with
// a binomial loss law, implied and base correlations, and the intensity
// mixture fitted to all quotes.
#include "common/math/credit/base_correlation.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_normal.h"

// The extern declaration in the header gives both tables external linkage; without that include a
// const at namespace scope would be local to this translation unit.
const double xgk[12] = {0.0,
                        0.9956571630258081,
                        0.9739065285171717,
                        0.9301574913557082,
                        0.8650633666889845,
                        0.7808177265864169,
                        0.6794095682990244,
                        0.5627571346686047,
                        0.4333953941292472,
                        0.2943928627014602,
                        0.14887433898163122,
                        0.0};
// Each weight belongs to the node at the same index of xgk, so the two tables must keep the same
// order.
const double wgk[12] = {0.0,
                        0.011694638867371874,
                        0.032558162307964725,
                        0.054755896574351995,
                        0.07503967481091996,
                        0.0931254545836976,
                        0.10938715880229764,
                        0.12349197626206584,
                        0.13470921731147334,
                        0.14277593857706009,
                        0.14773910490133849,
                        0.1494455540029169};

namespace {

// date_count repeats this step as 4 dates a year, so the two must change together; a 5-year
// contract has 20 dates.
constexpr double kDateStep = 0.25;  // quarterly dates
// Selects the quoting rule in prix_contrat_CDO and spread_CDO. Both sets in tranche_points use the
// same literal 0.03 as first detachment point, so the first tranche compares equal and takes the
// upfront branch.
constexpr double kEquityDetach = 0.03;
constexpr double kEquityRunning = 0.05;  // 500 bp running on the equity tranche

int date_count(const contrat *c) { return 4 * c->maturity; }

// Protection P and annuity A of the default swap.
void cds_legs(const contrat *c, double lambda, double *P, double *A) {
  *P = *A = 0.0;
  const double N = c->nominal, R = c->recovery, r = c->rate;
  // S_prev and S are the expected surviving notional of one name at the two ends of a quarter. The
  // drop between them is paid, net of recovery, at mid-quarter, and those defaults owe on average
  // half a quarter of premium, hence dt / 2.
  double S_prev = N;
  for (int i = 1; i <= date_count(c); ++i) {
    const double t0 = (i - 1) * kDateStep, t1 = i * kDateStep, dt = t1 - t0;
    const double S = N * std::exp(-lambda * t1);
    const double mid = std::exp(-r * (t0 + t1) / 2);
    *P += mid * (S_prev - S) * (1.0 - R);
    *A += S * dt * std::exp(-r * t1) + dt / 2 * (S_prev - S) * mid;
    S_prev = S;
  }
}

// Newton's method safeguarded by bisection on the bracket [a, b]: xl is a
// when f(a) < 0, else b. The slope is the central difference of step h.
// Returns the point where a step falls below tol (or stalls); after iters
// iterations, *converged is false and the last point is returned.
// A search that reaches its iteration cap says so on the standard error
// stream; its caller still returns the value it documents.
void report_cap(const char *routine) {
  std::fprintf(stderr, "%s: no convergence within the iteration cap\n", routine);
}

// The start of a safeguarded Newton search: the bracket [a, b] with f(a),
// the first point x and the previous and current steps.
struct NewtonStart {
  double a, b, fa, x, dxold, dx;
};

// Given a sign change on [a, b], f(xl) < 0 and f(xh) >= 0 hold throughout, so xl may be the larger
// end. Only f(a) is passed in; the opposite sign at b is the caller's responsibility. Each further
// iteration costs three evaluations of f.
template <class F>
double safe_newton(F f, const NewtonStart &start, double h, double tol, int iters,
                   bool *converged) {
  double x = start.x, dxold = start.dxold, dx = start.dx;
  double xl = start.a, xh = start.b;
  if (!(start.fa < 0)) {
    xl = start.b;
    xh = start.a;
  }
  *converged = true;
  // The probes at x - h and x + h can leave the bracket by up to h, so f must be defined slightly
  // beyond both ends.
  double fx = f(x), df = (f(x + h) - f(x - h)) / (2 * h);
  for (int it = 0; it < iters; ++it) {
    if (fx == 0.0) return x;
    // The product is positive when the Newton point x - fx / df falls outside the bracket: with xl
    // = 0, xh = 1, x = 0.5, fx = 1 and df = 1 it is (-1.5)(-0.5) = 0.75, and the point would be
    // -0.5. The second test bisects when the Newton step would exceed half the step before last. A
    // zero slope gives fx * fx > 0, so it bisects too and the division below is not reached.
    if (((x - xh) * df - fx) * ((x - xl) * df - fx) > 0 ||
        std::fabs(2.0 * fx) > std::fabs(dxold * df)) {
      dxold = dx;
      dx = 0.5 * (xh - xl);
      x = xl + dx;
      // The midpoint equals xl once no double lies between the two ends, so no further progress is
      // possible.
      if (xl == x) return x;
    } else {
      dxold = dx;
      dx = fx / df;
      const double previous = x;
      x -= dx;
      if (previous == x) return x;
    }
    // The test is on the length of the step, not on f, which has not been evaluated at the
    // returned point.
    if (std::fabs(dx) < tol) return x;
    fx = f(x);
    df = (f(x + h) - f(x - h)) / (2 * h);
    // Moves the end whose sign matches fx, which keeps the root between xl and xh.
    if (fx < 0)
      xl = x;
    else
      xh = x;
  }
  *converged = false;
  report_cap("safe_newton");
  return x;
}

// Correlation searches on [0, 0.99] (start 0.495).
template <class F>
double correlation_search(F f, double h_tol, int iters) {
  bool converged;
  // The upper end 0.99 keeps sqrt(1 - rho^2) in cond_prob1 away from zero, even at the probes x +
  // h. The sign of f(0.99) is not tested: if f keeps one sign, only the end that started at 0
  // moves and the search drifts towards 0.99. The converged flag is dropped, so callers cannot
  // tell a capped search from a finished one.
  return safe_newton(f, {0.0, 0.99, f(0.0), 0.495, 0.99, 0.99}, h_tol, h_tol, iters, &converged);
}

void tranche_points(int type, double K[6]) {
  static const double set1[6] = {0.0, 0.03, 0.06, 0.09, 0.12, 0.22};
  static const double set2[6] = {0.0, 0.03, 0.07, 0.10, 0.15, 0.30};
  const double *p = type == 1 ? set1 : set2;
  for (int k = 0; k < 6; ++k) K[k] = p[k];
}

contrat with_points(const contrat *c, double Ka, double Kd) {
  contrat t = *c;
  t.attach = Ka;
  t.detach = Kd;
  return t;
}

// Discounted protection and premium per unit spread given the factor v.
void conditional_legs(double rho, double lambda, double v, const contrat *c, double *prot,
                      double *prem) {
  *prot = *prem = 0.0;
  // L_prev and L are expected tranche losses given v at successive dates; only their increase over
  // a quarter is paid as protection, discounted from mid-quarter.
  double L_prev = perte(c, cond_prob1(lambda, 0.0, v, rho));
  const double size = c->detach - c->attach, r = c->rate;
  for (int i = 1; i <= date_count(c); ++i) {
    const double t0 = (i - 1) * kDateStep, t1 = i * kDateStep, dt = t1 - t0;
    const double L = perte(c, cond_prob1(lambda, t1, v, rho));
    const double mid = std::exp(-r * (t0 + t1) / 2);
    *prot += mid * (L - L_prev);
    *prem += std::exp(-r * t1) * (size - L) * dt + mid * dt * (L - L_prev);
    L_prev = L;
  }
}

// Integral of h against the standard normal density on [-4, 4].
template <class H>
double factor_integral(H h) {
  // The centre node has no mirror image, so it is added once here, while the loop adds each
  // positive node together with its negative.
  double sum = wgk[11] * kova_normal_density(0.0) * h(0.0);
  for (int k = 1; k <= 10; ++k) {
    const double v = 4.0 * xgk[k];
    sum += wgk[k] * (kova_normal_density(v) * h(v) + kova_normal_density(-v) * h(-v));
  }
  // The factor 4 is the Jacobian of stretching [-1, 1] to [-4, 4]. The sum is not renormalised for
  // the tails left out, so a constant 1 integrates to about 0.99994.
  return 4.0 * sum;
}

// Same rule as factor_integral, but both legs come from one conditional_legs call per node, where
// two separate integrals would run it twice.
void integrated_legs(double rho, double lambda, const contrat *c, double *prot, double *prem) {
  // Both sums start as the centre weight and are multiplied by their leg value once
  // conditional_legs has run at v = 0.
  double sum_prot = wgk[11] * kova_normal_density(0.0), sum_prem = sum_prot;
  double a, b;
  conditional_legs(rho, lambda, 0.0, c, &a, &b);
  sum_prot *= a;
  sum_prem *= b;
  for (int k = 1; k <= 10; ++k) {
    const double v = 4.0 * xgk[k], w = wgk[k] * kova_normal_density(v);
    conditional_legs(rho, lambda, v, c, &a, &b);
    sum_prot += w * a;
    sum_prem += w * b;
    conditional_legs(rho, lambda, -v, c, &a, &b);
    sum_prot += w * a;
    sum_prem += w * b;
  }
  *prot = 4.0 * sum_prot;
  *prem = 4.0 * sum_prem;
}

// Aggregate price of the index swap and the five tranches at correlation 0.
void mixture_values(const contrat *c, const double *quotes, int type, double s, double lambda,
                    double v[6]) {
  // v[0] to v[4] hold the tranches valued at their own quotes and v[5] the index swap. gradient
  // relies on this block of six per intensity.
  double K[6];
  tranche_points(type, K);
  for (int k = 0; k < 5; ++k) {
    const contrat t = with_points(c, K[k], K[k + 1]);
    v[k] = prix_contrat_CDO(quotes[k], 0.0, lambda, &t);
  }
  v[5] = prix_contrat_CDS(lambda, s, c);
}

double aggregate_price(const contrat *c, const double *quotes, int type, double s, double lambda) {
  double v[6];
  mixture_values(c, quotes, type, s, lambda, v);
  double sum = 0.0;
  for (double x : v) sum += x;
  return sum;
}

// Needs n >= 2, which the public callers check first. The product 0.1 * i is formed before the
// division, so no integer division occurs: i = 3, n = 11 gives 0.03.
double grid_intensity(int i, int n) { return 0.1 * i / (n - 1); }

// The base correlation (rho) at the attachment point x on the curve
// through (K_1, rho_0) .. (K_5, rho_4); the curve is continuous, so the
// segment taken at a knot does not change the value.
double curve_at(const double K[6], const double rho[5], double x) {
  // Below the first knot and beyond the last the curve is a straight line through the origin, so x
  // = 0 gives 0. In between it is linear: for type 1, x = 0.045 stops at m = 1 and gives the
  // average of rho[0] and rho[1].
  if (x < K[1]) return rho[0] * x / K[1];
  if (x >= K[5]) return rho[4] * x / K[5];
  int m = 1;
  while (m < 4 && K[m + 1] <= x) ++m;
  return rho[m - 1] + (rho[m] - rho[m - 1]) * (x - K[m]) / (K[m + 1] - K[m]);
}

}  // namespace

double spread_CDS(const contrat *c, double lambda) {
  double P, A;
  cds_legs(c, lambda, &P, &A);
  // Both legs are proportional to the nominal, which therefore cancels; the factor 10000 turns the
  // ratio into basis points.
  return 10000.0 * P / A;
}

double prix_contrat_CDS(double lambda, double s, const contrat *c) {
  double P, A;
  cds_legs(c, lambda, &P, &A);
  return s * 1e-4 * A - P;
}

double intens1(const contrat *c, double s) {
  double lambda = 0.0;
  for (int it = 0; it < 10; ++it) {
    const double gap = spread_CDS(c, lambda) - s;
    if (std::fabs(gap) < 0.001) return lambda;
    // The slope is the spread difference divided by 0.002. With 40 per cent recovery the spread
    // rises by about 6 bp per 0.001 of intensity, so for s = 60 the first step is about 60 * 0.002
    // / 12 = 0.01.
    lambda -= gap * 0.002 / (spread_CDS(c, lambda + 0.001) - spread_CDS(c, lambda - 0.001));
  }
  report_cap("intens1");
  // The intensity left by the tenth update is neither tested nor returned; callers get 0.
  return 0.0;
}

double intens2(const contrat *c, double s) {
  auto f = [&](double lambda) { return prix_contrat_CDS(lambda, s, c); };
  const double f0 = f(0.0), f1 = f(0.5);
  // At zero intensity P is 0, so f0 is s * 1e-4 * A and vanishes with s. For a positive s, a
  // product above 0 means that even intensity 0.5 gives a par spread below s.
  if (f0 == 0.0 || f0 * f1 > 0) return 0.0;
  if (f1 == 0.0) return 0.5;
  bool converged;
  const double x = safe_newton(f, {0.0, 0.5, f0, 0.25, 0.5, 0.5}, 1e-5, 1e-5, 10, &converged);
  return converged ? x : 0.0;
}

// The payoff is the part of k defaults' loss lying between the two points. With n = 125, N = 1/125
// and R = 0.4 one default costs 0.0048, so 10 defaults lose 0.048 and the tranche [0.03, 0.06]
// bears 0.018.
double perte(const contrat *c, double p) {
  const int n = c->nb_names;
  const double unit = c->nominal * (1.0 - c->recovery);
  auto payoff = [&](int k) {
    return std::fmax(k * unit - c->attach, 0.0) - std::fmax(k * unit - c->detach, 0.0);
  };
  // These two exits keep log(0) out of the sum below; the negated form also sends a NaN
  // probability to payoff(0).
  if (!(p > 0.0)) return payoff(0);
  if (!(p < 1.0)) return payoff(n);
  // The binomial weights in logarithms, so that large portfolios do not
  // overflow the binomial coefficient.
  const double lp = std::log(p), lq = std::log1p(-p);
  double log_binomial = 0.0, sum = 0.0;
  for (int k = 0; k <= n; ++k) {
    // Uses C(n, k) = C(n, k-1) (n + 1 - k) / k. It must run for every k, including those whose
    // payoff is zero, because later terms build on it.
    if (k > 0) log_binomial += std::log(static_cast<double>(n + 1 - k) / k);
    const double value = payoff(k);
    if (value != 0.0) sum += value * std::exp(log_binomial + k * lp + (n - k) * lq);
  }
  return sum;
}

// Requires |rho| < 1. With rho = 0 the factor drops out and the unconditional probability comes
// back; with rho > 0 a higher v lowers the default probability.
double cond_prob1(double lambda, double t, double v, double rho) {
  const double s = std::sqrt(1.0 - rho * rho);
  return cdf_nor(kova_inv_cdfnor(1.0 - std::exp(-lambda * t)) / s - rho * v / s);
}

// Computes both legs and discards the premium; eval_contrat exists so that valuing a tranche needs
// a single pass over the dates.
double eval_loss(double rho, double lambda, double v, const contrat *c) {
  double prot, prem;
  conditional_legs(rho, lambda, v, c, &prot, &prem);
  return prot;
}

double payleg_cond_CDO(double rho, double lambda, double v, const contrat *c) {
  double prot, prem;
  conditional_legs(rho, lambda, v, c, &prot, &prem);
  return prem;
}

double eval_contrat(double s, double rho, double lambda, double v, const contrat *c) {
  double prot, prem;
  conditional_legs(rho, lambda, v, c, &prot, &prem);
  return prem * s - prot;
}

double loss(double rho, double lambda, const contrat *c) {
  return factor_integral([&](double v) { return eval_loss(rho, lambda, v, c); });
}

double payment_leg_CDO(double rho, double lambda, const contrat *c) {
  return factor_integral([&](double v) { return payleg_cond_CDO(rho, lambda, v, c); });
}

double prix_contrat_CDO(double s, double rho, double lambda, const contrat *c) {
  if (c->detach > kEquityDetach)
    return factor_integral([&](double v) { return eval_contrat(s / 10000.0, rho, lambda, v, c); });
  double prot, prem;
  integrated_legs(rho, lambda, c, &prot, &prem);
  // With n N = 1 and a quote of 40 per cent, the upfront part is 0.03 * 40 * 0.01 = 0.012.
  return c->detach * c->nominal * c->nb_names * s * 0.01 + kEquityRunning * prem - prot;
}

double spread_CDO(const contrat *c, double rho, double lambda) {
  double prot, prem;
  // Inverts prix_contrat_CDO, so the two must keep the same quoting branches. The upfront quote is
  // negative when the running 5 per cent is worth more than the protection.
  integrated_legs(rho, lambda, c, &prot, &prem);
  if (c->detach > kEquityDetach) return 10000.0 * prot / prem;
  return (prot - kEquityRunning * prem) * 100.0 / (c->nb_names * c->detach * c->nominal);
}

void tranche_correl(const contrat *c, const double *quotes, int type, double s, double *out) {
  const double lambda = intens2(c, s);
  double K[6];
  tranche_points(type, K);
  for (int k = 0; k < 5; ++k) {
    const contrat t = with_points(c, K[k], K[k + 1]);
    // The unknown is the factor loading rho; it is squared on output because callers expect the
    // correlation between names.
    const double rho = correlation_search(
        [&](double x) { return spread_CDO(&t, x, lambda) - quotes[k]; }, 1e-6, 10);
    out[k] = rho * rho;
  }
}

void Base_correl(const contrat *c, const double *quotes, int type, double s, double *out) {
  const double lambda = intens2(c, s);
  double K[6], rho2[5];
  tranche_points(type, K);
  tranche_correl(c, quotes, type, s, rho2);
  const contrat equity = with_points(c, K[0], K[1]);
  // The expected loss of [0, K_(k+1)] is the sum of the losses of the tranches inside it, each at
  // its own implied correlation. The base correlation is then the single one that reproduces this
  // total on the whole base tranche.
  double cumulative = loss(std::sqrt(rho2[0]), lambda, &equity);
  out[0] = rho2[0];
  for (int k = 1; k <= 4; ++k) {
    const contrat t = with_points(c, K[k], K[k + 1]);
    cumulative += loss(std::sqrt(rho2[k]), lambda, &t);
    const contrat base = with_points(c, 0.0, K[k + 1]);
    const double rho =
        correlation_search([&](double x) { return loss(x, lambda, &base) - cumulative; }, 1e-4, 10);
    out[k] = rho * rho;
  }
}

double rhobase(const contrat *c, const double *quotes, int type, double s) {
  // This intensity prices the losses below, while Base_correl obtains its own from intens2.
  const double lambda = intens1(c, s);
  double K[6], base[5], rho[5];
  tranche_points(type, K);
  Base_correl(c, quotes, type, s, base);
  for (int k = 0; k < 5; ++k) rho[k] = std::sqrt(base[k]);
  const contrat to_detach = with_points(c, 0.0, c->detach);
  const contrat to_attach = with_points(c, 0.0, c->attach);
  // The loss of [Ka, Kd] is the loss of [0, Kd] minus that of [0, Ka], each at its own point of
  // the curve. The search then finds the one rho that gives c this loss directly.
  const double target = loss(curve_at(K, rho, c->detach), lambda, &to_detach) -
                        loss(curve_at(K, rho, c->attach), lambda, &to_attach);
  return correlation_search([&](double x) { return loss(x, lambda, c) - target; }, 1e-5, 20);
}

double pay_leg_base(const contrat *c, const double *quotes, int type, double s) {
  // Must be the same intensity routine as in rhobase, since the rho found there matches the target
  // loss only at that intensity.
  const double lambda = intens1(c, s);
  return payment_leg_CDO(rhobase(c, quotes, type, s), lambda, c);
}

double dl_leg_base(const contrat *c, const double *quotes, int type, double s) {
  const double lambda = intens1(c, s);
  return loss(rhobase(c, quotes, type, s), lambda, c);
}

int lambdaimpl(const contrat *c, const double *quotes, int count, int type, double s, double *out) {
  if (count < 2) return UNTREATED_CASE;
  const double F0 = aggregate_price(c, quotes, type, s, 0.0);
  const double F1 = aggregate_price(c, quotes, type, s, 0.18);
  for (int j = 1; j <= count; ++j) {
    // The first target is F0 and the last F1, so the results run from about 0 to about 0.18,
    // within the search tolerance.
    const double target = F0 + (j - 1) * (F1 - F0) / (count - 1);
    auto f = [&](double lambda) { return aggregate_price(c, quotes, type, s, lambda) - target; };
    bool converged;
    out[j - 1] =
        safe_newton(f, {0.0, 0.18, F0 - target, 0.09, 0.18, 0.18}, 0.001, 0.001, 10, &converged);
  }
  return 0;
}

int gradient(const contrat *c, const double *quotes, int n, int type, double s, double *H) {
  if (n < 2) return UNTREATED_CASE;
  // One row of six values per grid point, priced once, so the double loop below only multiplies
  // stored numbers.
  std::vector<double> v(6 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) mixture_values(c, quotes, type, s, grid_intensity(i, n), &v[6 * i]);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double g = 0.0;
      for (int k = 0; k < 6; ++k) g += v[6 * i + k] * v[6 * j + k];
      // The factor 2 comes from differentiating the quadratic form twice; the 2e-9 below carries
      // it for the penalty.
      H[i * n + j] = 2.0 * g;
    }
  // Smoothness penalty: 1e-9 (q_(i-1) - 2 q_i + q_(i+1))^2 / (lambda_(i+1) - lambda_(i-1)).
  static const double a[3] = {1.0, -2.0, 1.0};
  // Each interior point adds a 3 by 3 block, the outer product of (1, -2, 1) scaled by w. For n =
  // 11 the denominator is 0.02 and w is 1e-7, so the middle diagonal entry gains 4e-7. With n = 2
  // the loop is empty.
  for (int i = 1; i <= n - 2; ++i) {
    const double w = 2e-9 / (grid_intensity(i + 1, n) - grid_intensity(i - 1, n));
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) H[(i - 1 + p) * n + (i - 1 + q)] += w * a[p] * a[q];
  }
  return 0;
}

int probaimpl(const contrat *c, const double *quotes, int n, int type, double s, double *q) {
  if (n < 2) return UNTREATED_CASE;
  const std::size_t m = static_cast<std::size_t>(n);
  std::vector<double> H(m * m), x(m, 1.0 / n), b(m, 1.0 / n), g(m), d(m), y(m);
  gradient(c, quotes, n, type, s, H.data());
  const double bb = 1.0 / n;  // b . b
  for (int it = 0; it < 100; ++it) {
    double gx = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      g[i] = 0.0;
      for (std::size_t j = 0; j < m; ++j) g[i] += H[i * m + j] * x[j];
      gx += g[i] * x[i];
    }
    double dd = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      // Since x sums to 1 and every b[i] is 1 / n, this makes d orthogonal to x; gx is x'Hx from
      // the loop above.
      d[i] = b[i] - g[i] * bb / gx;
      dd += d[i] * d[i];
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      y[i] = x[i] * dd / bb + d[i];
      // Negative weights are replaced by a small positive one before normalising, so the result
      // stays usable as a probability mixture.
      if (y[i] < 0) y[i] = 1e-5;
      sum += y[i];
    }
    double change = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      // Restores the unit sum that the next pass relies on for the orthogonality of d.
      y[i] /= sum;
      change += (y[i] - x[i]) * (y[i] - x[i]);
    }
    // Leaves before x is updated, which is why the result is copied from y, the newest iterate.
    if (change < 1e-6) break;
    if (it == 99) report_cap("probaimpl");
    x = y;
  }
  for (std::size_t i = 0; i < m; ++i) q[i] = y[i];
  return 0;
}

int pay_leg_impl(const contrat *c, const double *q, int n, double *leg) {
  if (n < 2) return UNTREATED_CASE;
  double sum = 0.0;
  // q[i] belongs to grid point i of n, so n must be the value the weights were fitted with.
  for (int i = 0; i < n; ++i) sum += q[i] * payment_leg_CDO(0.0, grid_intensity(i, n), c);
  *leg = sum;
  return 0;
}

int dl_leg_impl(const contrat *c, const double *q, int n, double *leg) {
  if (n < 2) return UNTREATED_CASE;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += q[i] * loss(0.0, grid_intensity(i, n), c);
  *leg = sum;
  return 0;
}
