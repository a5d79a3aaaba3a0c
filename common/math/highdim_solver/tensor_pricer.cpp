// European pricing of a diffusion on a uniform tensor grid with the
// two-phase stepper.
#include "common/math/highdim_solver/tensor_pricer.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/highdim_solver/operators.h"
#include "common/math/highdim_solver/solver.h"
#include "common/math/highdim_solver/two_phase.h"
#include "kova/kova_normal.h"

namespace {

// The callbacks get this as an untyped pointer, so it must outlive the run. With lower = -1 and h
// = 0.5, point puts k = 3 at 0.5.
struct Context {
  const FDTensorEquation *eq;
  double point(unsigned d, unsigned k) const { return eq->axis[d].lower + k * eq->axis[d].h; }
};

// A node-value filler with its context.
struct ValueFiller {
  // Must stay the first member: next_value receives the address of base and casts it back to
  // ValueFiller to reach ctx.
  FDSolverVectorFiller base;
  const Context *ctx;
};

// Fills both the initial values and the boundary; solver->t alone tells the equation which time is
// wanted.
int next_value(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
               double *value) {
  const Context &c = *reinterpret_cast<ValueFiller *>(filler)->ctx;
  double y[FD_TENSOR_MAX_DIMS] = {};
  for (unsigned d = 0; d < c.eq->dims; d++) y[d] = c.point(d, node[d]);
  *value = c.eq->value(c.eq->data, y, solver->t);
  return 0;
}

// The mixed derivative of the pair (e, d), e > d, uses the corners where
// both move the same way.
void declare_second(FDOperatorJam *jam, unsigned dims) {
  jam->has_centre = 1;
  for (unsigned d = 0; d < dims; d++)
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL1(jam, d, s);
  // Each pair is declared once, larger axis first, the argument order apply also uses. Three
  // dimensions give the pairs (1,0), (2,0) and (2,1), hence six corners.
  for (unsigned e = 1; e < dims; e++)
    for (unsigned d = 0; d < e; d++)
      for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL2(jam, e, s, d, s);
}

int def_second(FDOperatorJam *jam, void *data) {
  declare_second(jam, static_cast<const Context *>(data)->eq->dims);
  return 0;
}
// The next-time side of an explicit step is the identity, so the centre is enough: with both
// weights 0, ex_apply_n touches no other entry.
int def_centre(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  return 0;
}

// Adds 1 to the diagonal, the first-order terms times first, and the
// second-order and mixed terms times w.
void apply(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, const Context &c,
           double first, double w) {
  const FDTensorEquation &eq = *c.eq;
  const unsigned n = eq.dims;
  const double dt = solver->dt;
  double y[FD_TENSOR_MAX_DIMS] = {}, drift[FD_TENSOR_MAX_DIMS] = {};
  double cov[FD_TENSOR_MAX_DIMS][FD_TENSOR_MAX_DIMS] = {};
  for (unsigned d = 0; d < n; d++) y[d] = c.point(d, node[d]);
  eq.coefficients(eq.data, y, drift, cov);
  // Whatever is added after this 1 sums to zero over the stencil, so a constant stays constant;
  // changing one weight means changing its counterparts.
  jam->centre += 1.0;
  if (first != 0.0)
    for (unsigned d = 0; d < n; d++) {
      // With first = 1, drift 0.4, dt 0.01 and h 0.1, f is 0.04: added to the upper neighbour and
      // taken from the centre. The central form below puts 0.02 on the upper and -0.02 on the
      // lower neighbour.
      if (eq.axis[d].one_sided_first && node[d] == 1) {
        const double f = first * drift[d] * dt / eq.axis[d].h;
        jam->L1v[FDOperatorJamL1Index(d, 1)] += f;
        jam->centre -= f;
        continue;
      }
      const double f = first * drift[d] * dt / (2 * eq.axis[d].h);
      jam->L1v[FDOperatorJamL1Index(d, 1)] += f;
      jam->L1v[FDOperatorJamL1Index(d, 0)] -= f;
    }
  if (w == 0.0) return;
  for (unsigned d = 0; d < n; d++) {
    const double a = w * 0.5 * cov[d][d] / (eq.axis[d].h * eq.axis[d].h) * dt;
    for (unsigned s = 0; s < 2; s++) jam->L1v[FDOperatorJamL1Index(d, s)] += a;
    jam->centre -= 2 * a;
  }
  for (unsigned e = 1; e < n; e++)
    for (unsigned d = 0; d < e; d++) {
      // The equation's sum meets each pair twice, which cancels its factor 1/2. For m = 0.2 the
      // two corners get 0.1 each, the four axis neighbours -0.1 each and the centre 0.2.
      const double m = w * cov[e][d] / (eq.axis[e].h * eq.axis[d].h) * dt;
      for (unsigned s = 0; s < 2; s++) {
        jam->L2v[FDOperatorJamL2Index(e, s, d, s)] += 0.5 * m;
        jam->L1v[FDOperatorJamL1Index(e, s)] -= 0.5 * m;
        jam->L1v[FDOperatorJamL1Index(d, s)] -= 0.5 * m;
      }
      jam->centre += m;
    }
}

int ex_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  apply(solver, jam, node, *static_cast<const Context *>(data), 1.0, 1.0);
  return 0;
}
int ex_apply_n(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  apply(solver, jam, node, *static_cast<const Context *>(data), 0.0, 0.0);
  return 0;
}
// Crank-Nicolson on the second-order terms, and on the first-order ones
// too when the equation asks for it (else they stay explicit).
int cn_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const Context &c = *static_cast<const Context *>(data);
  apply(solver, jam, node, c, c.eq->implicit_drift ? 0.5 : 1.0, 0.5);
  return 0;
}
int cn_apply_n(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const Context &c = *static_cast<const Context *>(data);
  // Negative because these terms stand on the next-time side. For each group of terms, the weight
  // in cn_apply_c minus the weight here must be 1: 0.5 - (-0.5), or 1 - 0 for an explicit drift.
  apply(solver, jam, node, c, c.eq->implicit_drift ? -0.5 : 0.0, -0.5);
  return 0;
}

}  // namespace

int fd_tensor_price(const FDTensorEquation &eq, double dt1, int explicit_steps, double cn_step,
                    double T, double *value, double *slope, double *t_end) {
  // Comes before any loop over the axes, since dims bounds the fixed arrays. The negated
  // comparison also rejects a NaN dt1.
  if (eq.dims < 2 || eq.dims > FD_TENSOR_MAX_DIMS || !(dt1 > 0.0)) {
    Fprintf(0, "The tensor-grid pricer takes from 2 to %d dimensions (%u given) and a positive "
               "first time step (%g given)\n",
            static_cast<int>(FD_TENSOR_MAX_DIMS), eq.dims, dt1);
    return COMPUTATION_FAILED;
  }
  for (unsigned d = 0; d < eq.dims; d++) {
    const FDTensorAxis &a = eq.axis[d];
    // The slope reads both neighbours along axis 0, and these must be interior nodes to be in
    // solver.x. Axis 0 therefore needs at least 5 points, the others 3.
    const int low = d == 0 ? 2 : 1;
    if (a.n < 3 || a.node < low || a.node > static_cast<int>(a.n) - 1 - low || !(a.h > 0.0))
      return COMPUTATION_FAILED;
  }
  const Context c{&eq};
  FDSolver solver{};
  solver.dims = eq.dims;
  for (unsigned d = 0; d < eq.dims; d++) solver.size[d] = eq.axis[d].n;
  solver.symmetric = 0;
  ValueFiller initial{{nullptr, next_value, nullptr, nullptr}, &c};
  ValueFiller bound{{nullptr, next_value, nullptr, nullptr}, &c};
  solver.boundary_filler = &bound.base;
  // On a nonzero return the stepper has dealt with the solver, so only the success path below
  // frees it, after the results are read.
  if (fd_two_phase_run(&solver, &initial.base, dt1, explicit_steps, cn_step, T,
                       {def_second, ex_apply_c, def_centre, ex_apply_n},
                       {def_second, cn_apply_c, def_second, cn_apply_n}, const_cast<Context *>(&c)))
    return COMPUTATION_FAILED;
  // The current node among the interior nodes, axis 0 fastest (the
  // solver's vectors count from 1).
  size_t k = 0;
  // For sizes 5 and 6 and node (2, 3), axis 1 gives k = 2, axis 0 gives 2 * 3 + 1 = 7, and the
  // shift to counting from 1 gives 8.
  for (int d = static_cast<int>(eq.dims) - 1; d >= 0; d--)
    k = k * (eq.axis[d].n - 2) + (eq.axis[d].node - 1);
  k += 1;
  *value = V_GetCmp(solver.x, k);
  *slope = (V_GetCmp(solver.x, k + 1) - V_GetCmp(solver.x, k - 1)) / (2 * eq.axis[0].h);
  *t_end = solver.t;
  FDSolverFree(&solver);
  return 0;
}

double fd_tensor_black_value(bool call, double forward, double K, double total_variance) {
  if (!(total_variance > 0.0) || !(forward > 0.0) || !(K > 0.0))
    return std::max(call ? forward - K : K - forward, 0.0);
  const double sd = std::sqrt(total_variance);
  // At forward = K and total variance 0.04, sd is 0.2, d1 is 0.1 and d2 is -0.1.
  const double d1 = std::log(forward / K) / sd + 0.5 * sd, d2 = d1 - sd;
  return call ? forward * kova_cdfnor(d1) - K * kova_cdfnor(d2)
              : K * kova_cdfnor(-d2) - forward * kova_cdfnor(-d1);
}
