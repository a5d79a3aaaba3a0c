// Outcome of a run: whether every value was taken and every computation
// priced with finite results. The batch front end turns it into its exit
// status.
#ifndef QUORVEL_COMMON_RUN_STATUS_H
#define QUORVEL_COMMON_RUN_STATUS_H

// Forgets earlier failures (start of a run).
void quorvel_run_status_reset(void);
// Records a refused value, a computation that returned an error index or a
// result that is not finite.
void quorvel_run_status_fail(void);
// 1 when a failure was recorded since the last reset, else 0.
int quorvel_run_status_failed(void);

#endif
