// Finite differences for the Heston equation in spot and variance: the
// pricing functions behind the grid methods of HES1D_STD, their shared input
// checks, and the one-dimensional pieces the splitting schemes are built from.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_FD_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_FD_H

#include <vector>

#include "common/math/highdim_solver/tensor_pricer.h"
#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// The option and the sizes of the finite-difference methods: American
// (non-zero) or European, call (is_call non-zero) or put, strike K,
// maturity T; N time steps, NS spot and NV variance intervals (the
// methods without time steps read no N, the European ones no american).
struct Hes1dFdOption {
  int american = 0, is_call = 0;
  double K = 0, T = 0;
  int N = 0, NS = 0, NV = 0;
};

// The option of in with the sizes N, NS and NV.
inline Hes1dFdOption hes1d_fd_option(const Hes1dInputs &in, int N, int NS, int NV) {
  return {.american = in.american,
          .is_call = in.is_call(),
          .K = in.K(),
          .T = in.T,
          .N = N,
          .NS = NS,
          .NV = NV};
}

// The model values of in for the methods below.
inline Hes1dModelInputs hes1d_fd_model(const Hes1dInputs &in) {
  return {.S = in.S,
          .r = in.r,
          .q = in.q,
          .V0 = in.V0,
          .kappa = in.kappa,
          .theta = in.theta,
          .sigma = in.sigma,
          .rho = in.rho,
          .t0 = 0.0};
}

// The compute body of the finite-difference methods that price from the
// model and the option with N time, NS spot and NV variance steps: the
// pricer's status, or 0 with "Price" and "Delta" written.
using Hes1dFdPricer = int (*)(const Hes1dModelInputs &, const Hes1dFdOption &, double *, double *);
inline int hes1d_fd_compute(Hes1dFdPricer pricer, const Hes1dInputs &in, int N, int NS, int NV,
                            PricingMethod *met) {
  double price = 0.0, delta = 0.0;
  const int err = pricer(hes1d_fd_model(in), hes1d_fd_option(in, N, NS, NV), &price, &delta);
  if (err) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

// Alternating-direction (Douglas, theta = 1/2) scheme on sinh-stretched grids
// in the spot's forward coordinate x = S e^((r - q) tau) (m1 + 1 points from
// 0, dense around K, nodes on K and on S0 e^((r - q) T) where the step count
// allows, reaching 8 S0 at every time) and in v (m2 + 1 points, dense near 0,
// up to 5), N time steps; American options by projection onto the payoff
// before every step. Call when is_call, else put. Returns 0, or an error
// index after a message: STEP_NUMBER_TOO_SMALL when N < 1, m1 < 2 or m2 < 4,
// or when m1 steps cannot span the spot grid; COMPUTATION_FAILED for inputs
// the grids cannot hold (S0 or K not positive, V0 outside [0, 5), T not
// positive, a parameter not finite, a forward out of range) or a result that
// is not finite, MEMORY_ALLOCATION_FAILURE over the memory budget.
int FDHoutHeston(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price, double *delta);

// Componentwise splitting of three one-dimensional Crank-Nicolson steps
// (rows of constant variance, lines of the mixed derivative, columns of
// constant spot) on the spot grid [0, 8 max(S0, K)] and the variance grid
// [0, hes1d_variance_grid_end] with NV intervals; NS sets the density of the
// spot grid around K. The mixed-derivative lines are the diagonals i - j
// constant for rho >= 0 and the lines i + j constant for rho < 0. American
// options by the Brennan-Schwartz solver on rows and columns. Returns 0, or
// an error index after a message: STEP_NUMBER_TOO_SMALL when N, NS or NV is
// below 2, COMPUTATION_FAILED for inputs the grids cannot hold (S0, T or
// sigma not positive, K or V0 negative, V0 and theta both 0, |rho| dv /
// sigma >= 1, a parameter not finite) or a result that is not finite,
// MEMORY_ALLOCATION_FAILURE over the memory budget.
int FDIkonenToivanen_Heston(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price,
                            double *delta);

// The uniform grid of the tensor-grid method: n_S x n_V nodes (the
// requested counts raised to odd), x_a = x_min + a h_x from x_min =
// min(S0, K) e^-lw, with the upper end stretched from max(S0, K) e^lw so that
// S0 is the node i_S; v_b = v_min + b h_v with v_min = -h_v, so that v = 0 is
// the node 1 (node 0 stands outside the stencil) and V0 the node i_V, up to
// about v_end.
struct Hes1dNbGrid {
  unsigned n_S, n_V;
  double x_min, x_max, v_min, v_max, h_x, h_v;
  int i_S, i_V;
};
// 0, or 1 when NS or NV is below 2, an input is out of its domain (S0, lw
// and v_end - V0 positive, K and V0 not negative), or when S0 and its two
// neighbours along S, or V0, are not interior nodes.
int hes1d_nb_grid(int NS, int NV, double S0, double K, double V0, double v_end, double lw,
                  Hes1dNbGrid *g);

// The spot grid of the Natalini-Briani schemes against the law it resolves:
// its step h_x within S0 sd / 6 (sd the log-spot's standard deviation over
// the maturity, hes1d_cosine_c2): a call holds 5 % with a quarter of that
// count, the put, the smaller value at positive rates, needs it (40 nodes
// left it 22 % low, 100 within 4.2 %).
// The least count follows from the grid's span x_max - x_min, which the
// count does not change. 0, or COMPUTATION_FAILED after the line naming
// `param`, its value and the range.
int hes1d_nb_space_check(const char *method, const char *param, int NS, const Hes1dNbGrid &g,
                         double S0, double sd);

// European call (is_call) or put on that grid, lw four log-spot standard
// deviations at a high variance and v_end from hes1d_variance_grid_end: the
// equation degenerates at v = 0, where the variance drift is differenced
// towards the grid; the other edges take the Black value at the variance
// the expected path averages. Returns 0, or an error index after a message:
// COMPUTATION_FAILED for inputs out of their domain (S0, T positive, K, V0,
// kappa theta not negative, V0 or theta positive, |rho| <= 1, a parameter
// finite), for a grid that does not hold S0 or V0, a failure of the stepper
// or a result that is not finite; MEMORY_ALLOCATION_FAILURE.
int FDNataliniBrianiHeston(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price,
                           double *delta);

// The Heston equation for the tensor-grid pricer (common/math/
// highdim_solver/tensor_pricer.h) in (spot, variance), for the undiscounted
// value: hes1d_tensor_coefficients reads a Hes1dTensorModel through data.
// hes1d_tensor_black_value is the undiscounted Black value at spot x at time
// to maturity t with the variance the expected path from v averages,
// theta + (v - theta)(1 - e^(-kappa t))/(kappa t): what the users put on
// the grid's far edges (the payoff at t = 0).
struct Hes1dTensorModel {
  double kappa, theta, sigma, rho, r, q;
};
void hes1d_tensor_coefficients(const void *data, const double *y, double *drift,
                               double (*cov)[FD_TENSOR_MAX_DIMS]);
double hes1d_tensor_black_value(const Hes1dTensorModel &m, bool call, double K, double x, double v,
                                double t);

// One-dimensional obstacle problem A x >= b, x >= g, (A x - b)(x - g) = 0
// for a tridiagonal A of order n, by elimination from the first row and
// projected substitution from the last (call: the exercise region at high
// indices) or the reverse order (put: at low indices). x may be b; A, b and
// g are not changed. Return 0, or 1 on a zero or non-finite pivot.
int brennan_schwartz_tridiag_call(const KovaTridiagMat *A, int n, const KovaVect *b,
                                  const KovaVect *g, KovaVect *x);
int brennan_schwartz_tridiag_put(const KovaTridiagMat *A, int n, const KovaVect *b,
                                 const KovaVect *g, KovaVect *x);

// Upper end of a variance grid that covers the Heston variance up to T:
// m + width sd with m = max(V0, theta) and sd^2 = m sigma^2 (1 - e^(-2 kappa
// T)) / (2 kappa) (m sigma^2 T when kappa = 0), which bounds the variance of
// v_t for every t <= T.
double hes1d_variance_grid_end(double V0, double kappa, double theta, double sigma, double T,
                               double width);

// Pieces of the Ikonen-Toivanen splitting. The spot grid: nodes s_0 = 0,
// s_1 = s_first, s_(k+1) = s_k + h(s_k) until the first node at or beyond
// s_end, with h dense around K (arctangent law over [0, s_end], density set
// by NS) and bounded by multiples of |rho| dv s / sigma so that the
// mixed-derivative splitting stays monotone (dv the variance step). Returns
// the nodes, or an empty vector when K is not in [0, s_end), s_first not in
// (0, s_end), NS < 2, |rho| dv / sigma >= 1 or the grid would exceed
// max_nodes.
std::vector<double> hes1d_it_spot_grid(double K, int NS, double dv, double s_end, double sigma,
                                       double rho, double s_first, long long max_nodes);

// Line coefficients of the three one-dimensional operators (the Heston
// operator A = -L + r split in thirds of the reaction term): DL[k] the entry
// (k + 1, k), D[k] the entry (k, k), DU[k] the entry (k, k + 1). A_x on row j
// (m + 1 nodes), A_y on column i (NV + 1 nodes), A_xy on the n nodes
// (i0 + k, j0 + k) of a diagonal ending on the right or the top edge, or
// with rho < 0 on the n nodes (i0 + k, j0 - k) of a line starting on the
// left or the top edge. The cross weight of a node is the same in all three.
// The grids s_0..s_NS and v_0..v_NV, the model and the three diagonals
// written.
struct Hes1dItGrid {
  int NS;
  const double *s;
  int NV;
  const double *v;
};
struct Hes1dItModel {
  double r, q, sigma, rho, kappa, theta;
};
struct Hes1dItLine {
  double *DL, *D, *DU;
};
void construction_Ax_coefficients(const Hes1dItGrid &g, int j, const Hes1dItModel &md,
                                  const Hes1dItLine &out);
void construction_Ay_coefficients(const Hes1dItGrid &g, int i, const Hes1dItModel &md,
                                  const Hes1dItLine &out);
void construction_Axy_coefficients(const Hes1dItGrid &g, int i0, int j0, int n,
                                   const Hes1dItModel &md, const Hes1dItLine &out);

// Step matrices out := I + c dt A of a line of n nodes, then the last row:
// for c < 0 a zero row (the caller stores the boundary value there); for
// c > 0 the row of u_(n-1) = rhs (Dirichlet and diagonal) or of
// u_(n-1) - u_(n-2) = rhs (Neumann). A one-node diagonal is the identity.
// out is resized.
void construction_splitting_matrix_dirichlet(const double *DL, const double *D, const double *DU,
                                             int n, KovaTridiagMat *out, double c, double dt);
void construction_splitting_matrix_neumann(const double *DL, const double *D, const double *DU,
                                           int n, KovaTridiagMat *out, double c, double dt);
void construction_splitting_matrix_diagonal_dirichlet(const double *DL, const double *D,
                                                      const double *DU, int n, KovaTridiagMat *out,
                                                      double c, double dt);
void construction_splitting_matrix_diagonal_neumann(const double *DL, const double *D,
                                                    const double *DU, int n, KovaTridiagMat *out,
                                                    double c, double dt);

// Spot grid S_0 = 0, S_i = K + c sinh(xi_min + i d), i = 1..N, stretched
// around K with xi_min = asinh(-K / c), xi_max = asinh((Smax - K) / c) and
// d = (xi_max - xi_min) / N, so that S_N = Smax. N <= 0 writes S_0 only.
void grid_generation_HF_spot(double *S, int N, double Smax, double K, double c);

// The grids of the Rannacher steps: s_0..s_NS and v_0..v_NV (the grid of
// the splitting's lines).
using Hes1dRannacherGrid = Hes1dItGrid;
// The model of the Rannacher steps: continuous rates r and q, kappa, theta,
// sigma and rho.
struct Hes1dRannacherModel {
  double r, q, kappa, theta, sigma, rho;
};

// Two implicit half steps of the Heston operator
// L u = 1/2 v s^2 u_ss + rho sigma v s u_sv + 1/2 sigma^2 v u_vv + (r - q) s u_s
// + kappa (theta - v) u_v - r u on the grids s_0..s_NS and v_0..v_NV: with
// M = I + (c / 2) L (c = -dt: implicit Euler steps of dt / 2), out = M^-1
// (corrected M^-1 (corrected u)), the corrections being the far-spot Neumann
// data at times t / 2 and t. flag 1 for a call, -1 for a put. The column
// s = 0 and the row v = v_NV keep their values. Returns 0, or
// COMPUTATION_FAILED (inconsistent sizes, NS or NV below 2, singular M),
// MEMORY_ALLOCATION_FAILURE over the memory budget (M is dense).
int do_rannacher_iteration_new(int flag, const Hes1dRannacherGrid &g, const KovaVect *u,
                               const Hes1dRannacherModel &m, double t, double c, KovaVect *out);

// out(NS, j) = in(NS, j) - (s_NS^2 v_j / (2 h) + (r - q) s_NS) g e^(-q t) h_step
// for j = 0..NV-1, h = s_NS - s_(NS-1), g = 1 for a call (flag 1) and 0 for a
// put (flag -1); out(NS, NV) = in(NS, NV); other entries untouched (out may
// be in). Returns 0, or 1 when the sizes do not match the grids.
int modify_solution_with_neumann_boundary_condition(int flag, const Hes1dRannacherGrid &grid,
                                                    const KovaVect *in, double r, double q,
                                                    double t, double h_step, KovaVect *out);

#endif
