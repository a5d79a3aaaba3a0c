// The two-phase time stepping of the tensor-grid pricing methods: a number
// of small explicit Euler steps from the payoff, then the rest of the time to
// maturity in steps with the first-order terms explicit and the second-order
// and mixed terms by Crank-Nicolson.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_TWO_PHASE_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_TWO_PHASE_H

#include "common/math/highdim_solver/operators.h"
#include "common/math/highdim_solver/solver.h"

// The equations of one phase: definition and application callbacks of the
// current-time (c) and next-time (n) co-matrices.
struct FDTwoPhaseEquations {
  FDEquationDefineProc def_c;
  FDEquationApplyProc apply_c;
  FDEquationDefineProc def_n;
  FDEquationApplyProc apply_n;
};

// With the solver's dimensions, sizes, boundary filler and flags filled:
// starts it from initial with the explicit equations and time step dt1,
// takes explicit_steps steps, then ceil((T - t)/step) equal steps to T with
// the Crank-Nicolson equations (none when T is reached), step being cn_step
// or, when that is not positive, sqrt(dt1). data goes to
// every callback. Returns 0 with the solver holding the last solution (the
// caller frees it), or COMPUTATION_FAILED when the solver cannot start,
// rebuild its matrices or take a step (the solver is then freed).
int fd_two_phase_run(FDSolver *solver, FDSolverVectorFiller *initial, double dt1,
                     int explicit_steps, double cn_step, double T,
                     const FDTwoPhaseEquations &explicit_eq,
                     const FDTwoPhaseEquations &crank_nicolson_eq, void *data);

#endif
