// Attari's Fourier pricer.
#include "common/math/fourier/attari.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/error_msg.h"
#include "common/math/fourier/fourier_batch.h"
#include "kova/kova_func.h"
#include "kova/kova_object.h"
#include "kova/kova_quadrature.h"

namespace {

constexpr double kEpsAbs = 1e-5;
constexpr double kEpsRel = 1e-8;

inline void phi_parts(void *model, Levy_ln_cf_fn ln_cf, double omega, double T, double *a,
                      double *b) {
  const dcomplex l = ln_cf(model, dcomplex{omega, 0.0}, T);
  const double m = std::exp(l.r);
  *a = m * std::cos(l.i);
  *b = m * std::sin(l.i);
}

inline const Attari_func *rec(void *params) { return static_cast<const Attari_func *>(params); }

double integrate(double (*f)(double, void *), Attari_func *params, double lo, double hi) {
  KovaFunc F = {f, params};
  double result = 0.0, abserr = 0.0;
  int neval = 0;
  kova_integration_GK(&F, lo, hi, kEpsAbs, kEpsRel, &result, &abserr, &neval);
  return result;
}

// The price and the delta integrals sample the characteristic function at
// the same frequencies in the same order (the non-adaptive rule on the same
// interval): the first integral records each value, with the phase
// cos(omega k), sin(omega k), and the second reads it back when its
// frequency matches, and evaluates it otherwise. For a Heston or Bates
// diffusion the cache is filled beforehand at all the rule's nodes at once
// by the vectorised evaluations.
struct PhiCache {
  static constexpr int kMax = 87;  // the rule's largest number of nodes
  const Attari_func *f;
  bool unit;  // frequencies omega = x/(1 - x) of x in [0, 1)
  int n = 0, next = 0;
  double x[kMax], a[kMax], b[kMax], c[kMax], s[kMax];

  PhiCache(const Attari_func *func, bool unit_interval) : f(func), unit(unit_interval) {}

  // phi(omega) and the phase of the integrand's variable x, from the cache
  // or computed.
  void parts(double xv, double omega, double *pa, double *pb, double *pc, double *ps) {
    if (next < n && x[next] == xv) {
      *pa = a[next];
      *pb = b[next];
      *pc = c[next];
      *ps = s[next];
      ++next;
      return;
    }
    phi_parts(f->model, f->ln_cf, omega, f->T, pa, pb);
    *pc = std::cos(omega * f->k);
    *ps = std::sin(omega * f->k);
    if (n < kMax && next == n) {
      x[n] = xv;
      a[n] = *pa;
      b[n] = *pb;
      c[n] = *pc;
      s[n] = *ps;
      ++n;
      next = n;
    }
  }
  void rewind() { next = 0; }
};

double price_kernel(double omega, double a, double b, double c, double s) {
  return ((a + b / omega) * c + (b - a / omega) * s) / (1.0 + omega * omega);
}
double delta_kernel(double omega, double a, double b, double c, double s) {
  return ((omega * b - a) * c - (omega * a + b) * s) / (1.0 + omega * omega);
}

template <double (*Kernel)(double, double, double, double, double)>
double cached_integrand(double x, void *params) {
  PhiCache &c = *static_cast<PhiCache *>(params);
  double omega = x, y2 = 1.0;
  if (c.unit) {
    const double y = 1.0 - x;
    omega = x / y;
    y2 = y * y;
  }
  double a, b, cs, sn;
  c.parts(x, omega, &a, &b, &cs, &sn);
  return Kernel(omega, a, b, cs, sn) / y2;
}

// Returns the non-adaptive rule's status: 0 when it met the tolerance.
int integrate_cached(double (*f)(double, void *), PhiCache *cache, double lo, double hi,
                     double *result) {
  KovaFunc F = {f, cache};
  double abserr = 0.0;
  int neval = 0;
  cache->rewind();
  return kova_integration_GK(&F, lo, hi, kEpsAbs, kEpsRel, result, &abserr, &neval);
}

// The upper end of the range the non-adaptive rule integrates over.
constexpr double kRange = 100.0;

// The rule's nodes on [0, kRange] in the order it evaluates them, all three
// of its stages: recorded once from a run on an integrand that no stage
// integrates to a tolerance of 1e-300.
struct RuleNodes {
  int n = 0;
  double x[PhiCache::kMax];
  RuleNodes() {
    KovaFunc F = {record, this};
    double result = 0.0, abserr = 0.0;
    int neval = 0;
    kova_integration_GK(&F, 0.0, kRange, 1e-300, 1e-300, &result, &abserr, &neval);
  }
  static double record(double x, void *params) {
    RuleNodes &r = *static_cast<RuleNodes *>(params);
    if (r.n < PhiCache::kMax) r.x[r.n++] = x;
    return std::exp(x / 7.0) * std::sin(x);
  }
};

// Fills the cache at every node of the rule on [0, kRange] (in its order)
// from the vectorised evaluations of the model's line form, and returns the
// modulus of the characteristic function at kRange. Nodes the kernels leave
// out are evaluated one by one.
double prefill(PhiCache *cache, const HestonLineModel &line) {
  static const RuleNodes nodes;
  const Attari_func &f = *cache->f;
  constexpr int kAll = PhiCache::kMax + 1;
  double w[kAll], re[kAll], im[kAll], a[kAll], b[kAll], c[kAll], s[kAll];
  const int n = nodes.n;
  for (int j = 0; j < n; j++) w[j] = nodes.x[j];
  w[n] = kRange;
  heston_ln_phi_points(line, f.T, w, n + 1, re, im);
  attari_node_terms(re, im, w, f.k, n + 1, a, b, c, s);
  for (int j = 0; j <= n; j++) {
    if (std::isnan(a[j]) || std::isnan(b[j]) || std::isnan(c[j]) || std::isnan(s[j])) {
      phi_parts(f.model, f.ln_cf, w[j], f.T, &a[j], &b[j]);
      c[j] = std::cos(w[j] * f.k);
      s[j] = std::sin(w[j] * f.k);
    }
  }
  for (int j = 0; j < n; j++) {
    cache->x[j] = w[j];
    cache->a[j] = a[j];
    cache->b[j] = b[j];
    cache->c[j] = c[j];
    cache->s[j] = s[j];
  }
  cache->n = n;
  return std::hypot(a[n], b[n]);
}

// Modulus of the characteristic function beyond which the range [0, 100]
// leaves a tail that matters: the integrands are bounded by about
// |phi|/omega^2, so the tail beyond 100 by |phi(100)|/100, 1e-6 here.
constexpr double kTailModulus = 1e-4;
// Absolute tolerance of the adaptive integration that replaces the
// non-adaptive rule where that rule fails.
constexpr double kEpsAbsAdaptive = 1e-12;
constexpr double kEpsRelAdaptive = 1e-12;

// The price and delta integrals over [0, infinity) by adaptive quadrature:
// for characteristic functions that the range [0, 100] cuts off (short
// maturities, a large volatility of variance), where the 87-point rule
// would give a price wrong in the third or fourth digit without a sign
// (0.339 for 0.131 at T = 0.001). Returns 0, or COMPUTATION_FAILED when the adaptive
// integration fails too.
int integrate_adaptive(Attari_func *p, double *I, double *J) {
  KovaFunc F = {AttariEvaluation_Void, p};
  KovaFunc G = {AttariEvaluation_derivative_void, p};
  double abserr = 0.0;
  int neval = 0;
  const int a = kova_integration_qag(&F, 0.0, INFINITY, kEpsAbsAdaptive, kEpsRelAdaptive, 0, I,
                                     &abserr, &neval);
  const int b = kova_integration_qag(&G, 0.0, INFINITY, kEpsAbsAdaptive, kEpsRelAdaptive, 0, J,
                                     &abserr, &neval);
  return (a == 0 && b == 0) ? 0 : COMPUTATION_FAILED;
}

bool tail_matters(const Attari_func &p, double hi) {
  double a, b;
  phi_parts(p.model, p.ln_cf, hi, p.T, &a, &b);
  return !(std::hypot(a, b) <= kTailModulus);
}

// Call or put price and delta from the two integrals.
void assemble(double I, double J, const AttariMarket &m, double k, double payoff, double *price_out,
              double *delta_out) {
  const double S0 = m.S0, T = m.T, d = m.d;
  const double A = S0 * std::exp(-d * T);
  const double E = std::exp(k);
  if (payoff == 1) {
    *price_out = A * (1.0 - E * (0.5 + I / M_PI));
    if (delta_out != nullptr) *delta_out = std::exp(-d * T) * (E * J / M_PI + 1.0);
  } else {
    *price_out = A * E * (0.5 - I / M_PI);
    if (delta_out != nullptr) *delta_out = std::exp(-d * T) * E * J / M_PI;
  }
}

int refuse_product() {
  std::fprintf(stderr, "%s in function %s \n", " Attari method works only for european option !",
               "attari");
  return OPTION_IRRELEVANT_TO_THIS_METHOD;
}

}  // namespace

Attari_func *Attari_func_create(void *model, Levy_ln_cf_fn ln_cf, double T, double k) {
  Attari_func *p = static_cast<Attari_func *>(std::malloc(sizeof(Attari_func)));
  if (p == nullptr) kova_error_fatal("out of memory", "Attari_func_create");
  p->T = T;
  p->k = k;
  p->model = model;
  p->ln_cf = ln_cf;
  return p;
}

double AttariEvaluation(void *model, Levy_ln_cf_fn ln_cf, double omega, double T, double k) {
  double a, b;
  phi_parts(model, ln_cf, omega, T, &a, &b);
  return price_kernel(omega, a, b, std::cos(omega * k), std::sin(omega * k));
}

double AttariEvaluation_derivative(void *model, Levy_ln_cf_fn ln_cf, double omega, double T,
                                   double k) {
  double a, b;
  phi_parts(model, ln_cf, omega, T, &a, &b);
  return delta_kernel(omega, a, b, std::cos(omega * k), std::sin(omega * k));
}

double AttariEvaluation_Void(double omega, void *params) {
  const Attari_func *p = rec(params);
  return AttariEvaluation(p->model, p->ln_cf, omega, p->T, p->k);
}
double AttariEvaluation_Obj(double omega, void *params) {
  return AttariEvaluation_Void(omega, params);
}
double AttariEvaluation_derivative_void(double omega, void *params) {
  const Attari_func *p = rec(params);
  return AttariEvaluation_derivative(p->model, p->ln_cf, omega, p->T, p->k);
}
double AttariEvaluation_derivative_Obj(double omega, void *params) {
  return AttariEvaluation_derivative_void(omega, params);
}

double AttariEvaluation01(void *model, Levy_ln_cf_fn ln_cf, double x, double T, double k) {
  const double y = 1.0 - x;
  return AttariEvaluation(model, ln_cf, x / y, T, k) / (y * y);
}
double AttariEvaluation01_derivative(void *model, Levy_ln_cf_fn ln_cf, double x, double T,
                                     double k) {
  const double y = 1.0 - x;
  return AttariEvaluation_derivative(model, ln_cf, x / y, T, k) / (y * y);
}
double AttariEvaluation_Void01(double x, void *params) {
  const Attari_func *p = rec(params);
  return AttariEvaluation01(p->model, p->ln_cf, x, p->T, p->k);
}
double AttariEvaluation_Obj01(double x, void *params) { return AttariEvaluation_Void01(x, params); }
double AttariEvaluation_derivative_Void01(double x, void *params) {
  const Attari_func *p = rec(params);
  return AttariEvaluation01_derivative(p->model, p->ln_cf, x, p->T, p->k);
}
double AttariEvaluation_derivative_Obj01(double x, void *params) {
  return AttariEvaluation_derivative_Void01(x, params);
}

namespace {

// The pricing of AttariMethod; with line (a Heston or Bates diffusion) the
// characteristic function is evaluated at all the rule's nodes at once.
int attari_sum(void *model, Levy_ln_cf_fn ln_cf, const HestonLineModel *line, double *price_out,
               double *delta_out, double K, double payoff, const AttariMarket &m) {
  Attari_func p = {m.T, std::log(K / m.S0) - (m.r - m.d) * m.T, model, ln_cf};
  PhiCache cache(&p, false);
  double tail = NAN;
  if (line != nullptr) tail = prefill(&cache, *line);
  double I = 0.0, J = 0.0;
  // The rule's own status is not used: its error estimate, about 1e-4 for
  // ordinary inputs, fails the tolerance even where the result is right to
  // 1e-8. What makes it wrong is a characteristic function still large at
  // the end of the range.
  integrate_cached(cached_integrand<price_kernel>, &cache, 0.0, kRange, &I);
  integrate_cached(cached_integrand<delta_kernel>, &cache, 0.0, kRange, &J);
  const bool tail_large = line != nullptr ? !(tail <= kTailModulus) : tail_matters(p, kRange);
  if (!std::isfinite(I) || !std::isfinite(J) || tail_large) {
    if (const int err = integrate_adaptive(&p, &I, &J)) {
      std::fprintf(stderr, "%s in function %s \n",
                   " Attari method: the Fourier integrals do not converge", "attari");
      return err;
    }
  }
  assemble(I, J, m, p.k, payoff, price_out, delta_out);
  return 0;
}

}  // namespace

int AttariMethod(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out, double K,
                 double payoff, const AttariMarket &m) {
  return attari_sum(model, ln_cf, nullptr, price_out, delta_out, K, payoff, m);
}

int AttariMethod_on01(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out,
                      double K, double payoff, const AttariMarket &m) {
  Attari_func p = {m.T, std::log(K / m.S0) - (m.r - m.d) * m.T, model, ln_cf};
  PhiCache cache(&p, true);
  double I = 0.0, J = 0.0;
  integrate_cached(cached_integrand<price_kernel>, &cache, 0.0, 0.99, &I);
  integrate_cached(cached_integrand<delta_kernel>, &cache, 0.0, 0.99, &J);
  assemble(I, J, m, p.k, payoff, price_out, delta_out);
  return 0;
}

int AttariMethod_on01_price(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double K,
                            double payoff, const AttariMarket &m) {
  Attari_func p = {m.T, std::log(K / m.S0) - (m.r - m.d) * m.T, model, ln_cf};
  const double I = integrate(AttariEvaluation_Void01, &p, 0.0, 1.0);
  assemble(I, 0.0, m, p.k, payoff, price_out, nullptr);
  return 0;
}

int AttariMethod_Vanilla_option(option_eqd *option, Levy_process *process, double) {
  if (option->product != 1) return refuse_product();
  return AttariMethod(process, Levy_process_ln_characteristic_function_with_cast, &option->price,
                      &option->delta, option->strike, option->payoff,
                      {option->spot, option->maturity, option->rate, option->dividend});
}

int AttariMethod_Vanilla_option_LD(option_eqd *option, Levy_diffusion *diffusion, double) {
  if (option->product != 1) return refuse_product();
  HestonLineModel line;
  const bool has_line = Levy_diffusion_heston_line_model(diffusion, &line);
  return attari_sum(diffusion, Levy_diffusion_ln_characteristic_function_with_cast,
                    has_line ? &line : nullptr, &option->price, &option->delta, option->strike,
                    option->payoff,
                    {option->spot, option->maturity, option->rate, option->dividend});
}
