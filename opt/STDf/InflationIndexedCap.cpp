// STDf option InflationIndexedCap. Inflation-indexed cap.
#include "opt/STDf/STDf.h"
#include "common/payoff.h"

namespace {

// Describes an inflation-indexed cap to the option catalogue through a parameter table, a put
// payoff and an initialiser, tied together by the Option at the end. The table reaches the payoff
// only through a pointer stored by STDf_Init, so that function has to run before the payoff or the
// defaults are read. Table and payoff are static objects, so every user of this Option shares one
// set of values.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    },
    CHK_call};

// STDf_Init addresses these rows by number, so moving a row means renumbering its assignments. The
// empty last row is not counted in nvar.
VAR InflationIndexedCap[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Cap Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDf_Init(Option *opt, Model *mod) {
  (void)mod;
  // A repeated call returns here, which keeps values edited since the first one.
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  InflationIndexedCap[0].Vvalue.V_NUMFUNC_1 = &put;
  // The same 0.02 goes into entry 5 as the cap rate. They are separate copies, and changing one
  // leaves the other as it was.
  put.Par[0].Vvalue.V_DOUBLE = 0.02;
  InflationIndexedCap[1].Vvalue.V_INT = 1;
  InflationIndexedCap[2].Vvalue.V_DOUBLE = 2.0;
  InflationIndexedCap[3].Vvalue.V_DOUBLE = 3.0;
  InflationIndexedCap[4].Vvalue.V_DOUBLE = 1.0;
  InflationIndexedCap[5].Vvalue.V_DOUBLE = 0.02;
  InflationIndexedCap[6].Vvalue.V_DOUBLE = 0.5;
  InflationIndexedCap[7].Vvalue.V_DOUBLE = 0.0;
  InflationIndexedCap[8].Vvalue.V_INT = 10;
  InflationIndexedCap[0].Vreadonly = 1;
  InflationIndexedCap[1].Vreadonly = 1;
  InflationIndexedCap[2].Vreadonly = 1;
  InflationIndexedCap[3].Vreadonly = 0;
  InflationIndexedCap[4].Vreadonly = 1;
  InflationIndexedCap[5].Vreadonly = 0;
  InflationIndexedCap[6].Vreadonly = 0;
  InflationIndexedCap[7].Vreadonly = 0;
  InflationIndexedCap[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDf_InflationIndexedCap = {"STDf", "InflationIndexedCap", InflationIndexedCap, QUORVEL_OPTION_GEN_OPS, STDf_Init, 0, 0, 0, nullptr};
