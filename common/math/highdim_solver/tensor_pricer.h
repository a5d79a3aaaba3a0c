// European pricing of a diffusion on a uniform tensor grid of two or three
// dimensions with the two-phase stepper (two_phase.h): the equation for the
// value u(t, y) in the time to maturity t,
//   u_t = sum_d drift_d u_d + 1/2 sum_(d,e) cov_de u_de,
// central differences for every term, the seven-point stencil (corners
// (-, -) and (+, +)) for each mixed derivative, the values of the first and
// last point of every axis prescribed at every time. The model gives the
// coefficients at a point and the value on the boundary (and at t = 0).
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_TENSOR_PRICER_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_TENSOR_PRICER_H

constexpr unsigned FD_TENSOR_MAX_DIMS = 3;

// An axis of n points lower + k h, k = 0 .. n - 1; node is the index of the
// current state (1 .. n - 2 along every axis, 2 .. n - 3 along axis 0,
// whose neighbours give the slope). With one_sided_first the drift along
// the axis is differenced forward at the first interior point k = 1: for a
// degenerate edge where the covariance vanishes and the drift points into
// the grid, the point k = 0 is then outside the stencil.
struct FDTensorAxis {
  unsigned n;
  double lower, h;
  int node;
  bool one_sided_first;
};

struct FDTensorEquation {
  unsigned dims;  // 2 or 3
  FDTensorAxis axis[FD_TENSOR_MAX_DIMS];
  // drift[d] and cov[d][e] (symmetric, d, e < dims) at the point y.
  void (*coefficients)(const void *data, const double *y, double *drift,
                       double (*cov)[FD_TENSOR_MAX_DIMS]);
  // The value at the point y at time to maturity t: the initial value at
  // t = 0 everywhere, the boundary value on the first and last point of
  // every axis afterwards.
  double (*value)(const void *data, const double *y, double t);
  const void *data;
  // The first-order terms by Crank-Nicolson as well in the second phase
  // (unconditionally stable), rather than explicit.
  bool implicit_drift;
};

// Steps from t = 0 to T: explicit_steps explicit Euler steps of dt1, then
// ceil((T - t)/step) steps (step = sqrt(dt1) when cn_step is not positive)
// with the first-order terms explicit and the second-order and mixed terms
// by Crank-Nicolson. Writes the value at the current node, its centred slope
// along axis 0 and the time reached. Returns 0, or COMPUTATION_FAILED when
// the grid does not hold the node as above or the stepper fails.
int fd_tensor_price(const FDTensorEquation &eq, double dt1, int explicit_steps, double cn_step,
                    double T, double *value, double *slope, double *t_end);

// The undiscounted Black value of a call (or a put) on a forward with the
// total variance of its logarithm: what the users of the pricer give on the
// boundary, at the variance the state's expected path averages. The
// intrinsic value when the total variance, the forward or the strike is not
// positive.
double fd_tensor_black_value(bool call, double forward, double K, double total_variance);

#endif
