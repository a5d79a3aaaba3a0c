// American calls and puts by the fast Wiener-Hopf pricer of the Kou Levy
// exponent.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

namespace {

enum Param { LOGPRICE_SCALE = 0, SPACE_STEP = 1, TIME_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 600)});
static_assert(kParams.n == NPAR);

// The defaults are written on the first initialisation in the process only;
// afterwards the parameters keep the values last stored in them.
bool g_defaults_written = false;

int KOU1D_STD_Init(PricingMethod *met, Option *) {
  if (!g_defaults_written) {
    g_defaults_written = true;
    met->init = 0;
    quorvel_method_defaults(met, kParams);
  }
  met->init = 1;
  return 0;
}

}  // namespace

int CALC_KOU1D_STD_AP_fastwhamer_kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const bool call = in.payoff->Compute == Call;
  const KouWienerHopfInputs w = kou1d_wh_inputs(m, !call);
  const double L = met->Par[LOGPRICE_SCALE].Vvalue.V_DOUBLE, K = in.K();
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const int status = quorvel_guard([&] {
    return fastwienerhopfamerican(4, call ? 1 : 0, met->Par[TIME_STEPS].Vvalue.V_INT, price, delta,
                                  w.mu, w.rw, w.omega, in.S, -in.eta1, in.eta2, 2.0, in.sigma,
                                  w.plambda, w.qlambda, in.r, in.d, in.T,
                                  met->Par[SPACE_STEP].Vvalue.V_DOUBLE, K, L);
  });
  if (status != 0) return status;
  // Out of the grid on the side where the option is nearly worthless the
  // pricer leaves 0, which is no price of the option; the method fails
  // instead. Deep in the money the pricer's exercise value stands.
  const double range = std::exp2(L);
  if (call ? in.S <= 1.2 * K / range : in.S >= 0.8 * K * range) return COMPUTATION_FAILED;
  return quorvel_finite({*price, *delta});
}

int CHK_OPT_KOU1D_STD_AP_fastwhamer_kou(Option *opt, Model *) {
  return kou1d_std_accept(opt, {"PutAmer", "CallAmer"});
}

PricingMethod KOU1D_STD_AP_fastwhamer_kou =
    quorvel_method("AP_FastWH_Kou", kParams, CALC_KOU1D_STD_AP_fastwhamer_kou, quorvel_price_delta,
                   CHK_OPT_KOU1D_STD_AP_fastwhamer_kou, CHK_split, KOU1D_STD_Init);
