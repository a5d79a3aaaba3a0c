// STDt option OptimalExecution. Optimal liquidation of a position.
#include "opt/STDt/STDt.h"
#include "common/payoff.h"

namespace {

// Holds the two parameters of a liquidation problem, with no payoff record, and the Option that
// exposes them. STDt_Init writes both defaults once. Later calls return early, so edited values
// survive.
VAR OptimalExecution[3] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Initial Position", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int STDt_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  // Leaves out the closing empty entry: 3 slots, 2 parameters.
  opt->nvar = 2;
  opt->init = 1;
  opt->settable_count = 2;
  OptimalExecution[0].Vvalue.V_DOUBLE = 2.0;
  OptimalExecution[1].Vvalue.V_DOUBLE = 1000.0;
  return 0;
}

} // namespace

Option STDt_OptimalExecution = {"STDt", "OptimalExecution", OptimalExecution, QUORVEL_OPTION_GEN_OPS, STDt_Init, 0, 0, 0, nullptr};
