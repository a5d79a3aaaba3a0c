// Error state and termination control of the sparse iterative solver library.
//
// Every operation of the library reports a failure by recording an error code,
// the procedure name and up to three object names in one process-wide state;
// while a code is recorded the operations that consult it do nothing and return
// a neutral result. Callers poll LASResult after a sequence of calls and print
// the description with WriteLASErrDescr. The state is only set by the library;
// a top-level caller that starts a new, independent solve clears it with
// LASReset so that an earlier failure does not disable every later solve.
//
// The residual test RTCResult is shared by all iterations: it stops when the
// residual norm is below RTCEps times the right-hand-side norm (strictly).
//
// Nothing here is re-entrant: one solve at a time.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_ERROR_STATE_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_ERROR_STATE_H

#include <cstdio>

// Error codes (LASErrId); the messages are those written by WriteLASErrDescr.
enum LASErrIdType {
  LASOK = 0,
  LASMemAllocErr = 1,  // "Not enough memory is available."
  LASLValErr = 2,      // "L-value parameter is expected."
  LASDimErr = 3,       // "Objects have incompatible dimensions."
  LASRangeErr = 4,     // "Indices are out of range."
  LASSymStorErr = 5,   // "Some elements are stored in lower triangular part of a symmetric matrix."
  LASMatrCombErr = 6,  // "Matrices can not be combined."
  LASMulInvErr = 7,    // "Inverse multiplication can not be carried out."
  LASElNotSortedErr = 8,  // "Matrix elements are not sorted."
  LASZeroInDiagErr = 9,   // "Zero elements in matrix diagonal are not allowed."
  LASZeroPivotErr = 10,   // "Factorization produces zero pivot elements."
  LASILUStructErr = 11,   // "Matrix has structure which is not allowed for ILU factorization."
  LASBreakdownErr = 12,   // "Iterative solver fails."
  LASUserBreak = 13       // "Termination by an user break."
};

// Iteration identifiers passed to RTCResult and on to the auxiliary hook.
enum LASIterIdType {
  JacobiIterId = 0,
  SORForwIterId = 1,
  SORBackwIterId = 2,
  SSORIterId = 3,
  ChebyshevIterId = 4,
  CGIterId = 5,
  CGNIterId = 6,
  GMRESIterId = 7,
  BiCGIterId = 8,
  QMRIterId = 9,
  CGSIterId = 10,
  BiCGSTABIterId = 11,
  MGIterId = 12,
  NestedMGIterId = 13,
  MGPCGIterId = 14,
  BPXPCGIterId = 15
};

// A magnitude below this counts as zero (ten times the smallest normal double).
constexpr double LASZeroThreshold = 2.2250738585072014e-307;
// A value closer to 1 than this counts as 1 (ten times the double epsilon).
constexpr double LASUnitTolerance = 2.220446049250313e-15;

inline bool LASIsZero(double x) { return (x < 0 ? -x : x) < LASZeroThreshold; }
inline bool LASIsOne(double x) {
  const double d = x - 1.0;
  return (d < 0 ? -d : d) < LASUnitTolerance;
}

// Hook called by every termination test: (iteration number, residual norm,
// right-hand-side norm, iteration identifier). Its result is not used.
typedef void (*RTCAuxProcType)(int, double, double, int);

// Records an error; proc is required, each object name may be null or empty.
void LASError(int ErrId, const char *ProcName, const char *Object1Name, const char *Object2Name,
              const char *Object3Name);
// Records code 13, keeping the names of an earlier error.
void LASBreak();
// The current error code (0: no error).
int LASResult();
// Clears the error code and the recorded names.
void LASReset();
// Writes "in <proc> for <names>:" and the message of the current error;
// nothing when no error is recorded.
void WriteLASErrDescr(FILE *File);

void SetRTCAccuracy(double Eps);
// Null removes the hook.
void SetRTCAuxProc(RTCAuxProcType AuxProc);
// 1 when the iteration is to stop, 0 to go on.
int RTCResult(int Iter, double rNorm, double bNorm, int IterId);
int GetLastNoIter();
double GetLastAccuracy();

#endif
