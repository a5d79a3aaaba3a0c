// The model record HK1D and its parameters.
#include "mod/HK1D/hk1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR HK1d[HK1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yields Curve", &QuorvelEnumFlat, HK1D_FLAT_CURVE),
                  quorvel_real_var("Speed of Mean Reversion for HW and HK", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Volatility for HW", QUORVEL_NONNEGTYPE, 0.01)});
static_assert(kParams.n == HK1D_NVAR);

// The member parameter of a curve choice (storage shared by the models
// offering the choice).
VAR *member(VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

}  // namespace

int HK1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[HK1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    m->HelpDocName = "HK1D";
    *member(choice, HK1D_FLAT_CURVE) =
        quorvel_real_var("Initial Yields Curve for HW", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED);
    // Back to the default curve file: a path another record left is released.
    VAR *curve = member(choice, HK1D_FILE_CURVE);
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);
    *curve = quorvel_storage_var("Yields Curve for HW", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, HK1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double HK1D_GetYield(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[HK1D_INITIAL_YIELD_CURVE], HK1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE;
}

char *HK1D_GetCurve(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[HK1D_INITIAL_YIELD_CURVE], HK1D_FILE_CURVE)
      ->Vvalue.V_FILENAME;
}

namespace {

// The reference Hull-White model and the driver revert at speed a: a
// negative speed would make them run away from their means, which the
// functional forms and the tree do not describe.
constexpr DomainBound kBounds[] = {domain_not_negative(HK1D_SPEED)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HK1D_model = {"HK1D",    "HK1d", HK1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                    HK1D_Init, 0,      0,    nullptr};
