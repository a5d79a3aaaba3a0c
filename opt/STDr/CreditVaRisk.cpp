// STDr option CreditVaRisk. Risk measure or valuation adjustment.
#include "opt/STDr/STDr.h"
#include "common/payoff.h"

namespace {

// Describes a risk-measure option by static tables whose defaults are filled at the first
// initialisation. STDr_Init links the call record into the parameter list but gives its strike no
// default. The anonymous namespace lets other sources of the family reuse the names call and
// STDr_Init; only the Option at the end is visible outside.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CreditVaRisk[7] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Confidence Level", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Number of Borrowers", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Constant Probability of Default", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {},
};

int STDr_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 6;
  opt->init = 1;
  // Entries 1 to 3 are the ones with read-only flag 0, hence 3.
  opt->settable_count = 3;
  opt->HelpDocName = "credit_varisk";
  CreditVaRisk[1].Vvalue.V_DOUBLE = 0.999;
  CreditVaRisk[2].Vvalue.V_INT = 100;
  CreditVaRisk[3].Vvalue.V_DOUBLE = 0.0021;
  CreditVaRisk[4].Vvalue.V_NUMFUNC_1 = &call;
  CreditVaRisk[5].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STDr_CreditVaRisk = {"STDr", "CreditVaRisk", CreditVaRisk, QUORVEL_OPTION_GEN_OPS, STDr_Init, 0, 0, 0, nullptr};
