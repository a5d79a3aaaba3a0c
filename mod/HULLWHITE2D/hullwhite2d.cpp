// The model record HullWhite2D and its parameters.
#include "mod/HULLWHITE2D/hullwhite2d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR HullWhite2d[HW2D_NVAR + 1] = {};

// "Initial u" enters no price: the closed forms read today's bond prices
// from the curve and the trees start u at 0.

}  // namespace

int HullWhite2D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, hullwhite2d_model_params);
  return rate_curve_choice_defaults(
      &m->ModelParams[HW2D_INITIAL_YIELD_CURVE], fresh, HW2D_FLAT_CURVE,
      quorvel_real_var("Initial r", QUORVEL_NONNEGTYPE, 0.03), HW2D_FILE_CURVE, "Yield Curve");
}

double HullWhite2D_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[HW2D_INITIAL_YIELD_CURVE], HW2D_FLAT_CURVE);
}

char *HullWhite2D_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[HW2D_INITIAL_YIELD_CURVE], HW2D_FILE_CURVE);
}

namespace {

// The speeds and volatilities are not negative by their types; the
// correlation of the two factors lies in [-1, 1].
constexpr DomainBound kBounds[] = {domain_correlation(HW2D_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HullWhite2D_model = {"HullWhite2D",
                           "HullWhite2d",
                           HullWhite2d,
                           QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                           HullWhite2D_Init,
                           0,
                           0,
                           nullptr};
