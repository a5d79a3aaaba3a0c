// STDa option GMWB. Insurance guarantee.
#include "opt/STDa/STDa.h"
#include "common/payoff.h"
#include "common/paths.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Describes the GMWB contract as static data: a put payoff, a 24-row parameter table and the
// Option record through which both are reached. The first initialiser call releases old surrender
// vectors, stores the scalar defaults and builds new vectors; later calls return before touching
// anything. The mortality row is read-only here and gets no file name.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// Positions are used as plain numbers below, so rows may be relabelled but not reordered.
VAR GMWB[25] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Deemed Contribution", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Initial Age", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Premium", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"MinimumGuaranteed", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Number of Monitoring Dates", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Alpha", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Alpha_m", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"MultiplieriCPPi", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Ratchet at the Monitoring Dates(Boolean)", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Gamma", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Bonus", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"WithdrawlRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"SurrenderCharges", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"SurrenderTimes", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"MortalityData", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"MaximumWithdrawalRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"RateAccumulation", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"PremiumPercentuage", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"CompoundRollUpRate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"ForceOfMortality", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"TermCertainAnnuitiyMaturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

// Returns 0 on success or on a repeat call, and 1 when either surrender vector cannot be
// allocated.
int STDa_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 24;
  opt->init = 1;
  // Matches the rows left open in the table: 2, 7, 9, 15, 16 and 18, each of which receives a
  // default below.
  opt->settable_count = 6;
  // Both vectors are released before new pointers replace them; afterwards the old memory could no
  // longer be reached.
  free_quorvel_var(&GMWB[15]);
  free_quorvel_var(&GMWB[16]);
  GMWB[0].Vvalue.V_NUMFUNC_1 = &put;
  GMWB[1].Vvalue.V_INT = 1;
  GMWB[2].Vvalue.V_DOUBLE = 10.0;
  // A count, so it goes into V_INT, unlike the maturity of 10.0 above.
  GMWB[7].Vvalue.V_INT = 10;
  GMWB[9].Vvalue.V_DOUBLE = 0.01;
  GMWB[18].Vvalue.V_DOUBLE = 10.0;
  {
    // Seven charges, matched in number by the seven times below: 0.08 stands at the position of
    // 1.999.
    static const double values[7] = {0.08, 0.07, 0.06, 0.05, 0.04, 0.03, 0.0};
    GMWB[15].Vvalue.V_VECT = kova_vect_create_from_ptr(7, values);
    if (GMWB[15].Vvalue.V_VECT == nullptr) return 1;
  }
  {
    // The last time, 100.0, stands at the position of the zero charge and lies far beyond the
    // default maturity of 10.
    static const double values[7] = {1.999, 2.999, 3.999, 4.999, 5.999, 6.999, 100.0};
    GMWB[16].Vvalue.V_VECT = kova_vect_create_from_ptr(7, values);
    if (GMWB[16].Vvalue.V_VECT == nullptr) return 1;
  }
  return 0;
}

} // namespace

Option STDa_GMWB = {"STDa", "GMWB", GMWB, QUORVEL_OPTION_GEN_OPS, STDa_Init, 0, 0, 0, nullptr};
