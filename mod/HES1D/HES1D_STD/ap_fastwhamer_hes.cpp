// American calls and puts by turning the Heston model into a
// regime-switching one: the volatility sqrt(V) becomes a continuous-time
// Markov chain on a geometric grid of states, the log-price a Brownian
// motion with state-dependent drift and variance whose correlated part
// jumps when the chain moves, and the regime-switching American pricer by
// fast Wiener-Hopf factorisation prices it.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/size_limits.h"
#include "common/method_accepts.h"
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

int wh_hes_amer(const Hes1dInputs &in, const Hes1dWhGrid &s, double *ptprice, double *ptdelta) {
  // The put's premium grows like the price: e^(-2x) keeps it bounded. The
  // call's premium stays bounded undamped (a damping e^x made the damped
  // values of the high volatility states grow faster than the time steps
  // follow, with a strong negative correlation).
  const bool is_call = in.is_call();
  const double omega = is_call ? 0.0 : 2.0;
  Hes1dWhChain chain;
  if (const int err = hes1d_wh_chain(in, s.states, s.vol_scale, omega, &chain)) return err;
  const WhVarianceChainInputs wh = hes1d_wh_chain_inputs(chain, in, s, omega);
  const double S0 = in.S, K = in.K();
  const int status = fastwienerhopfamer_hs(wh, chain.price, chain.delta);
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
  // The call is marched undamped and its payoff grows like e^x across the
  // grid: as for the put's damping e^(-2x), the growth over the half-range
  // scale ln 3 stays within e^18 (at scale 20 the call came out 6.5% low,
  // and took half a minute).
  const double scale = kWhLogpriceScale(met->Par);
  if (in.is_call() && !(scale <= 18.0 / std::log(3.0))) {
    char rule[160];
    std::snprintf(rule, sizeof rule,
                  "for a call it takes at most %g (the undamped payoff's growth e^x across the "
                  "grid)",
                  18.0 / std::log(3.0));
    return quorvel_refuse_param("AP_FastWHAmer_HES", "Scale of logprice range", scale, rule);
  }
  int states = 0;
  if (const int err = hes1d_wh_method_sizes("AP_FastWHAmer_HES", in, met, std::log(3.0),
                                            in.is_call() ? 0.0 : 2.0, &states))
    return err;
  return quorvel_guard([&]() {
    return wh_hes_amer(in, hes1d_wh_grid(met, states), &kResPrice(met->Res),
                       &kResDelta(met->Res));
  });
}

static constexpr QuorvelAccepts HES1D_STD_AP_fastwhamer_hes_accepts =
    quorvel_accepts({"PutAmer", "CallAmer"});

PricingMethod HES1D_STD_AP_fastwhamer_hes =
    quorvel_method("AP_FastWHAmer_HES", kParams, CALC_HES1D_STD_AP_fastwhamer_hes,
                   quorvel_price_delta, quorvel_chk_accepts<HES1D_STD_AP_fastwhamer_hes_accepts>,
                   CHK_split, jump_method_init_once_help<kParams, kHelp>);
