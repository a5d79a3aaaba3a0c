// The consistency checks shared by the barrier and path-dependent pricings of
// the jump models.
#include "mod/jump_path_methods/lim_chkmix.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"

// Counts the contradictions between an option's parameters and the model's date and spot. Both
// functions add the date test to at most one level test and return the sum, so 0 means consistent
// and a single call can report both failures.
int lim_date_barrier_chkmix(const VAR *o, double now, double spot) {
  int failures = 0;
  failures += date_past_maturity(now, kLimMaturity(o));
  const int up = kLimUp(o);
  if (up == 0 || up == 1) {
    NumFunc_1 *limit = kLimLimit(o);
    const double level = limit->Compute(limit->Par, now);
    // The comparisons are strict: with spot 100, a down level of 100 passes and one of 101 counts
    // a failure.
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

int pad_date_extreme_chkmix(const VAR *o, double now, double spot) {
  int failures = 0;
  failures += date_past_maturity(now, kJumpPadMaturity(o));
  const int kind = kPadPathKind(o);
  if (kind == 0 || kind == 1) {
    const NumFunc_2 *path = kPadPathDep(o);
    const double running = kPadPathDepValue(path->Par);
    // An extremum that includes today's price cannot lie beyond it: a minimum of 95 with spot 90
    // fails.
    if (kind == 0 && running > spot) {
      Fprintf(2, "Minimum greater than spot!\n");
      failures++;
    } else if (kind == 1 && spot > running) {
      Fprintf(2, "Maximum lower than spot!\n");
      failures++;
    }
  }
  return failures;
}
