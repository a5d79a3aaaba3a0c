// What the two Crank-Nicolson schemes for fixed-strike Asian options in the
// reduced variable share: the tridiagonal solver, the matrices of the scheme
// on the moving grid and the read-off of a grid function.
#ifndef QUORVEL_MOD_BS1D_BS1D_PAD_PAD_FD_ASIAN_H
#define QUORVEL_MOD_BS1D_BS1D_PAD_PAD_FD_ASIAN_H

#include <vector>

// Solves the tridiagonal system of rows first .. first + rows - 1:
// lower[i] x[i-1] + diag[i] x[i] + upper[i] x[i+1] = rhs[i] (lower of the
// first row and upper of the last are not read), by Crout factorisation,
// forward and back substitution. work needs the same indices; x receives
// the solution at those rows. A zero pivot gives a non-finite solution.
void inv_Crout(const double *rhs, const double *lower, const double *diag, const double *upper,
               int first, int rows, double *work_l, double *work_u, double *x);

// The Crout factorisation alone of the same system: work_l receives the
// pivots (the diagonal of L, whose lower diagonal is lower) and work_u the
// upper diagonal of the unit upper factor U, at the rows first ..
// first + rows - 1 (work_u of the last row is not written).
void Initinv_Crout(const double *lower, const double *diag, const double *upper, int first,
                   int rows, double *work_l, double *work_u);

// The Crank-Nicolson matrices of the moving-grid scheme: implicit (A) and
// explicit (B) lower, diagonal and upper coefficients of rows i0 + 1 .. top,
// top = n + half, for the reduced equation with carry mu and volatility sigma
// and time step dt (node j standing for (j - i0) steps of the reduced
// variable at the new level and (j - i0 - 1) at the old one). Row top is the
// half cell of the upper end, with its lower neighbour only.
void Construit_Matrices_CN(int i0, double *A_low, double *A_diag, double *A_up, double *B_low,
                           double *B_diag, double *B_up, double mu, double sigma, double dt, int n,
                           int half);

#endif
