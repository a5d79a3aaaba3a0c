/*
 * Stores sparse matrices as lists of position and value entries, one list per row or per column,
 * numbered from 1. For a QMatrix, a caller sets list lengths and fills the entries; Q_SortEl then
 * orders them and Q_AllocInvDiagEl locates the diagonal, each skipping its work while its flag is
 * set. The flags live in heap cells of their own, so records holding the same pointers share one
 * state, and the record with OwnsEl set frees them. Once an error is recorded, setters do nothing
 * and getters return neutral values, but locks and destructors still run so that memory is
 * released.
 */
#include "common/math/highdim_solver/sparse_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/math/highdim_solver/triangular_solve.h"

// Fills new lists and stands in for a missing diagonal entry, so it must stay zero. Its Pos 0
// matches no row or column, since those start at 1.
Entry ZeroEl = {0, 0.0};

namespace {

bool NoError() { return LASResult() == LASOK; }

template <class T>
T *AllocArray(size_t n) {
  // The zero fill matters: it gives lengths of 0, null list pointers and cleared flags, which the
  // destructors and range checks rely on.
  return static_cast<T *>(std::calloc(n, sizeof(T)));
}

// Replaces list i of a list-of-entries storage by Len zero entries; returns
// false on allocation failure (the list is then empty).
bool NewList(size_t *LenArr, Entry **ElArr, size_t i, size_t Len) {
  // The old list goes first, so its entries are lost even if the allocation below fails. Pointer
  // and length are reset together to keep them consistent on that path.
  std::free(ElArr[i]);
  ElArr[i] = nullptr;
  LenArr[i] = 0;
  if (Len == 0) return true;
  Entry *l = static_cast<Entry *>(std::malloc(Len * sizeof(Entry)));
  if (!l) return false;
  for (size_t k = 0; k < Len; k++) l[k] = ZeroEl;
  ElArr[i] = l;
  LenArr[i] = Len;
  return true;
}

void SortList(Entry *l, size_t n) {
  // std::sort promises no order among entries with equal Pos, so duplicates may change places.
  std::sort(l, l + n, [](const Entry &a, const Entry &b) { return a.Pos < b.Pos; });
}

// A 3 by 5 matrix has 3 lists with positions 1 to 5 by rows, but 5 lists with positions 1 to 3 by
// columns.
size_t MatrixLists(const Matrix *M) { return M->ElOrder == ByColumns ? M->ClmDim : M->RowDim; }

}  // namespace

// ---- QMatrix ------------------------------------------------------------------

void Q_Constr(QMatrix *Q, const char *Name, size_t Dim, int Symmetry, ElOrderType ElOrder,
              InstanceType Kind, int OwnsEl) {
  // Every field gets a value before the first array is allocated, so Q_Destr can run on the record
  // after a failure at any later step.
  Q->Name = LASCopyName(Name);
  if (!Q->Name) LASError(LASMemAllocErr, "Q_Constr", Name, nullptr, nullptr);
  Q->Dim = Dim;
  Q->Symmetry = Symmetry ? 1 : 0;
  Q->ElOrder = ElOrder;
  Q->Kind = Kind;
  Q->Locks = 0;
  Q->DiagFactor = Q->UpperFactor = Q->LowerFactor = 1.0;
  Q->OwnsEl = OwnsEl;
  Q->Len = nullptr;
  Q->El = nullptr;
  Q->Sorted = Q->DiagBuilt = Q->DiagMissing = Q->ILUReady = nullptr;
  Q->DiagEl = nullptr;
  Q->InvDiagEl = nullptr;
  Q->ILU = nullptr;
  Q->RightKerConst = Q->LeftKerConst = 0;
  Q->RightKer = Q->LeftKer = nullptr;
  Q->EigenvalInfo = nullptr;
  // A record that does not own its entries, or one made while an error is recorded, leaves here
  // with null storage pointers; hence the null tests in the functions below.
  if (!OwnsEl || !NoError()) return;
  Q->Len = AllocArray<size_t>(Dim + 1);
  Q->El = AllocArray<Entry *>(Dim + 1);
  Q->DiagEl = AllocArray<Entry *>(Dim + 1);
  Q->InvDiagEl = AllocArray<double>(Dim + 1);
  Q->Sorted = AllocArray<int>(1);
  Q->DiagBuilt = AllocArray<int>(1);
  Q->DiagMissing = AllocArray<int>(1);
  Q->ILUReady = AllocArray<int>(1);
  // This is only a zeroed record. ILUReady tells whether it holds a constructed matrix that
  // Q_Destr has to take apart.
  Q->ILU = AllocArray<QMatrix>(1);
  if (!Q->Len || !Q->El || !Q->DiagEl || !Q->InvDiagEl || !Q->Sorted || !Q->DiagBuilt ||
      !Q->DiagMissing || !Q->ILUReady || !Q->ILU) {
    LASError(LASMemAllocErr, "Q_Constr", Name, nullptr, nullptr);
    return;  // Q_Destr releases whatever was obtained
  }
  *Q->DiagMissing = 1;
}

void Q_Destr(QMatrix *Q) {
  if (!Q) return;
  std::free(Q->Name);
  Q->Name = nullptr;
  if (Q->OwnsEl) {
    // Solve orders are identified by the El pointer, so they are dropped before it is freed; a
    // later matrix could be given the same address.
    if (Q->El) LASForgetSolveOrders(Q->El);
    if (Q->Len && Q->El)
      for (size_t i = 1; i <= Q->Dim; i++) std::free(Q->El[i]);
    std::free(Q->Len);
    std::free(Q->El);
    std::free(Q->Sorted);
    std::free(Q->DiagBuilt);
    std::free(Q->DiagEl);
    std::free(Q->DiagMissing);
    std::free(Q->InvDiagEl);
    // The nested matrix releases its own contents here, and its record is freed below. ILUReady is
    // read before it is freed for this reason.
    if (Q->ILUReady && *Q->ILUReady && Q->ILU) Q_Destr(Q->ILU);
    std::free(Q->ILUReady);
    std::free(Q->ILU);
    std::free(Q->RightKer);
    std::free(Q->LeftKer);
  }
  // With the pointers null and OwnsEl 0, a second call finds nothing left to free.
  Q->Len = nullptr;
  Q->El = nullptr;
  Q->Sorted = Q->DiagBuilt = Q->DiagMissing = Q->ILUReady = nullptr;
  Q->DiagEl = nullptr;
  Q->InvDiagEl = nullptr;
  Q->ILU = nullptr;
  Q->RightKer = Q->LeftKer = nullptr;
  Q->OwnsEl = 0;
  // Freed outside the ownership test because each record has its own pointer, even when the
  // entries are shared. It must be a single malloc block.
  std::free(Q->EigenvalInfo);
  Q->EigenvalInfo = nullptr;
}

void Q_SetName(QMatrix *Q, const char *Name) {
  if (!NoError()) return;
  // Copying before freeing keeps the old name if memory runs out, and lets Name point into the
  // current name.
  char *c = LASCopyName(Name);
  if (!c) {
    LASError(LASMemAllocErr, "Q_SetName", Name, nullptr, nullptr);
    return;
  }
  std::free(Q->Name);
  Q->Name = c;
}

const char *Q_GetName(QMatrix *Q) { return NoError() && Q->Name ? Q->Name : ""; }
size_t Q_GetDim(QMatrix *Q) { return NoError() ? Q->Dim : 0; }
int Q_GetSymmetry(QMatrix *Q) { return NoError() ? Q->Symmetry : 0; }
ElOrderType Q_GetElOrder(QMatrix *Q) {
  return NoError() ? static_cast<ElOrderType>(Q->ElOrder) : ByRows;
}

void Q_SetLen(QMatrix *Q, size_t i, size_t Len) {
  if (!NoError()) return;
  if (Q->Kind == Temporary) {
    LASError(LASLValErr, "Q_SetLen", Q->Name, nullptr, nullptr);
    return;
  }
  if (i < 1 || i > Q->Dim || !Q->Len) {
    LASError(LASRangeErr, "Q_SetLen", Q->Name, nullptr, nullptr);
    return;
  }
  // The diagonal pointers may point into the list being replaced: the derived
  // data are rebuilt on next need.
  *Q->Sorted = 0;
  *Q->DiagBuilt = 0;
  *Q->DiagMissing = 1;
  // Must come before NewList, which frees the list that the orders were built from.
  LASForgetSolveOrders(Q->El);
  if (!NewList(Q->Len, Q->El, i, Len))
    LASError(LASMemAllocErr, "Q_SetLen", Q->Name, nullptr, nullptr);
}

static bool QEntryInRange(QMatrix *Q, size_t i, size_t k) {
  // Lists count from 1 but entries from 0: a list of length 3 accepts k = 0, 1 and 2.
  return Q->Len && i >= 1 && i <= Q->Dim && k < Q->Len[i];
}

size_t Q_GetLen(QMatrix *Q, size_t i) {
  if (!NoError()) return 0;
  if (!Q->Len || i < 1 || i > Q->Dim) {
    LASError(LASRangeErr, "Q_GetLen", Q->Name, nullptr, nullptr);
    return 0;
  }
  return Q->Len[i];
}

void Q_SetEntry(QMatrix *Q, size_t i, size_t k, size_t Pos, double Val) {
  if (!NoError()) return;
  if (!QEntryInRange(Q, i, k) || Pos < 1 || Pos > Q->Dim) {
    LASError(LASRangeErr, "Q_SetEntry", Q->Name, nullptr, nullptr);
    return;
  }
  // Kept solve orders (built only from sorted lists) depend on the positions.
  if (Q->Sorted && *Q->Sorted && Q->El[i][k].Pos != Pos) LASForgetSolveOrders(Q->El);
  Q->El[i][k].Pos = Pos;
  Q->El[i][k].Val = Val;
}

size_t Q_GetPos(QMatrix *Q, size_t i, size_t k) {
  if (!NoError()) return 0;
  if (!QEntryInRange(Q, i, k)) {
    LASError(LASRangeErr, "Q_GetPos", Q->Name, nullptr, nullptr);
    return 0;
  }
  return Q->El[i][k].Pos;
}

double Q_GetVal(QMatrix *Q, size_t i, size_t k) {
  if (!NoError()) return 0.0;
  if (!QEntryInRange(Q, i, k)) {
    LASError(LASRangeErr, "Q_GetVal", Q->Name, nullptr, nullptr);
    return 0.0;
  }
  // The stored number, without the diagonal, upper or lower factor that Q_GetEl applies.
  return Q->El[i][k].Val;
}

void Q_AddVal(QMatrix *Q, size_t i, size_t k, double Val) {
  if (!NoError()) return;
  if (!QEntryInRange(Q, i, k)) {
    LASError(LASRangeErr, "Q_AddVal", Q->Name, nullptr, nullptr);
    return;
  }
  Q->El[i][k].Val += Val;
}

double Q_GetEl(QMatrix *Q, size_t Row, size_t Clm) {
  if (!NoError()) return 0.0;
  if (!Q->Len || Row < 1 || Row > Q->Dim || Clm < 1 || Clm > Q->Dim) {
    LASError(LASRangeErr, "Q_GetEl", Q->Name, nullptr, nullptr);
    return 0.0;
  }
  size_t list, pos;
  if (!Q->Symmetry) {
    list = Q->ElOrder == ByRows ? Row : Clm;
    pos = Q->ElOrder == ByRows ? Clm : Row;
  } else {
    // Symmetric storage keeps just the upper triangle, so a request below the diagonal is
    // mirrored. Element (5, 2) is read as (2, 5): position 5 of list 2 by rows, or position 2 of
    // list 5 by columns.
    const size_t lo = std::min(Row, Clm), hi = std::max(Row, Clm);
    list = Q->ElOrder == ByRows ? lo : hi;
    pos = Q->ElOrder == ByRows ? hi : lo;
  }
  double v = 0.0;
  // The scan needs no sorted list. An absent element gives 0, and among duplicates the last one
  // counts.
  for (size_t k = 0; k < Q->Len[list]; k++)
    if (Q->El[list][k].Pos == pos) v = Q->El[list][k].Val;
  if (Row == Clm) return Q->DiagFactor * v;
  // The factor follows the requested place, not the stored one: (5, 2) of a symmetric matrix takes
  // its value from the upper triangle but is scaled by LowerFactor.
  return (Row < Clm ? Q->UpperFactor : Q->LowerFactor) * v;
}

void Q_SortEl(QMatrix *Q) {
  if (!NoError() || !Q->Sorted || *Q->Sorted) return;
  bool ok = true;
  for (size_t i = 1; i <= Q->Dim; i++) {
    const size_t n = Q->Len[i];
    if (n == 0) continue;
    Entry *l = Q->El[i];
    // Sorting moves entries, so DiagEl pointers into this list go stale; that is why DiagBuilt is
    // cleared after the loop.
    SortList(l, n);
    // Once sorted, one end of the list shows whether it leaves the upper triangle. Row 3 with
    // positions 2, 3, 5 fails because 2 < 3. By rows, an entry never filled in has Pos 0 and fails
    // too.
    if (Q->ElOrder == ByRows ? l[0].Pos < i : l[n - 1].Pos > i) ok = false;
  }
  *Q->Sorted = 1;
  *Q->DiagBuilt = 0;
  *Q->DiagMissing = 1;
  // Reported only for symmetric storage, where an entry below the diagonal is not allowed; the
  // lists stay sorted either way.
  if (!ok && Q->Symmetry) LASError(LASSymStorErr, "Q_SortEl", Q->Name, nullptr, nullptr);
}

void Q_AllocInvDiagEl(QMatrix *Q) {
  // Nothing is allocated here: the arrays come from Q_Constr and are filled once, until Q_SetLen
  // or a sort clears DiagBuilt.
  if (!NoError() || !Q->DiagBuilt || *Q->DiagBuilt) return;
  *Q->DiagMissing = 0;
  for (size_t i = 1; i <= Q->Dim; i++) {
    const size_t n = Q->Len[i];
    Entry *l = Q->El[i], *d = nullptr;
    if (n > 0) {
      if (Q->Symmetry) {
        // Relies on sorted lists, so Q_SortEl must run first. In the upper triangle the diagonal
        // starts a row list, as in 3, 5, 7 for row 3, and ends a column list, as in 1, 2, 3 for
        // column 3.
        Entry *c = Q->ElOrder == ByRows ? &l[0] : &l[n - 1];
        if (c->Pos == i) d = c;
      } else {
        // Testing before the decrement lets the unsigned k run from n - 1 down to 0 without
        // wrapping. Going backwards picks the last duplicate, as Q_GetEl does.
        for (size_t k = n; k-- > 0;)
          if (l[k].Pos == i) {
            d = &l[k];
            break;
          }
      }
    }
    if (d) {
      Q->DiagEl[i] = d;
    } else {
      // Pointing at the shared zero entry lets readers use DiagEl[i]->Val without a null test.
      Q->DiagEl[i] = &ZeroEl;
      *Q->DiagMissing = 1;
    }
  }
  *Q->DiagBuilt = 1;
  // While DiagMissing is 1 the inverses are not computed and must not be used. They invert the
  // stored value alone: 4 gives 0.25 even when DiagFactor is 2.
  if (!*Q->DiagMissing)
    for (size_t i = 1; i <= Q->Dim; i++) Q->InvDiagEl[i] = 1.0 / Q->DiagEl[i]->Val;
}

// Stores a null vector: the constant flag when all components are equal, else
// the normalised vector; nothing for a zero vector.
static void StoreKer(QMatrix *Q, Vector *c, int *Const, double **Ker) {
  const size_t n = Q->Dim;
  const double f = c->Factor;
  double sum = 0.0, sq = 0.0;
  for (size_t i = 1; i <= n; i++) {
    sum += f * c->Cmp[i];
    sq += (f * c->Cmp[i]) * (f * c->Cmp[i]);
  }
  const double m = n > 0 ? sum / n : 0.0;
  // The mean is the divisor below, so it must not be zero. Components 2, 2, 2 have mean 2 and
  // ratios of 1, so only the flag is kept; 1, -1 has mean 0 and goes on to be normalised.
  if (!LASIsZero(m)) {
    bool constant = true;
    for (size_t i = 1; i <= n && constant; i++)
      if (!LASIsOne(f * c->Cmp[i] / m)) constant = false;
    if (constant) {
      *Const = 1;
      return;
    }
  }
  const double norm = std::sqrt(sq);
  if (LASIsZero(norm)) return;
  double *k = AllocArray<double>(n + 1);
  if (!k) {
    LASError(LASMemAllocErr, "Q_SetKer", Q->Name, nullptr, nullptr);
    return;
  }
  // Components 3 and 4 have norm 5 and are stored as 0.6 and 0.8. Factor is already included, so
  // later readers need not apply it.
  for (size_t i = 1; i <= n; i++) k[i] = f * c->Cmp[i] / norm;
  *Ker = k;
}

void Q_SetKer(QMatrix *Q, Vector *RightKer, Vector *LeftKer) {
  // Locking before any check means the unlocks at the end release Temporary arguments on the error
  // paths too. If one vector is passed twice, its count of 2 keeps it alive until the second
  // unlock.
  V_Lock(RightKer);
  V_Lock(LeftKer);
  if (NoError()) {
    // A symmetric matrix has the same left and right null space, so LeftKer is ignored for it and
    // may be null.
    const bool bad = !RightKer || RightKer->Dim != Q->Dim ||
                     (!Q->Symmetry && (!LeftKer || LeftKer->Dim != Q->Dim));
    if (bad) {
      LASError(LASDimErr, "Q_SetKer", Q->Name, RightKer ? RightKer->Name : nullptr,
               LeftKer ? LeftKer->Name : nullptr);
    } else {
      // The previous null vectors are discarded before the new ones are stored, so a failed
      // allocation leaves none behind rather than an old one.
      std::free(Q->RightKer);
      std::free(Q->LeftKer);
      Q->RightKer = Q->LeftKer = nullptr;
      Q->RightKerConst = Q->LeftKerConst = 0;
      StoreKer(Q, RightKer, &Q->RightKerConst, &Q->RightKer);
      if (!Q->Symmetry && NoError()) StoreKer(Q, LeftKer, &Q->LeftKerConst, &Q->LeftKer);
    }
  }
  V_Unlock(RightKer);
  V_Unlock(LeftKer);
}

int Q_KerDefined(QMatrix *Q) {
  if (!NoError()) return 0;
  if (!Q->RightKerConst && !Q->RightKer) return 0;
  // A null vector carries over only to a multiple of the whole matrix. Factors 2, 2, 2 qualify;
  // diagonal plus lower triangle, with UpperFactor 0, does not. The zero test comes first because
  // DiagFactor is the divisor.
  return !LASIsZero(Q->DiagFactor) && LASIsOne(Q->UpperFactor / Q->DiagFactor) &&
                 LASIsOne(Q->LowerFactor / Q->DiagFactor)
             ? 1
             : 0;
}

// Hands out the address of the field so that a caller can install its own block, which Q_Destr
// later passes to free.
EigenvalInfoType **Q_EigenvalInfo(QMatrix *Q) { return &Q->EigenvalInfo; }

void Q_Lock(QMatrix *Q) {
  if (Q) Q->Locks++;
}

void Q_Unlock(QMatrix *Q) {
  if (!Q) return;
  const int before = Q->Locks--;
  // A Temporary goes when its last lock is removed, or at once if it was never locked. The record
  // itself is freed, so it must have come from malloc or calloc.
  if (before <= 1 && Q->Kind == Temporary) {
    Q_Destr(Q);
    std::free(Q);
  }
}

// ---- Matrix -------------------------------------------------------------------

void M_Constr(Matrix *M, const char *Name, size_t RowDim, size_t ClmDim, ElOrderType ElOrder,
              InstanceType Kind, int OwnsEl) {
  M->Name = LASCopyName(Name);
  if (!M->Name) LASError(LASMemAllocErr, "M_Constr", Name, nullptr, nullptr);
  M->RowDim = RowDim;
  M->ClmDim = ClmDim;
  M->ElOrder = ElOrder;
  M->Kind = Kind;
  M->Locks = 0;
  M->Factor = 1.0;
  M->OwnsEl = OwnsEl;
  M->Len = nullptr;
  M->El = nullptr;
  M->Sorted = nullptr;
  if (!OwnsEl || !NoError()) return;
  // MatrixLists reads the order and both dimensions, so those fields must be set before this
  // point.
  const size_t n = MatrixLists(M) + 1;
  M->Len = AllocArray<size_t>(n);
  M->El = AllocArray<Entry *>(n);
  M->Sorted = AllocArray<int>(1);
  // Arrays that were obtained stay in the record after a partial failure, for M_Destr to release.
  if (!M->Len || !M->El || !M->Sorted) LASError(LASMemAllocErr, "M_Constr", Name, nullptr, nullptr);
}

void M_Destr(Matrix *M) {
  if (!M) return;
  std::free(M->Name);
  M->Name = nullptr;
  if (M->OwnsEl) {
    if (M->Len && M->El)
      for (size_t i = 1; i <= MatrixLists(M); i++) std::free(M->El[i]);
    std::free(M->Len);
    std::free(M->El);
    std::free(M->Sorted);
  }
  M->Len = nullptr;
  M->El = nullptr;
  M->Sorted = nullptr;
  M->OwnsEl = 0;
}

void M_SetName(Matrix *M, const char *Name) {
  if (!NoError()) return;
  // As in Q_SetName, the copy is made first so that a failure leaves the old name in place.
  char *c = LASCopyName(Name);
  if (!c) {
    LASError(LASMemAllocErr, "M_SetName", Name, nullptr, nullptr);
    return;
  }
  std::free(M->Name);
  M->Name = c;
}

const char *M_GetName(Matrix *M) { return NoError() && M->Name ? M->Name : ""; }
size_t M_GetRowDim(Matrix *M) { return NoError() ? M->RowDim : 0; }
size_t M_GetClmDim(Matrix *M) { return NoError() ? M->ClmDim : 0; }
ElOrderType M_GetElOrder(Matrix *M) {
  return NoError() ? static_cast<ElOrderType>(M->ElOrder) : ByRows;
}

static bool MListInRange(Matrix *M, size_t i) { return M->Len && i >= 1 && i <= MatrixLists(M); }

void M_SetLen(Matrix *M, size_t i, size_t Len) {
  if (!NoError()) return;
  if (M->Kind == Temporary) {
    LASError(LASLValErr, "M_SetLen", M->Name, nullptr, nullptr);
    return;
  }
  if (!MListInRange(M, i)) {
    LASError(LASRangeErr, "M_SetLen", M->Name, nullptr, nullptr);
    return;
  }
  if (!NewList(M->Len, M->El, i, Len))
    LASError(LASMemAllocErr, "M_SetLen", M->Name, nullptr, nullptr);
}

size_t M_GetLen(Matrix *M, size_t i) {
  if (!NoError()) return 0;
  if (!MListInRange(M, i)) {
    LASError(LASRangeErr, "M_GetLen", M->Name, nullptr, nullptr);
    return 0;
  }
  return M->Len[i];
}

void M_SetEntry(Matrix *M, size_t i, size_t k, size_t Pos, double Val) {
  if (!NoError()) return;
  // Positions run along the dimension the lists do not: for a 3 by 5 matrix, up to 5 by rows and
  // up to 3 by columns.
  const size_t maxPos = M->ElOrder == ByRows ? M->ClmDim : M->RowDim;
  if (!MListInRange(M, i) || k >= M->Len[i] || Pos < 1 || Pos > maxPos) {
    LASError(LASRangeErr, "M_SetEntry", M->Name, nullptr, nullptr);
    return;
  }
  M->El[i][k].Pos = Pos;
  M->El[i][k].Val = Val;
}

size_t M_GetPos(Matrix *M, size_t i, size_t k) {
  if (!NoError()) return 0;
  if (!MListInRange(M, i) || k >= M->Len[i]) {
    LASError(LASRangeErr, "M_GetPos", M->Name, nullptr, nullptr);
    return 0;
  }
  return M->El[i][k].Pos;
}

double M_GetVal(Matrix *M, size_t i, size_t k) {
  if (!NoError()) return 0.0;
  if (!MListInRange(M, i) || k >= M->Len[i]) {
    LASError(LASRangeErr, "M_GetVal", M->Name, nullptr, nullptr);
    return 0.0;
  }
  return M->El[i][k].Val;
}

void M_AddVal(Matrix *M, size_t i, size_t k, double Val) {
  if (!NoError()) return;
  if (!MListInRange(M, i) || k >= M->Len[i]) {
    LASError(LASRangeErr, "M_AddVal", M->Name, nullptr, nullptr);
    return;
  }
  M->El[i][k].Val += Val;
}

double M_GetEl(Matrix *M, size_t Row, size_t Clm) {
  if (!NoError()) return 0.0;
  if (!M->Len || Row < 1 || Row > M->RowDim || Clm < 1 || Clm > M->ClmDim) {
    LASError(LASRangeErr, "M_GetEl", M->Name, nullptr, nullptr);
    return 0.0;
  }
  // Element (2, 4) is position 4 of list 2 by rows, or position 2 of list 4 by columns.
  const size_t list = M->ElOrder == ByRows ? Row : Clm;
  const size_t pos = M->ElOrder == ByRows ? Clm : Row;
  double v = 0.0;
  for (size_t k = 0; k < M->Len[list]; k++)
    if (M->El[list][k].Pos == pos) v = M->El[list][k].Val;
  return v;
}

void M_SortEl(Matrix *M) {
  // The flag makes repeated calls cheap. Unlike Q_SortEl there is no triangle to check and no
  // diagonal data to reset.
  if (!NoError() || !M->Sorted || *M->Sorted) return;
  for (size_t i = 1; i <= MatrixLists(M); i++)
    if (M->Len[i] > 0) SortList(M->El[i], M->Len[i]);
  *M->Sorted = 1;
}

void M_Lock(Matrix *M) {
  if (M) M->Locks++;
}

void M_Unlock(Matrix *M) {
  if (!M) return;
  const int before = M->Locks--;
  // Follows the rule of Q_Unlock: the lock count decides for Temporary records, while a Persistent
  // one stays until its creator calls M_Destr.
  if (before <= 1 && M->Kind == Temporary) {
    M_Destr(M);
    std::free(M);
  }
}
