// STDz option GMDB_RISK. Risk measure of an annuity guarantee.
#include "opt/STDz/STDz.h"
#include "common/payoff.h"

namespace {

// Sets up the risk measure of an annuity guarantee as ten parameters and a put payoff record. The
// first STDz_Init call points the payoff entry at the put and writes eight numeric defaults by
// position, so the order of the list and the indices in the initialiser must change together.
// Further calls return at once and keep the values the entries hold.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR GMDB_RISK[11] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {.V_INT = 1}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Percentage of Premium Guaranteed", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Compound RollUp Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Margin Offset", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Mortality & Expense Fee", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Share of the policyholder’s variable annuities earnings", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Maximum additional payout", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Risk Level", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int STDz_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  // Counts indices 0 to 9; the empty eleventh entry is left out.
  opt->nvar = 10;
  opt->init = 1;
  opt->settable_count = 9;
  // The put's strike gets no default here, and entry 1 keeps the 1 from its static initialiser.
  GMDB_RISK[0].Vvalue.V_NUMFUNC_1 = &put;
  GMDB_RISK[2].Vvalue.V_DOUBLE = 10.0;
  GMDB_RISK[3].Vvalue.V_DOUBLE = 0.75;
  GMDB_RISK[4].Vvalue.V_DOUBLE = 0.06;
  GMDB_RISK[5].Vvalue.V_DOUBLE = 0.0035;
  GMDB_RISK[6].Vvalue.V_DOUBLE = 0.01;
  GMDB_RISK[7].Vvalue.V_DOUBLE = 0.0;
  GMDB_RISK[8].Vvalue.V_DOUBLE = 200.0;
  GMDB_RISK[9].Vvalue.V_DOUBLE = 0.8;
  return 0;
}

} // namespace

Option STDz_GMDB_RISK = {"STDz", "GMDB_RISK", GMDB_RISK, QUORVEL_OPTION_GEN_OPS, STDz_Init, 0, 0, 0, nullptr};
