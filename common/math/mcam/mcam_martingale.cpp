// Martingale families of the dual upper price: Wiener chaos and discrete
// stochastic integrals of polynomial or trigonometric functions.
#include "common/math/mcam/mcam_martingale.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "common/error_msg.h"
#include "common/math/mcam/mcam_basis_eval.h"
#include "common/memory_budget.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_rand.h"
#include "kova/kova_sparse.h"

namespace mcam {

namespace {

const char *const RULE = "*******************************";

// Number of multi-indices of total degree at most p in n variables,
// C(n + p, p), in floating point (it may exceed every integer type).
double total_degree_count(int n, int p) {
  // After step i, c is C(n + i, i): n = 3, p = 2 gives 4, then 4 * 5 / 2 = 10.
  double c = 1.0;
  for (int i = 1; i <= p; ++i) c = c * (n + i) / i;
  return c;
}

// The "Trigo" family, registered once for the whole process: a new
// registration per martingale would grow the family registry with every
// pricing.
int trigo_family() {
  static const int id = kova_basis_type_register("Trigo", trigo, nullptr, nullptr);
  return id;
}

}  // namespace

double trigo(double x, int k) {
  if (x < -0.5) return 0.0;
  if (x > 0.5) return 1.0;
  // Inside [-0.5, 0.5], k = 1 is the constant 1, k = 2 is sin(x) and k = 3 is cos(x); k = 0 is the
  // zero function there, which is why the Trigo constructor deletes element 0.
  const int q = k / 2;
  return (k % 2 != 0) ? std::cos(q * x) : std::sin(q * x);
}

// ---- Martingale ----------------------------------------------------------------------

void Martingale::print() const {
  std::cout << std::endl << RULE << std::endl;
  std::cout << "**** Martingale Characteristics ****" << std::endl;
  std::cout << " Martingale type " << name << std::endl;
  std::cout << " Finer grid dates " << nb_steps << std::endl;
}

void Martingale::martingale_moments(KovaRng_Workspace &rng, const KovaVect *theta, int count, int k,
                                    double &mean, double &variance) {
  // Plain Monte Carlo over count fresh draws of the whole normal matrix, reading entry k of the
  // path each time. The variance divides by count, not count - 1, and count must be positive. The
  // path buffers are left holding the last draw.
  KovaMat *G = kova_mat_create(nb_steps, dimension);
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < count; ++i) {
    kova_mat_rng_normal(G, nb_steps, dimension, rng[0]);
    computePath(G, theta);
    const double m = kova_vect_get(values(), k);
    sum += m;
    sum2 += m * m;
  }
  kova_mat_free(&G);
  mean = sum / count;
  variance = sum2 / count - mean * mean;
}

// ---- Chaos -----------------------------------------------------------------------------

Chaos::Chaos(const Param &P, Model *model, bool reduced) {
  name = "chaos";
  if (!P.extract("chaos order", order)) return;
  nb_steps = model->nb_steps;
  dimension = model->nb_factors;
  // Passing P lets build record the reason for a refusal there; the constructor from plain sizes
  // passes null and reports through ok_ alone.
  ok_ = build(&P, reduced);
}

Chaos::Chaos(int steps, int dim, int ord) {
  name = "chaos";
  nb_steps = steps;
  dimension = dim;
  order = ord;
  ok_ = build(nullptr, false);
  if (ok_) std::cout << "Chaos martingale: " << freedom << " degrees of freedom" << std::endl;
}

Chaos::~Chaos() { kova_basis_free(&basis); }

// Checks the sizes, builds the tensor of total degree at most order in one variable per normal
// draw, then replaces it with the rows that are kept. The size tests come first because the full
// tensor is allocated even when reduced keeps only a small part of it.
bool Chaos::build(const Param *P, bool reduced) {
  auto refuse = [&](int code) {
    if (P != nullptr) P->fail(code);
    return false;
  };
  if (order < 1 || nb_steps < 1 || dimension < 1) {
    std::cout << "chaos order out of range: " << order << std::endl;
    return refuse(COMPUTATION_FAILED);
  }
  // Variable k * dimension + i is the draw of step k and factor i, the row-by-row layout of G that
  // computePath evaluates the basis on.
  const long long vars = static_cast<long long>(nb_steps) * dimension;
  const double count =
      total_degree_count(static_cast<int>(std::min<long long>(vars, 1 << 30)), order);
  // The full tensor is built before the reduction: its dense and sparse forms.
  const double bytes = count * static_cast<double>(vars + 2 * order) * sizeof(int);
  // These limits must precede the casts below: vars goes to int and bytes to size_t. The cap of 1
  // << 30 above cannot hide a larger vars, since the uncapped value is tested here against a
  // smaller bound.
  if (vars > std::numeric_limits<int>::max() / 4 || count > std::numeric_limits<int>::max() / 4 ||
      bytes > 1e18) {
    std::cout << "chaos basis too large: " << count << " functions" << std::endl;
    return refuse(MEMORY_ALLOCATION_FAILURE);
  }
  const int status = quorvel_check_budget(static_cast<std::size_t>(bytes));
  if (status != 0) return refuse(status);

  KovaBasis *full = kova_basis_create_from_degree(1, order, static_cast<int>(vars));
  if (full == nullptr) return refuse(MEMORY_ALLOCATION_FAILURE);
  // Keep every function but the constant; with reduced, only products of
  // draws of at most two neighbouring steps.
  const KovaSpMatInt *S = full->SpT;
  std::vector<int> kept;
  for (int a = 0; a < full->len_T; ++a) {
    if (S->I[a] == S->I[a + 1]) continue;  // the constant
    int smin = std::numeric_limits<int>::max(), smax = -1;
    for (int p = S->I[a]; p < S->I[a + 1]; ++p) {
      // Integer division recovers the step from the variable: with dimension 2, variable 5 is
      // factor 1 of step 2.
      const int s = S->J[p] / dimension;
      smin = std::min(smin, s);
      smax = std::max(smax, s);
    }
    // A function of one step has spread 0 and stays; a product over steps 3 and 4 stays too, while
    // one over steps 3 and 5 is dropped.
    if (reduced && smax - smin > 1) continue;
    kept.push_back(a);
  }
  const int nv = static_cast<int>(vars);
  KovaMatInt *T = kova_mat_int_create_from_zero(static_cast<int>(kept.size()), nv);
  for (std::size_t r = 0; r < kept.size(); ++r) {
    const int a = kept[r];
    for (int p = S->I[a]; p < S->I[a + 1]; ++p)
      kova_mat_int_set(T, static_cast<int>(r), S->J[p], S->array[p]);
  }
  kova_basis_set_from_tensor(full, 1, T);
  // The members below are derived from the reduced tensor, so they follow the replacement:
  // max_degree_ sets the width of the value table, h_ needs one slot per function, and initColMax
  // reads basis.
  basis = full;
  freedom = basis->nb_func;
  max_degree_ = basis_max_degree(basis);
  h_.assign(freedom, 0.0);
  initColMax();
  return true;
}

// Finds for each function the step of the latest draw it uses. The largest variable index is
// enough because variables are numbered step by step: with dimension 2, variables 1 and 6 give 6 /
// 2 = 3.
void Chaos::initColMax() {
  last_step.assign(basis->len_T, 0);
  const KovaSpMatInt *S = basis->SpT;
  for (int a = 0; a < basis->len_T; ++a) {
    int top = -1;
    for (int p = S->I[a]; p < S->I[a + 1]; ++p) top = std::max(top, S->J[p]);
    last_step[a] = top < 0 ? 0 : top / dimension;
  }
}

void Chaos::computePath(const KovaMat *G, const KovaVect *theta) {
  KovaVect *M = values_ws[0];
  KovaMat *X = terms_ws[0];
  kova_vect_resize(M, nb_steps + 1);
  kova_mat_resize(X, nb_steps + 1, freedom);
  kova_vect_set_zero(M);
  kova_mat_set_zero(X);
  // One evaluation on the whole draw matrix serves every date, since the value of a function does
  // not change once its last draw is known.
  basis_values(basis, G->array, max_degree_, table_, h_.data());
  for (int a = 0; a < freedom; ++a) {
    const double h = h_[a];
    const double th = theta->array[a] * h;
    // A function enters only after its latest draw: last_step 2 means from date 3 on. Date k
    // therefore depends on steps 0 to k - 1 alone, and date 0 stays zero.
    for (int k = last_step[a] + 1; k <= nb_steps; ++k) {
      // Row k of X is the gradient of M[k] with respect to theta, as M is linear in theta.
      X->array[static_cast<long>(k) * freedom + a] = h;
      M->array[k] += th;
    }
  }
}

void Chaos::print() const {
  Martingale::print();
  std::cout << " chaos order " << order << std::endl;
  std::cout << RULE << std::endl;
}

// ---- Wiener integrals ------------------------------------------------------------------------

Wiener::Wiener(const Param &P, Model *m) {
  name = "wiener";
  // Each asset's log price is integrated against the column of G with the same index, so the two
  // sizes must agree.
  if (m->size != m->nb_factors) {
    std::cout << "Model size and brownian size are different. Aborting..." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  nb_steps = m->nb_steps;
  dimension = m->size;
  // The model is kept by pointer and not freed by the destructor, so it must outlive this object.
  // The basis and freedom are left to the derived constructors, and computePath needs both.
  model = m;
  ok_ = true;
}

Wiener::~Wiener() { kova_basis_free(&basis); }

void Wiener::computePath(const KovaMat *G, const KovaVect *theta) {
  KovaVect *M = values_ws[0];
  KovaMat *X = terms_ws[0];
  kova_vect_resize(M, nb_steps + 1);
  kova_mat_resize(X, nb_steps + 1, freedom);
  kova_vect_set_zero(M);
  kova_mat_set_zero(X);
  // The prices are read from the model as they stand; G supplies only the Brownian increments.
  const KovaMat *S = model->getPath();
  const int K = basis->nb_func;
  const double sqrt_dt = model->sqrt_dt;
  for (int i = 0; i < dimension; ++i) {
    const double s0 = kova_vect_get(model->spot, i);
    for (int k = 0; k < nb_steps; ++k) {
      // The integrand is taken at date k, before the increment from k to k + 1, so it does not
      // look ahead.
      const double x = std::log(kova_mat_get(S, k, i) / s0);
      const double dw = sqrt_dt * kova_mat_get(G, k, i);
      for (int j = 0; j < K; ++j) {
        // Columns are grouped by asset: with K = 3, function 2 of asset 1 is column 5. This needs
        // freedom = dimension * K.
        const int c = j + K * i;
        kova_mat_set(X, k + 1, c, kova_mat_get(X, k, c) + kova_basis_i(basis, &x, j) * dw);
      }
    }
  }
  kova_mat_mult_vect_inplace(M, X, theta);
}

void Wiener::print() const {
  Martingale::print();
  std::cout << name << " basis " << std::endl;
  std::cout << " order " << order << std::endl;
  std::cout << RULE << std::endl;
}

Pol::Pol(const Param &P, Model *m) : Wiener(P, m) {
  name = "pol";
  if (!ok_) return;
  // Cleared again so that each early return below leaves the object refused, although the base
  // constructor accepted it.
  ok_ = false;
  if (!P.extract("pol order", order)) return;
  if (order < 0 || order > 64) {
    std::cout << "pol order out of range: " << order << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  basis = kova_basis_create_from_degree(0, order, 1);
  // Degrees 0 to order give order + 1 functions per asset: order 2 with 3 assets makes 9
  // coefficients.
  freedom = dimension * (order + 1);
  ok_ = basis != nullptr;
}

void Pol::computePath(const KovaMat *G, const KovaVect *theta) { Wiener::computePath(G, theta); }

Trigo::Trigo(const Param &P, Model *m) : Wiener(P, m) {
  name = "trigo";
  if (!ok_) return;
  ok_ = false;
  if (!P.extract("trigo order", order)) return;
  if (order < 1 || order > 1000) {
    std::cout << "trigo order out of range: " << order << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  const int id = trigo_family();
  if (id < 0) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return;
  }
  basis = kova_basis_create_from_degree(id, 2 * order, 1);
  if (basis == nullptr) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return;
  }
  kova_basis_del_elt_i(basis, 0);
  // Order 3 creates degrees 0 to 6, seven functions; the deletion leaves 6 = 2 * order per asset,
  // matching the nb_func that computePath uses for its columns.
  freedom = dimension * 2 * order;
  ok_ = true;
}

// ---- Factory ----------------------------------------------------------------------------------

Martingale *instantiate_martingale(Model *model, const Param &P, bool reduced) {
  // The caller owns the martingale returned and must delete it; a refused one is deleted here and
  // nullptr returned.
  std::string type;
  if (!P.extract("martingale type", type)) return nullptr;
  Martingale *m = nullptr;
  if (type == "trigo")
    m = new Trigo(P, model);
  else if (type == "pol")
    m = new Pol(P, model);
  else if (type == "chaos")
    m = new Chaos(P, model, reduced);
  else {
    std::cout << "No valid martingale type found. Aborting..." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return nullptr;
  }
  if (!m->ok() || P.error() != 0) {
    // A constructor can refuse without recording an error, as Pol does on a null basis, so a code
    // is set here; one already recorded is kept.
    if (P.error() == 0) P.fail(COMPUTATION_FAILED);
    delete m;
    return nullptr;
  }
  return m;
}

}  // namespace mcam
