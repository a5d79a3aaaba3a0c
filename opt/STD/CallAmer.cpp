// STD option CallAmer. American call: (S - K)+ on exercise.
#include "common/payoff.h"
#include "opt/STD/STD.h"

namespace {

// Sets up an American call whose single strike sits in the payoff function, reached through the
// option's table. STD_Init connects them and fills in the defaults once.
NumFunc_1 call = {Call,
                  {
                      {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
                  },
                  CHK_call};

// The payoff comes before the maturity here, the reverse of the PAD tables, so use the STD_
// indexes.
VAR CallAmer[STD_NVAR + 1] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD_Init(Option *opt, Model *) {
  if (opt->init == 1) return 0;
  opt->nvar = STD_NVAR;
  opt->init = 1;
  opt->settable_count = 2;
  CallAmer[STD_PAYOFF].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
  CallAmer[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  // One marks American exercise; the butterfly stores 0 in the same record.
  CallAmer[STD_EXERCISE].Vvalue.V_INT = 1;
  return 0;
}

}  // namespace

Option STD_CallAmer = {"STD", "CallAmer", CallAmer, QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                       0,     0,          nullptr};
