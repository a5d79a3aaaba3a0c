#include "kova/kova_linprog.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <lpsolve/lp_lib.h>

#include "kova/kova_object.h"

namespace {

// lp_solve's value for minus infinity.
constexpr double kLpMinusInfinity = -1e30;

// Creates the model; null after printing the message when it cannot.
lprec *new_model(int rows, int cols, int debug) {
  lprec *lp = make_lp(rows, cols);
  if (lp == nullptr) {
    std::puts("Cannot allocate a linear programming problem.");
    return nullptr;
  }
  set_verbose(lp, 3);
  if (debug == 1) set_debug(lp, TRUE);
  return lp;
}

// Lower bound as lp_solve takes it: minus infinity for -inf (free below),
// the value itself otherwise. +inf never gets here (see unmeetable_bound).
double lower_bound_value(double v) { return (std::isinf(v) && v < 0) ? kLpMinusInfinity : v; }

// Upper bound: +inf is no bound and is skipped; -inf never gets here.
bool has_upper_bound(double v) { return !(std::isinf(v) && v > 0); }

// "x >= +inf" or "x <= -inf" cannot be met: the programme is infeasible. It
// is reported as such before lp_solve sees it, so that neither bound turns
// into "free" nor into an infinite optimum.
bool unmeetable_bound(const KovaVect *x_min, const KovaVect *x_max) {
  if (x_min != nullptr)
    for (int i = 0; i < x_min->size; i++)
      if (std::isinf(x_min->array[i]) && x_min->array[i] > 0) return true;
  if (x_max != nullptr)
    for (int i = 0; i < x_max->size; i++)
      if (std::isinf(x_max->array[i]) && x_max->array[i] < 0) return true;
  return false;
}

int report_infeasible() {
  std::fputs("The model is infeasible.\n", stderr);
  return 1;
}

// Right-hand sides present for every row of a constraint block.
bool rhs_fits(int rows, const KovaVect *b) {
  return rows == 0 || (b != nullptr && b->size >= rows);
}

int dimension_error(const char *func) {
  kova_error_soft("dimension mismatch", func);
  return 1;
}

// Solves, reports a failed status and releases the model.
int solve_and_release(lprec *lp, int n, int debug, KovaVect *x, double *value) {
  if (debug != 0) print_lp(lp);
  int status = solve(lp);
  // Without constraint rows lp_solve reports an unbounded programme as an
  // optimum at its own infinity: report it as unbounded.
  if (status == OPTIMAL && std::fabs(get_objective(lp)) >= get_infinite(lp)) status = UNBOUNDED;
  if (status == OPTIMAL) {
    kova_vect_resize(x, n);
    get_variables(lp, x->array);
    *value = get_objective(lp);
  } else {
    const char *msg = nullptr;
    switch (status) {
      case INFEASIBLE:
        msg = "The model is infeasible.\n";
        break;
      case UNBOUNDED:
        msg = "The model is unbounded.\n";
        break;
      case DEGENERATE:
        msg = "The model is degenerative.\n";
        break;
      case NUMFAILURE:
        msg = "A numerical failure was encoutered.\n";
        break;
      case NOMEMORY:
        msg = "LPSolve ran out of memory.\n";
        break;
      default:
        break;
    }
    if (msg != nullptr) std::fputs(msg, stderr);
  }
  delete_lp(lp);
  return status == OPTIMAL ? 0 : 1;
}

}  // namespace

int kova_optim_linprog(const KovaVect *c, const KovaMat *A_le, const KovaVect *b_le,
                       const KovaMat *A_eq, const KovaVect *b_eq, const KovaVect *x_min,
                       const KovaVect *x_max, int debug, KovaVect *x, double *value) {
  const int m_le = A_le != nullptr ? A_le->m : 0;
  const int m_eq = A_eq != nullptr ? A_eq->m : 0;
  const int n = c->size;
  if ((A_le != nullptr && (A_le->n != n || !rhs_fits(m_le, b_le))) ||
      (A_eq != nullptr && (A_eq->n != n || !rhs_fits(m_eq, b_eq))))
    return dimension_error("kova_optim_linprog");
  if (unmeetable_bound(x_min, x_max)) return report_infeasible();
  lprec *lp = new_model(m_le + m_eq, n, debug);
  if (lp == nullptr) return 1;
  // lp_solve reads dense rows from index 1: hand it copies with a dummy
  // entry in front.
  std::vector<REAL> row(static_cast<std::size_t>(n) + 1, 0.0);
  for (int j = 0; j < n; j++) row[j + 1] = c->array[j];
  set_obj_fnex(lp, n, row.data(), nullptr);
  auto add_rows = [&](const KovaMat *A, const KovaVect *b, int first_row, int type) {
    for (int i = 0; i < A->m; i++) {
      for (int j = 0; j < n; j++) row[j + 1] = A->array[i * A->n + j];
      set_rowex(lp, first_row + i, n, row.data(), nullptr);
      set_constr_type(lp, first_row + i, type);
      set_rh(lp, first_row + i, b->array[i]);
    }
  };
  if (A_le != nullptr) add_rows(A_le, b_le, 1, LE);
  if (A_eq != nullptr) add_rows(A_eq, b_eq, m_le + 1, EQ);
  if (x_min != nullptr)
    for (int i = 0; i < x_min->size; i++)
      if (x_min->array[i] != 0.0) set_lowbo(lp, i + 1, lower_bound_value(x_min->array[i]));
  if (x_max != nullptr)
    for (int i = 0; i < x_max->size; i++)
      if (has_upper_bound(x_max->array[i])) set_upbo(lp, i + 1, x_max->array[i]);
  return solve_and_release(lp, n, debug, x, value);
}

namespace {

// Number of stored entries (an empty matrix may have no row-start array).
int stored(const KovaSpMat *A) { return (A->m > 0 && A->I != nullptr) ? A->I[A->m] : 0; }

// Every stored column of a sparse constraint block names a variable, and
// every row has its right-hand side.
bool sparse_block_fits(const KovaSpMat *A, const KovaVect *b, int n) {
  if (A == nullptr) return true;
  if (!rhs_fits(A->m, b)) return false;
  for (int k = 0; k < stored(A); k++)
    if (A->J[k] < 0 || A->J[k] >= n) return false;
  return true;
}

// Listed bounds: one index per value, each naming a variable.
bool bound_list_fits(const KovaVectInt *index, const KovaVect *values, int n) {
  if (values == nullptr) return true;
  if (index == nullptr || index->size < values->size) return false;
  for (int k = 0; k < values->size; k++)
    if (index->array[k] < 0 || index->array[k] >= n) return false;
  return true;
}

// 1-based column numbers of the stored entries of A.
std::vector<int> column_numbers(const KovaSpMat *A) {
  std::vector<int> col;
  if (A == nullptr) return col;
  col.resize(static_cast<std::size_t>(stored(A)));
  for (std::size_t k = 0; k < col.size(); k++) col[k] = A->J[k] + 1;
  return col;
}

}  // namespace

int kova_optim_linprog_sp(const KovaSpMat *c, const KovaSpMat *A_le, const KovaVect *b_le,
                          const KovaSpMat *A_eq, const KovaVect *b_eq, const KovaVectInt *index_min,
                          const KovaVect *x_min, const KovaVectInt *index_max,
                          const KovaVect *x_max, int debug, KovaVect *x, double *value) {
  const int n = c->m;
  const int m_le = A_le != nullptr ? A_le->m : 0;
  const int m_eq = A_eq != nullptr ? A_eq->m : 0;
  if (!sparse_block_fits(A_le, b_le, n) || !sparse_block_fits(A_eq, b_eq, n) ||
      !bound_list_fits(index_min, x_min, n) || !bound_list_fits(index_max, x_max, n))
    return dimension_error("kova_optim_linprog_sp");
  if (unmeetable_bound(x_min, x_max)) return report_infeasible();

  // Column numbers: the objective's come from the rows of its entries.
  std::vector<int> col_c(static_cast<std::size_t>(stored(c)));
  for (int i = 0; i < c->m; i++)
    for (int k = c->I[i]; k < c->I[i + 1]; k++) col_c[k] = i + 1;
  std::vector<int> col_le = column_numbers(A_le), col_eq = column_numbers(A_eq);

  lprec *lp = new_model(m_le + m_eq, n, debug);
  if (lp == nullptr) return 1;
  // Without column numbers lp_solve would read a full dense row, so an empty
  // row is handed with a valid (unread) column array.
  int no_col = 1;
  REAL no_value = 0.0;
  auto set_sparse = [&](int count, REAL *values, int *cols, auto &&setter) {
    if (count == 0)
      setter(0, &no_value, &no_col);
    else
      setter(count, values, cols);
  };
  set_sparse(static_cast<int>(col_c.size()), c->array, col_c.data(),
             [&](int k, REAL *v, int *j) { set_obj_fnex(lp, k, v, j); });
  auto add_rows = [&](const KovaSpMat *A, std::vector<int> &col, const KovaVect *b, int first_row,
                      int type) {
    for (int i = 0; i < A->m; i++) {
      const int start = A->I[i];
      set_sparse(A->I[i + 1] - start, A->array + start, col.data() + start,
                 [&](int k, REAL *v, int *j) { set_rowex(lp, first_row + i, k, v, j); });
      set_constr_type(lp, first_row + i, type);
      set_rh(lp, first_row + i, b->array[i]);
    }
  };
  if (A_le != nullptr) add_rows(A_le, col_le, b_le, 1, LE);
  if (A_eq != nullptr) add_rows(A_eq, col_eq, b_eq, m_le + 1, EQ);
  if (x_min != nullptr)
    for (int k = 0; k < x_min->size; k++)
      if (x_min->array[k] != 0.0)
        set_lowbo(lp, index_min->array[k] + 1, lower_bound_value(x_min->array[k]));
  // Every listed upper bound is a bound, 0 included.
  if (x_max != nullptr)
    for (int k = 0; k < x_max->size; k++)
      if (has_upper_bound(x_max->array[k])) set_upbo(lp, index_max->array[k] + 1, x_max->array[k]);
  return solve_and_release(lp, n, debug, x, value);
}
