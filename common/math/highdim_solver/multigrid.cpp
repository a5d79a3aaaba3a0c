#include "common/math/highdim_solver/multigrid.h"

#include "common/math/highdim_solver/error_state.h"
#include "common/math/highdim_solver/solver_operations.h"

namespace {

bool NoError() { return LASResult() == LASOK; }

// Checks the hierarchy and the level; records code 4 when they do not fit.
bool ArgsOk(const char *proc, const MGHierarchy &H, int level, const MGSolvers &S) {
  if (!NoError()) return false;
  const int L = H.NoLevels;
  const bool ok = L >= 1 && H.A && H.x && H.b && level >= 0 && level < L && S.SolvProc &&
                  (L == 1 || (H.R && S.SmoothProc));
  if (!ok) LASError(LASRangeErr, proc, nullptr, nullptr, nullptr);
  return ok;
}

Vector *Level(Vector *x, int L, int level) {
  return (x && L >= 1 && level >= 0 && level < L) ? &x[level] : nullptr;
}

// The prolongation of the level k - 1 vector xc to level k: P[k] xc, or the
// transposed restriction R[k - 1]^T xc without P (a new Temporary).
Vector *Prolong(Matrix *R, Matrix *P, int k, Vector *xc) {
  return P ? Mul_MV(&P[k], xc) : Mul_MV(Transp_M(&R[k - 1]), xc);
}

// Copies src into dst whatever the error state: used to hand back the caller's
// vectors after a failed step, when the operations no longer compute.
void CopyBack(Vector *dst, const Vector *src) {
  if (!dst->Cmp || !src->Cmp || dst->Dim != src->Dim || dst == src) return;
  for (size_t i = 1; i <= dst->Dim; i++) dst->Cmp[i] = src->Factor * src->Cmp[i];
  dst->Factor = 1.0;
}

// Named Persistent work vectors of one call, destroyed with it.
struct Work {
  static constexpr int N = 4;
  Vector v[N];
  Work(size_t dim, const char *const names[N]) {
    for (int k = 0; k < N; k++) V_Constr(&v[k], names[k], dim, Persistent, 1);
  }
  ~Work() {
    for (int k = 0; k < N; k++) V_Destr(&v[k]);
  }
};

// Conjugate gradients on the finest level f with the preconditioner
// precond(): it reads the residual from b[f] and leaves z in x[f]. The
// iterate lives in the work vector "x", the caller's right-hand side in "b";
// both are handed back into x[f] and b[f] at the end, also after an error.
template <class Precond>
Vector *FinestPCG(const MGHierarchy &H, int MaxIter, int id, const char *proc, Precond precond) {
  const int f = H.NoLevels - 1;
  QMatrix *A = H.A;
  Vector *x = H.x, *b = H.b;
  QMatrix *Af = &A[f];
  Vector *xf = &x[f], *bf = &b[f];
  static const char *const names[Work::N] = {"x", "p", "q", "b"};
  Work w(Af->Dim, names);
  if (!NoError()) return xf;
  Vector *xw = &w.v[0], *p = &w.v[1], *q = &w.v[2], *bw = &w.v[3];
  Asgn_VV(xw, xf);
  Asgn_VV(bw, bf);
  const bool saved = NoError();
  const double bnorm = l2Norm_V(bw);
  // The residual r lives in b[f], the right-hand side of the preconditioner.
  Asgn_VV(bf, Sub_VV(bw, Mul_QV(Af, xw)));
  int stop = RTCResult(0, l2Norm_V(bf), bnorm, id);
  double rhoOld = 1.0;
  for (int i = 1; !stop && i <= MaxIter; i++) {
    precond();
    const double rho = Mul_VV(bf, xf);
    if (NoError() && LASIsZero(rho)) {
      LASError(LASBreakdownErr, proc, "Rho", nullptr, nullptr);
      break;
    }
    if (i == 1)
      Asgn_VV(p, xf);
    else
      Asgn_VV(p, Add_VV(xf, Mul_SV(p, rho / rhoOld)));
    Asgn_VV(q, Mul_QV(Af, p));
    const double pq = Mul_VV(p, q);
    if (NoError() && LASIsZero(pq)) {
      LASError(LASBreakdownErr, proc, "p", "q", nullptr);
      break;
    }
    const double alpha = rho / pq;
    AddAsgn_VV(xw, Mul_SV(p, alpha));
    SubAsgn_VV(bf, Mul_SV(q, alpha));
    rhoOld = rho;
    stop = RTCResult(i, l2Norm_V(bf), bnorm, id);
  }
  if (saved) {
    CopyBack(xf, xw);
    CopyBack(bf, bw);
  }
  return xf;
}

}  // namespace

Vector *MGStep(const MGHierarchy &H, int l, int Gamma, int Nu1, int Nu2, const MGSolvers &S) {
  const int L = H.NoLevels;
  QMatrix *A = H.A;
  Vector *x = H.x, *b = H.b;
  if (!ArgsOk("MGStep", H, l, S)) return Level(x, L, l);
  if (l == 0) {
    S.SolvProc(&A[0], &x[0], &b[0], S.NuC, S.PrecondProcC, S.OmegaC);
    return &x[0];
  }
  S.SmoothProc(&A[l], &x[l], &b[l], Nu1, S.PrecondProc, S.Omega);
  // Coarse-grid problem for the error: restricted residual, zero guess.
  Asgn_VV(&b[l - 1], Mul_MV(&H.R[l - 1], Sub_VV(&b[l], Mul_QV(&A[l], &x[l]))));
  V_SetAllCmp(&x[l - 1], 0.0);
  for (int g = 0; g < Gamma && NoError(); g++) MGStep(H, l - 1, Gamma, Nu1, Nu2, S);
  AddAsgn_VV(&x[l], Prolong(H.R, H.P, l, &x[l - 1]));
  S.SmoothProc(&A[l], &x[l], &b[l], Nu2, S.PrecondProc, S.Omega);
  return &x[l];
}

Vector *MGIter(const MGHierarchy &H, int MaxIter, int Gamma, int Nu1, int Nu2, const MGSolvers &S) {
  const int L = H.NoLevels;
  QMatrix *A = H.A;
  Vector *x = H.x, *b = H.b;
  if (!ArgsOk("MGIter", H, L - 1, S)) return Level(x, L, L - 1);
  const int f = L - 1;
  Vector r;
  V_Constr(&r, "r", A[f].Dim, Persistent, 1);
  const double bnorm = l2Norm_V(&b[f]);
  Asgn_VV(&r, Sub_VV(&b[f], Mul_QV(&A[f], &x[f])));
  int stop = RTCResult(0, l2Norm_V(&r), bnorm, MGIterId);
  for (int i = 1; !stop && i <= MaxIter; i++) {
    MGStep(H, f, Gamma, Nu1, Nu2, S);
    Asgn_VV(&r, Sub_VV(&b[f], Mul_QV(&A[f], &x[f])));
    stop = RTCResult(i, l2Norm_V(&r), bnorm, MGIterId);
  }
  V_Destr(&r);
  return &x[f];
}

Vector *NestedMGIter(const MGHierarchy &H, int Gamma, int Nu1, int Nu2, const MGSolvers &S) {
  const int L = H.NoLevels;
  QMatrix *A = H.A;
  Vector *x = H.x, *b = H.b;
  if (!ArgsOk("NestedMGIter", H, L - 1, S)) return Level(x, L, L - 1);
  const int f = L - 1;
  V_SetAllCmp(&x[0], 0.0);
  S.SolvProc(&A[0], &x[0], &b[0], S.NuC, S.PrecondProcC, S.OmegaC);
  for (int k = 1; k < L && NoError(); k++) {
    Asgn_VV(&x[k], Prolong(H.R, H.P, k, &x[k - 1]));
    MGStep(H, k, Gamma, Nu1, Nu2, S);
  }
  const double rnorm = l2Norm_V(Sub_VV(&b[f], Mul_QV(&A[f], &x[f])));
  RTCResult(1, rnorm, l2Norm_V(&b[f]), NestedMGIterId);
  return &x[f];
}

Vector *MGPCGIter(const MGHierarchy &H, int MaxIter, int NoMGIter, int Gamma, int Nu1, int Nu2,
                  const MGSolvers &S) {
  const int L = H.NoLevels;
  if (!ArgsOk("MGPCGIter", H, L - 1, S)) return Level(H.x, L, L - 1);
  const int f = L - 1;
  return FinestPCG(H, MaxIter, MGPCGIterId, "MGPCGIter", [&] {
    V_SetAllCmp(&H.x[f], 0.0);
    for (int k = 0; k < NoMGIter && NoError(); k++) MGStep(H, f, Gamma, Nu1, Nu2, S);
  });
}

Vector *BPXPrecond(const MGHierarchy &H, int l, int Nu, const MGSolvers &S) {
  const int L = H.NoLevels;
  QMatrix *A = H.A;
  Vector *x = H.x, *b = H.b;
  if (!ArgsOk("BPXPrecond", H, l, S)) return Level(x, L, l);
  V_SetAllCmp(&x[l], 0.0);
  if (l == 0) {
    S.SolvProc(&A[0], &x[0], &b[0], S.NuC, S.PrecondProcC, S.OmegaC);
    return &x[0];
  }
  S.SmoothProc(&A[l], &x[l], &b[l], Nu, S.PrecondProc, S.Omega);
  // Additive: the coarser level sees the restricted right-hand side itself.
  Asgn_VV(&b[l - 1], Mul_MV(&H.R[l - 1], &b[l]));
  BPXPrecond(H, l - 1, Nu, S);
  AddAsgn_VV(&x[l], Prolong(H.R, H.P, l, &x[l - 1]));
  return &x[l];
}

Vector *BPXPCGIter(const MGHierarchy &H, int MaxIter, int Nu, const MGSolvers &S) {
  const int L = H.NoLevels;
  if (!ArgsOk("BPXPCGIter", H, L - 1, S)) return Level(H.x, L, L - 1);
  const int f = L - 1;
  return FinestPCG(H, MaxIter, BPXPCGIterId, "BPXPCGIter", [&] { BPXPrecond(H, f, Nu, S); });
}
