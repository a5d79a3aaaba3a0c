// The model record HullWhite1D and its parameters.
#include "mod/HULLWHITE1D/hullwhite1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR HullWhite1d[HW1D_NVAR + 1] = {};

}  // namespace

int HullWhite1D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, hullwhite1d_model_params);
  return rate_curve_choice_defaults(
      &m->ModelParams[HW1D_INITIAL_YIELD_CURVE], fresh, HW1D_FLAT_CURVE,
      quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.03), HW1D_FILE_CURVE, "Yield Curve");
}

double HullWhite1D_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[HW1D_INITIAL_YIELD_CURVE], HW1D_FLAT_CURVE);
}

char *HullWhite1D_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[HW1D_INITIAL_YIELD_CURVE], HW1D_FILE_CURVE);
}

namespace {

// The short rate reverts to its fitted mean at speed a: a negative speed
// would make it run away from it, which the model's formulas and trees do
// not describe.
constexpr DomainBound kBounds[] = {domain_not_negative(HW1D_SPEED)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HullWhite1D_model = {"HullWhite1D",
                           "HullWhite1d",
                           HullWhite1d,
                           QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                           HullWhite1D_Init,
                           0,
                           0,
                           nullptr};
