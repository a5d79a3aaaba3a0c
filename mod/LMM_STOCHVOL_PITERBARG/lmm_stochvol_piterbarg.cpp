// The model record LMM_STOCHVOL_PITERBARG and its parameters.
#include "mod/LMM_STOCHVOL_PITERBARG/lmm_stochvol_piterbarg.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR Lmm_StochVol_Piterbarg[LMMPIT_NVAR + 1] = {};


}  // namespace

int LMM_STOCHVOL_PITERBARG_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, lmm_stochvol_piterbarg_model_params);
  return rate_curve_choice_defaults(
      &m->ModelParams[LMMPIT_INITIAL_YIELD_CURVE], fresh, LMMPIT_FLAT_CURVE,
      quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED), LMMPIT_FILE_CURVE,
      "Yield Curve");
}

double LMM_STOCHVOL_PITERBARG_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[LMMPIT_INITIAL_YIELD_CURVE], LMMPIT_FLAT_CURVE);
}

char *LMM_STOCHVOL_PITERBARG_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[LMMPIT_INITIAL_YIELD_CURVE], LMMPIT_FILE_CURVE);
}

namespace {

// The variance reverts to 1 at a speed and with a volatility that are not
// negative.
constexpr DomainBound kBounds[] = {domain_not_negative(LMMPIT_VAR_SPEED),
                                   domain_not_negative(LMMPIT_VAR_VOLATILITY)};

// The forward rates' volatility function is checked with the product's
// dates, over the times to reset that the product reaches.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model LMM_STOCHVOL_PITERBARG_model = {"LMM_STOCHVOL_PITERBARG",
                                      "Lmm_StochVol_Piterbarg",
                                      Lmm_StochVol_Piterbarg,
                                      QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                      LMM_STOCHVOL_PITERBARG_Init,
                                      0,
                                      0,
                                      nullptr};
