// Linear programmes over lp_solve: minimise c'x subject to A_le x <= b_le,
// A_eq x = b_eq and bounds on the variables. Both entry points return 0 when
// an optimum was found (x resized to n and filled, *value set), else 1.
#ifndef KOVA_LINPROG_H
#define KOVA_LINPROG_H

#include "kova/kova_matrix.h"
#include "kova/kova_sparse.h"
#include "kova/kova_vector.h"

// Bounds: a variable without one has lower bound 0 and no upper bound. A
// lower bound of -inf makes the variable free below; +inf cannot be met (the
// programme is infeasible). An upper bound of +inf is no bound; -inf cannot
// be met; 0 is a bound like any other. Constraint blocks whose column count
// differs from the number of variables, missing right-hand sides and bound
// indices outside the variables return 1 (with the library's message when
// messages are on).
//
// Dense form. A_le / A_eq may be null (no such rows); x_min / x_max may be
// null; their entry i bounds variable i.
// debug 1 switches lp_solve's debug mode on; any non-zero value prints the
// model before solving.
int kova_optim_linprog(const KovaVect *c, const KovaMat *A_le, const KovaVect *b_le,
                       const KovaMat *A_eq, const KovaVect *b_eq, const KovaVect *x_min,
                       const KovaVect *x_max, int debug, KovaVect *x, double *value);

// Sparse form: the objective is the n x 1 sparse column c (n variables); the
// bounds are given for the listed variables only: x_min[k] bounds variable
// index_min[k], x_max[k] variable index_max[k] (0-based).
int kova_optim_linprog_sp(const KovaSpMat *c, const KovaSpMat *A_le, const KovaVect *b_le,
                          const KovaSpMat *A_eq, const KovaVect *b_eq, const KovaVectInt *index_min,
                          const KovaVect *x_min, const KovaVectInt *index_max,
                          const KovaVect *x_max, int debug, KovaVect *x, double *value);

#endif
