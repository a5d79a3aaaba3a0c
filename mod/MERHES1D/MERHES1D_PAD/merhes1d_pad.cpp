// The pricing record MERHES1D_PAD: its method table and the mixing check.
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/payoff.h"

namespace {

// Path kinds of the PAD options.
enum { PATH_MINIMUM = 0, PATH_MAXIMUM = 1 };

}  // namespace

// Adds up the failures instead of stopping at the first, so one call reports them together: a
// current date past maturity and a recorded minimum of 105 against a spot of 100 return 2. Zero
// accepts the pair.
int MERHES1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *o = opt->OptionParams;
  const double now = kMerhes1dCurrentDate(mod->ModelParams);
  const double S0 = kMerhes1dSpot(mod->ModelParams);
  int failures = 0;
  failures += date_past_maturity(now, kMerhes1dPadMaturity(o));
  const int kind = kPadPathKind(o);
  // The recorded extremum is read only for these two kinds; other kinds skip the block.
  if (kind == PATH_MINIMUM || kind == PATH_MAXIMUM) {
    const NumFunc_2 *path = kPadPathDep(o);
    const double recorded = kPadPathDepValue(path->Par);
    // Strict, so a minimum equal to the spot passes.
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

// Menu order; the closing nullptr marks the end and must stay last.
PricingMethod *MERHES1D_PAD_methods[] = {
    &MERHES1D_PAD_MC_AsianAlfonsi_Bates, &MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates,
    &MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates, nullptr};

DynamicTest *MERHES1D_PAD_tests[] = {nullptr};

Pricing MERHES1D_PAD_pricing = {"MERHES1D_PAD", MERHES1D_PAD_methods, MERHES1D_PAD_tests,
                                MERHES1D_PAD_ChkMix};
