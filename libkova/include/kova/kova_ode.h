// Runge-Kutta-Fehlberg 4(5) integration of y' = F(t, y) with automatic
// step-size control.
//
// Outcome flags: 2 tout reached; -2 one step taken (one-step mode); 3 relerr
// was too small and has been raised (nothing integrated); 4 more than 3000
// derivative evaluations; 5 abserr = 0 and a solution component vanished;
// 6 the step size fell to its minimum without meeting the accuracy (a
// continuation is refused, flag 6 again, until a tolerance is loosened);
// 7 too many calls with the output point closer than half a step; 8 invalid
// input (neqn < 1, relerr < 0, abserr < 0, t = tout on a continuation).
#ifndef KOVA_ODE_H
#define KOVA_ODE_H

#include "kova/kova_func.h"

// Integrates from t to tout in one call; y (f->neqn entries) holds the
// solution at tout on success. relerr or abserr equal to 0 are replaced by
// 2^-26. Returns 0 when tout was reached (*flag 2), 1 otherwise (*flag holds
// the outcome; 1 with *flag 1 when the work arrays cannot be allocated).
int kova_ode_rkf45(const KovaODEFunc *f, double *y, double t, double tout, double relerr,
                   double abserr, int *flag);

// One step towards tout with caller-owned state: work holds 6*neqn + 3
// doubles (the first neqn are F(t, y), set by the caller before the first
// call), iwork 5 ints (all 0 before the first call). Advances *t; the outcome
// is in *flag (-2 after a step, 2 when tout is reached). Returns 0.
int kova_ode_rkf45_step(const KovaODEFunc *f, double *y, double *t, double tout, double *relerr,
                        double abserr, double *work, int *iwork, int *flag);

#endif
