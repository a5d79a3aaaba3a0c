// STDc option CreditDefaultSwap. Credit default swap.
#include "opt/STDc/STDc.h"
#include "common/payoff.h"

namespace {

// Describes a credit default swap as a three-row parameter table and an Option record. The
// initialiser stores the defaults on its first call only, so later edits survive.
VAR CreditDefaultSwap[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nb of Payements", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Recovery", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int STDc_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 3;
  opt->HelpDocName = "cds";
  CreditDefaultSwap[0].Vvalue.V_DOUBLE = 5.0;
  CreditDefaultSwap[1].Vvalue.V_INT = 4;
  CreditDefaultSwap[2].Vvalue.V_DOUBLE = 0.4;
  // The table starts these flags at 0 already; storing them again reopens a row that was locked
  // before the first initialisation.
  CreditDefaultSwap[0].Vreadonly = 0;
  CreditDefaultSwap[1].Vreadonly = 0;
  CreditDefaultSwap[2].Vreadonly = 0;
  return 0;
}

} // namespace

Option STDc_CreditDefaultSwap = {"STDc", "CreditDefaultSwap", CreditDefaultSwap, QUORVEL_OPTION_GEN_OPS, STDc_Init, 0, 0, 0, nullptr};
