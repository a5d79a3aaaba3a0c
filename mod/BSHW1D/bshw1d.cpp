// The model record BSHW1D and its parameters.
#include "mod/BSHW1D/bshw1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bshw1d[BSHW1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_NONNEGTYPE, 0.0),
     quorvel_real_var("Volatility", QUORVEL_REALTYPE, 0.2),
     quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, BSHW1D_FLAT_CURVE),
     quorvel_real_var("Interest Rate Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 1.0),
     quorvel_real_var("Interest Rate Volatility", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Rho S r", QUORVEL_PLUSMINUSONETYPE, 0.0)});
static_assert(kParams.n == BSHW1D_NVAR);

// The member parameter of a curve choice. The members live in the shared
// enumeration, so every model offering this choice reads the same storage:
// the model initialised last names the members.
VAR *member(const VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

}  // namespace

int BSHW1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[BSHW1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    *member(choice, BSHW1D_FLAT_CURVE) = quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.04);
    // Back to the default curve file: a path another record left is released.
    VAR *curve = member(choice, BSHW1D_FILE_CURVE);
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);
    *curve = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, BSHW1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double BSHW1D_GetYield(const VAR *model_params) {
  return member(&model_params[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FLAT_CURVE)->Vvalue.V_DOUBLE;
}

char *BSHW1D_GetCurve(const VAR *model_params) {
  return member(&model_params[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FILE_CURVE)->Vvalue.V_FILENAME;
}

Bshw1dModelInputs bshw1d_model_inputs(const VAR *mod) {
  Bshw1dModelInputs in;
  in.t0 = mod[BSHW1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  in.S0 = mod[BSHW1D_SPOT].Vvalue.V_DOUBLE;
  in.q_percent = mod[BSHW1D_DIVIDEND].Vvalue.V_DOUBLE;
  in.sigma = mod[BSHW1D_VOLATILITY].Vvalue.V_DOUBLE;
  in.curve_key = mod[BSHW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT;
  in.r0 = BSHW1D_GetYield(mod);
  in.curve_path = BSHW1D_GetCurve(mod);
  in.a = mod[BSHW1D_SPEED].Vvalue.V_DOUBLE;
  in.sigma_r = mod[BSHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE;
  in.rho = mod[BSHW1D_RHO].Vvalue.V_DOUBLE;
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
