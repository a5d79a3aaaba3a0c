// STDNDc option CDO. Tranches of a synthetic CDO on the model's pool of
// names, with homogeneous nominals or nominals read from a data file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/paths.h"
#include "common/payoff.h"
#include "opt/STDND/STDND.h"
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

VAR CDO[STDNDC_NVAR + 1] = {
    {"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Homogeneous Nominals", QUORVEL_ENUMTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Tranches", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Number of coupon payments per year",
     QUORVEL_INTEGERTYPE,
     {},
     nullptr,
     QUORVEL_ITERABLE,
     0,
     nullptr},
    {"Current date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Number of defaults at current date",
     QUORVEL_INTEGERTYPE,
     {},
     nullptr,
     QUORVEL_HIDDEN,
     1,
     nullptr},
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
  if (mod != nullptr && mod->Init != nullptr) mod->Init(mod);
  STDND_size_from_model(&CDO[STDNDC_COMPANIES], mod);
  VAR *nominal_file = &NominalType_members[NON_HOMOGENEOUS_MEMBER].Par[STDNDC_NOMINAL_FILE];
  const bool fresh = opt->init != 1;
  if (fresh) {
    opt->nvar = STDNDC_NVAR;
    opt->init = 1;
    opt->settable_count = 4;
    CDO[STDNDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
    CDO[STDNDC_DATE].Vvalue.V_DOUBLE = 0.0;
    CDO[STDNDC_DEFAULTS].Vvalue.V_INT = 0;
    CDO[STDNDC_COUPONS].Vvalue.V_INT = 4;
    CDO[STDNDC_NOMINALS].Viterable = QUORVEL_FIXED;
    CDO[STDNDC_NOMINALS].Vreadonly = homogeneous_only(mod) ? 1 : 0;
    CDO[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_HOMOGENEOUS;
    CDO[STDNDC_NOMINALS].Venum = &NominalType;
    if (nominal_file->Vtype == QUORVEL_FILETYPE) free_quorvel_var(nominal_file);
    *nominal_file = VAR{"Nominal data", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
    free_quorvel_var(&CDO[STDNDC_TRANCHES]);
  }
  if (CDO[STDNDC_TRANCHES].Vvalue.V_VECT == nullptr) {
    static const double tranches[] = {0.0, 0.03, 0.06, 0.1, 1.0};
    CDO[STDNDC_TRANCHES].Vvalue.V_VECT =
        kova_vect_create_from_ptr(static_cast<int>(std::size(tranches)), tranches);
    if (CDO[STDNDC_TRANCHES].Vvalue.V_VECT == nullptr) return 1;
  }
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

Option STDNDc_CDO = {"STDNDc",
                     "CDO",
                     CDO,
                     Get_option_gen,
                     FGet_option_gen,
                     Show_option_gen,
                     STDNDc_check_cdo,
                     STDNDc_Init,
                     0,
                     0,
                     0,
                     nullptr};
