// American calls and puts by backward induction in Fourier space: each time
// step multiplies the damped values' transform by the discounted transform
// of the Variance Gamma increment, and the exercise floor is imposed on the
// grid after every step.
#include "common/math/wiener_hopf/backward_fourier.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

// The order matters: the compute function reads met->Par by VG_WH_SCALE = 0, VG_WH_STEP = 1 and
// VG_WH_STEPS = 2, so moving an entry here would hand the pricer the wrong value.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 600)});

int Init(PricingMethod *met, Option *) {
  // The help name is set only when quorvel_method_defaults returns nonzero; Init returns 0 either
  // way.
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "AP_backwardfourier_vg";
  return 0;
}

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const int call = in.is_call() ? 1 : 0;
  // The damping depends on the payoff's side, and the same c has to reach both g.q(c) and the
  // pricer.
  const double c = call ? g.damping_up() : g.damping_down();
  // Both are references into met->Res, so the pricer writes in place before the reach and
  // finiteness checks, and a nonzero return can leave numbers there.
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const long status = quorvel_guard([&]() {
    return static_cast<int>(bi_american(
        call, met->Par[VG_WH_STEPS].Vvalue.V_INT, &price, &delta, g.mu, g.q(c), c, in.S, g.A - g.B,
        g.A + g.B, g.u, g.v, 1.0 / in.kappa, 1.0 / in.kappa, in.r, in.d, in.T,
        met->Par[VG_WH_STEP].Vvalue.V_DOUBLE, in.K(), met->Par[VG_WH_SCALE].Vvalue.V_DOUBLE));
  });
  if (status != 0) return static_cast<int>(status);
  if (const int err =
          vg1d_wh_reach(in.S, in.K(), met->Par[VG_WH_SCALE].Vvalue.V_DOUBLE, true, true))
    return err;
  return quorvel_finite({price, delta});
}

// The compute function takes any payoff that is not a call for a put, so a digital let through
// here would be valued as a put.
int CHK_OPT_VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg(Option *opt, Model *) {
  return vg1d_std_accept(opt, {"PutAmer", "CallAmer"});
}

PricingMethod VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg = quorvel_method(
    "AP_BackwardFourier_VG", kParams, CALC_VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg,
    quorvel_price_delta, CHK_OPT_VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, CHK_split, Init);
