// STDa option GMIB. Insurance guarantee.
#include "opt/STDa/STDa.h"
#include "common/payoff.h"

namespace {

// Describes the GMIB contract as static data: a put payoff, a 24-row parameter table and the
// Option record that refers to the table and its initialiser. The first initialiser call links the
// put to row 0 and writes the numeric defaults; later calls leave the table untouched. No memory
// is allocated, so the result is 0 on every path.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// The row numbers are a contract with the initialiser: inserting a row at position 6, for example,
// would make 0.101 land in the new row instead of MinimumGuaranteed.
VAR GMIB[25] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Deemed Contribution", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Initial Age", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Premium", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MinimumGuaranteed", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Number of Monitoring Dates", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Alpha", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Alpha_m", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"MultiplieriCPPi", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Ratchet at the Monitoring Dates(Boolean)", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Gamma", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Bonus", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"WithdrawlRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"SurrenderCharges", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"SurrenderTimes", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MortalityData", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"MaximumWithdrawalRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"RateAccumulation", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"PremiumPercentuage", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"CompoundRollUpRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"ForceOfMortality", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"TermCertainAnnuitiyMaturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int STDa_Init(Option *opt, Model *mod) {
  (void)mod;
  // The flag belongs to the Option record while the values sit in the table, so clearing it makes
  // the next call restore the defaults below.
  if (opt->init == 1) return 0;
  // One less than the array size of 25, since the closing empty row is not counted.
  opt->nvar = 24;
  opt->init = 1;
  opt->settable_count = 4;
  GMIB[0].Vvalue.V_NUMFUNC_1 = &put;
  GMIB[1].Vvalue.V_INT = 1;
  GMIB[2].Vvalue.V_DOUBLE = 6.0;
  GMIB[6].Vvalue.V_DOUBLE = 0.101;
  GMIB[20].Vvalue.V_DOUBLE = 1.0;
  GMIB[21].Vvalue.V_DOUBLE = 0.0;
  // Date rows keep their value in V_DOUBLE, like the maturity in row 2.
  GMIB[23].Vvalue.V_DOUBLE = 30.0;
  return 0;
}

} // namespace

// External linkage lets the family table take this record's address, while STDa_Init stays private
// to the file.
Option STDa_GMIB = {"STDa", "GMIB", GMIB, QUORVEL_OPTION_GEN_OPS, STDa_Init, 0, 0, 0, nullptr};
