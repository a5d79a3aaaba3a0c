// Interior-point optimiser: minimises a smooth f(x) over the interior of
// { c_j(x) > 0, l_i < x_i, x_i < u_i } by a feasible primal-dual method with
// a damped, scaled BFGS approximation of the Hessian of the Lagrangian.
#ifndef KOVA_OPTIM_IP_H
#define KOVA_OPTIM_IP_H

#include "kova/kova_func.h"
#include "kova/kova_vector.h"

// objective: f(x). gradient: fills the gradient of f (n entries), or null
// for central differences. constraints: fills c(x) (it sets the size of its
// output; the count at x0 must hold everywhere), or null. lower / upper: n
// bounds each, infinite entries ignored, or null. x0: strictly feasible
// start (n = its size; never changed). tol: tolerance of the optimality test
// (|grad L|_inf < tol and |lambda.g|_inf < tol). max_iter: iteration budget,
// checked after each barrier stage. verbosity: 0 silent, 1 final summary,
// 2 also one line per iteration (standard output). x_out: the feasible point
// with the smallest objective value met (resized to n; x0 after an
// infeasible start).
// Returns 0 when x0 is not strictly feasible (nothing solved), 1 when the
// barrier parameter fell to 1e-30, 2 when the iteration budget ran out, 3
// when the optimality test passed.
int kova_optim_intpoints_bfgs_solve(const KovaFuncRnR *objective, const KovaFuncRnRm *gradient,
                                    const KovaFuncRnRm *constraints, const KovaVect *lower,
                                    const KovaVect *upper, const KovaVect *x0, double tol,
                                    int max_iter, int verbosity, KovaVect *x_out);

#endif
