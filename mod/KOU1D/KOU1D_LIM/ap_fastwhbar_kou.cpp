// European knock-out calls and puts with the rebate paid at the touch, by
// the fast Wiener-Hopf pricer of the Kou Levy exponent.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

enum Param { LOGPRICE_SCALE = 0, SPACE_STEP = 1, TIME_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);

// The defaults are written on the first initialisation in the process only;
// afterwards the parameters keep the values last stored in them.
bool g_defaults_written = false;

int KOU1D_LIM_Init(PricingMethod *met, Option *) {
  if (!g_defaults_written) {
    g_defaults_written = true;
    met->init = 0;
    quorvel_method_defaults(met, kParams);
  }
  met->init = 1;
  return 0;
}

}  // namespace

int CALC_KOU1D_LIM_AP_fastwhdownout_kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dLimInputs in = kou1d_lim_inputs(Opt, Mod);
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const int up = in.up;
  const KouWienerHopfInputs w = kou1d_wh_inputs(m, up == 0);
  const double L = met->Par[LOGPRICE_SCALE].Vvalue.V_DOUBLE;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const int status = quorvel_guard([&] {
    return fastwienerhopf(4, in.american, up, in.is_call() ? 1 : 0,
                          met->Par[TIME_STEPS].Vvalue.V_INT, price, w.mu, w.rw, w.omega, in.S,
                          -in.eta1, in.eta2, 2.0, in.sigma, w.plambda, w.qlambda, in.r, in.d, in.T,
                          met->Par[SPACE_STEP].Vvalue.V_DOUBLE, in.K(), in.H, in.Rb, L, delta);
  });
  if (status != 0) return status;
  // A spot the log-price grid does not reach: the pricer says so and leaves
  // 0, which is no price of the option; the method fails instead.
  const bool beyond = up ? in.S >= in.H : in.S <= in.H;
  const double range = std::exp2(L);
  if (!beyond && (up ? in.S <= 1.2 * in.H / range : in.S >= 0.8 * in.H * range))
    return COMPUTATION_FAILED;
  return quorvel_finite({*price, *delta});
}

int CHK_OPT_KOU1D_LIM_AP_fastwhdownout_kou(Option *opt, Model *) {
  return kou1d_lim_knock_out_euro(opt);
}

PricingMethod KOU1D_LIM_AP_fastwhdownout_kou = quorvel_method(
    "AP_FastWHBar_Kou", kParams, CALC_KOU1D_LIM_AP_fastwhdownout_kou, quorvel_price_delta,
    CHK_OPT_KOU1D_LIM_AP_fastwhdownout_kou, CHK_split, KOU1D_LIM_Init);
