// The pricing record MERHES1D_PAD: its method table and the mixing check.
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/payoff.h"

namespace {

// Path kinds of the PAD options.
enum { PATH_MINIMUM = 0, PATH_MAXIMUM = 1 };

}  // namespace

int MERHES1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *o = opt->OptionParams;
  const double now = mod->ModelParams[MERHES1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double S0 = mod->ModelParams[MERHES1D_SPOT].Vvalue.V_DOUBLE;
  int failures = 0;
  failures += date_past_maturity(now, o[PAD_MATURITY].Vvalue.V_DOUBLE);
  const int kind = kPadPathKind(o);
  if (kind == PATH_MINIMUM || kind == PATH_MAXIMUM) {
    const NumFunc_2 *path = kPadPathDep(o);
    const double recorded = path->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE;
    if (kind == PATH_MINIMUM && recorded > S0) {
      Fprintf(2, "Minimum greater than spot!\n");
      failures++;
    }
    if (kind == PATH_MAXIMUM && S0 > recorded) {
      Fprintf(2, "Maximum lower than spot!\n");
      failures++;
    }
  }
  return failures;
}

PricingMethod *MERHES1D_PAD_methods[] = {
    &MERHES1D_PAD_MC_AsianAlfonsi_Bates, &MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates,
    &MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates, nullptr};

DynamicTest *MERHES1D_PAD_tests[] = {nullptr};

Pricing MERHES1D_PAD_pricing = {"MERHES1D_PAD", MERHES1D_PAD_methods, MERHES1D_PAD_tests,
                                MERHES1D_PAD_ChkMix};
