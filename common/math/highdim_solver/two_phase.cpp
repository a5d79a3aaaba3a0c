// The two-phase time stepping of the tensor-grid pricing methods.
#include "common/math/highdim_solver/two_phase.h"

#include <cmath>

#include "common/error_msg.h"

int fd_two_phase_run(FDSolver *solver, FDSolverVectorFiller *initial, double dt1,
                     int explicit_steps, double cn_step, double T,
                     const FDTwoPhaseEquations &explicit_eq,
                     const FDTwoPhaseEquations &crank_nicolson_eq, void *data) {
  solver->explicit_step = 1;
  solver->implicit_step = 0;
  solver->dt = dt1;
  FDOperatorJam jc{}, jn{};
  FDFiller fc{}, fn{};
  FDOperatorJamCoMatricesFillerSet(&fc, &jc, explicit_eq.def_c, explicit_eq.apply_c, data);
  FDOperatorJamCoMatricesFillerSet(&fn, &jn, explicit_eq.def_n, explicit_eq.apply_n, data);
  if (FDSolverInit(solver, initial, &fc, &fn)) return COMPUTATION_FAILED;
  int status = 0;
  // Stops at the first failing step; the nonzero status then makes count 0 and skips the second
  // phase.
  for (int k = 0; k < explicit_steps && status == 0; k++) status = FDSolverStep(solver);
  const double rest = T - solver->t;
  const double step = cn_step > 0.0 ? cn_step : std::sqrt(dt1);
  // Rounding up keeps the steps no longer than step. With T = 1, dt1 = 0.01, four explicit steps
  // and no cn_step, rest is 0.96 and step 0.1, so count is 10 and dt becomes 0.096.
  const long long count =
      status == 0 && rest > 0.0 ? static_cast<long long>(std::ceil(rest / step)) : 0;
  if (status == 0 && count > 0) {
    solver->explicit_step = 0;
    // Set before the matrices are rebuilt, because apply callbacks such as those of
    // tensor_pricer.cpp scale their coefficients by solver->dt.
    solver->dt = rest / count;
    FDOperatorJam kc{}, kn{};
    FDFiller gc{}, gn{};
    FDOperatorJamCoMatricesFillerSet(&gc, &kc, crank_nicolson_eq.def_c, crank_nicolson_eq.apply_c,
                                     data);
    FDOperatorJamCoMatricesFillerSet(&gn, &kn, crank_nicolson_eq.def_n, crank_nicolson_eq.apply_n,
                                     data);
    if (FDSolverResetMatrices(solver, &gc, &gn)) status = 1;
    for (long long k = 0; k < count && status == 0; k++) status = FDSolverStep(solver);
  }
  // The solver is released here, so the caller must free it only after a return of 0.
  if (status != 0) {
    FDSolverFree(solver);
    return COMPUTATION_FAILED;
  }
  return 0;
}
