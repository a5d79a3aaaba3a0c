#include "kova_linprog.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <lpsolve/lp_lib.h>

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

// Lower bound as lp_solve takes it: minus infinity for -inf, the value
// itself otherwise (+inf stays +inf, which lp_solve clips to its own
// infinity, so the programme is reported infeasible rather than made free).
double lower_bound_value(double v) { return (std::isinf(v) && v < 0) ? kLpMinusInfinity : v; }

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
      case INFEASIBLE: msg = "The model is infeasible.\n"; break;
      case UNBOUNDED: msg = "The model is unbounded.\n"; break;
      case DEGENERATE: msg = "The model is degenerative.\n"; break;
      case NUMFAILURE: msg = "A numerical failure was encoutered.\n"; break;
      case NOMEMORY: msg = "LPSolve ran out of memory.\n"; break;
      default: break;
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
      if (!std::isinf(x_max->array[i])) set_upbo(lp, i + 1, x_max->array[i]);
  return solve_and_release(lp, n, debug, x, value);
}
