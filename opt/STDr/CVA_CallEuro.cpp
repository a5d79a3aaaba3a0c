// STDr option CVA_CallEuro. Risk measure or valuation adjustment.
#include "opt/STDr/STDr.h"
#include "common/payoff.h"

namespace {

// Builds one catalogue option from static tables: a call payoff record, a parameter list with an
// entry for it, and the Option that carries the list and its initialiser. The payoff entry points
// at nothing until STDr_Init has run, so that call must come before the payoff is read.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CVA_CallEuro[7] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Alpha", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Number of Creditors", QUORVEL_POSINTTYPE, {.V_INT = 100}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Constant Probability of Default", QUORVEL_UNITRANGETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDr_Init(Option *opt, Model *mod) {
  (void)mod;
  // A repeat call stops here, so values changed since the first one are kept.
  if (opt->init == 1) return 0;
  opt->nvar = 6;
  opt->init = 1;
  opt->settable_count = 2;
  opt->HelpDocName = "cva_calleuro";
  CVA_CallEuro[0].Vvalue.V_DOUBLE = 1.0;
  CVA_CallEuro[4].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 100.0;
  CVA_CallEuro[5].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STDr_CVA_CallEuro = {"STDr", "CVA_CallEuro", CVA_CallEuro, QUORVEL_OPTION_GEN_OPS, STDr_Init, 0, 0, 0, nullptr};
