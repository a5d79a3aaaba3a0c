// The factor-copula model record with its copula, intensity and recovery
// enumerations.
#include "mod/COPULA/copula.h"

#include <cstdio>
#include <cstdlib>

#include "common/paths.h"

namespace {

QuorvelEnumMember CopulaType_members[] = {
    {"Gaussian", 1, 1, {}},
    {"Clayton", 2, 1, {}},
    {"Normal Inverse Gaussian", 3, 1, {}},
    {"Student", 4, 1, {}},
    {"Double t", 5, 1, {}},
    {nullptr, 0, 0, {}},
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

VAR Copula[5];

VAR make(const char *name, int code, int state) { return VAR{name, code, {}, nullptr, state, 0, nullptr}; }

int copula_vector(int i, int n, const double *values) {
  VAR &v = CopulaType_members[i].Par[0];
  v = make("Copula Parameters", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  v.Vvalue.V_VECT = kova_vect_create_from_ptr(n, values);
  return v.Vvalue.V_VECT == nullptr ? 1 : 0;
}

} // namespace

int COPULA_Init(Model *m) {
  int status = 0;
  if (m->init != 1) {
    m->nvar = 0;
    m->init = 1;
    Copula[0] = make("Number of Companies", QUORVEL_POSINTTYPE, QUORVEL_ITERABLE);
    Copula[0].Vvalue.V_INT = 100;
    Copula[1] = make("Interest rate", QUORVEL_NONNEGTYPE, QUORVEL_ITERABLE);
    Copula[1].Vvalue.V_DOUBLE = 0.04;
    Copula[2] = make("Copula", QUORVEL_ENUMTYPE, QUORVEL_FIXED);
    Copula[2].Vvalue.V_INT = 1;
    Copula[2].Venum = &CopulaType;
    Copula[3] = make("Homogeneous Intensity", QUORVEL_ENUMTYPE, QUORVEL_FIXED);
    Copula[3].Vvalue.V_INT = 1;
    Copula[3].Venum = &IntensityType;
    Copula[4] = make("Recovery type", QUORVEL_ENUMTYPE, QUORVEL_FIXED);
    Copula[4].Vvalue.V_INT = 1;
    Copula[4].Venum = &RecoveryType;
    m->nvar = 5;
    static const double gaussian[] = {0.03};
    static const double clayton[] = {0.2};
    static const double nig[] = {0.06, 1.2558, 0.2231};
    static const double student[] = {0.02, 5};
    static const double double_t[] = {0.03, 5, 7};
    status |= copula_vector(0, 1, gaussian);
    status |= copula_vector(1, 1, clayton);
    status |= copula_vector(2, 3, nig);
    status |= copula_vector(3, 2, student);
    status |= copula_vector(4, 3, double_t);
    IntensityType_members[0].Par[0] = make("Intensity", QUORVEL_FILETYPE, QUORVEL_FIXED);
    IntensityType_members[1].Par[0] = make("Intensity", QUORVEL_NONNEGTYPE, QUORVEL_FIXED);
    IntensityType_members[1].Par[0].Vvalue.V_DOUBLE = 0.01;
    RecoveryType_members[0].Par[0] = make("Recovery", QUORVEL_REALTYPE, QUORVEL_FIXED);
    RecoveryType_members[0].Par[0].Vvalue.V_DOUBLE = 0.4;
    RecoveryType_members[1].Par[0] = make("Recovery", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  }
  VAR &uniform = RecoveryType_members[1].Par[0];
  if (uniform.Vvalue.V_VECT == nullptr) {
    static const double bounds[] = {0.3, 0.5};
    uniform.Vvalue.V_VECT = kova_vect_create_from_ptr(2, bounds);
    if (uniform.Vvalue.V_VECT == nullptr) status |= 1;
  }
  VAR &file = IntensityType_members[0].Par[0];
  if (file.Vvalue.V_FILENAME == nullptr) {
    char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    if (path == nullptr) return 2;
    // A name that does not fit is left empty rather than cut to another path.
    if (snprintf(path, QUORVEL_PATH_SIZE, "%s%scdo_intensity.dat", quorvel_data_dir, path_sep) >= QUORVEL_PATH_SIZE) path[0] = '\0';
    file.Vvalue.V_FILENAME = path;
  }
  return status != 0 ? 1 : 0;
}

Model COPULA_model = {"COPULA", "Copula", Copula, QUORVEL_MODEL_GEN_OPS, COPULA_Init, 0, 0, nullptr};
