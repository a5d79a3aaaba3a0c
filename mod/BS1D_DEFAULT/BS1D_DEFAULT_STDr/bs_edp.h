// Library helpers beside the counterparty-risk methods: the set-up and
// release of a one-dimensional Black-Scholes finite-difference problem
// u_t + a u_xx + b u_x - rho u = 0 on a uniform grid (theta scheme, optional
// upwinding, two kinds of end rows), and the factorisation of a cubic-spline
// system.
#ifndef QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_STDR_BS_EDP_H
#define QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_STDR_BS_EDP_H

#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"

// Coefficients of one time level: interior lower, diagonal and upper
// entries, the first row (diagonal, upper) and the last row (lower,
// diagonal).
struct BsEdpLevel {
  double lower, diag, upper;
  double first_diag, first_upper;
  double last_lower, last_diag;
};

struct BS_EDP {
  int Nt, Nx;
  double *x;      // uniform space grid, Nx nodes (caller-owned)
  double *aux;    // second array (caller-owned)
  bool boundary;  // boundary flag, kept for the caller
  double dt, dx, T, theta;
  double b, a, rho;  // convection, diffusion, discount
  bool upwind;
  double upwind_threshold;
  bool zero_slope;            // end rows: zero slope (true) or one-sided convection
  double *aux2;               // third array (caller-owned)
  KovaTridiagMat *M;          // the level solved for, Nx x Nx
  KovaTridiagMatLU *LU;       // its factor
  KovaVect *work1, *work2;    // Nx entries each
  BsEdpLevel implicit_level;  // the rows of M
  BsEdpLevel explicit_level;  // the rows of the other level
  int status;                 // 0, or the error index of a failed set-up
};

// The problem's inputs: sizes, the grid and the caller's arrays, the theta
// weight, the horizon, the coefficients and the choices of rows.
struct BsEdpInputs {
  int Nt, Nx;
  double *x, *aux;
  double theta, T;
  double b, a, rho;  // convection, diffusion, discount
  bool upwind;
  double upwind_threshold;
  bool boundary;
  double *aux2;
  bool zero_slope;
};

// Stores the inputs, creates the matrix, its factor and the two vectors,
// computes the coefficients, fills the matrix and factorises it. With
// Nx < 2 or Nt < 1 nothing is created and status is COMPUTATION_FAILED.
BS_EDP Create_BS_EDP(const BsEdpInputs &in);
// Frees the matrix, its factor and the two vectors.
void EDP_Distruggi(BS_EDP &edp);

// Cubic-spline system of size n + 1: interval lengths h[0 .. n], main
// diagonal values diag[0 .. n], the matrix and its factor (caller-created,
// size n + 1) and the not-a-knot end condition flag.
struct Spline {
  double *h;
  double *diag;
  KovaTridiagMat *M;
  int n;
  int not_a_knot;
  KovaTridiagMatLU *LU;
};

// Fills the spline matrix (off-diagonals h[i + 1], main diagonal diag, the
// not-a-knot corrections of the end rows when the flag is set) and
// factorises it. Returns the factorisation's status (0 on success).
int Spline_Set_LU(Spline s);

#endif
