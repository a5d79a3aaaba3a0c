// Basket put of the d-dimensional Black-Scholes model by a greedy separated
// approximation of its integrand (discounted payoff times Gaussian density)
// on a tensor grid of the unit cube, integrated dimension by dimension.
//
// Notation: d assets, n grid points per dimension, h = 1/(n - 1); a point x of
// the unit cube [0, 1]^d stands for the standardised Gaussian coordinates
// y_i = lo + x_i (hi - lo) of the box [lo, hi]^d.
#ifndef QUORVEL_COMMON_MATH_SVD_APPROXIMATION_SVD_BS_H
#define QUORVEL_COMMON_MATH_SVD_APPROXIMATION_SVD_BS_H

#include <vector>

#include "kova/kova_matrix.h"
#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"

namespace svd_bs {

// Log-normal model with a common correlation rho. Owns its vectors and matrix.
class LogBS_Model {
 public:
  double r;          // continuous interest rate
  KovaVect *mu;      // log drifts (r - sigma_i^2/2) T
  KovaVect *work_z;  // Cholesky solve of density
  KovaVect *work_y;  // box coordinates of density
  double lo, hi;     // box of the standardised coordinates
  double rho;        // common correlation
  KovaVect *sigma;   // volatilities (copy)
  KovaMat *L;        // lower Cholesky factor of the correlation matrix
  double det;        // T^d prod sigma_i^2 prod L_ii^2; NaN when the
                     // correlation matrix is not positive definite

  LogBS_Model();
  LogBS_Model(double r, double rho, const KovaVect *sigma, double T, double lo, double hi);
  ~LogBS_Model();
  LogBS_Model(const LogBS_Model &) = delete;
  LogBS_Model &operator=(const LogBS_Model &) = delete;

  // out_i = mu_i + (lo + x_i (hi - lo)) sigma_i sqrt(t); out resized to x.
  void grid_x(KovaVect *out, const KovaVect *x, double t) const;
  // (hi - lo)^d prod sigma_i sqrt(t); a is not used.
  double jacobian(const KovaVect *a, double t) const;
  // 0.3989422804014327^d / sqrt|det| e^(-r t) exp(-y.C^-1 y/2): the
  // discounted density of the box coordinates (writes the work vectors).
  double density(const KovaVect *x, double t) const;
  // "V = ", sigma, "rho = ", rho, then "A_Rate = " (e^r - 1) 100.
  void print() const;
};

// Basket put. Owns its spot vector.
class Option {
 public:
  double K;
  double T;
  KovaVect *S0;
  double lo, hi;

  Option();
  Option(double K, double T, const KovaVect *S0, double lo, double hi);
  Option(const Option &other);
  Option &operator=(const Option &) = delete;
  ~Option();

  void print() const;
  // max(K - (1/d) sum_i S0_i exp(m_i + y_i sqrt(2 (t - m_i/T)) sqrt(T)), 0);
  // with m the model's mu and t its r, the basket put at the point x.
  double payoff(const KovaVect *x, const KovaVect *m, double t) const;
};

// d x n matrix, entry (i, j) = S0_i e^(z_i)/(d K) (flag set) or z_i/(d K)
// (flag clear), z_i = mu_i + (lo + j h (hi - lo)) sigma_i sqrt(T).
KovaMat *construct_grid_mat(int d, int n, const LogBS_Model &model, const Option &option, double h,
                            int flag);
// out_i = (mu_i + y_i sigma_i sqrt(T))/(d K).
void Grid_S(KovaVect *out, const KovaVect *x, const LogBS_Model &model, const Option &option);
// out_i = S0_i exp(mu_i + y_i sigma_i sqrt(T))/(d K).
void Grid_logS(KovaVect *out, const KovaVect *x, const LogBS_Model &model, const Option &option);

// Enumeration of the multi-indices whose grid entries sum to less than bound,
// in lexicographic order. Position k reads grid row k, or k + 1 from position
// skip on (skip >= size: no row left out). Index and values have one entry per
// position.
// general_initialization: all-zero index; 1 when its sum is below bound.
int general_initialization(KovaVectInt *index, double bound, KovaVect *values, const KovaMat *grid,
                           int skip);
// Next multi-index below bound: 1, or 0 when the enumeration is exhausted.
int general_increment(KovaVectInt *index, KovaVect *values, double bound, const KovaMat *grid,
                      int skip, int n);

// max(0, 1 - |x - i h|/h), h = 1/(n - 1).
double hat_function(int i, double x, int n);
// Trapezoid weight of node i on [0, 1].
double integral(int i, int n);
// P1 mass matrix of [0, 1] with n nodes: diagonal 4/(6n - 6) (halved at both
// ends), off-diagonals 1/(6n - 6). Released with kova_tridiag_mat_free.
KovaTridiagMat *initialise_mass_matrix(int n);

// Integrand: a point of the unit cube -> value.
typedef double (*Integrand)(const KovaVect *x, const LogBS_Model &model, const Option &option);

// Sum of rank-one terms u_1(x_1) ... u_d(x_d) (piecewise linear factors given
// by their n nodal values) fitted greedily, term by term, by alternating least
// squares in the P1 L2 product to the values of f at the grid points whose
// grid-matrix entries sum to less than 1 (f taken as 0 elsewhere).
class non_linear_approximation {
 public:
  std::vector<KovaMat *> terms;  // d x n each, row i = nodal values of factor i
  int d;
  int n;
  double h;
  int flag;
  const LogBS_Model *model;
  const Option *option;
  KovaMat *grid;
  KovaVectInt *iwork;  // d - 1
  KovaVect *vwork;     // d - 1
  KovaVect *xwork;     // d
  KovaMatInt *Index;   // P x d multi-indices of the data points
  KovaVect *Value;     // f at the data points
  KovaMat *Ms;         // row i = M u_i of the term being fitted
  KovaVect *product;   // product term of the dimension being updated
  Integrand f;
  // Set when the data points could not be stored ("Memory Allocation
  // Problem " was printed): svd_decomposition does nothing and svd_integral
  // gives NaN.
  int failed;

  non_linear_approximation();
  non_linear_approximation(int d, int n, Integrand f, const LogBS_Model &model,
                           const Option &option, int flag);
  ~non_linear_approximation();
  non_linear_approximation(const non_linear_approximation &) = delete;
  non_linear_approximation &operator=(const non_linear_approximation &) = delete;

  void compute_Index_Value();
  double step_h() const { return h; }
  double Grid(int i, int j) const { return kova_mat_get(grid, i, j); }
  void add_element(const KovaMat *term);
  void update_Ms(const KovaMat *U, int l, const KovaTridiagMat *M);
  void Ms_init(const KovaMat *U, const KovaTridiagMat *M);
  void compute_rhs_product_term_in_dim(int l);
  void update(KovaMat *U, int l, const KovaTridiagMat *M, KovaVect *work);
  void svd_decomposition(const KovaTridiagMat *M);
  double svd_integral() const;
  // NaN for a point outside the unit cube.
  double svd_evaluation(const KovaVect *x) const;
  void print_svd() const;
};

}  // namespace svd_bs

#endif
