// The factor-copula model record with its copula, intensity and recovery
// enumerations.
#include "mod/COPULA/copula.h"

#include <iterator>

#include "common/record_builder.h"

namespace {

QuorvelEnumMember CopulaType_members[] = {
    {"Gaussian", 1, 1, {}}, {"Clayton", 2, 1, {}},  {"Normal Inverse Gaussian", 3, 1, {}},
    {"Student", 4, 1, {}},  {"Double t", 5, 1, {}}, {nullptr, 0, 0, {}},
};
QuorvelEnum CopulaType = {sizeof(QuorvelEnumMember), CopulaType_members, "CopulaType"};

QuorvelEnumMember IntensityType_members[] = {
    {"Non homogeneous", 0, 1, {}},
    {"Homogeneous", 1, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum IntensityType = {sizeof(QuorvelEnumMember), IntensityType_members, "IntensityType"};

QuorvelEnumMember RecoveryType_members[] = {
    {"Constant", 1, 1, {}},
    {"Uniform", 2, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum RecoveryType = {sizeof(QuorvelEnumMember), RecoveryType_members, "RecoveryType"};

VAR Copula[COPULA_NVAR];

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 100),
                  quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_enum_var("Copula", &CopulaType, 1, QUORVEL_FIXED),
                  quorvel_enum_var("Homogeneous Intensity", &IntensityType, 1, QUORVEL_FIXED),
                  quorvel_enum_var("Recovery type", &RecoveryType, 1, QUORVEL_FIXED)});
static_assert(kParams.n == COPULA_NVAR);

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

Model COPULA_model = {"COPULA",    "Copula", Copula, QUORVEL_MODEL_GEN_OPS,
                      COPULA_Init, 0,        0,      nullptr};
