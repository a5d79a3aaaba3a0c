// Rogers' dual (upper-bound) Monte Carlo method for the American put: the
// price is the mean over paths of the maximum over the dates of the
// discounted payoff minus lambda times a martingale built from the
// discounted European put price, switched on once the path has been in the
// money. lambda minimises the estimate on a separate set of paths.
#include <cmath>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Parameter positions.
enum Param {
  N_ITERATIONS = 0,
  TIME_STEP_NUMBER,
  N_ITERATIONS_MINIMISATION,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  CONFIDENCE_VALUE,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 30000),
                  quorvel_int_var("Time step number", QUORVEL_INTEGERTYPE, 40),
                  quorvel_int_var("N iterations Minimisation ", QUORVEL_INTEGERTYPE, 300),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_real_var("Delta Increment  Rel (Digit)", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "Time step number");
constexpr auto kNIterationsMinimisation =
    quorvel_param<int>(kParams, N_ITERATIONS_MINIMISATION, "N iterations Minimisation ");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment  Rel (Digit)");
constexpr auto kConfidenceValue =
    quorvel_param<double>(kParams, CONFIDENCE_VALUE, "Confidence Value");

// Discounted European put e^(-r t) Put(x, T - t); the payoff at maturity.
double disc_put(double x, double K, double t, double T, double r, double q, double sigma,
                bool last) {
  const double df = std::exp(-r * t);
  if (last) return df * std::fmax(K - x, 0.0);
  double price, delta;
  kova_cf_put_bs(x, K, T - t, r, q, sigma, &price, &delta);
  return df * price;
}

// The lambda-free parts of one path S_0..S_n: for each date i = 1..n the
// discounted payoff and the martingale value. Its maximum for a multiplier
// lambda is max((K - S_0)+, max_i(payoff_i - lambda m_i)).
struct PathTerms {
  double y0;
  std::vector<double> pay, mart;
};

void path_terms(const double *s, int n, double K, double T, double r, double q, double sigma,
                PathTerms *out) {
  const double dt = T / n;
  out->y0 = std::fmax(K - s[0], 0.0);
  double m = 0.0;
  int itm = 0;
  double prev = disc_put(s[0], K, 0.0, T, r, q, sigma, n == 0);
  for (int i = 0; i < n; i++) {
    if (s[i] < K) itm = 1;
    const double t1 = (i + 1) * dt;
    const double cur = disc_put(s[i + 1], K, t1, T, r, q, sigma, i + 1 == n);
    if (itm) m += cur - prev;
    prev = cur;
    out->pay[i] = std::exp(-r * t1) * std::fmax(K - s[i + 1], 0.0);
    out->mart[i] = m;
  }
}

double path_max(const PathTerms &p, int n, double lambda) {
  double y = p.y0;
  for (int i = 0; i < n; i++) y = std::fmax(y, p.pay[i] - lambda * p.mart[i]);
  return y;
}

// Mean of the path maxima of the minimisation paths for lambda.
double fv(int n, const std::vector<PathTerms> &paths, double lambda) {
  double sum = 0.0;
  for (const PathTerms &p : paths) sum += path_max(p, n, lambda);
  return sum / static_cast<double>(paths.size());
}

}  // namespace

int CALC_BS1D_STD_MC_Rogers(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int n = kTimeStepNumber(met->Par);
  const int Mmin = kNIterationsMinimisation(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h = kDeltaIncrementRel(met->Par);
  const double conf = kConfidenceValue(met->Par);
  // Refused: sizes that divide by zero or allocate nothing, a zero spot
  // shift (infinite delta), a confidence level outside (0, 1), and a
  // quasi-random generator (each path draws n + 1 successive normals from a
  // one-dimensional stream).
  const char *name = "MC_Rogers";
  if (N < 2)
    return quorvel_refuse_param(name, "N iterations", N,
                                "it must be at least 2 (for a confidence interval)");
  if (n < 1) return quorvel_refuse_param(name, "Time step number", n, "it must be at least 1");
  if (Mmin < 1)
    return quorvel_refuse_param(name, "N iterations Minimisation ", Mmin, "it must be at least 1");
  if (!(h > 0.0))
    return quorvel_refuse_param(name, "Delta Increment  Rel (Digit)", h, "it must be positive");
  if (!(conf > 0.0 && conf < 1.0))
    return quorvel_refuse_param(name, "Confidence Value", conf,
                                "it must lie strictly between 0 and 1");
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  const double S0 = in.S, K = in.K(), T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const double dt = T / n, sdt = std::sqrt(dt);
  const double nu = r - q - 0.5 * sigma * sigma;
  const double z = kova_inv_cdfnor(1.0 - (1.0 - conf) / 2.0);

  double lambda = 0.0;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({Mmin, 2LL * n, static_cast<long long>(sizeof(double))}));
    std::vector<double> s(n + 1), g(n + 1), b(n + 1);
    {
      std::vector<PathTerms> paths(Mmin);
      for (PathTerms &p : paths) {
        p.pay.resize(n);
        p.mart.resize(n);
        s[0] = S0;
        kova_rand_normal_fill(g.data(), n, gen);
        for (int i = 0; i < n; i++) s[i + 1] = s[i] * std::exp(sigma * sdt * g[i] + nu * dt);
        path_terms(s.data(), n, K, T, r, q, sigma, &p);
      }
      // Bisection on the sign of the slope of the (convex) estimate.
      double lo = -30.0, hi = 30.0;
      while (hi - lo >= 0.001) {
        const double slope = (fv(n, paths, lambda + 1e-9) - fv(n, paths, lambda)) / 1e-9;
        if (slope > 0.0)
          hi = lambda;
        else
          lo = lambda;
        lambda = 0.5 * (lo + hi);
      }
    }

    PathTerms p, ph;
    p.pay.resize(n);
    p.mart.resize(n);
    ph.pay.resize(n);
    ph.mart.resize(n);
    std::vector<double> sh(n + 1);
    double sum = 0.0, sum2 = 0.0, dsum = 0.0, dsum2 = 0.0;
    for (long k = 0; k < N; k++) {
      kova_rand_normal_fill(g.data(), n + 1, gen);
      b[0] = 0.0;
      for (int i = 0; i < n; i++) b[i + 1] = b[i] + g[i];
      for (int i = 0; i <= n; i++) {
        const double e = std::exp(nu * i * dt + sigma * sdt * b[i]);
        s[i] = S0 * e;
        sh[i] = (S0 + h) * e;
      }
      path_terms(s.data(), n, K, T, r, q, sigma, &p);
      path_terms(sh.data(), n, K, T, r, q, sigma, &ph);
      const double v = path_max(p, n, lambda), vh = path_max(ph, n, lambda);
      const double d = (vh - v) / h;
      sum += v;
      sum2 += v * v;
      dsum += d;
      dsum2 += d * d;
    }
    const double price = sum / N, delta = dsum / N;
    const double err_p = std::sqrt(std::fmax(sum2 / N - price * price, 0.0)) / std::sqrt(N - 1.0);
    const double err_d = std::sqrt(std::fmax(dsum2 / N - delta * delta, 0.0)) / std::sqrt(N - 1.0);
    kResPrice(met->Res) = price;
    kResDelta(met->Res) = delta;
    kResErrorPrice(met->Res) = err_p;
    kResErrorDelta(met->Res) = err_d;
    kResInfPrice(met->Res) = price - z * err_p;
    kResSupPrice(met->Res) = price + z * err_p;
    kResInfDelta(met->Res) = delta - z * err_d;
    kResSupDelta(met->Res) = delta + z * err_d;
    return 0;
  });
  if (alloc != 0) return alloc;
  return 0;
}

static constexpr QuorvelAccepts BS1D_STD_MC_Rogers_accepts = quorvel_accepts({"PutAmer"});

PricingMethod BS1D_STD_MC_Rogers =
    quorvel_method("MC_Rogers", kParams, CALC_BS1D_STD_MC_Rogers, quorvel_mc_results,
                   quorvel_chk_accepts<BS1D_STD_MC_Rogers_accepts>, CHK_mc,
                   quorvel_method_init_mc<kParams, RANDOM_GENERATOR>);
