/*
 * Applies Jacobi, SSOR and incomplete-factor preconditioning to a vector through the library's
 * matrix and vector operations. ILUPrecond takes its factor from ILUFactor, which at the first
 * call copies and sorts A's lists and has FactorLists eliminate within that pattern; later calls
 * reuse the stored lists and refresh the name, order and multipliers. Failures are recorded in the
 * library's error state, which NoError reads before the next stage starts.
 */
#include "common/math/highdim_solver/preconditioners.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/math/highdim_solver/solver_operations.h"

namespace {

bool NoError() { return LASResult() == LASOK; }

// Factors the lists of F in place (see ILUFactor). map: position -> local
// number (0 = not numbered); loc: dense local matrix of (nmax + 1)^2 doubles.
void FactorLists(QMatrix *F, const char *AName, std::vector<size_t> &map, std::vector<double> &loc,
                 size_t nmax) {
  const size_t n = F->Dim, w = nmax + 1;
  std::vector<size_t> pos(nmax + 1);
  auto at = [&](size_t r, size_t c) -> double & { return loc[r * w + c]; };
  const bool symRows = F->Symmetry && F->ElOrder == ByRows;
  const bool symmetric = F->Symmetry != 0;
  for (size_t s = 0; s < n && NoError(); s++) {
    const size_t i = symRows ? n - s : s + 1;
    Entry *li = F->El[i];
    const size_t len = F->Len[i];
    // 1. Number the entries of the lower half of list i (upper half of row i
    //    for a symmetric ByRows matrix), the diagonal last.
    size_t m = 0;
    // Relies on sorted lists with the diagonal present, so that i gets the last number. Symmetric
    // ByRows lists are read backwards: positions 2, 5, 7 of list 2 become numbers 3, 2, 1.
    if (!symRows) {
      for (size_t k = 0; k < len; k++)
        if (li[k].Pos <= i) pos[++m] = li[k].Pos;
    } else {
      for (size_t k = len; k-- > 0;)
        if (li[k].Pos >= i) pos[++m] = li[k].Pos;
    }
    for (size_t k = 1; k <= m; k++) map[pos[k]] = k;
    for (size_t r = 1; r <= m; r++)
      for (size_t c = 1; c <= m; c++) at(r, c) = 0.0;
    // 2. Local rows: the numbered part of the lists of the numbered positions.
    for (size_t k = 1; k <= m; k++) {
      const size_t p = pos[k];
      for (size_t e = 0; e < F->Len[p]; e++) {
        // Positions outside the numbering map to 0 and are skipped, so fill outside the pattern is
        // dropped.
        const size_t c = map[F->El[p][e].Pos];
        if (c) at(k, c) = F->El[p][e].Val;
      }
    }
    // Products are divided by the pivot while the stored entries stay unscaled, which is why D~^-1
    // stands in the middle of the factorisation. For rows (4, 2) and (2, 5) the second pivot is 5
    // - 2 * 2 / 4 = 4 and both off-diagonal entries stay 2.
    if (!symmetric) {
      // 3. Lower part of list i.
      for (size_t k = 1; k + 2 <= m; k++)
        for (size_t c = k + 1; c <= m - 1; c++) at(m, c) -= at(m, k) * at(k, c) / at(k, k);
      // 4. Entries of the earlier lists at position i.
      for (size_t k = 1; k + 2 <= m; k++)
        for (size_t r = k + 1; r <= m - 1; r++) at(r, m) -= at(k, m) * at(r, k) / at(k, k);
      // 5. Pivot.
      for (size_t k = 1; k + 1 <= m; k++) at(m, m) -= at(k, m) * at(m, k) / at(k, k);
    } else {
      // Only one triangle is stored, so at(c, k) with c > k serves as at(k, c).
      for (size_t k = 1; k + 2 <= m; k++)
        for (size_t c = k + 1; c <= m - 1; c++) at(m, c) -= at(m, k) * at(c, k) / at(k, k);
      for (size_t k = 1; k + 1 <= m; k++) at(m, m) -= at(m, k) * at(m, k) / at(k, k);
    }
    if (m > 0 && LASIsZero(at(m, m)))
      LASError(LASZeroPivotErr, "ILUFactor", AName, nullptr, nullptr);
    // 6. Store back.
    for (size_t k = 0; k < len; k++) {
      // Entries beyond i map to 0 and keep their value until the list of their own position is
      // factored and writes them in the loop below.
      const size_t c = map[li[k].Pos];
      if (c) li[k].Val = at(m, c);
    }
    if (!symmetric && NoError()) {
      for (size_t r = 1; r + 1 <= m; r++) {
        const size_t p = pos[r];
        bool found = false;
        for (size_t e = 0; e < F->Len[p]; e++)
          if (F->El[p][e].Pos == i) {
            F->El[p][e].Val = at(r, m);
            found = true;
          }
        if (!found) {
          // The pattern must be structurally symmetric.
          LASError(LASILUStructErr, "ILUFactor", AName, nullptr, nullptr);
          break;
        }
      }
    }
    // 7. Clear the numbering.
    for (size_t k = 1; k <= m; k++) map[pos[k]] = 0;
  }
}

}  // namespace

QMatrix *ILUFactor(QMatrix *A) {
  Q_Lock(A);
  QMatrix *result = nullptr;
  if (!NoError()) {
    Q_Unlock(A);
    return nullptr;
  }
  QMatrix *F = A->ILU;
  if (!*A->ILUReady) {
    Q_Constr(F, "", A->Dim, A->Symmetry, static_cast<ElOrderType>(A->ElOrder), Persistent, 1);
    *A->ILUReady = 1;
    size_t nmax = 0;
    for (size_t i = 1; i <= A->Dim && NoError(); i++) {
      Q_SetLen(F, i, A->Len[i]);
      if (!NoError()) break;
      if (A->Len[i] > 0) std::memcpy(F->El[i], A->El[i], A->Len[i] * sizeof(Entry));
      if (A->Len[i] > nmax) nmax = A->Len[i];
    }
    Q_SortEl(F);
    Q_AllocInvDiagEl(F);
    if (NoError()) {
      // A matrix with a null space is singular and its elimination can end in a zero pivot;
      // enlarging the diagonal, 4 to 4.0004, counters that. Only the copy in F changes.
      if (A->RightKerConst || A->RightKer)
        for (size_t i = 1; i <= F->Dim; i++) F->DiagEl[i]->Val *= 1.0001;
      if (!*F->Sorted)
        LASError(LASElNotSortedErr, "ILUFactor", A->Name, nullptr, nullptr);
      else if (*F->DiagMissing)
        LASError(LASZeroInDiagErr, "ILUFactor", A->Name, nullptr, nullptr);
    }
    if (NoError()) {
      std::vector<size_t> map;
      std::vector<double> loc;
      try {
        // Local numbers start at 1, so a longest list of 3 entries takes 4 * 4 = 16 doubles;
        // memory grows with the square of that length.
        map.assign(A->Dim + 1, 0);
        loc.assign((nmax + 1) * (nmax + 1), 0.0);
      } catch (...) {
        LASError(LASMemAllocErr, "ILUFactor", A->Name, nullptr, nullptr);
      }
      if (NoError()) FactorLists(F, A->Name, map, loc, nmax);
      // The inverse diagonal was set up from the unfactored copy, so it is built again from the
      // pivots.
      if (NoError()) {
        *F->DiagBuilt = 0;
        Q_AllocInvDiagEl(F);
      }
    }
  }
  if (NoError()) {
    const size_t len = std::strlen(A->Name ? A->Name : "") + 8;
    std::vector<char> name(len);
    std::snprintf(name.data(), len, "ILU(%s)", A->Name ? A->Name : "");
    Q_SetName(F, name.data());
    // Set on every call, since A may be a transposed view that shares the stored factor.
    F->ElOrder = A->ElOrder;
    if (NoError()) {
      // A common multiplier s carries over, as s(D~ + L~) (s D~)^-1 s(D~ + U~) is s times the
      // product; differing ones do not.
      if (A->UpperFactor == A->DiagFactor && A->LowerFactor == A->DiagFactor) {
        F->DiagFactor = F->UpperFactor = F->LowerFactor = A->DiagFactor;
        result = F;
      } else {
        LASError(LASILUStructErr, "ILUFactor", A->Name, nullptr, nullptr);
      }
    }
  }
  Q_Unlock(A);
  return result;
}

Vector *JacobiPrecond(QMatrix *A, Vector *y, Vector *c, double Omega) {
  Q_Lock(A);
  V_Lock(y);
  V_Lock(c);
  // With Omega 0.5, a diagonal entry 4 turns c = 8 into 1.
  Asgn_VV(y, Mul_SV(MulInv_QV(Diag_Q(A), c), Omega));
  Q_Unlock(A);
  V_Unlock(y);
  V_Unlock(c);
  return y;
}

Vector *SSORPrecond(QMatrix *A, Vector *y, Vector *c, double Omega) {
  Q_Lock(A);
  V_Lock(y);
  V_Lock(c);
  // Works from the inside out: lower solve, product with D, upper solve, scaling. Omega must not
  // be zero; 1.5 multiplies the diagonal by 2/3 and the result by 1/3.
  Asgn_VV(
      y, Mul_SV(MulInv_QV(Add_QQ(Mul_SQ(Diag_Q(A), 1.0 / Omega), Upper_Q(A)),
                          Mul_QV(Diag_Q(A),
                                 MulInv_QV(Add_QQ(Mul_SQ(Diag_Q(A), 1.0 / Omega), Lower_Q(A)), c))),
                (2.0 - Omega) / Omega));
  Q_Unlock(A);
  V_Unlock(y);
  V_Unlock(c);
  return y;
}

Vector *ILUPrecond(QMatrix *A, Vector *y, Vector *c, double Omega) {
  (void)Omega;
  Q_Lock(A);
  V_Lock(y);
  V_Lock(c);
  // Without a factor y keeps its old contents and the error stays recorded.
  QMatrix *F = ILUFactor(A);
  if (F) {
    // Symmetric ByRows lists were eliminated from the last row up, so the upper triangle is solved
    // first.
    if (F->Symmetry && F->ElOrder == ByRows)
      Asgn_VV(y, MulInv_QV(Add_QQ(Diag_Q(F), Lower_Q(F)),
                           Mul_QV(Diag_Q(F), MulInv_QV(Add_QQ(Diag_Q(F), Upper_Q(F)), c))));
    else
      Asgn_VV(y, MulInv_QV(Add_QQ(Diag_Q(F), Upper_Q(F)),
                           Mul_QV(Diag_Q(F), MulInv_QV(Add_QQ(Diag_Q(F), Lower_Q(F)), c))));
  }
  Q_Unlock(A);
  V_Unlock(y);
  V_Unlock(c);
  return y;
}
