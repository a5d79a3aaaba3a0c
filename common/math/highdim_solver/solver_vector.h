// Vectors of the sparse iterative solver library: named arrays of doubles
// indexed from 1 to Dim (element 0 is unused), with a lazy scale factor, a lock
// count and a Persistent or Temporary kind.
//
// Persistent vectors are records owned by their creator (V_Constr / V_Destr).
// Temporary vectors are heap records made by the operations of
// solver_operations.h; every operation locks its vector arguments on entry and
// unlocks them on the way out, which releases a Temporary that is passed on.
// A Temporary that is never passed on is released with V_Unlock.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SOLVER_VECTOR_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SOLVER_VECTOR_H

#include <cstddef>

#include "common/math/highdim_solver/error_state.h"

enum InstanceType { Persistent = 0, Temporary = 1 };

struct Vector {
  char *Name;
  size_t Dim;
  int Kind;  // InstanceType
  int Locks;
  double Factor;  // component i is Factor * Cmp[i]
  int OwnsCmp;
  double *Cmp;  // Dim + 1 doubles, Cmp[0] unused
};

void V_Constr(Vector *V, const char *Name, size_t Dim, InstanceType Kind, int OwnsCmp);
void V_Destr(Vector *V);
void V_SetName(Vector *V, const char *Name);
const char *V_GetName(Vector *V);
size_t V_GetDim(Vector *V);
void V_SetCmp(Vector *V, size_t i, double Val);
void V_AddCmp(Vector *V, size_t i, double Val);
// The stored component (Factor not applied).
double V_GetCmp(Vector *V, size_t i);
void V_SetAllCmp(Vector *V, double Val);
// Components from the platform's pseudo-random generator, in [0, 1).
void V_SetRndCmp(Vector *V);
void V_Lock(Vector *V);
void V_Unlock(Vector *V);

// Copy of a text with malloc, or null.
char *LASCopyName(const char *Name);

// Component storage of a vector of dimension Dim (Dim + 1 doubles, contents
// undefined), or null; and its release. Used by the library for every vector
// that owns its components: released blocks are kept for reuse (see
// solver_vector.cpp), so a block must go back through LASFreeCmp with the
// Dim it was obtained for.
double *LASAllocCmp(size_t Dim);
void LASFreeCmp(double *Cmp, size_t Dim);

#endif
