// The model record HullWhite1DGeneralized and its parameters.
#include "mod/HULLWHITE1DGENERALIZED/hullwhite1dgeneralized.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR HullWhite1dGeneralized[HW1DG_NVAR + 1] = {};

QuorvelEnumMember capletcurve_members[] = {
    {"Caplet Volatility Curve 1", 1, 0, {}},
    {"Caplet Volatility Curve 2", 2, 0, {}},
    {nullptr, 0, 0, {}},
};

}  // namespace

QuorvelEnum capletcurve = {sizeof(QuorvelEnumMember), capletcurve_members, "capletcurve"};

int HullWhite1DGeneralized_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, hullwhite1dgeneralized_model_params);
  return rate_curve_choice_defaults(
      &m->ModelParams[HW1DG_INITIAL_YIELD_CURVE], fresh, HW1DG_FLAT_CURVE,
      quorvel_real_var("Initial Yield", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED), HW1DG_FILE_CURVE,
      "Yield Curve");
}

double HullWhite1DGeneralized_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[HW1DG_INITIAL_YIELD_CURVE], HW1DG_FLAT_CURVE);
}

char *HullWhite1DGeneralized_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[HW1DG_INITIAL_YIELD_CURVE], HW1DG_FILE_CURVE);
}

namespace {

// Every pricing calibrates the volatility to the caplet curve with the
// speed a, which divides there: a must be positive (a negative speed would
// also make the rate run away from its mean).
constexpr DomainBound kBounds[] = {domain_above(HW1DG_SPEED, 0.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HullWhite1DGeneralized_model = {"HullWhite1DGeneralized",
                                      "HullWhite1dGeneralized",
                                      HullWhite1dGeneralized,
                                      QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                      HullWhite1DGeneralized_Init,
                                      0,
                                      0,
                                      nullptr};
