// The pricing record MER1D_LIM and its consistency check.
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"

#include "common/error_msg.h"
#include "common/payoff.h"

int MER1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *o = opt->OptionParams;
  const VAR *m = mod->ModelParams;
  const double now = m[MER1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double spot = m[MER1D_SPOT].Vvalue.V_DOUBLE;
  int failures = 0;
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < o[LIM_MATURITY].Vvalue.V_DOUBLE)) {
    Fprintf(2, "Current date greater than maturity!\n");
    failures++;
  }
  const int up = o[LIM_UP].Vvalue.V_INT;
  if (up == 0 || up == 1) {
    NumFunc_1 *limit = o[LIM_LIMIT].Vvalue.V_NUMFUNC_1;
    const double level = limit->Compute(limit->Par, now);
    if (up == 0 && level > spot) {
      Fprintf(2, "Limit Down greater than spot!\n");
      failures++;
    } else if (up == 1 && spot > level) {
      Fprintf(2, "Limit Up lower than spot!\n");
      failures++;
    }
  }
  return failures;
}

// Menu order.
PricingMethod *MER1D_LIM_methods[] = {nullptr};

DynamicTest *MER1D_LIM_tests[] = {nullptr};

Pricing MER1D_LIM_pricing = {"MER1D_LIM", MER1D_LIM_methods, MER1D_LIM_tests, MER1D_LIM_ChkMix};
