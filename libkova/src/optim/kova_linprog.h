// Linear programmes over lp_solve: minimise c'x subject to A_le x <= b_le,
// A_eq x = b_eq and bounds on the variables. Both entry points return 0 when
// an optimum was found (x resized to n and filled, *value set), else 1.
#ifndef KOVA_LINPROG_H
#define KOVA_LINPROG_H

#include "kova_matrix.h"
#include "kova_vector.h"

// Dense form. A_le / A_eq may be null (no such rows); x_min / x_max may be
// null (lower bound 0, no upper bound). An infinite x_max entry means no
// upper bound; x_min entries of -inf make the variable free below.
// debug 1 switches lp_solve's debug mode on; any non-zero value prints the
// model before solving.
int kova_optim_linprog(const KovaVect *c, const KovaMat *A_le, const KovaVect *b_le,
                       const KovaMat *A_eq, const KovaVect *b_eq, const KovaVect *x_min,
                       const KovaVect *x_max, int debug, KovaVect *x, double *value);

#endif
