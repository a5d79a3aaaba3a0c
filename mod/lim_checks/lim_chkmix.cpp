// The consistency check shared by the single-barrier pricings of the jump
// models.
#include "mod/lim_checks/lim_chkmix.h"

#include "common/error_msg.h"
#include "common/payoff.h"
#include "opt/LIM/LIM.h"

int lim_date_barrier_chkmix(const VAR *o, double now, double spot) {
  int failures = 0;
  // The negated test also refuses a NaN date and a date equal to the maturity.
  if (!(now < o[LIM_MATURITY].Vvalue.V_DOUBLE)) {
    Fprintf(2, "Current date greater than maturity!\n");
    failures++;
  }
  const int up = o[LIM_UP].Vvalue.V_INT;
  if (up == 0 || up == 1) {
    NumFunc_1 *limit = o[LIM_LIMIT].Vvalue.V_NUMFUNC_1;
    // The barrier is evaluated at the current date alone, and both tests below are strict: a limit
    // of 100 with the spot at 100 passes either way.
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
