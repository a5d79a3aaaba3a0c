// Function records handed to the numerical kits (quadrature, roots, ODE,
// Laplace inversion, solvers). A kit calls back through the record as often
// as it needs; the record and its params are only read.
#ifndef KOVA_FUNC_H
#define KOVA_FUNC_H

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Real function of one real variable: function(x, params).
typedef struct {
  double (*function)(double x, void *params);
  void *params;
} KovaFunc;

// The same function evaluated at n points at once: y[i] = f(x[i]).
typedef struct {
  void (*function)(const double *x, double *y, int n, void *params);
  void *params;
} KovaFuncVec;

// Real function with its derivative: function(x, &f, &df, params).
typedef struct {
  void (*function)(double x, double *f, double *df, void *params);
  void *params;
} KovaFuncDeriv;

// Real function of two real variables: function(x, y, params).
typedef struct {
  double (*function)(double x, double y, void *params);
  void *params;
} KovaFunc2D;

// Real function of a vector: function(x, params).
typedef struct {
  double (*function)(const KovaVect *x, void *params);
  void *params;
} KovaFuncRnR;

// Vector function of a vector: function(x, fx, params); handed an empty fx,
// the function sets its size.
typedef struct {
  void (*function)(const KovaVect *x, KovaVect *fx, void *params);
  void *params;
} KovaFuncRnRm;

// Vector function with its Jacobian (row i holds the gradient of F_i).
// DF or FDF may be null.
typedef struct {
  void (*F)(const KovaVect *x, KovaVect *fx, void *params);
  void (*DF)(const KovaVect *x, KovaMat *jac, void *params);
  void (*FDF)(const KovaVect *x, KovaVect *fx, KovaMat *jac, void *params);
  void *params;
} KovaFuncRnRmDeriv;

// Right-hand side of y' = F(t, y): function(neqn, t, y, yp, params) writes
// the neqn derivatives into yp.
typedef struct {
  void (*function)(int neqn, double t, const double *y, double *yp, void *params);
  int neqn;
  void *params;
} KovaODEFunc;

// Complex function of a complex variable: function(s, params).
typedef struct {
  dcomplex (*function)(dcomplex s, void *params);
  void *params;
} KovaCmplxFunc;

#endif
