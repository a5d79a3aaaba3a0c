// The pricing record ACDP1D_STD, its mixing check, and what its two methods
// share: the clock, the crisis-time samplers and the stratified estimate.
#include "mod/ACDP1D/ACDP1D_STD/acdp1d_std.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_func.h"
#include "kova/kova_rand.h"
#include "kova/kova_roots.h"
#include "kova/kova_specfun.h"
#include "opt/STD/STD.h"

int ACDP1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kAcdp1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

double acdp_clock_scale(double v, double lambda, double D) {
  return v * std::sqrt(std::pow(lambda, 2.0 * D - 1.0) / kova_tgamma(1.0 + 2.0 * D));
}

double acdp_integrated_variance(const double *tau, std::size_t n, double c, double D) {
  const double p = 2.0 * D;
  double clock = -std::pow(-tau[0], p);
  for (std::size_t i = 1; i < n; i++) clock += std::pow(tau[i] - tau[i - 1], p);
  return c * c * clock;
}

void acdp_strata_probabilities(double lambda, double T, double P[ACDP_STRATA]) {
  const double mean = lambda * T;
  double rest = 1.0;
  for (int k = 0; k < ACDP_STRATA - 1; k++) {
    P[k] = std::pow(mean, k) * std::exp(-mean) / kova_sf_fact(k);
    rest -= P[k];
  }
  // 1 - P(0) - P(1) - P(2) loses every digit when crises are rare; the
  // Poisson tail itself keeps them.
  if (mean < 0.5) {
    double term = std::exp(-mean) * mean * mean * mean / 6.0, tail = 0.0;
    for (int j = 3; j < 60 && term > tail * 1e-17; j++) {
      tail += term;
      term *= mean / (j + 1);
    }
    rest = tail;
  }
  P[ACDP_STRATA - 1] = std::max(rest, 0.0);
}

namespace {

// Exponential variates of rate 1 from uniforms of gen: -ln U, U drawn until
// it is not 0, one uniform each.
double unit_exponential(int gen) { return kova_rand_exp(1.0, gen); }

// The exactly-k sampler into tau (k + 2 entries).
void sample_exactly(int k, double *tau, int gen, double lambda, double T) {
  tau[0] = -unit_exponential(gen) / lambda;
  double E[3] = {0.0, 0.0, 0.0};
  double total = 0.0;
  for (int j = 0; j <= k; j++) {
    E[j] = unit_exponential(gen);
    total += E[j];
  }
  // ln(U1 ... Uj) / ln(U1 ... U(k+1)): ordered uniform times on (0, T).
  double partial = 0.0;
  for (int j = 1; j <= k; j++) {
    partial += E[j - 1];
    tau[j] = T * partial / total;
  }
  tau[k + 1] = T;
}

// G(x) of the third arrival, y = lambda x: the Poisson tail P(N >= 3) of
// mean y, by its series when 1 - (1 + y + y^2/2) e^(-y) would cancel.
double third_arrival_cdf(double y) {
  if (y <= 0.0) return 0.0;
  if (y < 0.5) {
    double term = std::exp(-y) * y * y * y / 6.0, sum = 0.0;
    for (int j = 3; j < 60 && term > sum * 1e-17; j++) {
      sum += term;
      term *= y / (j + 1);
    }
    return sum;
  }
  return 1.0 - (1.0 + y + y * y / 2.0) * std::exp(-y);
}

}  // namespace

namespace {

// The most crises over all the paths of a run (seconds of work).
constexpr double kMaxCrises = 1e8;

}  // namespace

double changedTimeGenerator(int k, int gen, double lambda, double c, double D, double T) {
  double tau[4];
  sample_exactly(k, tau, gen, lambda, T);
  return acdp_integrated_variance(tau, static_cast<std::size_t>(k) + 2, c, D);
}

void jumpGenerator(int k, std::vector<double> &times, int gen, double lambda, double T) {
  times.resize(static_cast<std::size_t>(k) + 2);
  sample_exactly(k, times.data(), gen, lambda, T);
}

double terzoSalto(double x, void *params) {
  const TerzoSaltoParams *p = static_cast<const TerzoSaltoParams *>(params);
  return third_arrival_cdf(p->lambda * x) / third_arrival_cdf(p->lambda * p->T) - p->U;
}

int jumpGenerator3(std::vector<double> &times, int gen, double lambda, double T,
                   std::size_t max_entries) {
  times.clear();
  times.push_back(-unit_exponential(gen) / lambda);
  TerzoSaltoParams params{lambda, T, kova_rand_uni(gen)};
  KovaFunc F{terzoSalto, &params};
  double tol = T / 1000.0;
  const double tau3 = kova_root_brent(&F, 0.0, T, &tol);
  // Brent stops after 100 iterations with a wider bracket than asked.
  if (!std::isfinite(tau3) || !(tol <= 2.0 * T / 1000.0)) {
    Fprintf(0, "The third crisis time could not be placed before maturity\n");
    return COMPUTATION_FAILED;
  }
  const double e1 = unit_exponential(gen), e2 = unit_exponential(gen), e3 = unit_exponential(gen);
  const double total = e1 + e2 + e3;
  times.push_back(tau3 * e1 / total);
  times.push_back(tau3 * (e1 + e2) / total);
  times.push_back(tau3);
  double tau = tau3;
  for (;;) {
    tau += unit_exponential(gen) / lambda;
    if (tau >= T) break;
    if (times.size() + 1 >= max_entries) {
      Fprintf(0, "A path drew more crises than the %zu its list was sized for\n", max_entries);
      return MEMORY_ALLOCATION_FAILURE;
    }
    times.push_back(tau);
  }
  times.push_back(T);
  return 0;
}

double AcdpStratum::variance() const {
  if (count < 1) return 0.0;
  const double m = sum / count;
  return std::max(sum2 / count - m * m, 0.0);
}

void acdp_allocation(long N, const double V[ACDP_STRATA], const double P[ACDP_STRATA],
                     long n[ACDP_STRATA]) {
  double total = 0.0;
  for (int k = 0; k < ACDP_STRATA; k++) total += V[k] * P[k];
  const double share = 0.9 * static_cast<double>(N);
  for (int k = 0; k < ACDP_STRATA; k++) {
    const double weight = total > 0.0 ? V[k] * P[k] / total : P[k];
    n[k] = static_cast<long>(std::max(1.0, share * weight));
  }
}

void acdp_stratified(const AcdpStratum s[ACDP_STRATA], const double P[ACDP_STRATA],
                     double *estimate, double *std_error) {
  double e = 0.0, var = 0.0;
  for (int k = 0; k < ACDP_STRATA; k++) {
    if (s[k].count < 1) continue;
    e += P[k] * s[k].mean();
    var += P[k] * P[k] * s[k].variance() / static_cast<double>(s[k].count);
  }
  *estimate = e;
  if (std_error != nullptr) *std_error = std::sqrt(var);
}

int acdp_check_iterations(const char *method, long N, long long most) {
  return quorvel_count_range_check(method, "N iterations", N, 40, most,
                                   "(at least a fortieth of it goes to each stratum of the pilot "
                                   "stage, and more would take over a minute)");
}

int acdp_capacity(const char *method, double lambda, double T, int steps, double D, long N,
                  int doubles_per_entry, std::size_t *entries) {
  *entries = 0;
  const double mean = lambda * T;
  // The crises over all paths bound the run's time.
  if (!(mean * static_cast<double>(N) <= kMaxCrises)) {
    Fprintf(0,
            "%s: %g expected crises a path over %ld paths, more than the %g the method runs "
            "through (a lower crisis frequency or fewer iterations)\n",
            method, mean, N, kMaxCrises);
    return COMPUTATION_FAILED;
  }
  // tau0, the three first crises of the last stratum, T, and a Poisson
  // count of mean lambda T twelve deviations into its tail.
  const double crises = 5.0 + mean + 12.0 * std::sqrt(mean) + 12.0;
  double count = crises;
  if (steps > 0) {
    // The grid: steps calm points, each crisis, and after the crises the
    // fine steps of the clock. Those of one crisis, in a gap g before the
    // next, number at most 100 steps (g / T)^(2D); over the crises, whose
    // gaps sum to T, at most 100 steps crises^(1 - 2D).
    count = steps + 2.0 + crises + 100.0 * steps * std::pow(crises, 1.0 - 2.0 * D);
  }
  const std::size_t n = count < 1e18 ? static_cast<std::size_t>(count) : SIZE_MAX;
  if (int err = quorvel_check_budget(
          quorvel_size_bytes(n, sizeof(double) * static_cast<std::size_t>(doubles_per_entry))))
    return err;
  *entries = n;
  return 0;
}

// Menu order.
PricingMethod *ACDP1D_STD_methods[] = {&ACDP1D_STD_MC_Direct_ACDP, &ACDP1D_STD_MC_Path_ACDP,
                                       nullptr};

namespace {
DynamicTest *ACDP1D_STD_tests[] = {nullptr};
}  // namespace

Pricing ACDP1D_STD_pricing = {"ACDP1D_STD", ACDP1D_STD_methods, ACDP1D_STD_tests,
                              ACDP1D_STD_ChkMix};
