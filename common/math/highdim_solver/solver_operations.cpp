/*
 * Evaluates expressions over vectors and sparse matrices, where one operation's result is passed
 * straight into the next. An operation locks its arguments and checks the shared error state; a
 * newly built result is a Temporary, which the unlock in the consuming operation releases.
 * Scaling, transposing or splitting a matrix creates a view that shares the entry lists and
 * differs in factors and orientation, and the numbers are combined only when a product or solve
 * walks those lists. Components and lists are counted from 1.
 */
#include "common/math/highdim_solver/solver_operations.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/math/highdim_solver/triangular_solve.h"

namespace {

// Operations test this before reading their arguments' fields, since an argument may be the null
// result of a failed inner call. One error thus passes through a nested expression.
bool NoError() { return LASResult() == LASOK; }

// Locks an argument for the duration of an operation; the unlock releases a
// Temporary.
struct VLock {
  Vector *v;
  explicit VLock(Vector *x) : v(x) { V_Lock(v); }
  ~VLock() { V_Unlock(v); }
};
// The destructor runs at every return, so an early error exit also unlocks an argument that was
// built only for this call.
struct QLock {
  QMatrix *q;
  explicit QLock(QMatrix *x) : q(x) { Q_Lock(q); }
  ~QLock() { Q_Unlock(q); }
};
struct MLock {
  Matrix *m;
  explicit MLock(Matrix *x) : m(x) { M_Lock(m); }
  ~MLock() { M_Unlock(m); }
};

const char *NameOf(const char *n) { return n ? n : ""; }

// Formats a result name; null on allocation failure.
char *MakeName(const char *fmt, const char *a, const char *b) {
  // The %s characters are counted too, so the buffer is a little larger than needed: "%s + %s"
  // with x and b reserves 7 + 1 + 1 + 1 = 10 bytes for the 6 of "x + b".
  const size_t n = std::strlen(fmt) + std::strlen(NameOf(a)) + std::strlen(NameOf(b)) + 1;
  char *s = static_cast<char *>(std::malloc(n));
  if (s) std::snprintf(s, n, fmt, NameOf(a), NameOf(b));
  return s;
}

char *MakeScaledName(double s, const char *a) {
  const size_t n = std::strlen(NameOf(a)) + 64;
  char *r = static_cast<char *>(std::malloc(n));
  if (r) std::snprintf(r, n, "%12.5e * (%s)", s, NameOf(a));
  return r;
}

// New Temporary vector owning its name; components allocated when Owns.
Vector *NewTempVector(char *name, size_t dim, bool owns, const char *proc, const char *n1,
                      const char *n2) {
  Vector *v = static_cast<Vector *>(std::malloc(sizeof(Vector)));
  double *cmp = owns ? LASAllocCmp(dim) : nullptr;
  // The name belongs to this function even on failure, so callers pass MakeName's result unchecked
  // and a null is reported here. Without owns, Cmp stays null until the caller sets it.
  if (!v || !name || (owns && !cmp)) {
    std::free(v);
    std::free(name);
    LASFreeCmp(cmp, dim);
    LASError(LASMemAllocErr, proc, n1, n2, nullptr);
    return nullptr;
  }
  v->Name = name;
  v->Dim = dim;
  v->Kind = Temporary;
  v->Locks = 0;
  v->Factor = 1.0;
  v->OwnsCmp = owns ? 1 : 0;
  v->Cmp = cmp;
  if (cmp) cmp[0] = 0.0;
  return v;
}

// New Temporary view of a QMatrix: shares every storage pointer; takes over the
// storage when the argument is a Temporary that owns it.
QMatrix *NewQView(QMatrix *Q, char *name, const char *proc) {
  QMatrix *v = static_cast<QMatrix *>(std::malloc(sizeof(QMatrix)));
  if (!v || !name) {
    std::free(v);
    std::free(name);
    LASError(LASMemAllocErr, proc, Q->Name, nullptr, nullptr);
    return nullptr;
  }
  *v = *Q;
  v->Name = name;
  v->Kind = Temporary;
  v->Locks = 0;
  v->EigenvalInfo = nullptr;
  v->OwnsEl = 0;
  // Ownership moves so that exactly one object frees the lists. If it stayed with Q, the storage
  // would go when the caller's lock releases Q, while the view still points to it.
  if (Q->Kind == Temporary && Q->OwnsEl) {
    v->OwnsEl = 1;
    Q->OwnsEl = 0;
  }
  return v;
}

Matrix *NewMView(Matrix *M, char *name, const char *proc) {
  Matrix *v = static_cast<Matrix *>(std::malloc(sizeof(Matrix)));
  if (!v || !name) {
    std::free(v);
    std::free(name);
    LASError(LASMemAllocErr, proc, M->Name, nullptr, nullptr);
    return nullptr;
  }
  *v = *M;
  v->Name = name;
  v->Kind = Temporary;
  v->Locks = 0;
  v->OwnsEl = 0;
  if (M->Kind == Temporary && M->OwnsEl) {
    v->OwnsEl = 1;
    M->OwnsEl = 0;
  }
  return v;
}

bool CheckTarget(Vector *V1, Vector *V2, const char *proc) {
  // A target has to be Persistent, because a result written into a Temporary would vanish with its
  // release. V2 is null for pure scaling, which has no second length to compare.
  if (V1->Kind != Persistent) {
    LASError(LASLValErr, proc, V1->Name, V2 ? V2->Name : nullptr, nullptr);
    return false;
  }
  if (V2 && V1->Dim != V2->Dim) {
    LASError(LASDimErr, proc, V1->Name, V2->Name, nullptr);
    return false;
  }
  return true;
}

// Sorts the lists and builds the diagonal data of Q before a product or solve.
void PrepareQ(QMatrix *Q) {
  // Sorting comes first: DiagEl points into the entry lists, and moving entries afterwards would
  // leave it on the wrong ones.
  Q_SortEl(Q);
  Q_AllocInvDiagEl(Q);
}

void ZeroCmp(Vector *w) {
  if (w && w->Cmp) std::memset(w->Cmp + 1, 0, w->Dim * sizeof(double));
}

}  // namespace

// ---- In-place vector operations -------------------------------------------------

Vector *Asgn_VV(Vector *V1, Vector *V2) {
  VLock l1(V1), l2(V2);
  if (!NoError() || !CheckTarget(V1, V2, "Asgn_VV")) return nullptr;
  const size_t n = V1->Dim;
  // Exchanging arrays avoids a copy but needs both sides to own theirs. A Mul_SV view of a
  // Persistent vector does not, and goes through the copying branches below.
  if (V2->Kind == Temporary && V2->OwnsCmp && V1->OwnsCmp) {
    // Take over the components; the old ones leave with the Temporary.
    double *t = V1->Cmp;
    V1->Cmp = V2->Cmp;
    V2->Cmp = t;
    if (!LASIsOne(V2->Factor)) {
      const double f = V2->Factor;
      for (size_t i = 1; i <= n; i++) V1->Cmp[i] *= f;
    }
  } else if (V2->Kind == Temporary && !LASIsOne(V2->Factor)) {
    // The source may share its array with V1, as in Asgn_VV(x, Mul_SV(x, 2)). Each element is read
    // and written at the same index, so the overlap does not disturb the result.
    const double f = V2->Factor;
    for (size_t i = 1; i <= n; i++) V1->Cmp[i] = f * V2->Cmp[i];
  } else if (V1->Cmp != V2->Cmp) {
    std::memcpy(V1->Cmp + 1, V2->Cmp + 1, n * sizeof(double));
  }
  V1->Factor = 1.0;
  return V1;
}

static Vector *AddSubAsgn(Vector *V1, Vector *V2, double sign, const char *proc) {
  VLock l1(V1), l2(V2);
  if (!NoError() || !CheckTarget(V1, V2, proc)) return nullptr;
  const double f = sign * V2->Factor;
  double *a = V1->Cmp;
  const double *b = V2->Cmp;
  const size_t n = V1->Dim;
  if (f == 1.0)
    for (size_t i = 1; i <= n; i++) a[i] += b[i];
  else if (f == -1.0)
    for (size_t i = 1; i <= n; i++) a[i] -= b[i];
  else
    for (size_t i = 1; i <= n; i++) a[i] += f * b[i];
  return V1;
}

Vector *AddAsgn_VV(Vector *V1, Vector *V2) { return AddSubAsgn(V1, V2, 1.0, "AddAsgn_VV"); }
Vector *SubAsgn_VV(Vector *V1, Vector *V2) { return AddSubAsgn(V1, V2, -1.0, "SubAsgn_VV"); }

Vector *MulAsgn_VS(Vector *V, double S) {
  VLock l(V);
  if (!NoError() || !CheckTarget(V, nullptr, "MulAsgn_VS")) return nullptr;
  for (size_t i = 1; i <= V->Dim; i++) V->Cmp[i] *= S;
  return V;
}

// ---- New vectors and scalars ----------------------------------------------------

static Vector *AddSub(Vector *V1, Vector *V2, double sign, const char *fmt, const char *proc) {
  VLock l1(V1), l2(V2);
  if (!NoError()) return nullptr;
  if (V1->Dim != V2->Dim) {
    LASError(LASDimErr, proc, V1->Name, V2->Name, nullptr);
    return nullptr;
  }
  Vector *w =
      NewTempVector(MakeName(fmt, V1->Name, V2->Name), V1->Dim, true, proc, V1->Name, V2->Name);
  if (!w) return nullptr;
  // Both pending factors are settled here, so w keeps Factor 1: 2a - 3b gives fa = 2 and fb = -3.
  // The separate branch for plain sums only saves multiplications.
  const double fa = V1->Factor, fb = sign * V2->Factor;
  const double *a = V1->Cmp, *b = V2->Cmp;
  double *c = w->Cmp;
  const size_t n = V1->Dim;
  if (LASIsOne(fa) && (fb == 1.0 || fb == -1.0)) {
    if (fb == 1.0)
      for (size_t i = 1; i <= n; i++) c[i] = a[i] + b[i];
    else
      for (size_t i = 1; i <= n; i++) c[i] = a[i] - b[i];
  } else {
    for (size_t i = 1; i <= n; i++) c[i] = fa * a[i] + fb * b[i];
  }
  return w;
}

Vector *Add_VV(Vector *V1, Vector *V2) { return AddSub(V1, V2, 1.0, "%s + %s", "Add_VV"); }
Vector *Sub_VV(Vector *V1, Vector *V2) { return AddSub(V1, V2, -1.0, "%s - %s", "Sub_VV"); }

Vector *Mul_SV(Vector *V, double S) {
  VLock l(V);
  if (!NoError()) return nullptr;
  Vector *w = NewTempVector(MakeScaledName(S, V->Name), V->Dim, false, "Mul_SV", V->Name, nullptr);
  if (!w) return nullptr;
  w->Cmp = V->Cmp;
  // No component is touched: scaling a vector of Factor 4 by 0.5 records Factor 2 over the same
  // array. While V keeps ownership, later changes to its components show through the result.
  w->Factor = S * V->Factor;
  if (V->Kind == Temporary && V->OwnsCmp) {
    w->OwnsCmp = 1;
    V->OwnsCmp = 0;
  }
  return w;
}

double Mul_VV(Vector *V1, Vector *V2) {
  VLock l1(V1), l2(V2);
  if (!NoError()) return 1.0;
  if (V1->Dim != V2->Dim) {
    LASError(LASDimErr, "Mul_VV", V1->Name, V2->Name, nullptr);
    return 1.0;
  }
  double s = 0.0;
  const double *a = V1->Cmp, *b = V2->Cmp;
  for (size_t i = 1; i <= V1->Dim; i++) s += a[i] * b[i];
  return V1->Factor * V2->Factor * s;
}

double l1Norm_V(Vector *V) {
  VLock l(V);
  if (!NoError()) return 1.0;
  double s = 0.0;
  for (size_t i = 1; i <= V->Dim; i++) s += std::fabs(V->Cmp[i]);
  return V->Factor * s;
}

double l2Norm_V(Vector *V) {
  VLock l(V);
  if (!NoError()) return 1.0;
  double s = 0.0;
  for (size_t i = 1; i <= V->Dim; i++) s += V->Cmp[i] * V->Cmp[i];
  // Squaring the factor drops its sign: components (3, 4) with Factor -2 give sqrt(4 * 25) = 10.
  return std::sqrt(V->Factor * V->Factor * s);
}

double MaxNorm_V(Vector *V) {
  VLock l(V);
  if (!NoError()) return 1.0;
  double m = 0.0;
  for (size_t i = 1; i <= V->Dim; i++) m = std::fmax(m, std::fabs(V->Cmp[i]));
  return V->Factor * m;
}

// ---- Matrix views -----------------------------------------------------------------

static QMatrix *PartView(QMatrix *Q, const char *fmt, int part, const char *proc) {
  QLock l(Q);
  if (!NoError()) return nullptr;
  QMatrix *v = NewQView(Q, MakeName(fmt, Q->Name, nullptr), proc);
  if (!v) return nullptr;
  // A part is selected by zeroing the factors of the other two; it keeps its own scale, and the
  // stored entries are untouched. Upper_Q of a Lower_Q view therefore ends with three zero
  // factors.
  if (part != 0) v->DiagFactor = 0.0;
  if (part != 1) v->UpperFactor = 0.0;
  if (part != 2) v->LowerFactor = 0.0;
  return v;
}

QMatrix *Diag_Q(QMatrix *Q) { return PartView(Q, "Diag(%s)", 0, "Diag_Q"); }
QMatrix *Upper_Q(QMatrix *Q) { return PartView(Q, "Upper(%s)", 1, "Upper_Q"); }
QMatrix *Lower_Q(QMatrix *Q) { return PartView(Q, "Lower(%s)", 2, "Lower_Q"); }

QMatrix *Mul_SQ(QMatrix *Q, double S) {
  QLock l(Q);
  if (!NoError()) return nullptr;
  QMatrix *v = NewQView(Q, MakeScaledName(S, Q->Name), "Mul_SQ");
  if (!v) return nullptr;
  v->DiagFactor *= S;
  v->UpperFactor *= S;
  v->LowerFactor *= S;
  return v;
}

QMatrix *Transp_Q(QMatrix *Q) {
  QLock l(Q);
  if (!NoError()) return nullptr;
  QMatrix *v = NewQView(Q, MakeName("(%s)^T", Q->Name, nullptr), "Transp_Q");
  if (!v) return nullptr;
  // The upper part becomes the lower one after transposition, so the factors trade places. For a
  // symmetric matrix that is enough.
  v->UpperFactor = Q->LowerFactor;
  v->LowerFactor = Q->UpperFactor;
  if (!Q->Symmetry) {
    // Reading the same lists as columns instead of rows transposes without moving an entry. The
    // null spaces swap too: the left one of A is the right one of its transpose.
    v->ElOrder = Q->ElOrder == ByRows ? ByColumns : ByRows;
    v->RightKerConst = Q->LeftKerConst;
    v->RightKer = Q->LeftKer;
    v->LeftKerConst = Q->RightKerConst;
    v->LeftKer = Q->RightKer;
  }
  return v;
}

static QMatrix *AddSubQ(QMatrix *Q1, QMatrix *Q2, double sign, const char *fmt, const char *proc) {
  QLock l1(Q1), l2(Q2);
  if (!NoError()) return nullptr;
  if (Q1->Dim != Q2->Dim) {
    LASError(LASDimErr, proc, Q1->Name, Q2->Name, nullptr);
    return nullptr;
  }
  // Only views over the same lists, read in the same order, can be combined, because the sum is
  // formed in the factors alone. Diag (1,0,0) plus Upper (0,1,0) gives (1,1,0).
  if (Q1->Symmetry != Q2->Symmetry || Q1->ElOrder != Q2->ElOrder || Q1->Len != Q2->Len ||
      Q1->El != Q2->El) {
    LASError(LASMatrCombErr, proc, Q1->Name, Q2->Name, nullptr);
    return nullptr;
  }
  QMatrix *v = NewQView(Q1, MakeName(fmt, Q1->Name, Q2->Name), proc);
  if (!v) return nullptr;
  // NewQView has taken ownership over from Q1 only. If Q2 is the owner, it has to move here,
  // before the lock releases Q2.
  if (Q2->Kind == Temporary && Q2->OwnsEl) {
    v->OwnsEl = 1;
    Q2->OwnsEl = 0;
  }
  v->DiagFactor = Q1->DiagFactor + sign * Q2->DiagFactor;
  v->UpperFactor = Q1->UpperFactor + sign * Q2->UpperFactor;
  v->LowerFactor = Q1->LowerFactor + sign * Q2->LowerFactor;
  return v;
}

QMatrix *Add_QQ(QMatrix *Q1, QMatrix *Q2) { return AddSubQ(Q1, Q2, 1.0, "%s + %s", "Add_QQ"); }
QMatrix *Sub_QQ(QMatrix *Q1, QMatrix *Q2) { return AddSubQ(Q1, Q2, -1.0, "%s - %s", "Sub_QQ"); }

Matrix *Transp_M(Matrix *M) {
  MLock l(M);
  if (!NoError()) return nullptr;
  Matrix *v = NewMView(M, MakeName("(%s)^T", M->Name, nullptr), "Transp_M");
  if (!v) return nullptr;
  v->RowDim = M->ClmDim;
  v->ClmDim = M->RowDim;
  v->ElOrder = M->ElOrder == ByRows ? ByColumns : ByRows;
  return v;
}

Matrix *Mul_SM(Matrix *M, double S) {
  MLock l(M);
  if (!NoError()) return nullptr;
  Matrix *v = NewMView(M, MakeScaledName(S, M->Name), "Mul_SM");
  if (!v) return nullptr;
  v->Factor = S * M->Factor;
  return v;
}

// ---- Products and solves ------------------------------------------------------------

Vector *Mul_MV(Matrix *M, Vector *V) {
  MLock lm(M);
  VLock lv(V);
  if (!NoError()) return nullptr;
  if (M->ClmDim != V->Dim) {
    LASError(LASDimErr, "Mul_MV", M->Name, V->Name, nullptr);
    return nullptr;
  }
  Vector *w = NewTempVector(MakeName("(%s) * (%s)", M->Name, V->Name), M->RowDim, true, "Mul_MV",
                            M->Name, V->Name);
  if (!w) return nullptr;
  const double f = M->Factor * V->Factor;
  const double *v = V->Cmp;
  double *c = w->Cmp;
  if (M->ElOrder == ByRows) {
    for (size_t i = 1; i <= M->RowDim; i++) {
      double s = 0.0;
      const Entry *e = M->El[i];
      for (size_t k = 0; k < M->Len[i]; k++) s += e[k].Val * v[e[k].Pos];
      c[i] = f * s;
    }
  } else {
    // Columns scatter into c, so it must start at zero; the row form assigns each c[i] once and
    // needs no clearing.
    ZeroCmp(w);
    for (size_t j = 1; j <= M->ClmDim; j++) {
      const double x = f * v[j];
      const Entry *e = M->El[j];
      for (size_t k = 0; k < M->Len[j]; k++) c[e[k].Pos] += e[k].Val * x;
    }
  }
  return w;
}

// w = (d D + u U + l L) v for the stored matrix of Q, v already scaled by f.
static void QProduct(QMatrix *Q, const double *v, double f, double *w) {
  const size_t n = Q->Dim;
  const double d = Q->DiagFactor, u = Q->UpperFactor, l = Q->LowerFactor;
  const bool byRows = Q->ElOrder == ByRows;
  // Equal factors on the three parts mean the view is the whole matrix times d. The test on d
  // comes first because the ratios divide by it.
  if (!LASIsZero(d) && LASIsOne(u / d) && LASIsOne(l / d)) {
    // A plain multiple of the stored matrix: one pass, scaled once.
    const double s = d * f;
    if (!Q->Symmetry && byRows) {
      for (size_t i = 1; i <= n; i++) {
        const Entry *e = Q->El[i];
        double t = 0.0;
        for (size_t k = 0; k < Q->Len[i]; k++) t += e[k].Val * v[e[k].Pos];
        w[i] = t;
      }
    } else if (!Q->Symmetry) {
      for (size_t i = 1; i <= n; i++) w[i] = 0.0;
      for (size_t j = 1; j <= n; j++) {
        const Entry *e = Q->El[j];
        const double x = v[j];
        for (size_t k = 0; k < Q->Len[j]; k++) w[e[k].Pos] += e[k].Val * x;
      }
    } else {
      // Upper triangle stored: entry (i, p) of list i also stands for (p, i).
      for (size_t i = 1; i <= n; i++) w[i] = 0.0;
      for (size_t i = 1; i <= n; i++) {
        const Entry *e = Q->El[i];
        const double x = v[i];
        double t = 0.0;
        for (size_t k = 0; k < Q->Len[i]; k++) {
          const size_t p = e[k].Pos;
          t += e[k].Val * v[p];
          // The diagonal entry is its own mirror image and must not count twice. For rows (2,1)
          // and (1,3), stored as {2,1} and {3}, with v = (1,1): list 1 gives t = 3 and puts 1 into
          // w[2], list 2 adds 3, so w = (3,4).
          if (p != i) w[p] += e[k].Val * x;
        }
        w[i] += t;
      }
    }
    if (!LASIsOne(s))
      for (size_t i = 1; i <= n; i++) w[i] *= s;
    return;
  }
  // Parts handled separately; a part with a zero factor is not visited.
  const double sd = d * f, su = u * f, sl = l * f;
  const bool doD = !LASIsZero(sd), doU = !LASIsZero(su), doL = !LASIsZero(sl);
  for (size_t i = 1; i <= n; i++) w[i] = doD ? sd * Q->DiagEl[i]->Val * v[i] : 0.0;
  if (!doU && !doL) return;
  for (size_t i = 1; i <= n; i++) {
    const Entry *e = Q->El[i];
    for (size_t k = 0; k < Q->Len[i]; k++) {
      const size_t p = e[k].Pos;
      if (p == i) continue;
      // Element (row, col) of the stored matrix.
      const size_t row = byRows ? i : p, col = byRows ? p : i;
      const double a = e[k].Val;
      if (row < col) {
        if (doU) w[row] += su * a * v[col];
        // A symmetric matrix stores just the upper entry, which here also serves as element (col,
        // row) of the lower part.
        if (Q->Symmetry && doL) w[col] += sl * a * v[row];
      } else if (doL) {
        w[row] += sl * a * v[col];
      }
    }
  }
}

Vector *Mul_QV(QMatrix *Q, Vector *V) {
  QLock lq(Q);
  VLock lv(V);
  if (!NoError()) return nullptr;
  if (Q->Dim != V->Dim) {
    LASError(LASDimErr, "Mul_QV", Q->Name, V->Name, nullptr);
    return nullptr;
  }
  Vector *w = NewTempVector(MakeName("(%s) * (%s)", Q->Name, V->Name), Q->Dim, true, "Mul_QV",
                            Q->Name, V->Name);
  if (!w) return nullptr;
  PrepareQ(Q);
  // After a failed preparation the result is a zero vector, not null; the error state still marks
  // the failure.
  if (!NoError()) {
    ZeroCmp(w);
    return w;
  }
  QProduct(Q, V->Cmp, V->Factor, w->Cmp);
  return w;
}

Vector *MulInv_QV(QMatrix *Q, Vector *V) {
  QLock lq(Q);
  VLock lv(V);
  if (!NoError()) return nullptr;
  if (Q->Dim != V->Dim) {
    LASError(LASDimErr, "MulInv_QV", Q->Name, V->Name, nullptr);
    return nullptr;
  }
  Vector *w = NewTempVector(MakeName("(%s)^(-1) * (%s)", Q->Name, V->Name), Q->Dim, true,
                            "MulInv_QV", Q->Name, V->Name);
  if (!w) return nullptr;
  PrepareQ(Q);
  if (NoError() && !*Q->Sorted) LASError(LASElNotSortedErr, "MulInv_QV", Q->Name, V->Name, nullptr);
  const double d = Q->DiagFactor, u = Q->UpperFactor, l = Q->LowerFactor;
  // Neither a diagonal nor a triangular view: nothing to substitute (this is
  // tested first, so that the sum of the two triangles reports code 7).
  if (NoError() && !LASIsZero(u) && !LASIsZero(l))
    LASError(LASMulInvErr, "MulInv_QV", Q->Name, V->Name, nullptr);
  // A Lower_Q or Upper_Q view alone has diagonal factor 0 and ends here. A solvable triangle
  // includes the diagonal, such as Add_QQ(Diag_Q(Q), Lower_Q(Q)).
  if (NoError() && (*Q->DiagMissing || LASIsZero(d)))
    LASError(LASZeroInDiagErr, "MulInv_QV", Q->Name, V->Name, nullptr);
  if (!NoError()) {
    ZeroCmp(w);
    return w;
  }
  const size_t n = Q->Dim;
  const double f = V->Factor;
  const double *v = V->Cmp, *inv = Q->InvDiagEl;
  double *x = w->Cmp;
  if (LASIsZero(u) && LASIsZero(l)) {
    const double s = f / d;
    for (size_t i = 1; i <= n; i++) x[i] = s * v[i] * inv[i];
    return w;
  }
  const bool lower = LASIsZero(u);
  const double g = lower ? l : u;
  // Where list i holds the needed part of row i the solve is a dot product per
  // row, otherwise list i updates the pending sums of the later rows.
  const bool byRows = Q->ElOrder == ByRows;
  // A symmetric matrix holds only upper entries. Stored by rows, list i is row i of the upper
  // triangle but column i of the lower one, so a lower solve needs the updating form; stored by
  // columns it is the reverse.
  const bool rowForm = !Q->Symmetry ? byRows : (lower ? !byRows : byRows);
  if (LASLevelSolve(Q, lower, rowForm, v, f, g, d, x)) return w;
  if (rowForm) {
    for (size_t s = 0; s < n; s++) {
      // Lower solves run 1 ... n and upper ones n ... 1, so the unknowns a row depends on are
      // solved by then.
      const size_t i = lower ? s + 1 : n - s;
      const Entry *e = Q->El[i];
      double t = 0.0;
      for (size_t k = 0; k < Q->Len[i]; k++) {
        const size_t p = e[k].Pos;
        if (lower ? p < i : p > i) t += e[k].Val * x[p];
      }
      // The effective diagonal element is d times the stored one. With rows (2,0) and (1,4), v =
      // (2,9) and all factors 1: x[1] = 2/2 = 1, then t = 1 and x[2] = (9 - 1)/4 = 2.
      x[i] = (f * v[i] - g * t) * inv[i] / d;
    }
  } else {
    ZeroCmp(w);  // pending sums
    for (size_t s = 0; s < n; s++) {
      const size_t i = lower ? s + 1 : n - s;
      // x[i] is read as the sum pushed by solved unknowns and then overwritten with the solution,
      // so one array serves both. The same numbers give x[1] = 1, a pending x[2] = 1, and again
      // x[2] = 2.
      x[i] = (f * v[i] - g * x[i]) * inv[i] / d;
      const Entry *e = Q->El[i];
      const double xi = x[i];
      for (size_t k = 0; k < Q->Len[i]; k++) {
        const size_t p = e[k].Pos;
        if (lower ? p > i : p < i) x[p] += e[k].Val * xi;
      }
    }
  }
  return w;
}

// ---- Null-space projections -----------------------------------------------------------

static Vector *OrthoKer(Vector *V, QMatrix *Q, bool left, const char *proc) {
  VLock lv(V);
  QLock lq(Q);
  if (!NoError()) return nullptr;
  if (V->Kind != Persistent) {
    LASError(LASLValErr, proc, V->Name, Q->Name, nullptr);
    return nullptr;
  }
  if (V->Dim != Q->Dim) {
    LASError(LASDimErr, proc, V->Name, Q->Name, nullptr);
    return nullptr;
  }
  const bool useLeft = left && !Q->Symmetry;
  const int kconst = useLeft ? Q->LeftKerConst : Q->RightKerConst;
  const double *k = useLeft ? Q->LeftKer : Q->RightKer;
  const size_t n = V->Dim;
  double *c = V->Cmp;
  if (kconst) {
    // The constant case removes the mean: (1, 2, 6) becomes (-2, -1, 3). An empty vector returns
    // first, since its mean would divide by zero.
    if (n == 0) return V;
    double m = 0.0;
    for (size_t i = 1; i <= n; i++) m += c[i];
    m /= static_cast<double>(n);
    for (size_t i = 1; i <= n; i++) c[i] -= m;
  } else if (k) {
    // Nothing is divided by the squared length of k, so the projection requires a kernel vector of
    // length 1. Without kernel data V comes back unchanged.
    double s = 0.0;
    for (size_t i = 1; i <= n; i++) s += c[i] * k[i];
    for (size_t i = 1; i <= n; i++) c[i] -= s * k[i];
  }
  return V;
}

Vector *OrthoRightKer_VQ(Vector *V, QMatrix *Q) {
  return OrthoKer(V, Q, false, "OrthoRightKer_VQ");
}
Vector *OrthoLeftKer_VQ(Vector *V, QMatrix *Q) { return OrthoKer(V, Q, true, "OrthoLeftKer_VQ"); }
