/*
 * Accepts or refuses a model and option pair by comparing the model's current date with the
 * option's maturity.
 */
#include "mod/alsabr/alsabr_std_chkmix.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "opt/STD/STD.h"

// The check below reads either model through the ALSABR11D accessor, which needs equal positions.
static_assert(kAlsabr11dCurrentDate.pos == kAlsabr21dCurrentDate.pos,
              "both models hold the current date at the same position");

int alsabr_std_chkmix(Option *opt, Model *mod) {
  const double now = kAlsabr11dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}
