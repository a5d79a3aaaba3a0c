// Outcome of a run, owned by this module alone.
#include "common/run_status.h"

namespace {
int failed = 0;
}  // namespace

void quorvel_run_status_reset(void) { failed = 0; }
void quorvel_run_status_fail(void) { failed = 1; }
int quorvel_run_status_failed(void) { return failed; }
