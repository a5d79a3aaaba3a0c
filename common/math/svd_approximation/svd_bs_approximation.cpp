// Greedy separated (rank-one sum) approximation on a tensor grid of the unit
// cube, fitted by alternating least squares in the P1 L2 product.
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/math/svd_approximation/svd_bs.h"
#include "kova/kova_text_io.h"

namespace svd_bs {

namespace {

constexpr int kTerms = 10;    // rank-one terms of the approximation
constexpr int kSweeps = 200;  // alternating sweeps over the dimensions per term

// (M x)[k] for the tridiagonal M and a row x of n values.
double mass_row(const KovaTridiagMat *M, const double *x, int k, int n) {
  // DL[k - 1] couples row k to node k - 1 and DU[k] to node k + 1; the tests keep the end rows,
  // which have one neighbour, inside the arrays. For the mass matrix with n = 3 and x all ones,
  // row 0 gives 2/12 + 1/12 = 0.25, the trapezoid weight of that node.
  double v = M->D[k] * x[k];
  if (k > 0) v += M->DL[k - 1] * x[k - 1];
  if (k < n - 1) v += M->DU[k] * x[k + 1];
  return v;
}

// x^T M y for two rows of n values.
double mass_product(const KovaTridiagMat *M, const double *x, const double *y, int n) {
  double s = 0.0;
  for (int k = 0; k < n; k++) s += x[k] * mass_row(M, y, k, n);
  return s;
}

// Rows are contiguous, A->n values each; the cast has the offset computed in long rather than int.
const double *row(const KovaMat *A, int i) { return A->array + static_cast<long>(i) * A->n; }

}  // namespace

// Empty object: with d = 0, svd_decomposition returns before it reads the null model, option or f.
non_linear_approximation::non_linear_approximation()
    : d(0),
      n(0),
      h(0.0),
      flag(0),
      model(nullptr),
      option(nullptr),
      grid(kova_mat_new()),
      iwork(kova_vect_int_new()),
      vwork(kova_vect_new()),
      xwork(kova_vect_new()),
      Index(kova_mat_int_new()),
      Value(kova_vect_new()),
      Ms(kova_mat_new()),
      product(kova_vect_new()),
      f(nullptr),
      failed(0) {}

// Keeps pointers to the model and the option, not copies, so both must outlive this object:
// svd_integral still reads them. n_ must be at least 2 because h divides by n_ - 1.
non_linear_approximation::non_linear_approximation(int d_, int n_, Integrand f_,
                                                   const LogBS_Model &model_, const Option &option_,
                                                   int flag_)
    : d(d_),
      n(n_),
      h(1.0 / (n_ - 1)),
      flag(flag_),
      model(&model_),
      option(&option_),
      grid(construct_grid_mat(d_, n_, model_, option_, 1.0 / (n_ - 1), flag_)),
      iwork(kova_vect_int_create(d_ - 1)),
      vwork(kova_vect_create(d_ - 1)),
      xwork(kova_vect_create(d_)),
      Index(kova_mat_int_new()),
      Value(kova_vect_new()),
      Ms(nullptr),
      product(nullptr),
      f(f_),
      failed(0) {
  // Runs before product is created, since product needs one entry per data point and their number
  // is known only now.
  compute_Index_Value();
  Ms = kova_mat_create(d, n);
  product = kova_vect_create(Value->size);
}

non_linear_approximation::~non_linear_approximation() {
  // The terms are copies made by add_element and belong to this object; the model and the option
  // are borrowed and stay untouched.
  for (KovaMat *&t : terms) kova_mat_free(&t);
  kova_mat_free(&grid);
  kova_vect_int_free(&iwork);
  kova_vect_free(&vwork);
  kova_vect_free(&xwork);
  kova_mat_int_free(&Index);
  kova_vect_free(&Value);
  kova_mat_free(&Ms);
  kova_vect_free(&product);
}

// Enumerates the points twice, once to count them and once to store them, so that Index and Value
// are sized exactly once. Passing d as the skip position leaves no grid row out.
void non_linear_approximation::compute_Index_Value() {
  KovaVectInt *idx = kova_vect_int_create(d);
  KovaVect *vals = kova_vect_create(d);
  bool ok = idx != nullptr && vals != nullptr && grid != nullptr;
  long P = 0;
  if (ok) {
    general_initialization(idx, 1.0, vals, grid, d);
    P = 1;  // the all-zero index counts whatever its sum
    while (general_increment(idx, vals, 1.0, grid, d, n)) {
      // Keeps P * d, the number of entries of Index, within an int. For d = 3 the enumeration is
      // abandoned beyond 715827882 points.
      if (++P > INT_MAX / (d > 0 ? d : 1)) {
        ok = false;
        break;
      }
    }
  }
  if (ok && (kova_mat_int_resize(Index, static_cast<int>(P), d) != 0 ||
             kova_vect_resize(Value, static_cast<int>(P)) != 0))
    ok = false;
  if (!ok) {
    std::printf("Memory Allocation Problem \n");
    failed = 1;
    kova_mat_int_resize(Index, 0, d);
    kova_vect_resize(Value, 0);
    kova_vect_int_free(&idx);
    kova_vect_free(&vals);
    return;
  }
  // The counting pass has exhausted idx, so the enumeration restarts. The same bound and grid give
  // the same P points in the same order, which is why the result of general_increment is not
  // tested below.
  general_initialization(idx, 1.0, vals, grid, d);
  for (int e = 0; e < P; e++) {
    if (e > 0) general_increment(idx, vals, 1.0, grid, d, n);
    for (int k = 0; k < d; k++) {
      kova_mat_int_set(Index, e, k, idx->array[k]);
      // Node number to unit-cube coordinate: with n = 11, index 3 becomes 0.3.
      xwork->array[k] = idx->array[k] * h;
    }
    Value->array[e] = f(xwork, *model, *option);
  }
  kova_vect_int_free(&idx);
  kova_vect_free(&vals);
}

// Stores a copy because svd_decomposition goes on to overwrite its working matrix for the next
// term.
void non_linear_approximation::add_element(const KovaMat *term) {
  terms.push_back(kova_mat_copy(term));
}

// Must follow each change of row l of U, otherwise the right-hand sides of the other dimensions
// are built from the old factor.
void non_linear_approximation::update_Ms(const KovaMat *U, int l, const KovaTridiagMat *M) {
  const double *u = row(U, l);
  double *out = Ms->array + static_cast<long>(l) * n;
  for (int k = 0; k < n; k++) out[k] = mass_row(M, u, k, n);
}

void non_linear_approximation::Ms_init(const KovaMat *U, const KovaTridiagMat *M) {
  for (int l = 0; l < d; l++) update_Ms(U, l, M);
}

// For each data point, multiplies the entries of Ms picked by its index in all dimensions but l.
// With d = 3 and l = 1, the point (2, 0, 4) gives Ms(0, 2) * Ms(2, 4).
void non_linear_approximation::compute_rhs_product_term_in_dim(int l) {
  const int P = Value->size;
  // Raw rows: this loop runs over every data point at every sweep.
  const double *ms = Ms->array;
  const int ms_n = Ms->n;
  const int *index = Index->array;
  double *out = product->array;
  for (int e = 0; e < P; e++) {
    const int *idx = index + static_cast<long>(e) * d;
    double p = 1.0;
    for (int j = 0; j < d; j++)
      if (j != l) p *= ms[static_cast<long>(j) * ms_n + idx[j]];
    out[e] = p;
  }
}

// Least-squares solve for factor l with the others held fixed: c M u_l = right-hand side. The
// caller must have filled product for this same l.
void non_linear_approximation::update(KovaMat *U, int l, const KovaTridiagMat *M, KovaVect *work) {
  // Squared norm of the product of the fixed factors. Factors of all ones give 1 each, the
  // integral of 1 over [0, 1].
  double c = 1.0;
  for (int j = 0; j < d; j++)
    if (j != l) c *= mass_product(M, row(U, j), row(U, j), n);

  kova_vect_set_zero(work);
  double *w = work->array;
  const int P = Value->size;
  const int *index = Index->array;
  const double *prod = product->array, *value = Value->array;
  const double *DL = M->DL, *D = M->D, *DU = M->DU;
  for (int e = 0; e < P; e++) {
    const int k = index[static_cast<long>(e) * d + l];
    const double v = prod[e] * value[e];
    // Spreads v along row k of M, which serves as column k because the mass matrix is symmetric. A
    // matrix with different off-diagonals would give a wrong right-hand side.
    if (k > 0) w[k - 1] += DL[k - 1] * v;
    w[k] += D[k] * v;
    if (k + 1 < n) w[k + 1] += DU[k] * v;
  }
  // Subtracts the projection of the terms already stored, so the new term fits only what they
  // leave over. The first term finds the list empty.
  for (const KovaMat *t : terms) {
    double a = 1.0;
    for (int j = 0; j < d; j++)
      if (j != l) a *= mass_product(M, row(t, j), row(U, j), n);
    const double *tl = row(t, l);
    for (int k = 0; k < n; k++) w[k] -= a * mass_row(M, tl, k, n);
  }
  for (int k = 0; k < n; k++) w[k] /= c;

  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_create(n);
  if (LU == nullptr) return;
  kova_tridiag_mat_lu_compute(LU, M);
  // The solution overwrites work, whose storage w already points to, so the copy below reads the
  // solved values.
  kova_tridiag_mat_lu_syslin_inplace(LU, work);
  kova_tridiag_mat_lu_free(&LU);
  double *ul = U->array + static_cast<long>(l) * n;
  for (int k = 0; k < n; k++) ul[k] = w[k];
}

void non_linear_approximation::svd_decomposition(const KovaTridiagMat *M) {
  if (failed || d < 1) return;
  KovaMat *U = kova_mat_create(d, n);
  KovaVect *work = kova_vect_create(n);
  if (U == nullptr || work == nullptr) {
    kova_mat_free(&U);
    kova_vect_free(&work);
    return;
  }
  // A function of one variable is already a single factor, so its nodal values are taken directly,
  // at all n nodes and without the bound on the grid entries.
  if (d == 1) {
    for (int i = 0; i < n; i++) {
      xwork->array[0] = i * h;
      kova_mat_set(U, 0, i, f(xwork, *model, *option));
    }
    add_element(U);
  } else {
    for (int term = 0; term < kTerms; term++) {
      // A nonzero start is needed: a zero factor would make c zero in update and the division by
      // it meaningless.
      kova_mat_set_all(U, 1.0);
      Ms_init(U, M);
      // s counts single-dimension updates and l cycles through 0 to d - 1, so d = 3 makes 600
      // updates per term. There is no convergence test to stop earlier.
      for (int s = 0; s < kSweeps * d; s++) {
        const int l = s % d;
        // The order matters: product is built from the current Ms, update consumes it, and row l
        // of Ms is then refreshed for the next dimension.
        compute_rhs_product_term_in_dim(l);
        update(U, l, M, work);
        update_Ms(U, l, M);
      }
      add_element(U);
    }
  }
  kova_mat_free(&U);
  kova_vect_free(&work);
}

// The integral of a rank-one term is the product of its one-dimensional integrals, so the cost
// grows with d * n instead of n^d.
double non_linear_approximation::svd_integral() const {
  if (failed) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (const KovaMat *t : terms) {
    double p = 1.0;
    for (int i = 0; i < d; i++) {
      const double *u = row(t, i);
      double s = 0.0;
      // The trapezoid rule is exact for piecewise linear factors: nodal values 1, 2, 3 with h =
      // 0.5 give 0.5 * (0.5 + 2 + 1.5) = 2.
      for (int j = 0; j < n; j++) s += (j == 0 || j == n - 1 ? 0.5 : 1.0) * u[j];
      p *= h * s;
    }
    sum += p;
  }
  // Converts from the unit cube to the integration variables; the result is not finite if the
  // Jacobian is not.
  return sum * model->jacobian(nullptr, option->T);
}

double non_linear_approximation::svd_evaluation(const KovaVect *x) const {
  for (int i = 0; i < d; i++)
    if (!(x->array[i] >= 0.0 && x->array[i] <= 1.0))
      return std::numeric_limits<double>::quiet_NaN();
  double value = 0.0;
  for (const KovaMat *t : terms) {
    double p = 1.0;
    for (int i = 0; i < d; i++) {
      const double xi = x->array[i];
      // Linear interpolation between nodes g and g + 1: with n = 5 and xi = 0.3, g = 1, s = 0.2
      // and v = 0.8 u[1] + 0.2 u[2]. At xi = 1, g is the last node and the test on g + 1 prevents
      // a read past the row.
      const int g = static_cast<int>(std::floor((n - 1) * xi));
      const double s = std::fabs((xi - g * h) / h);
      const double phi = s <= 1.0 ? 1.0 - s : 0.0;
      double v = kova_mat_get(t, i, g) * phi;
      if (g + 1 < n) v += kova_mat_get(t, i, g + 1) * (1.0 - phi);
      p *= v;
    }
    value += p;
  }
  // Value of the fitted integrand itself, without the Jacobian that svd_integral applies.
  return value;
}

void non_linear_approximation::print_svd() const {
  for (const KovaMat *t : terms) kova_mat_print_ivra(t);
}

}  // namespace svd_bs
