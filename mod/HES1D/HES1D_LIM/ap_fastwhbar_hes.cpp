// European knock-out calls and puts by turning the Heston model into a
// regime-switching one (the volatility chain of the American Wiener-Hopf
// method) and pricing the barrier option by fast Wiener-Hopf factorisation
// in every state of the chain.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"

namespace {

constexpr QuorvelVarList kParams = kHes1dWhChainParams;
constexpr auto kWhLogpriceScale =
    quorvel_param<double>(kParams, WH_LOGPRICE_SCALE, "Scale of logprice range");
constexpr auto kWhSpaceStep =
    quorvel_param<double>(kParams, WH_SPACE_STEP, "Space Discretization Step");
constexpr auto kWhTimeSteps = quorvel_param<int>(kParams, WH_TIME_STEPS, "TimeStepNumber");
constexpr auto kWhVolScale =
    quorvel_param<double>(kParams, WH_VOL_SCALE, "Scale of volatility range");

constexpr char kHelp[] = "AP_fastwhbar_hes";

}  // namespace

int wh_hes_bar(const Hes1dInputs &in, bool is_up, double L, double rebate, const Hes1dWhGrid &s,
               double *ptprice, double *ptdelta) {
  // The damping keeps the damped value bounded where the option lives:
  // e^(-2x) (omega = 2) for a call above a down barrier, whose value grows
  // like the price; none for the others, whose values stay bounded. (A
  // damping e^x below an up barrier weights the chain's moves that shift
  // the price down by e^(|shift|): at the high volatilities, whose shifts
  // are wide, the damped values of the low prices then grow faster than
  // the time steps follow. Damping a down-and-out put by e^(-2x) multiplies
  // the pricer's rounding by e^(2x) when the value is read back: 25 at a
  // spot 1.6 above the barrier in log-price, where the delta came out with
  // the wrong sign.)
  const bool is_call = in.is_call();
  const double omega = is_up || !is_call ? 0.0 : 2.0;
  Hes1dWhChain chain;
  if (const int err = hes1d_wh_chain(in, s.states, s.vol_scale, omega, &chain)) return err;
  WhVarianceChainInputs wh = hes1d_wh_chain_inputs(chain, in, s, omega);
  wh.side = is_up ? WhBarrierSide::Up : WhBarrierSide::Down;
  wh.barrier = L;
  wh.rebate = rebate;
  const double S0 = in.S, K = in.K();
  const int status = fastwienerhopf_hs(wh, chain.price, chain.delta);
  *ptprice = chain.price->array[chain.m - 1];
  *ptdelta = chain.delta->array[chain.m - 1];
  // Large log-price shifts at the upper volatility states can make the
  // damped march grow without bound; the pricer then leaves the state NaN.
  // No knock-out option is worth more than its payoff's bound and the
  // rebate.
  if (status == 0 && !(std::fabs(*ptprice) <= (is_call ? S0 : K) + std::fabs(rebate))) {
    Fprintf(0,
            "AP_FastWHBar_HES: the march of the volatility chain did not stay bounded: raise "
            "\"TimeStepNumber\" or lower \"Scale of volatility range\"\n");
    return COMPUTATION_FAILED;
  }
  return status;
}

int CALC_HES1D_LIM_AP_fastwhbar_hes(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dLimInputs in = hes1d_lim_inputs(Opt, Mod);
  const Hes1dInputs &m = in.m;
  int states = 0;
  if (const int err = hes1d_wh_method_sizes("AP_FastWHBar_HES", m, met, std::log(2.0),
                                            in.up != 0 || !m.is_call() ? 0.0 : 2.0, &states))
    return err;
  return quorvel_guard([&]() {
    return wh_hes_bar(m, in.up != 0, in.L, in.R, hes1d_wh_grid(met, states),
                      &kResPrice(met->Res), &kResDelta(met->Res));
  });
}

int CHK_OPT_HES1D_LIM_AP_fastwhbar_hes(Option *opt, Model *) {
  return hes1d_lim_knock_out_euro(opt);
}

PricingMethod HES1D_LIM_AP_fastwhbar_hes = quorvel_method(
    "AP_FastWHBar_HES", kParams, CALC_HES1D_LIM_AP_fastwhbar_hes, quorvel_price_delta,
    CHK_OPT_HES1D_LIM_AP_fastwhbar_hes, CHK_split, quorvel_method_init_help<kParams, kHelp>);
