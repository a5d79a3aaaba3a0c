// Sparse matrices of the sparse iterative solver library.
//
// QMatrix is square, stored as one list of entries per row (ByRows) or per
// column (ByColumns), general or symmetric (then only the upper triangle,
// diagonal included, is stored). It carries one scale factor per part, so that
// the represented matrix is DiagFactor D + UpperFactor U + LowerFactor L; the
// lazy views of solver_operations.h (diagonal, triangles, transpose, sums,
// multiples) share the storage and the derived data (sorted flag, diagonal
// pointers and reciprocals, incomplete factor, null vectors) through pointers.
//
// Matrix is rectangular with a single scale factor.
//
// Build order: construct, Q_SetLen for every list, Q_SetEntry for every entry,
// optionally Q_SetKer. The first product or solve sorts the lists and builds
// the diagonal data. Indices are 1-based.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SPARSE_MATRIX_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SPARSE_MATRIX_H

#include <cstddef>

#include "common/math/highdim_solver/error_state.h"
#include "common/math/highdim_solver/solver_vector.h"

enum ElOrderType { ByRows = 0, ByColumns = 1 };

struct Entry {
  size_t Pos;  // column in a row list, row in a column list
  double Val;
};

// The zero entry: initial content of new entries and stand-in for a missing
// diagonal entry.
extern Entry ZeroEl;

typedef struct QMatrix QMatrix;

// Preconditioner: sets y = M^-1 c for its approximation M of A, returns y.
typedef Vector *(*PrecondProcType)(QMatrix *A, Vector *y, Vector *c, double Omega);

// Cached eigenvalue estimates of a matrix (eigenvalues.h).
struct EigenvalInfoType {
  double MinEigenval;
  double MaxEigenval;
  PrecondProcType Precond;
  double Omega;
};

struct QMatrix {
  char *Name;
  size_t Dim;
  int Symmetry;
  int ElOrder;  // ElOrderType
  int Kind;     // InstanceType
  int Locks;
  double DiagFactor, UpperFactor, LowerFactor;
  int OwnsEl;
  size_t *Len;
  Entry **El;
  int *Sorted;
  int *DiagBuilt;
  Entry **DiagEl;
  int *DiagMissing;
  double *InvDiagEl;
  int RightKerConst;
  double *RightKer;
  int LeftKerConst;
  double *LeftKer;
  EigenvalInfoType *EigenvalInfo;
  int *ILUReady;
  QMatrix *ILU;
};

void Q_Constr(QMatrix *Q, const char *Name, size_t Dim, int Symmetry, ElOrderType ElOrder,
              InstanceType Kind, int OwnsEl);
void Q_Destr(QMatrix *Q);
void Q_SetName(QMatrix *Q, const char *Name);
const char *Q_GetName(QMatrix *Q);
size_t Q_GetDim(QMatrix *Q);
int Q_GetSymmetry(QMatrix *Q);
ElOrderType Q_GetElOrder(QMatrix *Q);
// New list i of Len entries, each ZeroEl. Marks the lists unsorted and the
// diagonal data unbuilt.
void Q_SetLen(QMatrix *Q, size_t i, size_t Len);
size_t Q_GetLen(QMatrix *Q, size_t i);
void Q_SetEntry(QMatrix *Q, size_t i, size_t k, size_t Pos, double Val);
size_t Q_GetPos(QMatrix *Q, size_t i, size_t k);
double Q_GetVal(QMatrix *Q, size_t i, size_t k);
void Q_AddVal(QMatrix *Q, size_t i, size_t k, double Val);
// Element (Row, Clm) of the represented matrix (factors applied).
double Q_GetEl(QMatrix *Q, size_t Row, size_t Clm);
void Q_SortEl(QMatrix *Q);
void Q_AllocInvDiagEl(QMatrix *Q);
// Right (and, for a general matrix, left) null vectors.
void Q_SetKer(QMatrix *Q, Vector *RightKer, Vector *LeftKer);
int Q_KerDefined(QMatrix *Q);
EigenvalInfoType **Q_EigenvalInfo(QMatrix *Q);
void Q_Lock(QMatrix *Q);
void Q_Unlock(QMatrix *Q);

struct Matrix {
  char *Name;
  size_t RowDim, ClmDim;
  int ElOrder;  // ElOrderType
  int Kind;     // InstanceType
  int Locks;
  double Factor;
  int OwnsEl;
  size_t *Len;
  Entry **El;
  int *Sorted;
};

void M_Constr(Matrix *M, const char *Name, size_t RowDim, size_t ClmDim, ElOrderType ElOrder,
              InstanceType Kind, int OwnsEl);
void M_Destr(Matrix *M);
void M_SetName(Matrix *M, const char *Name);
const char *M_GetName(Matrix *M);
size_t M_GetRowDim(Matrix *M);
size_t M_GetClmDim(Matrix *M);
ElOrderType M_GetElOrder(Matrix *M);
void M_SetLen(Matrix *M, size_t i, size_t Len);
size_t M_GetLen(Matrix *M, size_t i);
void M_SetEntry(Matrix *M, size_t i, size_t k, size_t Pos, double Val);
size_t M_GetPos(Matrix *M, size_t i, size_t k);
double M_GetVal(Matrix *M, size_t i, size_t k);
void M_AddVal(Matrix *M, size_t i, size_t k, double Val);
// Stored value of element (Row, Clm), Factor not applied; 0 when absent.
double M_GetEl(Matrix *M, size_t Row, size_t Clm);
void M_SortEl(Matrix *M);
void M_Lock(Matrix *M);
void M_Unlock(Matrix *M);

#endif
