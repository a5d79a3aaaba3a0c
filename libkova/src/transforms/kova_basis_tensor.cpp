// Regression bases: exponent tensors (graded, total-degree, product-degree
// and hyperbolic-cross orders), installing a tensor in a basis, and adding
// and removing single tensor functions.
//
// The row order is part of the contract: coefficient vectors are read in it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "kova/kova_basis.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_specfun.h"

namespace {

[[noreturn]] void abort_no_variates() {
  std::printf("Nb of variates must be stricly positive in compute_tensor_from_degree\n");
  std::fflush(stdout);
  std::abort();
}

bool family_registered(int index) {
  return KovaBasisTypeTab != nullptr && index >= 0 && index < kova_basis_type_next;
}

// A tensor whose entries need not fit an int matrix is refused.
bool fits(long long rows, int n) { return rows >= 0 && rows <= INT_MAX / n; }

// New rows x n tensor holding the row-major entries of rows; null when
// memory runs out.
KovaMatInt *tensor_from_rows(const std::vector<int> &rows, int n) {
  const int m = static_cast<int>(rows.size() / static_cast<std::size_t>(n));
  KovaMatInt *T = kova_mat_int_create(m, n);
  if (T == nullptr || T->mn != m * n) {
    kova_mat_int_free(&T);
    return nullptr;
  }
  for (int k = 0; k < m * n; k++) T->array[k] = rows[k];
  return T;
}

// Total degree of the row of n entries starting at r.
int total_degree(const int *r, int n) {
  int s = 0;
  for (int j = 0; j < n; j++) s += r[j];
  return s;
}

// The first nb_func multi-indices in n variates, sorted by (total degree,
// t_(n-1), ..., t_0), each key ascending; row-major, nb_func x n. Built from
// the same list in n - 1 variates, which holds every leading part the first
// nb_func rows need. Requires n >= 1, nb_func >= 1 and nb_func * n <= INT_MAX.
std::vector<int> compute_tensor(int nb_func, int n) {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(nb_func) * n);
  if (n == 1) {
    for (int k = 0; k < nb_func; k++) out.push_back(k);
    return out;
  }
  const int p = n - 1;
  const std::vector<int> L = compute_tensor(nb_func, p);
  // L is graded: the rows of each total degree are contiguous. first[s] is
  // the first row of degree s (first[s + 1] the end).
  std::vector<int> first;
  for (int r = 0; r < nb_func; r++) {
    const int s = total_degree(&L[static_cast<std::size_t>(r) * p], p);
    while (static_cast<int>(first.size()) <= s) first.push_back(r);
  }
  first.push_back(nb_func);
  const int max_deg = static_cast<int>(first.size()) - 2;
  int count = 0;
  // Each degree j appends at least the all-zero leading part extended by j,
  // so nb_func passes always suffice.
  for (int j = 0; count < nb_func && j < nb_func; j++) {
    for (int l = 0; l <= j && count < nb_func; l++) {
      const int s = j - l;
      if (s > max_deg) continue;
      for (int r = first[s]; r < first[s + 1] && count < nb_func; r++) {
        const int *row = &L[static_cast<std::size_t>(r) * p];
        out.insert(out.end(), row, row + p);
        out.push_back(l);
        count++;
      }
    }
  }
  return out;
}

// Every multi-index of total degree at most d in n variates, in the
// recursive order: the rows for variate 0 alone, then for each later variate
// k the rows present so far, each followed by its copies with t_k = 1 .. d -
// (its degree). T has exactly C(d + n, d) rows and n columns; returns the
// number of rows filled.
int compute_tensor_from_sum_degree_rec(KovaMatInt *T, int d, int n) {
  if (n < 1) abort_no_variates();
  kova_mat_int_set_zero(T);
  const int m = T->m;
  std::vector<int> sum(static_cast<std::size_t>(m), 0);
  int count = 0;
  for (int l = 0; l <= d && count < m; l++) {
    T->array[static_cast<std::size_t>(count) * n] = l;
    sum[count] = l;
    count++;
  }
  for (int k = 1; k < n; k++) {
    const int present = count;
    for (int r = 0; r < present; r++) {
      for (int l = 1; l <= d - sum[r] && count < m; l++) {
        int *dst = &T->array[static_cast<std::size_t>(count) * n];
        const int *src = &T->array[static_cast<std::size_t>(r) * n];
        for (int j = 0; j < n; j++) dst[j] = src[j];
        dst[k] = l;
        sum[count] = sum[r] + l;
        count++;
      }
    }
  }
  return count;
}

// Number of multi-indices of product degree at most d in n variates (n >= 1,
// d >= 0), counted level by level without building them; saturates at
// LLONG_MAX / 2. cnt[p] is the number of rows of product degree exactly p: a
// row of product 0 (all zero) extended by l has product l; a row of product
// p >= 1 extended by 0 or 1 keeps p, extended by l >= 2 has p l.
long long count_prod_degree(int d, int n) {
  const long long cap = LLONG_MAX / 2;
  std::vector<long long> cnt(static_cast<std::size_t>(d) + 1, 1), next;
  for (int k = 1; k < n; k++) {
    next.assign(cnt.size(), 0);
    for (int l = 0; l <= d; l++) next[l] = std::min(cap, next[l] + cnt[0]);
    for (int p = 1; p <= d; p++) {
      if (cnt[p] == 0) continue;
      next[p] = std::min(cap, next[p] + 2 * cnt[p]);
      for (long long q = 2LL * p; q <= d; q += p) next[q] = std::min(cap, next[q] + cnt[p]);
    }
    cnt.swap(next);
  }
  long long total = 0;
  for (long long c : cnt) total = std::min(cap, total + c);
  return total;
}

// Multi-indices of product degree at most d in n variates, row-major, with
// the product degree of each row in prod.
struct ProdList {
  std::vector<int> rows;
  std::vector<int> prod;
};

// Level by level (product degree b = 0 .. d); inside level b, by the product
// degree j of the leading part (n - 1 variates), the last exponent being
// b / max(j, 1) when that divides b, or 0 then 1 for j = b. The caller has
// checked that the result fits an int matrix.
ProdList compute_tensor_from_degree_function(int d, int n) {
  if (n < 1) abort_no_variates();
  ProdList out;
  if (n == 1) {
    for (int l = 0; l <= d; l++) {
      out.rows.push_back(l);
      out.prod.push_back(l);
    }
    return out;
  }
  const int p = n - 1;
  const ProdList L = compute_tensor_from_degree_function(d, p);
  const int nL = static_cast<int>(L.prod.size());
  std::size_t count = 0;
  std::vector<std::vector<int>> by_prod(static_cast<std::size_t>(d) + 1);
  for (int r = 0; r < nL; r++) {
    const int pr = L.prod[r];
    count += static_cast<std::size_t>(d / (pr > 1 ? pr : 1) + 1);
    by_prod[pr].push_back(r);
  }
  out.rows.reserve(count * static_cast<std::size_t>(n));
  out.prod.reserve(count);
  auto append = [&](int j, int l, int b) {
    for (int r : by_prod[j]) {
      const int *row = &L.rows[static_cast<std::size_t>(r) * p];
      out.rows.insert(out.rows.end(), row, row + p);
      out.rows.push_back(l);
      out.prod.push_back(b);
    }
  };
  // divisors[b]: the j in 2 .. b - 1 dividing b, ascending (j = 0 and j = 1
  // divide every b and are handled directly).
  std::vector<std::vector<int>> divisors(static_cast<std::size_t>(d) + 1);
  for (int j = 2; j <= d / 2; j++)
    for (int b = 2 * j; b <= d; b += j) divisors[b].push_back(j);
  for (int b = 0; b <= d; b++) {
    if (b > 0) append(0, b, b);
    if (b > 1) append(1, b, b);
    for (int j : divisors[b]) append(j, b / j, b);
    append(b, 0, b);
    if (b > 0) append(b, 1, b);
  }
  return out;
}

// The registry exists once a basis record exists; an unregistered family
// index is refused. Returns a new basis holding T, or null (T then stays the
// caller's).
KovaBasis *install_new(int index, KovaMatInt *T) {
  KovaBasis *B = kova_basis_new();
  if (B == nullptr) return nullptr;
  if (!family_registered(index)) {
    kova_basis_free(&B);
    return nullptr;
  }
  kova_basis_set_from_tensor(B, index, T);
  return B;
}

// A new basis that owns T; null when T is null or the basis cannot be made,
// T then freed.
KovaBasis *install_or_free(int index, KovaMatInt *T) {
  if (T == nullptr) return nullptr;
  KovaBasis *B = install_new(index, T);
  if (B == nullptr) kova_mat_int_free(&T);
  return B;
}

// Every multi-index of total degree at most d, or null.
KovaMatInt *sum_degree_tensor(int d, int n) {
  if (n < 1) abort_no_variates();
  if (d > INT_MAX - n) return nullptr;
  const double c = kova_round(kova_sf_choose(d + n, d));
  if (!(c >= 1.0) || c > static_cast<double>(INT_MAX / n)) return nullptr;
  const int rows = static_cast<int>(c);
  KovaMatInt *T = kova_mat_int_create(rows, n);
  if (T == nullptr || T->mn != rows * n) {
    kova_mat_int_free(&T);
    return nullptr;
  }
  if (compute_tensor_from_sum_degree_rec(T, d, n) != rows)
    kova_error_fatal("row count mismatch", "compute_tensor_from_sum_degree_rec");
  return T;
}

}  // namespace

void kova_basis_set_from_tensor(KovaBasis *B, int index, KovaMatInt *T) {
  if (T == nullptr) return;
  if (!family_registered(index))
    kova_error_fatal("unknown basis family", "kova_basis_set_from_tensor");
  B->nb_func = T->m;
  B->len_T = T->m;
  B->id = index;
  B->nb_variates = T->n;
  std::free(B->func_list);
  B->func_list = nullptr;
  B->len_func_list = 0;
  if (B->T != T) kova_mat_int_free(&B->T);
  kova_sp_mat_int_free(&B->SpT);
  if (B->isreduced == 1) {
    std::free(B->center);
    std::free(B->scale);
    B->center = nullptr;
    B->scale = nullptr;
    B->isreduced = 0;
  }
  B->T = T;
  B->SpT = kova_sp_mat_int_create_from_mat(T);
  if (B->SpT == nullptr) kova_error_fatal("allocation failure", "kova_basis_set_from_tensor");
  const KovaBasisType &e = KovaBasisTypeTab[index];
  B->label = e.label;
  B->f = e.f;
  B->Df = e.Df;
  B->D2f = e.D2f;
}

KovaBasis *kova_basis_create_from_tensor(int index, KovaMatInt *T) {
  if (T == nullptr) return nullptr;
  return install_new(index, T);
}

KovaBasis *kova_basis_create(int index, int nb_func, int nb_variates) {
  if (nb_variates < 1 || nb_func < 1 || !fits(nb_func, nb_variates)) return nullptr;
  KovaMatInt *T = nullptr;
  try {
    T = tensor_from_rows(compute_tensor(nb_func, nb_variates), nb_variates);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  return install_or_free(index, T);
}

KovaBasis *kova_basis_create_from_degree(int index, int degree, int nb_variates) {
  if (nb_variates < 1) abort_no_variates();
  if (degree < 0) return nullptr;
  KovaMatInt *T = sum_degree_tensor(degree, nb_variates);
  return install_or_free(index, T);
}

KovaBasis *kova_basis_create_from_prod_degree(int index, int degree, int nb_variates) {
  if (nb_variates < 1) abort_no_variates();
  if (degree < 0 || degree == INT_MAX) return nullptr;
  KovaMatInt *T = nullptr;
  try {
    if (!fits(count_prod_degree(degree, nb_variates), nb_variates)) return nullptr;
    const ProdList list = compute_tensor_from_degree_function(degree, nb_variates);
    T = tensor_from_rows(list.rows, nb_variates);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  return install_or_free(index, T);
}

KovaBasis *kova_basis_create_from_hyperbolic_degree(int index, double degree, double q,
                                                    int nb_variates) {
  if (nb_variates < 1) abort_no_variates();
  // A hyperbolic cross needs a finite non-negative degree and a positive q.
  if (!(degree >= 0.0) || !(degree <= INT_MAX) || !(q > 0.0) || !std::isfinite(q)) return nullptr;
  const int c = static_cast<int>(std::ceil(degree));
  KovaMatInt *T = sum_degree_tensor(c, nb_variates);
  if (T == nullptr) return nullptr;
  const double bound = std::pow(degree, q);
  const int n = nb_variates;
  int kept = 0;
  for (int r = 0; r < T->m; r++) {
    const int *row = &T->array[static_cast<std::size_t>(r) * n];
    double s = 0.0;
    for (int j = 0; j < n; j++) s += std::pow(static_cast<double>(row[j]), q);
    if (s <= bound) {
      int *dst = &T->array[static_cast<std::size_t>(kept) * n];
      for (int j = 0; j < n; j++) dst[j] = row[j];
      kept++;
    }
  }
  // The all-zero row is always kept, so the tensor never becomes empty.
  kova_mat_int_resize(T, kept, n);
  return install_or_free(index, T);
}

void kova_basis_add_elt(KovaBasis *B, const KovaVectInt *d) {
  if (B->T == nullptr || d->size != B->nb_variates) {
    kova_error_soft("size mismatch", "kova_basis_add_elt");
    return;
  }
  kova_mat_int_add_row(B->T, B->len_T, d);
  kova_sp_mat_int_add_row(B->SpT, B->len_T, d);
  B->len_T++;
  B->nb_func++;
}

void kova_basis_del_elt_i(KovaBasis *B, int i) {
  if (B->T == nullptr || i < 0 || i >= B->len_T) {
    kova_error_soft("index out of range", "kova_basis_del_elt_i");
    return;
  }
  kova_mat_int_del_row(B->T, i);
  kova_sp_mat_int_del_row(B->SpT, i);
  B->len_T--;
  B->nb_func--;
}

void kova_basis_del_elt(KovaBasis *B, const KovaVectInt *d) {
  if (B->T == nullptr) return;
  for (int i = 0; i < B->len_T; i++) {
    const KovaVectInt row = kova_vect_int_wrap_mat_row(B->T, i);
    if (kova_vect_int_eq(&row, d)) {
      kova_basis_del_elt_i(B, i);
      return;
    }
  }
}
