// STDNDc option CDO. Tranches of a synthetic CDO on the model's pool of
// names, with homogeneous nominals or nominals read from a data file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "opt/STDNDc/STDNDc.h"
#include "common/paths.h"
#include "common/payoff.h"

namespace {

enum { COMPANIES = 0, MATURITY, NOMINALS, TRANCHES, COUPONS, DATE, DEFAULTS, NVAR };

QuorvelEnumMember NominalType_members[] = {
    {"Homogeneous", 1, 0, {}},
    {"Non homogeneous", 2, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum NominalType = {sizeof(QuorvelEnumMember), NominalType_members, "NominalType"};

VAR CDO[NVAR + 1] = {
    {"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Homogeneous Nominals", QUORVEL_ENUMTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Tranches", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Number of coupon payments per year", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Current date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Number of defaults at current date", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {},
};

// Models whose CDO methods work with homogeneous nominals only. The "sli"
// model's record carries its name in lower case; both spellings are taken.
bool homogeneous_only(const Model *mod) {
  static const char *const names[] = {"Hawkes_Intensity", "Dynamic", "SLI", "sli"};
  if (mod == nullptr || mod->Name == nullptr) return false;
  for (const char *n : names)
    if (strcmp(mod->Name, n) == 0) return true;
  return false;
}

int STDNDc_Init(Option *opt, Model *mod) {
  // The pool size follows the model's first parameter at every call.
  if (mod != nullptr) {
    if (mod->Init != nullptr) mod->Init(mod);
    if (mod->ModelParams != nullptr) CDO[COMPANIES].Vvalue.V_INT = mod->ModelParams[0].Vvalue.V_INT;
  }
  VAR *nominal_file = &NominalType_members[1].Par[0];
  const bool fresh = opt->init != 1;
  if (fresh) {
    opt->nvar = NVAR;
    opt->init = 1;
    opt->settable_count = 4;
    CDO[MATURITY].Vvalue.V_DOUBLE = 5.0;
    CDO[DATE].Vvalue.V_DOUBLE = 0.0;
    CDO[DEFAULTS].Vvalue.V_INT = 0;
    CDO[COUPONS].Vvalue.V_INT = 4;
    CDO[NOMINALS].Viterable = QUORVEL_FIXED;
    CDO[NOMINALS].Vreadonly = homogeneous_only(mod) ? 1 : 0;
    CDO[NOMINALS].Vvalue.V_INT = 1;
    CDO[NOMINALS].Venum = &NominalType;
    if (nominal_file->Vtype == QUORVEL_FILETYPE) free_quorvel_var(nominal_file);
    *nominal_file = VAR{"Nominal data", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
    free_quorvel_var(&CDO[TRANCHES]);
  }
  if (CDO[TRANCHES].Vvalue.V_VECT == nullptr) {
    static const double tranches[5] = {0.0, 0.03, 0.06, 0.1, 1.0};
    CDO[TRANCHES].Vvalue.V_VECT = kova_vect_create_from_ptr(5, tranches);
    if (CDO[TRANCHES].Vvalue.V_VECT == nullptr) return 1;
  }
  VAR *member_par = lookup_quorvel_enum_par(&CDO[NOMINALS], 2);
  if (member_par != nullptr && member_par->Vvalue.V_FILENAME == nullptr) {
    char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    if (path == nullptr) return 2;
    // A name that does not fit is left empty rather than cut to another path.
    if (snprintf(path, QUORVEL_PATH_SIZE, "%s%scdo_nominal.dat", quorvel_data_dir, path_sep) >= QUORVEL_PATH_SIZE) path[0] = '\0';
    member_par->Vvalue.V_FILENAME = path;
  }
  return 0;
}

} // namespace

Option STDNDc_CDO = {"STDNDc", "CDO", CDO, QUORVEL_OPTION_GEN_OPS, STDNDc_Init, 0, 0, 0, nullptr};
