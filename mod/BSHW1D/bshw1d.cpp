// The model record BSHW1D and its parameters.
#include "mod/BSHW1D/bshw1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bshw1d[BSHW1D_NVAR + 1] = {};

// The member parameter of a curve choice. The members live in the shared
// enumeration, so every model offering this choice reads the same storage:
// the model initialised last names the members.
VAR *member(const VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

}  // namespace

int BSHW1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[BSHW1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kBshw1dModelParams)) {
    *member(choice, BSHW1D_FLAT_CURVE) = quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.04);
    // Back to the default curve file: a path another record left is released.
    VAR *curve = member(choice, BSHW1D_FILE_CURVE);
    // The member's storage is known only from its type at run time.
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);  // raw: typed at run time
    *curve = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, BSHW1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double BSHW1D_GetYield(const VAR *model_params) {
  return kBshw1dYieldValue(member(&model_params[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FLAT_CURVE));
}

char *BSHW1D_GetCurve(const VAR *model_params) {
  return kBshw1dCurveFile(member(&model_params[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FILE_CURVE));
}

Bshw1dModelInputs bshw1d_model_inputs(const VAR *mod) {
  Bshw1dModelInputs in;
  in.t0 = kBshw1dCurrentDate(mod);
  in.S0 = kBshw1dSpot(mod);
  in.q_percent = kBshw1dDividend(mod);
  in.sigma = kBshw1dVolatility(mod);
  in.curve_key = kBshw1dYieldCurve(mod);
  in.r0 = BSHW1D_GetYield(mod);
  in.curve_path = BSHW1D_GetCurve(mod);
  in.a = kBshw1dSpeed(mod);
  in.sigma_r = kBshw1dRateVolatility(mod);
  in.rho = kBshw1dRho(mod);
  return in;
}

namespace {

// The equity volatility is not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(BSHW1D_VOLATILITY)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model BSHW1D_model = {"BSHW1D",    "bshw1d", bshw1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      BSHW1D_Init, 0,        0,      nullptr};
