// The model record HK1D and its parameters.
#include "mod/HK1D/hk1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

// Registers the HK1D model with its four parameters. The compile-time lists below supply labels,
// types and defaults. HK1D_Init applies them to the record, and the two getters read the members
// of the curve choice back out. The record at the end ties the parameter array, the initialiser
// and the domain check together.
VAR HK1d[HK1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yields Curve", &QuorvelEnumFlat, HK1D_FLAT_CURVE),
                  quorvel_real_var("Speed of Mean Reversion for HW and HK", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Volatility for HW", QUORVEL_NONNEGTYPE, 0.01)});
// Hk1dParam positions index this list, so an entry added to one without the other stops the build
// here. The slot checks that follow also compare each label and value type, which catches a swap
// that leaves the count at 4.
static_assert(kParams.n == HK1D_NVAR);
static_assert(quorvel_slot_fits<double>(kParams.v, kParams.n, kHk1dCurrentDate.pos,
                                        kHk1dCurrentDate.name) &&
              quorvel_slot_fits<double>(kParams.v, kParams.n, kHk1dSpeed.pos, kHk1dSpeed.name) &&
              quorvel_slot_fits<double>(kParams.v, kParams.n, kHk1dVolatility.pos,
                                        kHk1dVolatility.name));
constexpr VAR kFlatMember[] = {
    quorvel_real_var("Initial Yields Curve for HW", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED)};
static_assert(quorvel_slot_fits<double>(kFlatMember, 1, kHk1dFlatYield.pos, kHk1dFlatYield.name));

}  // namespace

int HK1D_Init(Model *m) {
  // The fresh flag returned here guards the help name and is handed on to the curve choice, so
  // this call has to come first.
  const bool fresh = quorvel_model_defaults(m, kParams);
  if (fresh) m->HelpDocName = "HK1D";
  return rate_curve_choice_defaults(
      &m->ModelParams[HK1D_INITIAL_YIELD_CURVE], fresh, HK1D_FLAT_CURVE,
      kFlatMember[0],
      HK1D_FILE_CURVE, "Yields Curve for HW");
}

double HK1D_GetYield(const VAR *model_params) {
  // The lookup asks for the flat key by name, not for the selected key, so the yield can be read
  // even while the file curve is selected.
  return kHk1dFlatYield(
      lookup_quorvel_enum_par(&model_params[HK1D_INITIAL_YIELD_CURVE], HK1D_FLAT_CURVE));
}

char *HK1D_GetCurve(const VAR *model_params) {
  return kHk1dCurveFile(
      lookup_quorvel_enum_par(&model_params[HK1D_INITIAL_YIELD_CURVE], HK1D_FILE_CURVE));
}

namespace {

// The reference Hull-White model and the driver revert at speed a: a
// negative speed would make them run away from their means, which the
// functional forms and the tree do not describe.
constexpr DomainBound kBounds[] = {domain_not_negative(HK1D_SPEED)};

// The only model-specific bound is speed >= 0. A speed of 0 passes, and CondVar handles it through
// its limit.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HK1D_model = {"HK1D",    "HK1d", HK1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                    HK1D_Init, 0,      0,    nullptr};
