// The model record HESHW2D and its parameters.
#include "mod/HESHW2D/heshw2d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "kova/kova_vector.h"

namespace {

VAR heshw2d[HESHW2D_NVAR + 1] = {};

// The two curve choices, with members of this model alone: shared members
// would let one model's initialiser rename or reset the yield and the curve
// file that the user chose for another.
QuorvelEnumMember rd_members[] = {
    {"Flat ZCB Prices", HESHW2D_FLAT_CURVE, 1, {}},
    {"No_Flat ZCB Prices", HESHW2D_FILE_CURVE, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum rd_choice = {sizeof(QuorvelEnumMember), rd_members, "QuorvelEnumFlat"};
QuorvelEnumMember rf_members[] = {
    {"Flat ZCB Prices", HESHW2D_FLAT_CURVE, 1, {}},
    {"No_Flat ZCB Prices", HESHW2D_FILE_CURVE, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum rf_choice = {sizeof(QuorvelEnumMember), rf_members, "QuorvelEnumFlatCopy"};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_enum_var("Initial Yield Curve RD", &rd_choice, HESHW2D_FLAT_CURVE),
     quorvel_enum_var("Initial Yield Curve RF", &rf_choice, HESHW2D_FLAT_CURVE),
     quorvel_storage_var("Speed k : V r rf", QUORVEL_VECTORTYPE),
     quorvel_real_var("v0", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Long-Run Variance theta", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_storage_var("Sigma : V r rf", QUORVEL_VECTORTYPE),
     quorvel_storage_var("rhoSv rhoSr rhoSrf rhovr rhovrf rhorrf", QUORVEL_VECTORTYPE)});
static_assert(kParams.n == HESHW2D_NVAR);

// Slots of the model's entries (the three vectors' are in the header).
constexpr auto kCurrentDate = quorvel_param<double>(kParams, HESHW2D_CURRENT_DATE, "Current Date");
constexpr auto kSpot = quorvel_param<double>(kParams, HESHW2D_SPOT, "Spot");
constexpr auto kCurveRd = quorvel_param<int>(kParams, HESHW2D_CURVE_RD, "Initial Yield Curve RD");
constexpr auto kCurveRf = quorvel_param<int>(kParams, HESHW2D_CURVE_RF, "Initial Yield Curve RF");
constexpr auto kV0 = quorvel_param<double>(kParams, HESHW2D_V0, "v0");
constexpr auto kTheta = quorvel_param<double>(kParams, HESHW2D_THETA, "Long-Run Variance theta");
static_assert(kHeshw2dSpeeds.pos == HESHW2D_SPEEDS && kHeshw2dSigmas.pos == HESHW2D_SIGMAS &&
              kHeshw2dCorrelations.pos == HESHW2D_CORRELATIONS);
static_assert(quorvel_slot_fits<KovaVect *>(kParams.v, kParams.n, HESHW2D_SPEEDS,
                                            kHeshw2dSpeeds.name) &&
              quorvel_slot_fits<KovaVect *>(kParams.v, kParams.n, HESHW2D_SIGMAS,
                                            kHeshw2dSigmas.name) &&
              quorvel_slot_fits<KovaVect *>(kParams.v, kParams.n, HESHW2D_CORRELATIONS,
                                            kHeshw2dCorrelations.name));
// The members of a curve choice: its yield and its curve file (their
// labels name the rate, RD or RF).
constexpr QuorvelParam<double> kFlatYield{0, nullptr};
constexpr QuorvelParam<char *> kCurveFile{0, nullptr};

const double kDefaultSpeeds[HESHW2D_NFACTOR] = {2.0, 1.0, 1.0};
const double kDefaultSigmas[HESHW2D_NFACTOR] = {0.3, 0.2, 0.2};
const double kDefaultCorrelations[HESHW2D_NCORRELATION] = {-0.5, -0.5, -0.5, 0.0, 0.0, 0.0};

VAR *member(const VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

// Puts back the default yield and curve file of one choice; a path left
// from before is released.
void reset_curve_members(VAR *choice, const char *yield_name, double yield,
                         const char *curve_name) {
  *member(choice, HESHW2D_FLAT_CURVE) = quorvel_real_var(yield_name, QUORVEL_NONNEGTYPE, yield);
  VAR *curve = member(choice, HESHW2D_FILE_CURVE);
  if (curve->Vtype == QUORVEL_FILETYPE) free(kCurveFile(curve));
  *curve = quorvel_storage_var(curve_name, QUORVEL_FILETYPE);
}

int HESHW2D_Init(Model *m) {
  VAR *p = m->ModelParams;
  VAR *rd = &p[HESHW2D_CURVE_RD];
  VAR *rf = &p[HESHW2D_CURVE_RF];
  int status = 0;
  // Vectors still held when the record is set up again are released first.
  if (m->init != 1)
    for (const QuorvelParam<KovaVect *> &v : {kHeshw2dSpeeds, kHeshw2dSigmas, kHeshw2dCorrelations})
      if (p[v.pos].Vtype == QUORVEL_VECTORTYPE) kova_vect_free(&v(p));
  if (quorvel_model_defaults(m, kParams)) {
    reset_curve_members(rd, "Yield Value RD", 0.04, "Yield Curve RD");
    reset_curve_members(rf, "Yield Value RF", 0.03, "Yield Curve RF");
    status |= quorvel_vector_default(&p[HESHW2D_SPEEDS], HESHW2D_NFACTOR, kDefaultSpeeds);
    status |= quorvel_vector_default(&p[HESHW2D_SIGMAS], HESHW2D_NFACTOR, kDefaultSigmas);
    status |= quorvel_vector_default(&p[HESHW2D_CORRELATIONS], HESHW2D_NCORRELATION,
                                     kDefaultCorrelations);
  }
  if (quorvel_data_file_default(member(rd, HESHW2D_FILE_CURVE), "initialyield.dat") != 0 ||
      quorvel_data_file_default(member(rf, HESHW2D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  // A vector released while the record stays initialised comes back filled.
  status |= quorvel_vector_fill_default(&p[HESHW2D_SIGMAS], HESHW2D_NFACTOR, 0.03);
  status |= quorvel_vector_fill_default(&p[HESHW2D_CORRELATIONS], HESHW2D_NCORRELATION, 0.0);
  status |= quorvel_vector_fill_default(&p[HESHW2D_SPEEDS], HESHW2D_NFACTOR, 2.0);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

// Copies the first n entries of a vector parameter; false when it is
// missing or shorter.
bool read_entries(const KovaVect *x, int n, double *out) {
  if (x == nullptr || x->size < n) return false;
  for (int i = 0; i < n; i++) out[i] = x->array[i];
  return true;
}

}  // namespace

double HESHW2D_GetYield_rd(const VAR *model_params) {
  return kFlatYield(member(&model_params[HESHW2D_CURVE_RD], HESHW2D_FLAT_CURVE));
}

char *HESHW2D_GetCurve_rd(const VAR *model_params) {
  return kCurveFile(member(&model_params[HESHW2D_CURVE_RD], HESHW2D_FILE_CURVE));
}

double HESHW2D_GetYield_rf(const VAR *model_params) {
  return kFlatYield(member(&model_params[HESHW2D_CURVE_RF], HESHW2D_FLAT_CURVE));
}

char *HESHW2D_GetCurve_rf(const VAR *model_params) {
  return kCurveFile(member(&model_params[HESHW2D_CURVE_RF], HESHW2D_FILE_CURVE));
}

Heshw2dModelInputs heshw2d_model_inputs(const VAR *mod) {
  Heshw2dModelInputs in;
  in.t0 = kCurrentDate(mod);
  in.S0 = kSpot(mod);
  in.rd_choice = kCurveRd(mod);
  in.rf_choice = kCurveRf(mod);
  in.y_d = HESHW2D_GetYield_rd(mod);
  in.y_f = HESHW2D_GetYield_rf(mod);
  in.rd_path = HESHW2D_GetCurve_rd(mod);
  in.rf_path = HESHW2D_GetCurve_rf(mod);
  in.V0 = kV0(mod);
  in.theta = kTheta(mod);
  in.valid = read_entries(kHeshw2dSpeeds(mod), HESHW2D_NFACTOR, in.speed) &&
             read_entries(kHeshw2dSigmas(mod), HESHW2D_NFACTOR, in.sigma) &&
             read_entries(kHeshw2dCorrelations(mod), HESHW2D_NCORRELATION, in.rho);
  return in;
}

namespace {

// Speeds and volatilities of the variance and the two rates are not negative; spot, variance and
// the two rates are correlated by a valid correlation matrix (the six correlations in the order of
// its upper triangle).
constexpr DomainBound kBounds[] = {domain_not_negative(HESHW2D_SPEEDS),
                                   domain_not_negative(HESHW2D_SIGMAS),
                                   domain_correlation(HESHW2D_CORRELATIONS)};
constexpr CorrelationBlock kBlocks[] = {{4,
                                         {{HESHW2D_CORRELATIONS, HESHW2D_RHO_SV},
                                          {HESHW2D_CORRELATIONS, HESHW2D_RHO_SD},
                                          {HESHW2D_CORRELATIONS, HESHW2D_RHO_SF},
                                          {HESHW2D_CORRELATIONS, HESHW2D_RHO_VD},
                                          {HESHW2D_CORRELATIONS, HESHW2D_RHO_VF},
                                          {HESHW2D_CORRELATIONS, HESHW2D_RHO_DF}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HESHW2D_model = {"HESHW2D",    "heshw2d", heshw2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       HESHW2D_Init, 0,         0,       nullptr};
