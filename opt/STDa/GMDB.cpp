// STDa option GMDB. Insurance guarantee.
#include "opt/STDa/STDa.h"
#include "common/payoff.h"

namespace {

// Describes the GMDB contract as static data: a put payoff, a 24-row parameter table and the
// Option record that hands both to the framework. The initialiser works once, storing plain
// numbers and the address of the put. It allocates nothing, so unlike contracts with surrender
// vectors or a mortality file it has no failure result.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// The initialiser relies on these positions. Rows fixed and read-only or hidden still take up
// their place, which keeps the numbering in line with the other contracts of the family.
VAR GMDB[25] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Deemed Contribution", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Initial Age", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Premium", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MinimumGuaranteed", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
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
    {"ForceOfMortality", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"TermCertainAnnuitiyMaturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDa_Init(Option *opt, Model *mod) {
  (void)mod;
  // A second call must not reach the stores below, or it would reset values changed in the
  // meantime.
  if (opt->init == 1) return 0;
  opt->nvar = 24;
  opt->init = 1;
  // The four rows that are not read-only: 2, 20, 21 and 22. Opening or closing a row in the table
  // means changing this number too.
  opt->settable_count = 4;
  // The address stays valid because the put has static storage.
  GMDB[0].Vvalue.V_NUMFUNC_1 = &put;
  GMDB[1].Vvalue.V_INT = 1;
  GMDB[2].Vvalue.V_DOUBLE = 6.0;
  GMDB[20].Vvalue.V_DOUBLE = 1.0;
  GMDB[21].Vvalue.V_DOUBLE = 0.0;
  GMDB[22].Vvalue.V_DOUBLE = 0.009;
  return 0;
}

} // namespace

// The one name here visible to other files; the put, the table and STDa_Init are local, so the
// sibling files can reuse their names.
Option STDa_GMDB = {"STDa", "GMDB", GMDB, QUORVEL_OPTION_GEN_OPS, STDa_Init, 0, 0, 0, nullptr};
