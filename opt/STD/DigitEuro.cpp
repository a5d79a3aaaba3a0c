// STD option DigitEuro. European digital: pays the rebate when S >= K at maturity.
#include "common/payoff.h"
#include "opt/STD/STD.h"

namespace {

// Describes a European digital by a payoff record with strike and rebate and a table that points
// to it, both given their defaults by the first STD_Init call.
NumFunc_1 digit = {Digit,
                   {
                       {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
                       {"Rebate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
                   },
                   CHK_digit};

VAR DigitEuro[STD_NVAR + 1] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD_Init(Option *opt, Model *) {
  if (opt->init == 1) return 0;
  opt->nvar = STD_NVAR;
  opt->init = 1;
  // Payoff and Maturity are the two entries with read-only flag 0; the exercise flag is read-only.
  opt->settable_count = 2;
  DigitEuro[STD_PAYOFF].Vvalue.V_NUMFUNC_1 = &digit;
  digit.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
  // STD_PAYOFF_REBATE is index 1, the same slot the spreads use for their second strike. With
  // these defaults S = 100 pays 1.0 and S = 99 pays nothing.
  digit.Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE = 1.0;
  DigitEuro[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  DigitEuro[STD_EXERCISE].Vvalue.V_INT = 0;
  return 0;
}

}  // namespace

Option STD_DigitEuro = {"STD", "DigitEuro", DigitEuro, QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                        0,     0,           nullptr};
