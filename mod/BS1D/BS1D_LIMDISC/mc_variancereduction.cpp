// Discretely monitored down-and-out call by Monte Carlo with the survival
// of each path conditioned out: each monitored log price is drawn above the
// barrier and the path carries the probability that it stayed there.
// The rebate is paid at the monitoring date of the breach: each date adds
// the path's weight times the probability of a breach there, times the
// discounted rebate. The delta comes from a second path started at
// S + 0.001 with the same uniforms.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/bs1d_barrier_mc.h"

namespace {

enum Param { ITERATIONS, GENERATOR, CONFIDENCE, NPAR };
static_assert(GENERATOR == BMC_GENERATOR);
// 30000 paths put the standard error below 1% of the default option's price
// (1.4% with 10000).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 30000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kIterations = quorvel_param<long>(kParams, ITERATIONS, "N iterations");
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("PriceError"),
     quorvel_result("DeltaError"), quorvel_result("Inf Price"), quorvel_result("Sup Price"),
     quorvel_result("Inf Delta"), quorvel_result("Sup Delta")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
static_assert(kResults.n == RES_MC_N);

// Absolute shift of the spot of the delta path.
constexpr double SHIFT = 0.001;

}  // namespace

int CALC_BS1D_LIMDISC_MC_VarianceReduction(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(Opt, Mod);
  if (in.q > 0) {
    Fprintf(0, "Divid >0, untreated case\\n\n\n");
    return 1;
  }
  const long N = kIterations(met->Par);
  const int gen = kGenerator(met->Par);
  const double confidence = kConfidence(met->Par);
  if (const int e = bs1d_barrier_mc_refuse(N, gen, 1.0, confidence)) return e;
  const int n = in.intervals;
  const double sigma = in.sigma, K = in.K, lnH = std::log(in.H);
  // Monitoring dates on the option's grid, from its starting date.
  const double step = (in.maturity - in.starting_date) / n;
  int first = 1;
  while (first <= n && in.starting_date + first * step <= in.t) first++;
  if (!(sigma > 0 && in.S > 0 && in.H > 0 && step > 0) || first > n) {
    Fprintf(0,
            "%s: the spot (%g), the volatility (%g), the limit (%g) and the monitoring step (%g) "
            "must be positive, with a monitoring date after the current date\n",
            met->Name, in.S, sigma, in.H, step);
    return COMPUTATION_FAILED;
  }
  if (const int e = kova_rand_init(gen, 1, N)) return e;
  const double nu = in.r - in.q - sigma * sigma / 2;
  const double first_length = in.starting_date + first * step - in.t;
  const double disc = std::exp(-in.r * (in.maturity - in.t));
  const double R = in.rebate;
  // One monitored move of the given length for both paths; *paid gathers
  // the rebate of a breach on this date, discounted by `rebate_disc`.
  auto move = [&](double length, double u, double rebate_disc, double *y, double *w, double *paid) {
    const double m = nu * length, v = sigma * std::sqrt(length);
    if (*w == 0) return;
    const double p = cdf_nor((lnH - *y - m) / v);
    *paid += *w * std::fmin(p, 1.0) * R * rebate_disc;
    if (!(p < 1)) {
      *w = 0;  // the path cannot stay above the barrier
      return;
    }
    const double a = std::fmin(p + (1 - p) * u, 1 - 1e-16);
    *y += m + v * kova_inv_cdfnor(a);
    *w *= 1 - p;
  };
  Bs1dBarrierMcSums sums;
  for (long i = 0; i < N; i++) {
    double y = std::log(in.S), ys = std::log(in.S + SHIFT), w = 1, ws = 1, paid = 0, paids = 0;
    for (int k = first; k <= n; k++) {
      const double length = k == first ? first_length : step;
      const double u = kova_rand_uni(gen);
      const double rebate_disc =
          R == 0 ? 0 : std::exp(-in.r * (in.starting_date + k * step - in.t));
      move(length, u, rebate_disc, &y, &w, &paid);
      move(length, u, rebate_disc, &ys, &ws, &paids);
    }
    const double X = w == 0 ? 0 : w * std::fmax(std::exp(y) - K, 0.0);
    const double Xs = ws == 0 ? 0 : ws * std::fmax(std::exp(ys) - K, 0.0);
    sums.add(disc * X + paid, disc * Xs + paids, SHIFT);
  }
  bs1d_barrier_mc_results(met, sums, N, confidence);
  return quorvel_finite({kResultPrice(met->Res), kResultDelta(met->Res)});
}

static constexpr QuorvelAccepts BS1D_LIMDISC_MC_VarianceReduction_accepts =
    quorvel_accepts({"CallDownOutDiscEuro"});

PricingMethod BS1D_LIMDISC_MC_VarianceReduction =
    quorvel_method("MC_VarianceReduction", kParams, CALC_BS1D_LIMDISC_MC_VarianceReduction,
                   kResults, quorvel_chk_accepts<BS1D_LIMDISC_MC_VarianceReduction_accepts>, CHK_mc,
                   quorvel_method_init_mc<kParams, BMC_GENERATOR>);
