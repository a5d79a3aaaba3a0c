// European call or put on a zero-coupon bond by the forward-curve cubature
// Monte Carlo: the CIR forward curve driven by straight Brownian lines of
// random sign on each cubature interval, each path with its mirror.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/rates/cir_forward_cubature.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

namespace {

enum Param { GENERATOR = 0, PER_INTERVAL, STEPS, SPACE, PATHS, NPAR };
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
     quorvel_int_var("Number of time intervals on each cubature interval", QUORVEL_INTEGERTYPE, 20),
     quorvel_int_var("Number of time intervals", QUORVEL_INTEGERTYPE, 400),
     quorvel_int_var("Number of space intervals*", QUORVEL_INTEGERTYPE, 10),
     quorvel_int_var("Number of paths for Monte-Carlo simulation", QUORVEL_POSINTTYPE, 20)});
static_assert(kParams.n == NPAR);
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("MC Error")});
enum Result { PRICE = 0, MC_ERROR = 1 };

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Cir1D_STDi_MC_TEICHMANNBAYER(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const CirCubatureInputs c{met->Par[GENERATOR].Vvalue.V_INT, met->Par[PER_INTERVAL].Vvalue.V_INT,
                            met->Par[STEPS].Vvalue.V_INT, met->Par[SPACE].Vvalue.V_INT,
                            met->Par[PATHS].Vvalue.V_INT};
  double &price = met->Res[PRICE].Vvalue.V_DOUBLE, &error = met->Res[MC_ERROR].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    const CirFactor f{m.r0, m.kappa, m.theta, m.sigma};
    StdiPayoff payoff(Opt, in.K);
    if (int err = cir_forward_cubature(
            &f, 1, 0.0, m.t, in.T, in.S, [&](double P) { return payoff(P); }, c, &price, &error))
      return err;
    return quorvel_finite({price, error});
  });
}

int CHK_OPT_Cir1D_STDi_MC_TEICHMANNBAYER(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro") == 0 ||
                 std::strcmp(opt->Name, "ZeroCouponPutBondEuro") == 0
             ? 0
             : 1;
}

PricingMethod Cir1D_STDi_MC_TEICHMANNBAYER =
    quorvel_method("MC_TEICHMANNBAYER", kParams, CALC_Cir1D_STDi_MC_TEICHMANNBAYER, kResults,
                   CHK_OPT_Cir1D_STDi_MC_TEICHMANNBAYER, CHK_ok, Init);
