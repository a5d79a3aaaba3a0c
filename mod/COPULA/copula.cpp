// The factor-copula model record with its copula, intensity and recovery
// enumerations.
#include "mod/COPULA/copula.h"

#include <cmath>
#include <iterator>
#include <string>

#include "common/math/cdo/copula.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

QuorvelEnumMember CopulaType_members[] = {
    {"Gaussian", 1, 1, {}}, {"Clayton", 2, 1, {}},  {"Normal Inverse Gaussian", 3, 1, {}},
    {"Student", 4, 1, {}},  {"Double t", 5, 1, {}}, {nullptr, 0, 0, {}},
};
}  // namespace

QuorvelEnum copula_copula_types = {sizeof(QuorvelEnumMember), CopulaType_members, "CopulaType"};

namespace {

QuorvelEnumMember IntensityType_members[] = {
    {"Non homogeneous", 0, 1, {}},
    {"Homogeneous", 1, 1, {}},
    {nullptr, 0, 0, {}},
};
}  // namespace

QuorvelEnum copula_intensity_types = {sizeof(QuorvelEnumMember), IntensityType_members,
                                      "IntensityType"};

namespace {

QuorvelEnumMember RecoveryType_members[] = {
    {"Constant", 1, 1, {}},
    {"Uniform", 2, 1, {}},
    {nullptr, 0, 0, {}},
};
}  // namespace

QuorvelEnum copula_recovery_types = {sizeof(QuorvelEnumMember), RecoveryType_members,
                                     "RecoveryType"};

namespace {

VAR Copula[COPULA_NVAR];

constexpr const QuorvelVarList &kParams = copula_model_params;

// The parameter vector of each copula (member order), at its default.
constexpr double kGaussian[] = {0.03};
constexpr double kClayton[] = {0.2};
constexpr double kNig[] = {0.06, 1.2558, 0.2231};
constexpr double kStudent[] = {0.02, 5};
constexpr double kDoubleT[] = {0.03, 5, 7};
constexpr struct {
  int n;
  const double *values;
} kCopulaDefaults[] = {{1, kGaussian}, {1, kClayton}, {3, kNig}, {2, kStudent}, {3, kDoubleT}};
constexpr double kUniformRecovery[] = {0.3, 0.5};

// Members of the intensity and recovery enumerations, by index.
enum { INTENSITY_FILE = 0, INTENSITY_VALUE = 1 };
enum { RECOVERY_CONSTANT = 0, RECOVERY_UNIFORM = 1 };

VAR &member_param(QuorvelEnumMember *members, int i) { return members[i].Par[COPULA_MEMBER_PARAM]; }

// One entry of a copula's parameter vector and the interval it must lie in.
struct CopulaEntryRule {
  int key;  // the copula
  int entry;
  const char *meaning;
  DomainBound bound;  // param and entry are not used
};

// The copulas' domains: factor loadings that leave an idiosyncratic part
// (strictly inside (-1, 1); inside (0, 1) for the models whose tables
// divide by the loading), a Clayton parameter in (0, 1) (its gamma frailty
// needs a shape above 1), the Student degrees of freedom its quadrature
// covers, and the double t's variances (degrees of freedom above 2).
const CopulaEntryRule kCopulaRules[] = {
    {1, 0, "rho", domain_open(0, -1.0, 1.0)},
    {2, 0, "theta", domain_open(0, 0.0, 1.0)},
    {3, 0, "rho", domain_open(0, 0.0, 1.0)},
    {3, 1, "alpha", domain_open(0, -QUORVEL_NO_BOUND, QUORVEL_NO_BOUND)},
    {3, 2, "beta", domain_open(0, -QUORVEL_NO_BOUND, QUORVEL_NO_BOUND)},
    {4, 0, "rho", domain_open(0, -1.0, 1.0)},
    {4, 1, "degrees of freedom", domain_at_least(0, STUDENT_COPULA_MIN_NU)},
    {5, 0, "rho", domain_open(0, 0.0, 1.0)},
    {5, 1, "degrees of freedom of the factor", domain_above(0, 2.0)},
    {5, 2, "degrees of freedom of the idiosyncratic term", domain_above(0, 2.0)},
};

bool inside(const DomainBound &b, double x) {
  if (!std::isfinite(x)) return false;
  const bool lo = std::isinf(b.lo) || (b.lo_open ? x > b.lo : x >= b.lo);
  const bool hi = std::isinf(b.hi) || (b.hi_open ? x < b.hi : x <= b.hi);
  return lo && hi;
}

// The copula's parameter vector: enough entries, each in its interval, and
// the NIG law's alpha above |beta|.
int copula_bad(const VAR *params) {
  const int key = kCopulaCopula(params);
  const VAR *member = lookup_quorvel_enum_par(&params[COPULA_COPULA], key);
  if (member == nullptr || key < 1 || key > static_cast<int>(std::size(kCopulaDefaults)))
    return 0;  // refused as a choice by the enumeration's own check
  const KovaVect *v = member->Vvalue.V_VECT;  // raw: a member's parameter, outside any list
  const int needed = kCopulaDefaults[key - 1].n;
  const std::string name = member->Vname != nullptr ? member->Vname : "Copula Parameters";
  if (v == nullptr || v->size < needed) {
    quorvel_domain_refuse_text(
        (name + " of " + std::to_string(v != nullptr ? v->size : 0) + " entries").c_str(),
        (std::to_string(needed) + " entries for this copula").c_str());
    return 1;  // reason printed by the callee
  }
  int bad = 0;
  for (const CopulaEntryRule &r : kCopulaRules) {
    if (r.key != key || inside(r.bound, v->array[r.entry])) continue;
    quorvel_domain_refuse(
        ("entry " + std::to_string(r.entry + 1) + " of " + name + " (" + r.meaning + ")").c_str(),
        v->array[r.entry], quorvel_domain_range_text(r.bound).c_str());
    bad++;
  }
  if (key == 3 && bad == 0 && !(v->array[1] > std::fabs(v->array[2]))) {
    quorvel_domain_refuse(
        ("entry 2 of " + name + " (alpha)").c_str(), v->array[1],
        ("greater than |beta| (" + quorvel_domain_number(std::fabs(v->array[2])) + ")").c_str());
    bad++;
  }
  return bad;
}

// The intensity of the homogeneous pool, not negative; the constant
// recovery in [0, 1) (a recovery of 1 leaves no loss to price) or the
// uniform recovery's bounds 0 <= a < b <= 1.
int intensity_recovery_bad(const VAR *params) {
  int bad = 0;
  const VAR *intensity = lookup_quorvel_enum_par(&params[COPULA_INTENSITY_TYPE],
                                                 kCopulaIntensityType(params));
  if (intensity != nullptr && intensity->Vtype != QUORVEL_FILETYPE) {
    const DomainBound b = domain_not_negative(0);
    const double lambda = intensity->Vvalue.V_DOUBLE;  // raw: the member's value, by its type
    if (!inside(b, lambda)) {
      quorvel_domain_refuse(intensity->Vname, lambda,
                            quorvel_domain_range_text(b).c_str());
      bad++;
    }
  }
  const int key = kCopulaRecoveryType(params);
  const VAR *recovery = lookup_quorvel_enum_par(&params[COPULA_RECOVERY_TYPE], key);
  if (recovery == nullptr) return bad;
  if (recovery->Vtype == QUORVEL_VECTORTYPE) {
    const KovaVect *v = recovery->Vvalue.V_VECT;  // raw: the member's bounds, by its type
    if (v == nullptr || v->size != 2) {
      quorvel_domain_refuse_text("the uniform Recovery", "two bounds a < b");
      return bad + 1;
    }
    const DomainBound unit = domain_between(0, 0.0, 1.0);
    for (int k = 0; k < 2; k++)
      if (!inside(unit, v->array[k])) {
        quorvel_domain_refuse(("entry " + std::to_string(k + 1) + " of Recovery").c_str(),
                              v->array[k], quorvel_domain_range_text(unit).c_str());
        bad++;
      }
    if (bad == 0 && !(v->array[0] < v->array[1])) {
      quorvel_domain_refuse(
          "entry 1 of Recovery", v->array[0],
          ("less than entry 2 (" + quorvel_domain_number(v->array[1]) + ")").c_str());
      bad++;
    }
    return bad;
  }
  const DomainBound b = {0, QUORVEL_EVERY_ENTRY, 0.0, 1.0, false, true};
  const double R = recovery->Vvalue.V_DOUBLE;  // raw: the member's value, by its type
  if (!inside(b, R)) {
    quorvel_domain_refuse(recovery->Vname, R,
                          quorvel_domain_range_text(b).c_str());
    bad++;
  }
  return bad;
}

int relations(const VAR *params) { return copula_bad(params) + intensity_recovery_bad(params); }

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, {}, relations});
}

}  // namespace

int COPULA_Init(Model *m) {
  int status = 0;
  if (quorvel_model_defaults(m, kParams)) {
    for (int i = 0; i < static_cast<int>(std::size(kCopulaDefaults)); i++) {
      VAR &v = member_param(CopulaType_members, i);
      v = quorvel_storage_var("Copula Parameters", QUORVEL_VECTORTYPE);
      status |= quorvel_vector_default(&v, kCopulaDefaults[i].n, kCopulaDefaults[i].values);
    }
    member_param(IntensityType_members, INTENSITY_FILE) =
        quorvel_storage_var("Intensity", QUORVEL_FILETYPE);
    member_param(IntensityType_members, INTENSITY_VALUE) =
        quorvel_real_var("Intensity", QUORVEL_NONNEGTYPE, 0.01, QUORVEL_FIXED);
    member_param(RecoveryType_members, RECOVERY_CONSTANT) =
        quorvel_real_var("Recovery", QUORVEL_REALTYPE, 0.4, QUORVEL_FIXED);
    member_param(RecoveryType_members, RECOVERY_UNIFORM) =
        quorvel_storage_var("Recovery", QUORVEL_VECTORTYPE);
  }
  status |= quorvel_vector_default(&member_param(RecoveryType_members, RECOVERY_UNIFORM), 2,
                                   kUniformRecovery);
  if (quorvel_data_file_default(&member_param(IntensityType_members, INTENSITY_FILE),
                                "cdo_intensity.dat") != 0)
    return 2;
  return status != 0 ? 1 : 0;
}

Model COPULA_model = {"COPULA",    "Copula", Copula, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      COPULA_Init, 0,        0,      nullptr};
