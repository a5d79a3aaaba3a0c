// Steps of the DOUBLIM initialisers beyond storing defaults: the rebate flag
// that follows the rebate record.
#include "common/payoff.h"
#include "opt/DOUBLIM/DOUBLIM.h"

void DOUBLIM_update_rebate_flag(VAR *opt, const NumFunc_1 *rebate) {
  opt[DOUBLIM_REBATE_FLAG].Vvalue.V_INT =
      rebate->Par[DOUBLIM_REBATE_AMOUNT].Vvalue.V_DOUBLE > 0.0 ? 0 : 1;
}

int DOUBLIM_check_rebate(int mode, Planning *p, NumFunc_1 *f, const NumFunc_1 *rebate, VAR *opt) {
  if (f == rebate) DOUBLIM_update_rebate_flag(opt, rebate);
  return CHK_ok(mode, p, f);
}
