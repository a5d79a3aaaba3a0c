// STDf option InflationIndexedCaplet. Inflation-indexed caplet.
#include "opt/STDf/STDf.h"
#include "common/payoff.h"

namespace {

// Defines an inflation-indexed caplet with its parameters, their defaults and a put payoff. The
// first call to STDf_Init links the payoff into entry 0, fills the values and sets the read-only
// flags; later calls change nothing. The table has the same nine positions as the indexed cap, but
// here the first reset date is fixed and locked.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    },
    CHK_call};

// Row order is what the numbered assignments in STDf_Init rely on; the tenth row is empty and lies
// beyond nvar.
VAR InflationIndexedCaplet[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Caplet Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDf_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  InflationIndexedCaplet[0].Vvalue.V_NUMFUNC_1 = &put;
  // Payoff strike and caplet rate (entry 5) both start at 0.02 but are stored separately.
  put.Par[0].Vvalue.V_DOUBLE = 0.02;
  InflationIndexedCaplet[1].Vvalue.V_INT = 1;
  InflationIndexedCaplet[2].Vvalue.V_DOUBLE = 2.0;
  InflationIndexedCaplet[3].Vvalue.V_DOUBLE = 3.0;
  InflationIndexedCaplet[4].Vvalue.V_DOUBLE = 1.0;
  InflationIndexedCaplet[5].Vvalue.V_DOUBLE = 0.02;
  InflationIndexedCaplet[6].Vvalue.V_DOUBLE = 0.5;
  InflationIndexedCaplet[7].Vvalue.V_DOUBLE = 0.0;
  InflationIndexedCaplet[8].Vvalue.V_INT = 10;
  // These flags repeat the 0/1 column of the table's initialisers, so a change to one belongs in
  // the other too.
  InflationIndexedCaplet[0].Vreadonly = 1;
  InflationIndexedCaplet[1].Vreadonly = 1;
  InflationIndexedCaplet[2].Vreadonly = 1;
  InflationIndexedCaplet[3].Vreadonly = 0;
  InflationIndexedCaplet[4].Vreadonly = 1;
  InflationIndexedCaplet[5].Vreadonly = 0;
  InflationIndexedCaplet[6].Vreadonly = 0;
  InflationIndexedCaplet[7].Vreadonly = 1;
  InflationIndexedCaplet[8].Vreadonly = 1;
  return 0;
}

} // namespace

// The extern declaration in STDf.h gives this object external linkage, while the table, payoff and
// STDf_Init stay private to the file and can reuse names found in its siblings.
Option STDf_InflationIndexedCaplet = {"STDf", "InflationIndexedCaplet", InflationIndexedCaplet, QUORVEL_OPTION_GEN_OPS, STDf_Init, 0, 0, 0, nullptr};
