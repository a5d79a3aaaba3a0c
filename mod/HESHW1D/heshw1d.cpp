// The model record HESHW1D and its parameters.
#include "mod/HESHW1D/heshw1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

namespace {

// Holds the model's parameter array, fills it with defaults and hands its values to the pricing
// methods. HESHW1D_Init fills the array from kParams and the two curve members from their own
// templates. heshw1d_model_inputs later reads the entries through the typed slots and returns them
// as one plain struct. The curve choice is shared state: its members sit in curve_members, outside
// the array, so initialisation must run before a yield or a path is read.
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

// The rows must stand in the order of Heshw1dParam, because the enum values serve as indices into
// the array built from this list: "Spot" is the second row and HESHW1D_SPOT is 1.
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
// Compares the counts only, so two swapped rows would still pass here.
static_assert(kParams.n == HESHW1D_NVAR);

// Slots of the model's entries, and of the members of the curve choice.
constexpr auto kCurrentDate = quorvel_param<double>(kParams, HESHW1D_CURRENT_DATE, "Current Date");
constexpr auto kSpot = quorvel_param<double>(kParams, HESHW1D_SPOT, "Spot");
constexpr auto kDividend = quorvel_param<double>(kParams, HESHW1D_DIVIDEND, "Compound Dividend Rate");
constexpr auto kRateSpeed = quorvel_param<double>(kParams, HESHW1D_RATE_SPEED, "Interest Rate Speed of Mean Reversion");
constexpr auto kRateVolatility = quorvel_param<double>(kParams, HESHW1D_RATE_VOLATILITY, "Interest Rate Volatility");
constexpr auto kCurrentVariance = quorvel_param<double>(kParams, HESHW1D_CURRENT_VARIANCE, "Current Variance");
constexpr auto kVarianceSpeed = quorvel_param<double>(kParams, HESHW1D_VARIANCE_SPEED, "Speed of Mean Reversion Variance");
constexpr auto kLongRunVariance = quorvel_param<double>(kParams, HESHW1D_LONG_RUN_VARIANCE, "Long-Run Variance");
constexpr auto kVolOfVariance = quorvel_param<double>(kParams, HESHW1D_VOL_OF_VARIANCE, "Volatility of Variance");
constexpr auto kRhoSr = quorvel_param<double>(kParams, HESHW1D_RHO_SR, "Rho S r");
constexpr auto kRhoSv = quorvel_param<double>(kParams, HESHW1D_RHO_SV, "Rho S V");
constexpr auto kRhoRv = quorvel_param<double>(kParams, HESHW1D_RHO_RV, "Rho r V");
constexpr auto kCurveKey =
    quorvel_param<int>(kParams, HESHW1D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
// Templates that HESHW1D_Init copies over the members, which start empty in curve_members. Each
// holds a single entry, hence the slot index 0 below.
constexpr VAR kFlatMember[] = {quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.04)};
constexpr VAR kFileMember[] = {quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE)};
constexpr auto kFlatYield = quorvel_param<double>(kFlatMember, 0, "Yield Value");
constexpr auto kCurveFile = quorvel_param<char *>(kFileMember, 0, "Yield Curve");

// Finds a member by the key given, not by the key currently chosen, so both the yield and the path
// can be reached at any time.
VAR *member(const VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

int HESHW1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[HESHW1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    *member(choice, HESHW1D_FLAT_CURVE) = kFlatMember[0];
    // Back to the default curve file: a path left from before is released.
    VAR *curve = member(choice, HESHW1D_FILE_CURVE);
    // The type is tested first because a member not yet filled from kFileMember holds no path to
    // release. The release must come before the copy below, which overwrites the pointer and would
    // leak the old path.
    if (curve->Vtype == QUORVEL_FILETYPE) free(kCurveFile(curve));
    *curve = kFileMember[0];
  }
  // Runs on every call, and after the block above, since the file member must already have its
  // type when its default is set.
  if (quorvel_data_file_default(member(choice, HESHW1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

}  // namespace

double HESHW1D_GetYield(const VAR *model_params) {
  return kFlatYield(member(&model_params[HESHW1D_INITIAL_YIELD_CURVE], HESHW1D_FLAT_CURVE));
}

// Returns the pointer held by the entry, not a copy. HESHW1D_Init may free it, so a caller must
// neither free it nor keep it across an initialisation.
char *HESHW1D_GetCurve(const VAR *model_params) {
  return kCurveFile(member(&model_params[HESHW1D_INITIAL_YIELD_CURVE], HESHW1D_FILE_CURVE));
}

Heshw1dModelInputs heshw1d_model_inputs(const VAR *mod) {
  Heshw1dModelInputs in;
  in.t0 = kCurrentDate(mod);
  in.S = kSpot(mod);
  in.q = kDividend(mod);
  // Tells the methods which of the next two values applies; both are filled in either case.
  in.curve_key = kCurveKey(mod);
  in.y = HESHW1D_GetYield(mod);
  in.curve_path = HESHW1D_GetCurve(mod);
  in.kappa_r = kRateSpeed(mod);
  in.sigma_r = kRateVolatility(mod);
  in.V0 = kCurrentVariance(mod);
  in.kappa_V = kVarianceSpeed(mod);
  in.theta_V = kLongRunVariance(mod);
  in.sigma_V = kVolOfVariance(mod);
  in.rho_Sr = kRhoSr(mod);
  in.rho_SV = kRhoSv(mod);
  in.rho_rV = kRhoRv(mod);
  return in;
}

namespace {

// The variance process; spot, rate and variance correlated by a valid correlation matrix.
constexpr DomainBound kBounds[] = {domain_not_negative(HESHW1D_VARIANCE_SPEED),
                                   domain_not_negative(HESHW1D_LONG_RUN_VARIANCE),
                                   domain_not_negative(HESHW1D_VOL_OF_VARIANCE)};
// Bounds on the single correlations are not enough. With -0.9, -0.9 and 0 the determinant is 1 -
// 0.81 - 0.81 = -0.62, so no such matrix exists; the defaults -0.5, -0.5 and 0 give 0.5.
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{HESHW1D_RHO_SR, QUORVEL_EVERY_ENTRY},
                                          {HESHW1D_RHO_SV, QUORVEL_EVERY_ENTRY},
                                          {HESHW1D_RHO_RV, QUORVEL_EVERY_ENTRY}}}};

// Joins the bounds and the correlation block in one check. The three bounded variance parameters
// are declared QUORVEL_REALTYPE in kParams, so their sign is restricted here and not by their
// type.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HESHW1D_model = {"HESHW1D",    "heshw1d", heshw1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       HESHW1D_Init, 0,         0,       nullptr};
