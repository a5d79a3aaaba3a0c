// Regression bases: argument reduction, extra functions, evaluation of single
// functions and expansions with first and second derivatives, least-squares
// fitting and printing.
//
// Tensor functions are evaluated over the compressed-row tensor SpT, so only
// the variates of non-zero degree cost a family call and a degree of 0 is the
// constant factor 1 without any call.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kova/kova_basis.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix_ops.h"

namespace {

// Reduced argument of variate v and the chain-rule factor of one
// differentiation along it.
inline double arg(const KovaBasis *B, const double *x, int v) {
  // With reduction on, the point is shifted before it is scaled: centre 4 and scale 0.5 turn x = 5
  // into 0.5. Any isreduced value other than 1 uses x as it is and leaves center and scale unread.
  return B->isreduced == 1 ? (x[v] - B->center[v]) * B->scale[v] : x[v];
}
// The argument is affine in x, so its derivative is the constant scale. A second derivative along
// the same variate therefore takes this factor twice and no further term.
inline double dscale(const KovaBasis *B, int v) { return B->isreduced == 1 ? B->scale[v] : 1.0; }

// Reads the dense, row-major tensor T rather than SpT, so a zero degree can be found without
// walking a sparse row. Valid for tensor rows alone; the callers check i and k first. T and SpT
// must hold the same rows in the same order.
inline int degree(const KovaBasis *B, int i, int k) { return B->T->array[i * B->T->n + k]; }

// Extra functions are numbered from len_T upwards and have no row of degrees, so the per-variate
// factors and the derivatives refuse them through this test.
bool tensor_index(const KovaBasis *B, int i) { return i >= 0 && i < B->len_T; }
bool variate_index(const KovaBasis *B, int j) { return j >= 0 && j < B->nb_variates; }

// Function i at the point x; xv is x as a vector, handed to extra functions.
double func_i(const KovaBasis *B, const double *x, const KovaVect *xv, int i) {
  // A bad index yields NaN instead of an error, and the NaN then carries through whatever sum the
  // caller is building.
  if (i < 0 || i >= B->nb_func) return kova_nan();
  // Tensor functions come first in the numbering and extra ones follow: with len_T = 10, i = 12 is
  // func_list[2]. An extra function receives the unreduced point.
  if (i >= B->len_T) {
    const KovaFuncRnR &g = B->func_list[i - B->len_T];
    return g.function(xv, g.params);
  }
  const KovaSpMatInt *S = B->SpT;
  double prod = 1.0;
  // Row i occupies positions I[i] up to but excluding I[i + 1]. Degrees (2, 0, 1) give f(a0, 2) *
  // f(a2, 1), and an all-zero row has no entries, so the product stays 1.
  for (int p = S->I[i]; p < S->I[i + 1]; p++) prod *= B->f(arg(B, x, S->J[p]), S->array[p]);
  return prod;
}

double func_ik(const KovaBasis *B, const double *x, int i, int k) {
  if (!tensor_index(B, i) || !variate_index(B, k)) return kova_nan();
  const int t = degree(B, i, k);
  // The sparse row has no entry for a zero degree, so this dense lookup must supply the factor 1
  // itself to agree with func_i.
  return t == 0 ? 1.0 : B->f(arg(B, x, k), t);
}

double func_i_D(const KovaBasis *B, const double *x, int i, int j) {
  if (!tensor_index(B, i) || !variate_index(B, j)) return kova_nan();
  // Tested before Df, so a function that is constant in variate j has derivative 0 even in a
  // family without derivatives. It also guarantees that j occurs in the sparse row; otherwise the
  // loop below would return the undifferentiated product.
  if (degree(B, i, j) == 0) return 0.0;
  if (B->Df == nullptr) return kova_nan();  // a family without derivatives
  const KovaSpMatInt *S = B->SpT;
  double prod = 1.0;
  for (int p = S->I[i]; p < S->I[i + 1]; p++) {
    const int v = S->J[p], t = S->array[p];
    // Just one factor depends on x_j, so the derivative of the product is the same product with
    // that factor replaced by its derivative times the scale.
    prod *= v == j ? B->Df(arg(B, x, v), t) * dscale(B, v) : B->f(arg(B, x, v), t);
  }
  return prod;
}

double func_i_D2(const KovaBasis *B, const double *x, int i, int j1, int j2) {
  if (!tensor_index(B, i) || !variate_index(B, j1) || !variate_index(B, j2)) return kova_nan();
  const int t1 = degree(B, i, j1), t2 = degree(B, i, j2);
  // A pure second derivative vanishes below degree 2, which relies on the degree-1 function of a
  // family being affine in its argument. A mixed derivative needs both variates present: degrees
  // (1, 1) pass for j1 = 0, j2 = 1 but give 0 for j1 = j2 = 0.
  if (t1 == 0 || t2 == 0 || (j1 == j2 && t1 < 2)) return 0.0;
  // A mixed derivative is made of two first derivatives and needs Df alone; D2f matters when both
  // directions coincide.
  if ((j1 == j2 ? B->D2f : B->Df) == nullptr) return kova_nan();
  const KovaSpMatInt *S = B->SpT;
  double prod = 1.0;
  for (int p = S->I[i]; p < S->I[i + 1]; p++) {
    const int v = S->J[p], t = S->array[p];
    const double a = arg(B, x, v);
    if (j1 == j2 && v == j1) {
      const double s = dscale(B, v);
      prod *= B->D2f(a, t) * s * s;
    } else if (v == j1 || v == j2) {
      // Reached for mixed derivatives, where the two chosen variates each contribute one first
      // derivative and one scale factor.
      prod *= B->Df(a, t) * dscale(B, v);
    } else {
      prod *= B->f(a, t);
    }
  }
  return prod;
}

double eval(const KovaBasis *B, const KovaVect *coef, const double *x, const KovaVect *xv) {
  // A shorter coef is accepted and stands for an expansion in the leading functions; a longer one
  // has coefficients without a function.
  if (coef->size > B->nb_func) return kova_nan();
  double sum = 0.0;
  for (int i = 0; i < coef->size; i++) {
    const double c = coef->array[i];
    // The function is not evaluated at all here, so an infinite or NaN function value under a zero
    // coefficient does not spoil the sum, as 0 times it would.
    if (c == 0.0) continue;  // NaN is not skipped
    sum += c * func_i(B, x, xv, i);
  }
  return sum;
}

double eval_D(const KovaBasis *B, const KovaVect *coef, const double *x, int j) {
  // Extra functions have no derivative, so a coef reaching past len_T is refused even when those
  // last coefficients are zero. An empty coef gives 0 whatever j is.
  if (coef->size > B->len_T || (coef->size > 0 && !variate_index(B, j))) return kova_nan();
  double sum = 0.0;
  for (int i = 0; i < coef->size; i++) {
    const double c = coef->array[i];
    if (c == 0.0) continue;
    sum += c * func_i_D(B, x, i, j);
  }
  return sum;
}

double eval_D2(const KovaBasis *B, const KovaVect *coef, const double *x, int j1, int j2) {
  // Same rules as in eval_D, with both directions checked.
  if (coef->size > B->len_T || (coef->size > 0 && (!variate_index(B, j1) || !variate_index(B, j2))))
    return kova_nan();
  double sum = 0.0;
  for (int i = 0; i < coef->size; i++) {
    const double c = coef->array[i];
    if (c == 0.0) continue;
    sum += c * func_i_D2(B, x, i, j1, j2);
  }
  return sum;
}

// Value, gradient and Hessian in one pass. For each term the family values F
// of its active variates are computed once, and the first-derivative factors
// G once per active variate; a variate of degree 0 contributes nothing to
// the derivatives.
void eval_derivs(const KovaBasis *B, const KovaVect *coef, const double *x, double *val,
                 KovaVect *grad, KovaMat *hes) {
  const int n = B->nb_variates;
  kova_vect_resize(grad, n);
  kova_mat_resize(hes, n, n);
  // The resize results are judged by the shapes they leave, since everything below indexes grad
  // and hes with n.
  const bool shapes = grad->size == n && hes->m == n && hes->n == n;
  const bool derivable = B->Df != nullptr && B->D2f != nullptr;
  if (!shapes || coef->size > B->len_T || (coef->size > 0 && !derivable)) {
    // A view of another shape cannot take the result; a coefficient without
    // a differentiable function has no derivative.
    *val = kova_nan();
    if (shapes) {
      kova_vect_set_all(grad, kova_nan());
      kova_mat_set_all(hes, kova_nan());
    }
    return;
  }
  kova_vect_set_zero(grad);
  kova_mat_set_zero(hes);
  double value = 0.0;
  const KovaSpMatInt *S = B->SpT;
  // Both are indexed by position within the sparse row, not by variate. Length n suffices because
  // a row has at most one entry per variate.
  std::vector<double> F(static_cast<std::size_t>(n)), G(static_cast<std::size_t>(n));
  for (int i = 0; i < coef->size; i++) {
    const double c = coef->array[i];
    if (c == 0.0) continue;
    const int p0 = S->I[i], p1 = S->I[i + 1];
    const int len = p1 - p0;
    double prod = 1.0;
    for (int a = 0; a < len; a++) {
      const int v = S->J[p0 + a];
      F[a] = B->f(arg(B, x, v), S->array[p0 + a]);
      prod *= F[a];
    }
    value += c * prod;
    // P is the coefficient times the family values of the other variates. It is multiplied out
    // instead of dividing prod by F[a], which fails when F[a] is 0: c = 2 and F = (0, 3, 5) give P
    // = 30 for a = 0.
    for (int a = 0; a < len; a++) {
      const int k = S->J[p0 + a], t = S->array[p0 + a];
      double P = c;
      for (int b = 0; b < len; b++)
        if (b != a) P *= F[b];
      const double ak = arg(B, x, k), sk = dscale(B, k);
      G[a] = B->Df(ak, t) * sk;
      grad->array[k] += P * G[a];
      // Same degree-2 threshold as in func_i_D2, so the diagonal agrees with the single-function
      // path.
      if (t >= 2) hes->array[k * n + k] += P * B->D2f(ak, t) * sk * sk;
      // Running b below a visits each pair of active variates once, and G[b] is already filled in
      // by an earlier pass of the outer loop.
      for (int b = 0; b < a; b++) {
        if (G[a] == 0.0 || G[b] == 0.0) continue;
        const int l = S->J[p0 + b];
        double Q = 1.0;
        for (int e = 0; e < len; e++)
          if (e != a && e != b) Q *= F[e];
        hes->array[k * n + l] += Q * c * G[a] * G[b];
        // The finished sum is copied, not accumulated a second time, so the two halves of the
        // Hessian stay exactly equal.
        hes->array[l * n + k] = hes->array[k * n + l];
      }
    }
  }
  *val = value;
}

// Replaces the centre and scale arrays; false when memory runs out (B is
// then unchanged).
bool set_reduction(KovaBasis *B, const double *center, const double *scale) {
  const int n = B->nb_variates;
  // At least one double is requested, so a null result means failure and not a zero-size
  // allocation.
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(n > 0 ? n : 1);
  double *c = static_cast<double *>(std::malloc(bytes));
  double *s = static_cast<double *>(std::malloc(bytes));
  if (c == nullptr || s == nullptr) {
    std::free(c);
    std::free(s);
    return false;
  }
  // The copy is finished before the old arrays are freed below, so center or scale may point into
  // the arrays being replaced.
  for (int j = 0; j < n; j++) {
    c[j] = center[j];
    s[j] = scale[j];
  }
  // The old pointers count as owned arrays just when isreduced is 1; in other states they are not
  // touched.
  if (B->isreduced == 1) {
    std::free(B->center);
    std::free(B->scale);
  }
  B->center = c;
  B->scale = s;
  B->isreduced = 1;
  return true;
}

}  // namespace

// ---- Reduction and extra functions ------------------------------------------

void kova_basis_set_domain(KovaBasis *B, const KovaVect *xmin, const KovaVect *xmax) {
  // Sets the reduction so that the box from xmin to xmax maps onto [-1, 1] in each variate. Longer
  // vectors are accepted and their surplus entries ignored.
  const int n = B->nb_variates;
  if (xmin->size < n || xmax->size < n) {
    kova_error_soft("size mismatch", "kova_basis_set_domain");
    return;
  }
  std::vector<double> c(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n));
  for (int j = 0; j < n; j++) {
    c[j] = (xmin->array[j] + xmax->array[j]) / 2.0;
    // Bounds 2 and 6 give centre 4 and scale 0.5, so x = 2 maps to -1 and x = 6 to 1.
    s[j] = 2.0 / (xmax->array[j] - xmin->array[j]);
  }
  if (!set_reduction(B, c.data(), s.data()))
    kova_error_soft("allocation failure", "kova_basis_set_domain");
}

void kova_basis_set_reduced(KovaBasis *B, const KovaVect *center, const KovaVect *width) {
  const int n = B->nb_variates;
  if (center->size < n || width->size < n) {
    kova_error_soft("size mismatch", "kova_basis_set_reduced");
    return;
  }
  std::vector<double> s(static_cast<std::size_t>(n));
  // scale holds the reciprocal because arg multiplies: centre 10 and width 4 take x = 12 to 0.5.
  for (int j = 0; j < n; j++) s[j] = 1.0 / width->array[j];
  if (!set_reduction(B, center->array, s.data()))
    kova_error_soft("allocation failure", "kova_basis_set_reduced");
}

void kova_basis_add_function(KovaBasis *B, const KovaFuncRnR *func) {
  const std::size_t count = static_cast<std::size_t>(B->len_func_list) + 1;
  // The result goes to a separate pointer so that a failed realloc leaves the existing list and
  // its counts intact.
  void *p = std::realloc(B->func_list, sizeof(KovaFuncRnR) * count);
  if (p == nullptr) {
    kova_error_soft("allocation failure", "kova_basis_add_function");
    return;
  }
  B->func_list = static_cast<KovaFuncRnR *>(p);
  B->func_list[B->len_func_list] = *func;
  // The new function takes the index nb_func had before the call, while len_T stays put. Adding or
  // deleting a tensor row later shifts the indices of the extra functions by one.
  B->len_func_list++;
  B->nb_func++;
}

// ---- Single functions and expansions ---------------------------------------

double kova_basis_i(const KovaBasis *B, const double *x, int i) {
  // The raw array must hold nb_variates values; the wrapped view exists for extra functions, which
  // take a vector.
  const KovaVect xv = kova_vect_wrap_array(x, B->nb_variates);
  return func_i(B, x, &xv, i);
}
double kova_basis_ik(const KovaBasis *B, const double *x, int i, int k) {
  return func_ik(B, x, i, k);
}
double kova_basis_i_D(const KovaBasis *B, const double *x, int i, int j) {
  return func_i_D(B, x, i, j);
}
double kova_basis_i_D2(const KovaBasis *B, const double *x, int i, int j1, int j2) {
  return func_i_D2(B, x, i, j1, j2);
}
double kova_basis_eval(const KovaBasis *B, const KovaVect *coef, const double *x) {
  const KovaVect xv = kova_vect_wrap_array(x, B->nb_variates);
  return eval(B, coef, x, &xv);
}
double kova_basis_eval_D(const KovaBasis *B, const KovaVect *coef, const double *x, int j) {
  return eval_D(B, coef, x, j);
}
double kova_basis_eval_D2(const KovaBasis *B, const KovaVect *coef, const double *x, int j1,
                          int j2) {
  return eval_D2(B, coef, x, j1, j2);
}
void kova_basis_eval_derivs(const KovaBasis *B, const KovaVect *coef, const double *x, double *val,
                            KovaVect *grad, KovaMat *hes) {
  eval_derivs(B, coef, x, val, grad, hes);
}

double kova_basis_i_vect(const KovaBasis *B, const KovaVect *x, int i) {
  // The caller's own vector reaches extra functions, with whatever size it has, while tensor
  // functions read its first nb_variates entries.
  return func_i(B, x->array, x, i);
}
double kova_basis_ik_vect(const KovaBasis *B, const KovaVect *x, int i, int k) {
  return func_ik(B, x->array, i, k);
}
double kova_basis_i_D_vect(const KovaBasis *B, const KovaVect *x, int i, int j) {
  return func_i_D(B, x->array, i, j);
}
double kova_basis_i_D2_vect(const KovaBasis *B, const KovaVect *x, int i, int j1, int j2) {
  return func_i_D2(B, x->array, i, j1, j2);
}
double kova_basis_eval_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x) {
  return eval(B, coef, x->array, x);
}
double kova_basis_eval_D_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x, int j) {
  return eval_D(B, coef, x->array, j);
}
double kova_basis_eval_D2_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x, int j1,
                               int j2) {
  return eval_D2(B, coef, x->array, j1, j2);
}
void kova_basis_eval_derivs_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x,
                                 double *val, KovaVect *grad, KovaMat *hes) {
  eval_derivs(B, coef, x->array, val, grad, hes);
}

// ---- Fitting and printing ----------------------------------------------------

// Normal equations: the Gram matrix A = sum phi phi^T and the right-hand side
// sum y_p phi over the points, then the least-squares solve of A c = rhs,
// which gives the minimum-norm solution when A is singular.
int kova_basis_fit_ls(const KovaBasis *B, KovaVect *coef, const KovaMat *x, const KovaVect *y) {
  const int N = y->size, nf = B->nb_func;
  // y decides the number of points, so surplus rows of x are ignored.
  if (x->m < N || (N > 0 && x->n < B->nb_variates)) return 1;
  if (kova_vect_resize(coef, nf) != 0 || coef->size != nf) return 1;
  kova_vect_set_zero(coef);
  KovaVect *phi = kova_vect_create_from_zero(nf);
  KovaMat *A = kova_mat_create_from_zero(nf, nf);
  if (phi == nullptr || A == nullptr || phi->size != nf || A->mn != nf * nf) {
    kova_vect_free(&phi);
    kova_mat_free(&A);
    return 1;
  }
  for (int p = 0; p < N; p++) {
    const KovaVect row = kova_vect_wrap_mat_row(x, p);
    const double yp = y->array[p];
    for (int j = 0; j < nf; j++) {
      phi->array[j] = func_i(B, row.array, &row, j);
      // coef doubles as the right-hand side while the points are summed. For functions 1 and x
      // with data (0, 1) and (1, 3), the sums are A = [[2, 1], [1, 1]] and rhs = (4, 3), and the
      // solution is (1, 2).
      coef->array[j] += yp * phi->array[j];
    }
    // The rank-one update needs the complete phi of this point, so it follows the loop over the
    // functions.
    kova_mat_dger(1.0, phi, phi, A);
  }
  // The solve works in place: coef enters as the right-hand side and leaves as the coefficients,
  // in the order func_i numbers the functions.
  int status = kova_mat_ls(A, coef);
  // Non-finite data (a NaN or infinite observation or function value) gives
  // no usable solution either.
  for (int j = 0; status == 0 && j < nf; j++)
    if (!kova_isfinite(coef->array[j])) status = 1;
  // After a failed solve coef holds no solution: make that visible.
  if (status != 0) kova_vect_set_all(coef, kova_nan());
  kova_vect_free(&phi);
  kova_mat_free(&A);
  return status == 0 ? 0 : 1;
}

void kova_basis_print(const KovaBasis *B) {
  std::printf("Basis Name : %s\n", B->label);
  std::printf("\tNumber of variates : %d\n", B->nb_variates);
  std::printf("\tNumber of functions in tensor: %d\n", B->len_T);
  std::printf("\tNumber of extra functions : %d\n", B->len_func_list);
  std::printf("\tTotal number of functions : %d\n", B->nb_func);
  std::printf("\tisreduced = %d\n", B->isreduced);
  // center and scale are read just in the reduced state, the one in which set_reduction has filled
  // them.
  if (B->isreduced == 1) {
    std::printf("\tcenter = ");
    for (int j = 0; j < B->nb_variates; j++) std::printf("%f ", B->center[j]);
    std::printf("\n\tscale = ");
    for (int j = 0; j < B->nb_variates; j++) std::printf("%f ", B->scale[j]);
    std::printf("\n");
  }
  std::printf("\tTensor matrix : \n");
  if (B->T != nullptr) {
    // One line per tensor function, including its zero degrees, in the order in which coefficients
    // are read. Extra functions appear in the counts above but have no line here.
    for (int i = 0; i < B->len_T; i++) {
      for (int j = 0; j < B->nb_variates; j++)
        std::printf(j == 0 ? "%d" : " %d", B->T->array[i * B->nb_variates + j]);
      std::printf("\n");
    }
  }
  std::printf("\n");
}
