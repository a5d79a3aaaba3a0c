// Counterparty adjustment of a European call by approximation: the expected
// exposure on a time grid by a closed integral formula (the in-the-money
// forward plus the integrated density term), weighted by the default
// probability of each interval and the loss given default.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_default_stdr.h"

namespace {

enum Param { INTEGRATION_STEPS = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Numbers of Integration Steps", QUORVEL_POSINTTYPE, 10000)});
static_assert(kParams.n == NPAR);
constexpr auto kIntegrationSteps =
    quorvel_param<int>(kParams, INTEGRATION_STEPS, "Numbers of Integration Steps");

enum Result { CVA = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("CVA")});
constexpr auto kResultCva = quorvel_param<double>(kResults, CVA, "CVA");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "ap_CVABenTaaritLapeyre";

// The exposure is integrated over the dates by a first-order rule on an
// integrand singular as 1 / sqrt(t) at the start, whose error falls slowly
// in the dates and most for a strike out of the money: 60 dates leave the
// adjustment 4.1% low at volatility 0.35, strike 110, intensity 0.2 over 3
// years (10 dates 15%), 0.8% at volatility 0.4 or over 3 years at the
// other defaults.
constexpr int kFewestSteps = 60;

}  // namespace

double bs1d_default_cva_approx(double S0, double r, double sigma, double beta, double R, double T,
                               double K, int N) {
  if (N < 2) return 0.0;
  constexpr double kSqrt2Pi = 2.5066282746310002;
  // N dates 0, h, ..., T (two dates: 0 and T).
  const double h = T / (N - 1);
  const double disc_k = K * std::exp(-r * T);
  const double fwd = std::max(S0 - disc_k, 0.0), w = T / (2.0 * (N - 1));
  std::vector<double> t(static_cast<size_t>(N)), E(static_cast<size_t>(N));
  double acc = 0.0;
  E[0] = fwd;
  t[0] = 0.0;
  for (int i = 1; i < N; i++) {
    t[i] = i * h;
    const double s = sigma * std::sqrt(t[i]);
    double m = 0.0;
    if (s > 0.0) {
      const double d =
          (std::log(K) - r * (T - t[i]) - (r - 0.5 * sigma * sigma) * t[i] - std::log(S0)) / s;
      m = sigma * sigma * disc_k * std::exp(-0.5 * d * d) / (s * kSqrt2Pi);
    }
    acc += m;
    E[i] = fwd + w * acc;
  }
  double cva = 0.0;
  for (int i = 1; i < N; i++) cva += (std::exp(-beta * t[i - 1]) - std::exp(-beta * t[i])) * E[i];
  return (1.0 - R) * cva;
}

int CALC_BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double S0 = kBs1dDefaultSpot(mod);
  const double r = kBs1dDefaultInterest(mod);
  const double sigma = kBs1dDefaultVolatility(mod);
  const double beta = kBs1dDefaultIntensity(mod);
  const double R = kBs1dDefaultRecovery(mod);
  const double T = kStdrMaturity(opt);
  const double K = kStdrPayoffStrike(kStdrPayoff(opt)->Par);
  const int N = kIntegrationSteps(met->Par);
  if (!(T > 0.0) || !(S0 > 0.0) || !(K > 0.0) || N < 1) {
    Fprintf(2, "The approximation needs a positive maturity, spot and strike.\n");
    return COMPUTATION_FAILED;
  }
  if (const int st = quorvel_count_range_check(
          "AP_CVABenTaaritLapeyre", "Numbers of Integration Steps", N, kFewestSteps,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK, 1.0),
          "(fewer dates leave the integrated exposure over 5% off; more would take over a "
          "minute)");
      st != 0)
    return st;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_bytes(2LL * N, sizeof(double)));
    const double cva = bs1d_default_cva_approx(S0, r, sigma, beta, R, T, K, N);
    kResultCva(met->Res) = cva;
    return quorvel_finite({cva});
  });
}

static constexpr QuorvelAccepts BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre_accepts =
    quorvel_accepts({"CVA_CallEuro"});

PricingMethod BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre =
    quorvel_method("AP_CVABenTaaritLapeyre", kParams, CALC_BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre,
                   kResults, quorvel_chk_accepts<BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre_accepts>,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
