// A constant-coefficient convection-diffusion equation on the unit cube for the
// tensor-grid stepper:
//   u_t = a * sum_d u_{x_d x_d} + c u_{x_1 x_0} + sum_d mu_d u_{x_d} + r u,
// with the equation rows given through operator jams, and an exact separable
// solution to compare with.
#ifndef QUORVEL_TESTS_COMMON_MATH_PDE_FD_HEAT_UTIL_H
#define QUORVEL_TESTS_COMMON_MATH_PDE_FD_HEAT_UTIL_H

#include <cmath>
#include <functional>
#include <vector>

#include "common/math/highdim_solver/operators.h"
#include "common/math/highdim_solver/solver.h"

struct FDEquation {
  unsigned dims = 2;
  double a = 1.0;  // diffusion
  double c = 0.0;  // cross term between dimensions 1 and 0
  double mu[FD_MAX_DIMS] = {};
  double r = 0.0;
  double weight = 1.0;  // multiple of dt * L added to the identity
  bool identity_only = false;
  std::function<double(const double *x, double t)> exact;
};

inline double FDCoordinate(const FDSolver *s, unsigned d, unsigned i) {
  return static_cast<double>(i) / (s->size[d] - 1);
}

inline int FDEquationDefine(FDOperatorJam *jam, void *data) {
  const FDEquation *eq = static_cast<const FDEquation *>(data);
  jam->has_centre = 1;
  if (eq->identity_only) return 0;
  for (unsigned d = 0; d < jam->dims; d++) {
    FDOperatorJamUseL1(jam, d, 0);
    FDOperatorJamUseL1(jam, d, 1);
  }
  if (eq->c != 0.0)
    for (unsigned sj = 0; sj < 2; sj++)
      for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL2(jam, 1, sj, 0, s);
  return 0;
}

inline int FDEquationApply(FDSolver *solver, FDOperatorJam *jam, const unsigned *, void *data) {
  const FDEquation *eq = static_cast<const FDEquation *>(data);
  jam->centre += 1.0;
  if (eq->identity_only) return 0;
  const double w = eq->weight * solver->dt;
  for (unsigned d = 0; d < jam->dims; d++) {
    const double h = 1.0 / (solver->size[d] - 1);
    const double diff = eq->a / (h * h), conv = eq->mu[d] / (2.0 * h);
    jam->L1v[FDOperatorJamL1Index(d, 0)] += w * (diff - conv);
    jam->L1v[FDOperatorJamL1Index(d, 1)] += w * (diff + conv);
    jam->centre -= w * 2.0 * diff;
  }
  jam->centre += w * eq->r;
  if (eq->c != 0.0) {
    const double h0 = 1.0 / (solver->size[0] - 1), h1 = 1.0 / (solver->size[1] - 1);
    const double q = w * eq->c / (4.0 * h0 * h1);
    jam->L2v[FDOperatorJamL2Index(1, 1, 0, 1)] += q;
    jam->L2v[FDOperatorJamL2Index(1, 0, 0, 0)] += q;
    jam->L2v[FDOperatorJamL2Index(1, 1, 0, 0)] -= q;
    jam->L2v[FDOperatorJamL2Index(1, 0, 0, 1)] -= q;
  }
  return 0;
}

// Values of the exact solution at the solver's time, for the initial and the
// boundary filler.
struct FDExactFiller {
  FDSolverVectorFiller base;  // first, so that the filler pointer is the record
  const FDEquation *eq;
};

inline int FDExactNext(FDSolver *s, FDSolverVectorFiller *f, const unsigned *node, double *v) {
  const FDExactFiller *ef = reinterpret_cast<const FDExactFiller *>(f);
  double x[FD_MAX_DIMS];
  for (unsigned d = 0; d < s->dims; d++) x[d] = FDCoordinate(s, d, node[d]);
  *v = ef->eq->exact(x, s->t);
  return 0;
}

// Largest error of the interior solution against the exact one.
inline double FDMaxError(FDSolver *s, const FDEquation &eq) {
  double worst = 0.0;
  FDSliceWalker w;
  FD_SLICE_WALKER_RESET(&w, s->dims, nullptr, s->size);
  size_t xi = 1;
  const size_t total = s->x->Dim + s->b->Dim;
  for (size_t node = 0; node < total; node++) {
    if (node > 0) FD_SLICE_WALKER_UPDATE(&w, nullptr, nullptr);
    if (FDSliceWalkerOnBoundary(&w)) continue;
    double x[FD_MAX_DIMS];
    for (unsigned d = 0; d < s->dims; d++) x[d] = FDCoordinate(s, d, w.index[d]);
    worst = std::fmax(worst, std::fabs(V_GetCmp(s->x, xi++) - eq.exact(x, s->t)));
  }
  return worst;
}

// 20 explicit steps of dt_e (a fifth of the stability limit), then
// cn_per_interval * (n_points - 1) Crank-Nicolson steps up to time T, so that
// the implicit step halves exactly (up to O(h^2)) when the grid is refined;
// cn_steps > 0 gives the number of Crank-Nicolson steps instead. Returns the largest error at T, or
// -1 when the stepper fails.
inline double FDRunExplicitThenCN(FDEquation eq, unsigned n_points, double T,
                                  int cn_per_interval = 1, int cn_steps = 0) {
  FDSolver s{};
  s.dims = eq.dims;
  for (unsigned d = 0; d < eq.dims; d++) s.size[d] = n_points;
  const double h = 1.0 / (n_points - 1);
  const double dte = 0.2 * h * h / (eq.dims * eq.a);
  FDExactFiller init{{nullptr, FDExactNext, nullptr, nullptr}, &eq};
  FDExactFiller bound{{nullptr, FDExactNext, nullptr, nullptr}, &eq};
  s.boundary_filler = &bound.base;
  s.explicit_step = 1;
  s.dt = dte;
  FDEquation cur = eq, nxt = eq;
  cur.weight = 1.0;
  nxt.identity_only = true;
  FDOperatorJam jc, jn;
  FDFiller fc, fn;
  FDOperatorJamCoMatricesFillerSet(&fc, &jc, FDEquationDefine, FDEquationApply, &cur);
  FDOperatorJamCoMatricesFillerSet(&fn, &jn, FDEquationDefine, FDEquationApply, &nxt);
  if (FDSolverInit(&s, &init.base, &fc, &fn) != 0) return -1.0;
  for (int k = 0; k < 20; k++)
    if (FDSolverStep(&s) != 0) return -1.0;
  const int count = cn_steps > 0 ? cn_steps : cn_per_interval * static_cast<int>(n_points - 1);
  s.dt = (T - s.t) / count;
  s.explicit_step = 0;
  cur.weight = 0.5;
  nxt.identity_only = false;
  nxt.weight = -0.5;
  FDOperatorJamCoMatricesFillerSet(&fc, &jc, FDEquationDefine, FDEquationApply, &cur);
  FDOperatorJamCoMatricesFillerSet(&fn, &jn, FDEquationDefine, FDEquationApply, &nxt);
  if (FDSolverResetMatrices(&s, &fc, &fn) != 0) return -1.0;
  for (int k = 0; k < count; k++)
    if (FDSolverStep(&s) != 0) return -1.0;
  const double err = FDMaxError(&s, eq);
  FDSolverFree(&s);
  return err;
}

#endif
