// Triangular solves of MulInv_QV in dependency-level order (library-internal).
//
// A substitution x_i = (f v_i - g sum_p a_ip x_p) / (d a_ii) needs only the
// x_p of the rows it depends on, so rows whose dependencies are all known can
// be computed in any order: here they go level by level (a row's level is one
// more than the highest level it depends on). Within a level the rows are
// independent, so their computations overlap in the processor instead of
// forming one chain of dependent divisions. Every x_i is computed with the same
// operations in the same order as a row-by-row substitution, so the results
// are identical.
//
// The order and the positions of the needed entries of every row are kept per
// list storage (the El array shared by a matrix and its views) and direction,
// and dropped when the storage changes: Q_SetLen, Q_Destr and a Q_SetEntry
// that moves an entry of sorted lists call LASForgetSolveOrders (lists are
// sorted only after a Q_SetLen, before any order exists). Values, including
// the reciprocals of the diagonal, are read from the storage at every solve,
// so Q_AddVal and Q_SetEntry on values need nothing.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_TRIANGULAR_SOLVE_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_TRIANGULAR_SOLVE_H

#include "common/math/highdim_solver/sparse_matrix.h"

// Solves with the lower (lower) or upper triangle of the stored matrix of Q
// and its diagonal: for every row i,
//   x_i = (f v_i - g t_i) * inv_i / d,
// t_i the sum of a x_p over the entries of the triangle in row i, in the order
// of a row-form or column-form substitution (rowForm: list i holds row i).
// inv is Q's InvDiagEl. False when the order could not be built (out of
// memory); nothing is written then.
bool LASLevelSolve(QMatrix *Q, bool lower, bool rowForm, const double *v, double f, double g,
                   double d, double *x);

// Drops the kept orders of a list storage (El of a QMatrix); cheap when none
// is kept.
void LASForgetSolveOrders(Entry **El);

#endif
