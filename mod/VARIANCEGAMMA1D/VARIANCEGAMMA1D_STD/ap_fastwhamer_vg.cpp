// American calls and puts by fast Wiener-Hopf factorisation: each implicit
// time step is split by the factors of the damped, killed Variance Gamma
// process and the early exercise is imposed between the two factors.
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

// Vg1dWhParam gives the positions: entry 0 is the range scale, 1 the space step and 2 the number
// of time steps. Init loads the defaults in this order and the compute function indexes met->Par
// by it.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 600)});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_AP_fastwhamer_vg(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  // A time to maturity that is zero, negative or infinite stops here, before the derived constants
  // and the 1/kappa arguments are formed.
  if (const int err = vg1d_check_inputs(in)) return err;
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const int call = in.is_call() ? 1 : 0;
  const double c = call ? g.damping_up() : g.damping_down();
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const int status = quorvel_guard([&]() {
    return fastwienerhopfamerican(
        3, call, met->Par[VG_WH_STEPS].Vvalue.V_INT, &price, &delta, g.mu, g.q(c), c, in.S,
        g.A - g.B, g.A + g.B, g.u, g.v, 1.0 / in.kappa, 1.0 / in.kappa, in.r, in.d, in.T,
        met->Par[VG_WH_STEP].Vvalue.V_DOUBLE, in.K(), met->Par[VG_WH_SCALE].Vvalue.V_DOUBLE);
  });
  // A failure of the guard or the pricer is returned first, so the reach and finiteness checks
  // judge only a run that reported success.
  if (status != 0) return status;
  if (const int err =
          vg1d_wh_reach(in.S, in.K(), met->Par[VG_WH_SCALE].Vvalue.V_DOUBLE, true, true))
    return err;
  return quorvel_finite({price, delta});
}

// The exercise style has to be settled here: the compute function does not read in.american, so a
// European option let through would be priced as American.
int CHK_OPT_VARIANCEGAMMA1D_STD_AP_fastwhamer_vg(Option *opt, Model *) {
  return vg1d_std_accept(opt, {"PutAmer", "CallAmer"});
}

PricingMethod VARIANCEGAMMA1D_STD_AP_fastwhamer_vg = quorvel_method(
    "AP_FastWH_VG", kParams, CALC_VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, quorvel_price_delta,
    CHK_OPT_VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, CHK_split, Init);
