// STDNDc option CDO. Tranches of a synthetic CDO on the model's pool of
// names, with homogeneous nominals or nominals read from a data file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/paths.h"
#include "common/payoff.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// Positions of the members of the nominals enumeration.
enum { HOMOGENEOUS_MEMBER = 0, NON_HOMOGENEOUS_MEMBER, NOMINALS_MEMBERS };

QuorvelEnumMember NominalType_members[NOMINALS_MEMBERS + 1] = {
    {"Homogeneous", STDNDC_HOMOGENEOUS, 0, {}},
    {"Non homogeneous", STDNDC_NON_HOMOGENEOUS, 1, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum NominalType = {sizeof(QuorvelEnumMember), NominalType_members, "NominalType"};

constinit std::array<VAR, STDNDC_NVAR + 1> CDO =
    STDNDc_vars({QUORVEL_FIXED, 0}, {QUORVEL_HIDDEN, 1});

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
  if (STDNDc_init_defaults(CDO.data(), opt, mod, 4, 0.0, 0)) {
    CDO[STDNDC_NOMINALS].Viterable = QUORVEL_FIXED;
    CDO[STDNDC_NOMINALS].Vreadonly = homogeneous_only(mod) ? 1 : 0;
    CDO[STDNDC_NOMINALS].Venum = &NominalType;
    VAR *nominal_file = &NominalType_members[NON_HOMOGENEOUS_MEMBER].Par[STDNDC_NOMINAL_FILE];
    if (nominal_file->Vtype == QUORVEL_FILETYPE) free_quorvel_var(nominal_file);
    *nominal_file = VAR{"Nominal data", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  }
  if (STDNDc_default_tranches(CDO.data()) != 0) return 1;
  VAR *member_par = lookup_quorvel_enum_par(&CDO[STDNDC_NOMINALS], STDNDC_NON_HOMOGENEOUS);
  if (member_par != nullptr && member_par->Vvalue.V_FILENAME == nullptr) {
    char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    if (path == nullptr) return 2;
    // A name that does not fit is left empty rather than cut to another path.
    if (snprintf(path, QUORVEL_PATH_SIZE, "%s%scdo_nominal.dat", quorvel_data_dir, path_sep) >=
        QUORVEL_PATH_SIZE)
      *path = '\0';
    member_par->Vvalue.V_FILENAME = path;
  }
  return 0;
}

}  // namespace

constinit Option STDNDc_CDO = STDNDc_option("CDO", CDO.data(), STDNDc_Init);
