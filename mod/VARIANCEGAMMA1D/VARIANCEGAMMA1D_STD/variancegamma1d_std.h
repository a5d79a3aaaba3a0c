// The pricing VARIANCEGAMMA1D_STD: the standard one-asset options under the
// Variance Gamma model, and what its methods share.
#ifndef QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_STD_VARIANCEGAMMA1D_STD_H
#define QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_STD_VARIANCEGAMMA1D_STD_H

#include <cstring>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "opt/STD/STD.h"

extern Pricing VARIANCEGAMMA1D_STD_pricing;
extern PricingMethod *VARIANCEGAMMA1D_STD_methods[];
extern DynamicTest *VARIANCEGAMMA1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int VARIANCEGAMMA1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity T = "Maturity" - "Current Date", the option's payoff record and
// its American flag.
struct Vg1dInputs {
  double S, r, d, sigma, theta, kappa, T;
  NumFunc_1 *payoff;
  int american;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  double rebate() const { return kStdPayoffRebate(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
  bool is_put() const { return payoff->Compute == Put; }
};

inline Vg1dInputs vg1d_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Vg1dModelInputs mi = vg1d_model_inputs(Mod);
  Vg1dInputs in;
  in.S = mi.S;
  in.r = mi.r;
  in.d = mi.d;
  in.sigma = mi.sigma;
  in.theta = mi.theta;
  in.kappa = mi.kappa;
  in.T = kStdMaturity(opt) - mi.t0;
  in.payoff = kStdPayoff(opt);
  in.american = kStdExercise(opt);
  return in;
}

// Refuses a non-positive or non-finite time to maturity (the mixing check
// stops it before a computation; a direct call gets the error index too)
// and then checks the model. 0 or COMPUTATION_FAILED after a message.
int vg1d_check_inputs(const Vg1dInputs &in);

// The parameters of the Wiener-Hopf and backward-Fourier methods.
enum Vg1dWhParam { VG_WH_SCALE = 0, VG_WH_STEP = 1, VG_WH_STEPS = 2 };
// Their grid for the American and American-digital records.
inline constexpr QuorvelVarList kVg1dWhParams = wh_grid_params(2.0, 0.01, 600);
inline constexpr auto kVg1dWhScale =
    quorvel_param<double>(kVg1dWhParams, VG_WH_SCALE, "Scale of logprice range");
inline constexpr auto kVg1dWhStep =
    quorvel_param<double>(kVg1dWhParams, VG_WH_STEP, "Space Discretization Step");
inline constexpr auto kVg1dWhSteps =
    quorvel_param<int>(kVg1dWhParams, VG_WH_STEPS, "TimeStepNumber");

// The common course of the grid methods: reads and checks the inputs, runs
// price_on(in, g, grid, &price, &delta) under the guard on the method's
// grid and refuses a price or delta that is not finite. 0 or an error index.
template <class PriceOn>
int vg1d_grid_method(void *Opt, void *Mod, PricingMethod *met, PriceOn price_on) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const WienerHopfGrid grid{
      .steps = kVg1dWhSteps(met->Par), .h = kVg1dWhStep(met->Par), .scale = kVg1dWhScale(met->Par)};
  double &price = kResPrice(met->Res);
  double &delta = kResDelta(met->Res);
  const int status = quorvel_guard([&]() { return price_on(in, g, grid, &price, &delta); });
  if (status != 0) return status;
  return quorvel_finite({price, delta});
}
// The parameters of the finite-difference methods.
enum Vg1dFdParam { VG_FD_STEP = 0, VG_FD_STEPS = 1, VG_FD_EXPLICIT = 2 };
// "Explicit Part" key of the one-sided jump-drift difference.
constexpr int VG_FD_DECENTERED = 1;

// The method records, in menu order.
extern PricingMethod VARIANCEGAMMA1D_STD_AP_fastwhamer_vg;
extern PricingMethod VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg;
extern PricingMethod VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg;
extern PricingMethod VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg;
extern PricingMethod VARIANCEGAMMA1D_STD_FD_ImpExp;
extern PricingMethod VARIANCEGAMMA1D_STD_AP_CarrVG;
extern PricingMethod VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg;
extern PricingMethod VARIANCEGAMMA1D_STD_TR_MSS_VG;

#endif
