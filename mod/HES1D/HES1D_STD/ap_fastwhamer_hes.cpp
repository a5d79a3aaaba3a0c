// American calls and puts by turning the Heston model into a
// regime-switching one: the volatility sqrt(V) becomes a continuous-time
// Markov chain on a geometric grid of states, the log-price a Brownian
// motion with state-dependent drift and variance whose correlated part
// jumps when the chain moves, and the regime-switching American pricer by
// fast Wiener-Hopf factorisation prices it.
#include <cmath>
#include <vector>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/param_binder.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

constexpr QuorvelVarList kParams = kHes1dWhChainParams;
constexpr auto kWhLogpriceScale =
    quorvel_param<double>(kParams, WH_LOGPRICE_SCALE, "Scale of logprice range");
constexpr auto kWhSpaceStep =
    quorvel_param<double>(kParams, WH_SPACE_STEP, "Space Discretization Step");
constexpr auto kWhTimeSteps = quorvel_param<int>(kParams, WH_TIME_STEPS, "TimeStepNumber");
constexpr auto kWhVolScale =
    quorvel_param<double>(kParams, WH_VOL_SCALE, "Scale of volatility range");

constexpr char kHelp[] = "AP_fastwhamer_hes";

}  // namespace

int wh_hes_amer(int is_call, int M, int n, double *ptprice, double *ptdelta, double S0, double r,
                double q, double V0, double kappa, double theta, double sigma, double rho, double T,
                double K, double scale, double h, double vol_scale) {
  // The put's premium grows like the price: e^(-2x) keeps it bounded. The
  // call's premium stays bounded undamped (a damping e^x made the damped
  // values of the high volatility states grow faster than the time steps
  // follow, with a strong negative correlation).
  const double omega = is_call ? 0.0 : 2.0;
  Hes1dWhChain chain;
  if (const int err =
          hes1d_wh_chain(n, V0, kappa, theta, sigma, rho, r, q, vol_scale, omega, &chain))
    return err;
  const WhVarianceChainInputs in{.states = n,
                                 .drift = chain.drift,
                                 .killing = chain.killing,
                                 .variance = chain.variance,
                                 .jump_down = chain.jump_down,
                                 .jump_up = chain.jump_up,
                                 .generator = chain.Q,
                                 .payoff = is_call ? WhPayoff::Call : WhPayoff::Put,
                                 .steps = M,
                                 .omega = omega,
                                 .spot = S0,
                                 .interest = r,
                                 .maturity = T,
                                 .h = h,
                                 .scale = scale,
                                 .strike = K};
  const int status = fastwienerhopfamer_hs(in, chain.price, chain.delta);
  *ptprice = chain.price->array[chain.m - 1];
  *ptdelta = chain.delta->array[chain.m - 1];
  // Large log-price shifts at the upper volatility states (a strong
  // correlation with a large volatility of variance) can make the damped
  // march grow without bound; the pricer then leaves the state NaN. No
  // American call is worth more than the spot, no put more than the strike.
  if (status == 0 && !(std::fabs(*ptprice) <= (is_call ? S0 : K) * (1 + 1e-9))) {
    Fprintf(0,
            "AP_FastWHAmer_HES: the march of the volatility chain did not stay bounded: raise "
            "\"TimeStepNumber\" or lower \"Scale of volatility range\"\n");
    return COMPUTATION_FAILED;
  }
  return status;
}

int CALC_HES1D_STD_AP_fastwhamer_hes(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const int M = kWhTimeSteps(met->Par);
  int states = 0;
  if (const int err = hes1d_wh_method_sizes("AP_FastWHAmer_HES", in, met, std::log(3.0),
                                            in.is_call() ? 0.0 : 2.0, &states))
    return err;
  return quorvel_guard([&]() {
    return wh_hes_amer(in.is_call(), M, states, &kResPrice(met->Res), &kResDelta(met->Res), in.S,
                       in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho, in.T, in.K(),
                       kWhLogpriceScale(met->Par), kWhSpaceStep(met->Par), kWhVolScale(met->Par));
  });
}

int CHK_OPT_HES1D_STD_AP_fastwhamer_hes(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "PutAmer") == 0 || std::strcmp(opt->Name, "CallAmer") == 0) ? 0
                                                                                             : 1;
}

PricingMethod HES1D_STD_AP_fastwhamer_hes = quorvel_method(
    "AP_FastWHAmer_HES", kParams, CALC_HES1D_STD_AP_fastwhamer_hes, quorvel_price_delta,
    CHK_OPT_HES1D_STD_AP_fastwhamer_hes, CHK_split, jump_method_init_once_help<kParams, kHelp>);
