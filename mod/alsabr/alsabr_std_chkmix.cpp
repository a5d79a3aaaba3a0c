#include "mod/alsabr/alsabr_std_chkmix.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "opt/STD/STD.h"

static_assert(ALSABR11D_CURRENT_DATE == 0 && ALSABR21D_CURRENT_DATE == 0,
              "both models hold the current date first");

int alsabr_std_chkmix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[0].Vvalue.V_DOUBLE;
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}
