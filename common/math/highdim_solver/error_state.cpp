/*
 * Keeps the error state and the convergence test shared by the solvers in file-level variables, so
 * one state serves the whole process. An error stays recorded until it is replaced or reset, and
 * while it stands RTCResult tells an iteration to stop. The names stored with an error are private
 * copies, released on the next error or reset.
 */
#include "common/math/highdim_solver/error_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int LASErrId = LASOK;
char *LASProcName = nullptr;
// False when LASProcName points to the constant fallback text, which must not be passed to free.
bool LASProcNameOwned = false;
char *LASObjectName[3] = {nullptr, nullptr, nullptr};

double RTCEps = 1e-8;
RTCAuxProcType RTCAuxProc = nullptr;
int LastNoIter = 0;
double LastAcc = 0.0;

const char *const UnknownProc = "(procedure unknown)";

// Indexed by the error number; entry 0 is a placeholder, as the writer prints only 1 to 13.
const char *const LASMessage[] = {
    "",
    "Not enough memory is available.\n",
    "L-value parameter is expected.\n",
    "Objects have incompatible dimensions.\n",
    "Indices are out of range.\n",
    "Some elements are stored in lower triangular part of a symmetric matrix.\n",
    "Matrices can not be combined.\n",
    "Inverse multiplication can not be carried out.\n",
    "Matrix elements are not sorted.\n",
    "Zero elements in matrix diagonal are not allowed.\n",
    "Factorization produces zero pivot elements.\n",
    "Matrix has structure which is not allowed for ILU factorization.\n",
    "Iterative solver fails.\n",
    "Termination by an user break.\n"};

char *CopyText(const char *s) {
  const size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

void ReleaseNames() {
  if (LASProcName && LASProcNameOwned) std::free(LASProcName);
  LASProcName = nullptr;
  LASProcNameOwned = false;
  for (char *&n : LASObjectName) {
    std::free(n);
    n = nullptr;
  }
}

}  // namespace

void LASError(int ErrId, const char *ProcName, const char *Object1Name, const char *Object2Name,
              const char *Object3Name) {
  LASErrId = ErrId;
  // The old names are freed before the new ones are copied, so the arguments must not point into
  // the stored names.
  ReleaseNames();
  char *p = ProcName ? CopyText(ProcName) : nullptr;
  if (p) {
    LASProcName = p;
    LASProcNameOwned = true;
  } else {
    // Reached for a null name and also when the copy cannot be allocated, so an out-of-memory
    // error can still be reported.
    LASProcName = const_cast<char *>(UnknownProc);
    LASProcNameOwned = false;
  }
  const char *names[3] = {Object1Name, Object2Name, Object3Name};
  for (int k = 0; k < 3; k++)
    if (names[k] && names[k][0] != '\0') LASObjectName[k] = CopyText(names[k]);
}

// Changes the number only; names from an earlier error stay.
void LASBreak() { LASErrId = LASUserBreak; }

int LASResult() { return LASErrId; }

void LASReset() {
  LASErrId = LASOK;
  ReleaseNames();
}

void WriteLASErrDescr(FILE *File) {
  if (LASErrId == LASOK || !File) return;
  if (LASProcName) {
    std::fprintf(File, "in %s", LASProcName);
    // Chooses the separator, giving for example "in GetMinEigenval for A:" or, with two objects,
    // "for A, B:".
    bool first = true;
    for (const char *n : LASObjectName) {
      if (!n) continue;
      std::fprintf(File, first ? " for %s" : ", %s", n);
      first = false;
    }
    std::fputs(":", File);
  }
  std::fputs("\n", File);
  if (LASErrId >= 1 && LASErrId <= 13) std::fputs(LASMessage[LASErrId], File);
}

void SetRTCAccuracy(double Eps) { RTCEps = Eps; }
void SetRTCAuxProc(RTCAuxProcType AuxProc) { RTCAuxProc = AuxProc; }

int RTCResult(int Iter, double rNorm, double bNorm, int IterId) {
  if (LASErrId != LASOK) return 1;
  int stop;
  // With Eps = 1e-8 and bNorm = 200 the residual must fall below 2e-6. For bNorm = 0 this strict
  // test cannot succeed, so the next branch asks whether rNorm is negligible beside 1.
  if (rNorm < RTCEps * bNorm)
    stop = 1;
  else if (LASIsZero(bNorm))
    stop = std::fabs((1.0 + rNorm) - 1.0) < LASUnitTolerance ? 1 : 0;
  else
    stop = 0;
  LastNoIter = Iter;
  LastAcc = LASIsZero(bNorm) ? 1.0 : rNorm / bNorm;
  // Called after the values are stored, so the callback can read them through the getters; stop is
  // already decided.
  if (RTCAuxProc) RTCAuxProc(Iter, rNorm, bNorm, IterId);
  return stop;
}

int GetLastNoIter() { return LastNoIter; }
double GetLastAccuracy() { return LastAcc; }
