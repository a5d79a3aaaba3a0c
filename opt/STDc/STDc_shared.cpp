// Hand-written functions of the STDc family: the check of the credit
// default swap.
#include "common/model_domain.h"
#include "common/record_ops.h"
#include "opt/STDc/STDc.h"

const char *const STDc_recovery_range = "between 0 and 1";

int STDc_check_CreditDefaultSwap(int user, Planning *p, Option *o) {
  // The framework's checks of the values, counted without the dialogue.
  int bad = chk_option_gen(1, p, o);
  const VAR &recovery = o->OptionParams[STDC_RECOVERY];
  const double R = recovery.Vvalue.V_DOUBLE;
  // Below 0 the value is refused by its type's range already.
  if (R > 1.0) {
    quorvel_domain_refuse(recovery.Vname, R, STDc_recovery_range);
    bad++;
  }
  return quorvel_option_check_result(user, o, bad);
}
