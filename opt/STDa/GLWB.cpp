// STDa option GLWB. Insurance guarantee.
#include "opt/STDa/STDa.h"
#include "common/payoff.h"
#include "common/paths.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Describes the GLWB contract as static data: a put payoff, a 24-row parameter table and the
// Option record that exposes both with their initialiser. On its first call the initialiser stores
// the scalar defaults, then rebuilds the two surrender vectors and the mortality file name, which
// need allocated memory. Later calls return at once, so edited values survive.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// Rows are addressed by number below, and the last, empty row ends the table. HIDDEN rows stay in
// place so that the positions of the others do not shift.
VAR GLWB[25] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Deemed Contribution", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Initial Age", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Premium", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MinimumGuaranteed", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Number of Monitoring Dates", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Alpha", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Alpha_m", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"MultiplieriCPPi", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Ratchet at the Monitoring Dates(Boolean)", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Gamma", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Bonus", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"WithdrawalRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"SurrenderCharges", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"SurrenderTimes", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"MortalityData", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"MaximumWithdrawlRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"RateAccumulation", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"PremiumPercentuage", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"CompoundRollUpRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"ForceOfMortality", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"TermCertainAnnuitiyMaturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

// Returns 0 on success or on a repeat call, 1 when a surrender vector cannot be allocated and 2
// when the file name cannot.
int STDa_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 24;
  opt->init = 1;
  opt->settable_count = 9;
  GLWB[0].Vvalue.V_NUMFUNC_1 = &put;
  // Row 1 is labelled Euro here but Amer in the equity-linked endowment, which also stores 1, so
  // the flag has to be read together with its label.
  GLWB[1].Vvalue.V_INT = 1;
  GLWB[2].Vvalue.V_DOUBLE = 56.0;
  GLWB[4].Vvalue.V_DOUBLE = 65.0;
  GLWB[9].Vvalue.V_DOUBLE = 0.0;
  // Ratchet is a boolean row and uses V_INT, while the rates around it use V_DOUBLE; the member
  // written must match the row's type.
  GLWB[11].Vvalue.V_INT = 0;
  GLWB[12].Vvalue.V_DOUBLE = 1.0;
  GLWB[13].Vvalue.V_DOUBLE = 0.05;
  GLWB[14].Vvalue.V_DOUBLE = 0.05;
  // Release whatever the file name and the vectors still hold, then build them.
  free_quorvel_var(&GLWB[17]);
  // The old vectors have to go before the assignments below, which overwrite the pointers and
  // would otherwise lose the memory behind them.
  free_quorvel_var(&GLWB[15]);
  free_quorvel_var(&GLWB[16]);
  {
    // Six charges falling from 0.05 to 0, as many as the times below: 0.05 shares its position
    // with time 1.0, and 0 with time 6.0.
    static const double values[6] = {0.05, 0.04, 0.03, 0.02, 0.01, 0.0};
    GLWB[15].Vvalue.V_VECT = kova_vect_create_from_ptr(6, values);
    if (GLWB[15].Vvalue.V_VECT == nullptr) return 1;
  }
  {
    // A change in the number of entries must also be made in the count passed to the next call.
    static const double values[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    GLWB[16].Vvalue.V_VECT = kova_vect_create_from_ptr(6, values);
    if (GLWB[16].Vvalue.V_VECT == nullptr) return 1;
  }
  // The mortality table in the data directory (only when no name is held).
  if (GLWB[17].Vvalue.V_FILENAME == nullptr) {
    // The buffer is allocated because the table keeps the name after this function returns.
    char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    if (path == nullptr) return 2;
    // A name that does not fit is left empty rather than cut to another path.
    if (snprintf(path, QUORVEL_PATH_SIZE, "%s%smortalityDAV2004R.dat", quorvel_data_dir, path_sep) >= QUORVEL_PATH_SIZE)
      path[0] = '\0';
    GLWB[17].Vvalue.V_FILENAME = path;
  }
  return 0;
}

} // namespace

Option STDa_GLWB = {"STDa", "GLWB", GLWB, QUORVEL_OPTION_GEN_OPS, STDa_Init, 0, 0, 0, nullptr};
