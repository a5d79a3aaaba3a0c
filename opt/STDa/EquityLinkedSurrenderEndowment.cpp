// STDa option EquityLinkedSurrenderEndowment. Insurance guarantee.
#include "opt/STDa/STDa.h"
#include "common/payoff.h"
#include "common/paths.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Describes an equity-linked endowment contract as static data: a put payoff, a table of 24
// parameters closed by an empty row, and an Option record that ties the table to its initialiser.
// The first initialiser call fills the table, links the put to it and builds the name of the
// mortality file. Later calls change nothing. All of this exists once per program, so everyone who
// uses the option works on the same values.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// The order of the rows is fixed: the initialiser addresses them by number, so moving one would
// send its default to another parameter.
VAR EquityLinkedSurrenderEndowment[25] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity(in years)", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Deemed Contribution", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Initial Age", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Premium", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"MinimumGuaranteed", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Number of Monitoring Dates", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Alpha", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Alpha_m", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MultiplieriCPPi", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Ratchet", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Gamma", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Bonus", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"WithdrawlRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"SurrenderCharges", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"SurrenderTimes", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MortalityData", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maximum WithdrawalRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"RateAccumulation", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"PremiumPercentuage", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"CompoundRollUpRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"ForceOfMortality", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"TermCertainAnnuitiyMaturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

// Returns 0 on success and on repeat calls, and 2 when memory for the file name cannot be
// allocated.
int STDa_Init(Option *opt, Model *mod) {
  (void)mod;
  // Stopping here on repeat calls keeps values edited since the first one.
  if (opt->init == 1) return 0;
  // Counts the real rows 0 to 23; the empty row 24 is not a parameter.
  opt->nvar = 24;
  opt->init = 1;
  opt->settable_count = 7;
  opt->HelpDocName = "equity_linked";
  // Row 0 holds the address of the put, so the strike is set in the put itself.
  EquityLinkedSurrenderEndowment[0].Vvalue.V_NUMFUNC_1 = &put;
  put.Par[0].Vvalue.V_DOUBLE = 100.0;
  EquityLinkedSurrenderEndowment[1].Vvalue.V_INT = 1;
  EquityLinkedSurrenderEndowment[2].Vvalue.V_DOUBLE = 5.0;
  EquityLinkedSurrenderEndowment[3].Vvalue.V_DOUBLE = 100.0;
  EquityLinkedSurrenderEndowment[4].Vvalue.V_DOUBLE = 50.0;
  EquityLinkedSurrenderEndowment[5].Vvalue.V_DOUBLE = 106.0;
  EquityLinkedSurrenderEndowment[6].Vvalue.V_DOUBLE = 0.02;
  // The mortality table in the data directory (only when no name is held).
  if (EquityLinkedSurrenderEndowment[17].Vvalue.V_FILENAME == nullptr) {
    // On the heap because the name must outlive this call. A name of exactly QUORVEL_PATH_SIZE
    // characters already fails to fit, as the terminating null needs one more.
    char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    if (path == nullptr) return 2;
    // A name that does not fit is left empty rather than cut to another path.
    if (snprintf(path, QUORVEL_PATH_SIZE, "%s%sMortality.dat", quorvel_data_dir, path_sep) >= QUORVEL_PATH_SIZE)
      path[0] = '\0';
    // The row now holds the only pointer to the buffer, which must not be freed here.
    EquityLinkedSurrenderEndowment[17].Vvalue.V_FILENAME = path;
  }
  return 0;
}

} // namespace

Option STDa_EquityLinkedSurrenderEndowment = {"STDa", "EquityLinkedSurrenderEndowment", EquityLinkedSurrenderEndowment, QUORVEL_OPTION_GEN_OPS, STDa_Init, 0, 0, 0, nullptr};
