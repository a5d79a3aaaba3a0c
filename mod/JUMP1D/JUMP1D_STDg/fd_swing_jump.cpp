// Swing puts by the explicit-implicit PIDE swing solver: every jump
// multiplies the price by exp("Jump Size"), a Merton measure whose jump
// standard deviation is negligible (sqrt(1e-15)).
#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/math/levy_pide/pide_swing.h"
#include "common/record_init.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"

namespace {

enum Param { SPACE_STEP = 0, TIME_STEPS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});

// The standard deviation that makes the jump of the measure deterministic.
constexpr double kJumpStd = 3.162277660168379e-8;

}  // namespace

int CALC_JUMP1D_STDg_FD_ImpExpSwing(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Jump1dModelInputs in = jump1d_model_inputs(Mod);
  const NumFunc_1 *payoff = opt[STDG_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double h = met->Par[SPACE_STEP].Vvalue.V_DOUBLE;
  const int steps = met->Par[TIME_STEPS].Vvalue.V_INT;
  const double T = opt[STDG_MATURITY].Vvalue.V_DOUBLE - in.t0;
  const double K = payoff->Par[STDG_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  const int nput = opt[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT;
  // A refraction reaching past maturity leaves one exercise, as one of
  // exactly the time to maturity does.
  const double refr = std::min(opt[STDG_REFRACTING_PERIOD].Vvalue.V_DOUBLE, T);
  const PideProduct product = payoff->Compute == Put ? PideProduct::Put : PideProduct::Call;
  if (!(h > 0.0) || !(T > 0.0) || !(in.S > 0.0) || !(refr >= 0.0) || nput < 0) {
    Fprintf(2,
            "The space step, the time to maturity, the spot and the refracting period must be "
            "positive, the number of exercises not negative\n");
    return UNTREATED_CASE;
  }
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    const Merton_measure measure(in.jump, kJumpStd, in.lambda, in.sigma, h);
    if (measure.status != 0) return COMPUTATION_FAILED;
    PideFamilyGrid g;
    const int err = pide_standard_grid(h, in.r, T, measure.mean_rate, measure.var_rate, &g);
    if (err != 0) return err;
    double p = 0.0, d = 0.0;
    const PideInputs pide{.product = product,
                          .r = in.r,
                          .divid = in.d,
                          .S0 = in.S,
                          .K = K,
                          .Al = g.xl,
                          .Ar = g.xr,
                          .N = g.n,
                          .T = T,
                          .M = steps};
    const int st = price2_swing(measure, pide, 0, nput, refr, p, d);
    if (st != 0) return st;
    if (!std::isfinite(p) || !std::isfinite(d)) return COMPUTATION_FAILED;
    *price = p;
    *delta = d;
    return 0;
  });
}

PricingMethod JUMP1D_STDg_FD_ImpExpSwing =
    quorvel_method("FD_Swing_Jump", kParams, CALC_JUMP1D_STDg_FD_ImpExpSwing, quorvel_price_delta,
                   jump1d_stdg_swing_only, CHK_split, quorvel_method_init<kParams>);
