// The model record HESHW1D and its parameters.
#include "mod/HESHW1D/heshw1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR heshw1d[HESHW1D_NVAR + 1] = {};

// The curve choice, with members of this model alone: the shared table's
// members would let one model's initialiser reset the yield and the curve
// file that the user chose for another.
QuorvelEnumMember curve_members[] = {
    {"Flat ZCB Prices", HESHW1D_FLAT_CURVE, 1, {}},
    {"No_Flat ZCB Prices", HESHW1D_FILE_CURVE, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum curve_choice = {sizeof(QuorvelEnumMember), curve_members, "QuorvelEnumFlat"};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Compound Dividend Rate", QUORVEL_NONNEGTYPE, 0.03),
     quorvel_enum_var("Initial Yield Curve", &curve_choice, HESHW1D_FLAT_CURVE),
     quorvel_real_var("Interest Rate Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 1.0),
     quorvel_real_var("Interest Rate Volatility", QUORVEL_NONNEGTYPE, 0.2),
     // A variance: not negative (the methods take its square root).
     quorvel_real_var("Current Variance", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Speed of Mean Reversion Variance", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.3),
     quorvel_real_var("Rho S r", QUORVEL_PLUSMINUSONETYPE, -0.5),
     quorvel_real_var("Rho S V", QUORVEL_PLUSMINUSONETYPE, -0.5),
     quorvel_real_var("Rho r V", QUORVEL_PLUSMINUSONETYPE, 0.0)});
static_assert(kParams.n == HESHW1D_NVAR);

VAR *member(const VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

int HESHW1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[HESHW1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    *member(choice, HESHW1D_FLAT_CURVE) = quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.04);
    // Back to the default curve file: a path left from before is released.
    VAR *curve = member(choice, HESHW1D_FILE_CURVE);
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);
    *curve = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, HESHW1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

}  // namespace

double HESHW1D_GetYield(const VAR *model_params) {
  return member(&model_params[HESHW1D_INITIAL_YIELD_CURVE], HESHW1D_FLAT_CURVE)->Vvalue.V_DOUBLE;
}

char *HESHW1D_GetCurve(const VAR *model_params) {
  return member(&model_params[HESHW1D_INITIAL_YIELD_CURVE], HESHW1D_FILE_CURVE)->Vvalue.V_FILENAME;
}

Heshw1dModelInputs heshw1d_model_inputs(const VAR *mod) {
  Heshw1dModelInputs in;
  in.t0 = mod[HESHW1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  in.S = mod[HESHW1D_SPOT].Vvalue.V_DOUBLE;
  in.q = mod[HESHW1D_DIVIDEND].Vvalue.V_DOUBLE;
  in.curve_key = mod[HESHW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT;
  in.y = HESHW1D_GetYield(mod);
  in.curve_path = HESHW1D_GetCurve(mod);
  in.kappa_r = mod[HESHW1D_RATE_SPEED].Vvalue.V_DOUBLE;
  in.sigma_r = mod[HESHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE;
  in.V0 = mod[HESHW1D_CURRENT_VARIANCE].Vvalue.V_DOUBLE;
  in.kappa_V = mod[HESHW1D_VARIANCE_SPEED].Vvalue.V_DOUBLE;
  in.theta_V = mod[HESHW1D_LONG_RUN_VARIANCE].Vvalue.V_DOUBLE;
  in.sigma_V = mod[HESHW1D_VOL_OF_VARIANCE].Vvalue.V_DOUBLE;
  in.rho_Sr = mod[HESHW1D_RHO_SR].Vvalue.V_DOUBLE;
  in.rho_SV = mod[HESHW1D_RHO_SV].Vvalue.V_DOUBLE;
  in.rho_rV = mod[HESHW1D_RHO_RV].Vvalue.V_DOUBLE;
  return in;
}

namespace {

// The variance process; spot, rate and variance correlated by a valid correlation matrix.
constexpr DomainBound kBounds[] = {domain_not_negative(HESHW1D_VARIANCE_SPEED),
                                   domain_not_negative(HESHW1D_LONG_RUN_VARIANCE),
                                   domain_not_negative(HESHW1D_VOL_OF_VARIANCE)};
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{HESHW1D_RHO_SR, QUORVEL_EVERY_ENTRY},
                                          {HESHW1D_RHO_SV, QUORVEL_EVERY_ENTRY},
                                          {HESHW1D_RHO_RV, QUORVEL_EVERY_ENTRY}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HESHW1D_model = {"HESHW1D",    "heshw1d", heshw1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       HESHW1D_Init, 0,         0,       nullptr};
