// European knock-out calls and puts with one barrier, below or above the
// spot, by backward induction in Fourier space, the barrier monitored at
// every time step; the rebate is paid at the touch.
#include "common/math/wiener_hopf/backward_fourier.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"

namespace {

// 500 time steps: at 100 the down-and-out put is 1.4% low.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 500)});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dLimInputs in = vg1d_lim_inputs(Opt, Mod);
  if (const int err = vg1d_lim_check_inputs(in)) return err;
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const int up = in.up != 0 ? 1 : 0;
  const double c = up ? g.damping_up() : g.damping_down();
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const int status = quorvel_guard([&]() {
    return static_cast<int>(
        bi_barr(up, in.is_call() ? 1 : 0, met->Par[VG_LIM_WH_STEPS].Vvalue.V_INT, &price, &delta,
                g.mu, g.q(c), c, in.S, g.A - g.B, g.A + g.B, g.u, g.v, 1.0 / in.kappa,
                1.0 / in.kappa, in.r, in.d, in.T, met->Par[VG_LIM_WH_STEP].Vvalue.V_DOUBLE, in.K(),
                in.L, in.R, met->Par[VG_LIM_WH_SCALE].Vvalue.V_DOUBLE));
  });
  if (status != 0) return status;
  // A spot on the far side of the barrier is knocked out (the rebate); on
  // the live side it must be within the grid's reach.
  const bool knocked_out = up ? in.S >= in.L : in.S <= in.L;
  if (!knocked_out)
    if (const int err =
            vg1d_wh_reach(in.S, in.L, met->Par[VG_LIM_WH_SCALE].Vvalue.V_DOUBLE, !up, up != 0))
      return err;
  return quorvel_finite({price, delta});
}

int CHK_OPT_VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg(Option *opt, Model *) {
  return vg1d_lim_knock_out_euro(opt);
}

PricingMethod VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg = quorvel_method(
    "AP_BackwardFourierBar_VG", kParams, CALC_VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg,
    quorvel_price_delta, CHK_OPT_VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg, CHK_split, Init);
