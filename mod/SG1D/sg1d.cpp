// The model record SG1D and its parameters.
#include "mod/SG1D/sg1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR SquaredGaussian1d[SG1D_NVAR + 1] = {};

}  // namespace

int SG1D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, sg1d_model_params);
  if (fresh) m->HelpDocName = "SG1D";
  return rate_curve_choice_defaults(
      &m->ModelParams[SG1D_INITIAL_YIELD_CURVE], fresh, SG1D_FLAT_CURVE,
      quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.05), SG1D_FILE_CURVE, "Yield Curve");
}

double SG1D_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[SG1D_INITIAL_YIELD_CURVE], SG1D_FLAT_CURVE);
}

char *SG1D_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[SG1D_INITIAL_YIELD_CURVE], SG1D_FILE_CURVE);
}

namespace {

// The short rate reverts to its fitted mean at speed a: a negative speed
// would make it run away from it, which the model's formulas and trees do
// not describe.
constexpr DomainBound kBounds[] = {domain_not_negative(SG1D_SPEED)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model SG1D_model = {"SG1D",
                    "SquaredGaussian1d",
                    SquaredGaussian1d,
                    QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                    SG1D_Init,
                    0,
                    0,
                    nullptr};
