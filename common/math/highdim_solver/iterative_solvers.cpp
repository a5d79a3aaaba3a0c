/*
 * Solves A x = b with stationary sweeps, the Chebyshev semi-iteration and Krylov methods, built
 * from the library's vector and matrix expressions. A routine locks its arguments, constructs
 * named work vectors, forms the initial residual and then alternates corrections of x with
 * RTCResult. Errors travel through the process-wide state, so it is checked after the locks and
 * again after the work vectors, before the loop relies on them. Where neither a preconditioner nor
 * a null space is present, several vector names alias one vector to save storage and copies, which
 * makes the order of some assignments matter.
 */
#include "common/math/highdim_solver/iterative_solvers.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/math/highdim_solver/eigenvalues.h"
#include "common/math/highdim_solver/solver_operations.h"

namespace {

// Shared by all GMRESIter calls and read once at the start of each, so a change takes effect with
// the next solve.
int GMRESSteps = 10;

bool NoError() { return LASResult() == LASOK; }

// Named Persistent work vectors of one call, destroyed with it.
class WorkVectors {
 public:
  // Slot k takes names[k], so the order of a caller's name list and the indices by which it picks
  // its vectors must change together.
  WorkVectors(size_t dim, const std::vector<std::string> &names) : n_(names.size()) {
    v_.reset(new Vector[n_]);
    for (size_t k = 0; k < n_; k++) V_Constr(&v_[k], names[k].c_str(), dim, Persistent, 1);
  }
  // The destructor body runs before v_ frees the array, so each vector is still there when V_Destr
  // is called on it.
  ~WorkVectors() {
    for (size_t k = 0; k < n_; k++) V_Destr(&v_[k]);
  }
  // There is no range check: k must be below the number of names. The array is not resized, so the
  // pointers hold for the object's lifetime.
  Vector *operator[](size_t k) { return &v_[k]; }

 private:
  size_t n_;
  std::unique_ptr<Vector[]> v_;
};

// Locks A, x and b for the call.
struct CallLocks {
  QMatrix *A;
  Vector *x, *b;
  // Callers construct this before their first error check, so that early returns also release the
  // three locks. Being declared before the work vectors, it is destroyed after them.
  CallLocks(QMatrix *a, Vector *xx, Vector *bb) : A(a), x(xx), b(bb) {
    Q_Lock(A);
    V_Lock(x);
    V_Lock(b);
  }
  ~CallLocks() {
    Q_Unlock(A);
    V_Unlock(x);
    V_Unlock(b);
  }
};

// Initial residual r of the guess x; x counts as zero when its mean absolute
// component is negligible.
void InitialResidual(QMatrix *A, Vector *x, Vector *b, Vector *r, bool ker) {
  if (!NoError()) return;
  // A zero guess saves one product with A, since the residual is then b itself. Dim is tested
  // first so that an empty vector does not divide by zero. One component of 1 among four gives 1 /
  // 4 = 0.25 and takes the full computation.
  if (x->Dim == 0 || LASIsZero(l1Norm_V(x) / static_cast<double>(x->Dim))) {
    Asgn_VV(r, b);
  } else {
    // The projection comes first so that r belongs to the x from which the iteration goes on.
    if (ker) OrthoRightKer_VQ(x, A);
    Asgn_VV(r, Sub_VV(b, Mul_QV(A, x)));
  }
}

// z = P r (or a copy of r when only a projection is needed), projected.
void Precondition(QMatrix *A, Vector *z, Vector *r, PrecondProcType P, double Omega, bool ker,
                  bool transposed) {
  // Without P this is a copy, skipped when the caller has aliased z to r, as ChebyshevIter does
  // when there is no null space either.
  if (P) {
    if (transposed)
      P(Transp_Q(A), z, r, Omega);
    else
      P(A, z, r, Omega);
  } else if (z != r) {
    Asgn_VV(z, r);
  }
  // The projection follows P because the result of P may again contain null space components. The
  // transposed sequence is projected with respect to the transposed matrix.
  if (ker) {
    if (transposed)
      OrthoRightKer_VQ(z, Transp_Q(A));
    else
      OrthoRightKer_VQ(z, A);
  }
}

enum StationaryKind { JacobiStep, SORForwStep, SORBackwStep, SSORStep };

// Common loop of the stationary methods: each step adds to x an approximate solution of A e = r,
// where kind selects the easily inverted part of A that stands in for A. Except for Jacobi, omega
// must not be zero because the formulas divide by it.
Vector *Stationary(QMatrix *A, Vector *x, Vector *b, int MaxIter, double Omega, StationaryKind kind,
                   int id) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  WorkVectors w(A->Dim, {"r"});
  Vector *r = w[0];
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, id);
  for (int i = 1; !stop && i <= MaxIter; i++) {
    switch (kind) {
      case JacobiStep:
        // x += omega D^-1 r. With a diagonal entry 4, r = 2 and omega 0.5 the component grows by
        // 0.25.
        AddAsgn_VV(x, Mul_SV(MulInv_QV(Diag_Q(A), r), Omega));
        break;
      case SORForwStep:
        // Solves (D / omega + L) e = r from the first unknown to the last. For diagonal (2, 4), an
        // entry 1 below it, omega 1 and r = (2, 5), e is 1 and then (5 - 1) / 4 = 1.
        AddAsgn_VV(x, MulInv_QV(Add_QQ(Mul_SQ(Diag_Q(A), 1.0 / Omega), Lower_Q(A)), r));
        break;
      case SORBackwStep:
        // The mirror image of the forward step: the upper triangle makes the solve run from the
        // last unknown to the first.
        AddAsgn_VV(x, MulInv_QV(Add_QQ(Mul_SQ(Diag_Q(A), 1.0 / Omega), Upper_Q(A)), r));
        break;
      case SSORStep:
        // Read from the inside out: forward solve, product with D, backward solve, scaling. The
        // factor is 1 for omega 1 and 0.5 / 1.5 = 1/3 for omega 1.5.
        AddAsgn_VV(
            x, Mul_SV(MulInv_QV(
                          Add_QQ(Mul_SQ(Diag_Q(A), 1.0 / Omega), Upper_Q(A)),
                          Mul_QV(Diag_Q(A),
                                 MulInv_QV(Add_QQ(Mul_SQ(Diag_Q(A), 1.0 / Omega), Lower_Q(A)), r))),
                      (2.0 - Omega) / Omega));
        break;
    }
    if (ker) OrthoRightKer_VQ(x, A);
    // After the last step the final test reuses the residual of the step before.
    if (i < MaxIter) Asgn_VV(r, Sub_VV(b, Mul_QV(A, x)));
    stop = RTCResult(i, l2Norm_V(r), bnorm, id);
  }
  return x;
}

}  // namespace

void SetGMRESRestart(int MaxSteps) { GMRESSteps = MaxSteps; }

// The unnamed preconditioner parameter is ignored; it is there so that the function fits
// IterProcType. The same holds for the three SOR variants below.
Vector *JacobiIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType, double Omega) {
  return Stationary(A, x, b, MaxIter, Omega, JacobiStep, JacobiIterId);
}

Vector *SORForwIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType, double Omega) {
  return Stationary(A, x, b, MaxIter, Omega, SORForwStep, SORForwIterId);
}

Vector *SORBackwIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType, double Omega) {
  return Stationary(A, x, b, MaxIter, Omega, SORBackwStep, SORBackwIterId);
}

Vector *SSORIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType, double Omega) {
  return Stationary(A, x, b, MaxIter, Omega, SSORStep, SSORIterId);
}

// Takes its step lengths from the extreme eigenvalues instead of inner products; only the
// termination test needs norms. The eigenvalues are requested with the same P and Omega as the
// loop uses, and the two must stay matched.
Vector *ChebyshevIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P,
                      double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const bool useZ = P || ker;
  WorkVectors w(
      A->Dim, useZ ? std::vector<std::string>{"r", "p", "z"} : std::vector<std::string>{"r", "p"});
  if (!NoError()) return x;
  Vector *r = w[0], *p = w[1], *z = useZ ? w[2] : r;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, ChebyshevIterId);
  // The eigenvalues are obtained only after the first test, so a guess that is already good enough
  // does not pay for them.
  if (!stop && MaxIter > 0) {
    const double lmax = GetMaxEigenval(A, P, Omega), lmin = GetMinEigenval(A, P, Omega);
    // Centre and half-width of the eigenvalue interval. If both ends coincide, c is 0 and every
    // step reduces to p = z / d.
    const double d = 0.5 * (lmax + lmin), c = 0.5 * (lmax - lmin);
    // The Chebyshev values T_i enter only through the ratios
    // rho_i = T_{i-1} / T_i, kept bounded by rho_i = c / (2 d - c rho_{i-1}).
    double rhoPrev = 0.0;
    for (int i = 1; !stop && i <= MaxIter; i++) {
      Precondition(A, z, r, P, Omega, ker, false);
      if (i == 1) {
        Asgn_VV(p, Mul_SV(z, 1.0 / d));
        rhoPrev = c / d;
      } else {
        // For eigenvalues 1 and 3, d = 2 and c = 1: the first step uses 1/2 and leaves rhoPrev =
        // 0.5. The second has denom = 3.5 and rho = 2/7, so z is weighted by 4/7 and the old p by
        // 1/7.
        const double denom = 2.0 * d - c * rhoPrev;
        const double rho = c / denom;
        Asgn_VV(p, Add_VV(Mul_SV(z, 2.0 / denom), Mul_SV(p, rhoPrev * rho)));
        rhoPrev = rho;
      }
      AddAsgn_VV(x, p);
      if (i < MaxIter) Asgn_VV(r, Sub_VV(b, Mul_QV(A, x)));
      stop = RTCResult(i, l2Norm_V(r), bnorm, ChebyshevIterId);
    }
  }
  // One projection at the end is enough here because the corrections were built from projected z
  // vectors.
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Conjugate gradients, which rest on A, and P if given, being symmetric and positive definite.
// Each step needs one product with A.
Vector *CGIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const bool useZ = P || ker;
  WorkVectors w(A->Dim, useZ ? std::vector<std::string>{"r", "p", "q", "z"}
                             : std::vector<std::string>{"r", "p", "q"});
  if (!NoError()) return x;
  Vector *r = w[0], *p = w[1], *q = w[2], *z = useZ ? w[3] : r;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, CGIterId);
  double rhoOld = 1.0;
  for (int i = 1; !stop && i <= MaxIter; i++) {
    double rho;
    // Without P and null space z is r itself, so r · z is the squared norm of r.
    if (useZ) {
      Precondition(A, z, r, P, Omega, ker, false);
      rho = Mul_VV(r, z);
    } else {
      const double rn = l2Norm_V(r);
      rho = rn * rn;
    }
    // The first step has no earlier direction, so p is not read and the initial rhoOld plays no
    // part.
    if (i == 1)
      Asgn_VV(p, z);
    else
      Asgn_VV(p, Add_VV(z, Mul_SV(p, rho / rhoOld)));
    Asgn_VV(q, Mul_QV(A, p));
    // Step length that minimises the error along p in the A norm. For the scalar system 4 x = 2
    // from x = 0: rho = 4, q = 8, p · q = 16 and alpha = 0.25, giving x = 0.5 and r = 0.
    const double alpha = rho / Mul_VV(p, q);
    AddAsgn_VV(x, Mul_SV(p, alpha));
    // The residual follows by recurrence from q, which saves a second product with A; the test
    // therefore sees the updated r, not a recomputed b - A x.
    SubAsgn_VV(r, Mul_SV(q, alpha));
    rhoOld = rho;
    stop = RTCResult(i, l2Norm_V(r), bnorm, CGIterId);
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Conjugate gradients on the normal equations, so A need not be symmetric. With P the operator is
// A^T P^T P A, at the price of products with both A and its transpose.
Vector *CGNIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  WorkVectors w(A->Dim, P ? std::vector<std::string>{"r", "p", "q", "z", "s"}
                          : std::vector<std::string>{"r", "p", "q", "z"});
  if (!NoError()) return x;
  Vector *r = w[0], *p = w[1], *q = w[2], *z = w[3], *s = P ? w[4] : nullptr;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, CGNIterId);
  double rhoOld = 1.0;
  for (int i = 1; !stop && i <= MaxIter; i++) {
    // z = A^T P^T P r, formed right to left; s holds the intermediate P r.
    if (P) {
      P(A, s, r, Omega);
      P(Transp_Q(A), z, s, Omega);
      Asgn_VV(z, Mul_QV(Transp_Q(A), z));
    } else {
      Asgn_VV(z, Mul_QV(Transp_Q(A), r));
    }
    if (ker) OrthoRightKer_VQ(z, A);
    const double zn = l2Norm_V(z);
    const double rho = zn * zn;
    if (i == 1)
      Asgn_VV(p, z);
    else
      Asgn_VV(p, Add_VV(z, Mul_SV(p, rho / rhoOld)));
    Asgn_VV(q, Mul_QV(A, p));
    double sn;
    // s can be overwritten because P r has already gone into z. The squared norm of P A p equals p
    // · (A^T P^T P A p), so the step length needs no further transposed product.
    if (P) {
      P(A, s, q, Omega);
      sn = l2Norm_V(s);
    } else {
      sn = l2Norm_V(q);
    }
    const double alpha = rho / (sn * sn);
    AddAsgn_VV(x, Mul_SV(p, alpha));
    // r stays the residual of the original system, so the test does not measure the normal
    // equations.
    SubAsgn_VV(r, Mul_SV(q, alpha));
    rhoOld = rho;
    stop = RTCResult(i, l2Norm_V(r), bnorm, CGNIterId);
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Restarted GMRES. Each cycle builds an orthonormal Krylov basis, keeps the projected matrix
// triangular with plane rotations, and only at its end solves for the coefficients and corrects x.
// The basis takes m + 1 vectors, so the restart length sets the memory needed.
Vector *GMRESIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const int m = GMRESSteps < 1 ? 1 : GMRESSteps;
  std::vector<double> hs, y, g, c, s;
  // Allocation failures become a recorded error, like other failures in the library, instead of an
  // exception reaching the caller.
  try {
    // Indices start at 1 and slot 0 is spare. For m = 10 there are 11 * 12 = 132 entries, and the
    // highest one used, h(10, 11), is 10 * 12 + 11 = 131.
    hs.assign(static_cast<size_t>(m + 1) * (m + 2), 0.0);
    y.assign(m + 2, 0.0);
    g.assign(m + 3, 0.0);
    c.assign(m + 2, 0.0);
    s.assign(m + 2, 0.0);
  } catch (...) {
    LASError(LASMemAllocErr, "GMRESIter", nullptr, nullptr, nullptr);
    return x;
  }
  // h(k, j): column k (1..m), row j (1..m + 1).
  auto h = [&](int k, int j) -> double & { return hs[static_cast<size_t>(k) * (m + 2) + j]; };
  std::vector<std::string> names(m + 2);
  for (int k = 1; k <= m + 1; k++) {
    char buf[32];
    // The remainder bounds the label's length; beyond 999 labels repeat, while the vectors are
    // still addressed by slot.
    std::snprintf(buf, sizeof buf, "v[%d]", k % 1000);
    names[k] = buf;
  }
  names[0] = "v[0]";  // slot 0 is unused; the basis is v[1] .. v[m + 1]
  WorkVectors v(A->Dim, names);
  if (!NoError()) return x;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, v[1], ker);
  int stop = RTCResult(0, l2Norm_V(v[1]), bnorm, GMRESIterId);
  int n = 0;
  while (!stop && n < MaxIter && NoError()) {
    // P gets the same vector as output and input here, so a preconditioner must accept that.
    if (P) P(A, v[1], v[1], Omega);
    g.assign(m + 3, 0.0);
    g[1] = l2Norm_V(v[1]);
    if (LASIsZero(g[1])) break;  // nothing left to correct
    MulAsgn_VS(v[1], 1.0 / g[1]);
    int K = 0;
    for (int k = 0;; k++) {
      // |g[k + 1]| is the residual norm of the current step, known without forming x. With P it
      // measures the preconditioned residual, which does not compare with bnorm, so the test then
      // waits for the true residual at the end of the cycle.
      if (!P && RTCResult(n, std::fabs(g[k + 1]), bnorm, GMRESIterId)) break;
      // Checked after the test so that the last step is tested too. The largest k that passes is m
      // - 1, which fills v[m + 1], the last slot.
      if (n >= MaxIter || k >= m || !NoError()) break;
      if (P)
        P(A, v[k + 2], Mul_QV(A, v[k + 1]), Omega);
      else
        Asgn_VV(v[k + 2], Mul_QV(A, v[k + 1]));
      // n counts steps across restarts, so MaxIter bounds the total and not the number of cycles.
      n++;
      // Modified Gram-Schmidt: each coefficient is taken from the vector already reduced by the
      // previous ones, which loses less orthogonality than computing them all first.
      for (int j = 1; j <= k + 1; j++) {
        h(k + 1, j) = Mul_VV(v[k + 2], v[j]);
        SubAsgn_VV(v[k + 2], Mul_SV(v[j], h(k + 1, j)));
      }
      h(k + 1, k + 2) = l2Norm_V(v[k + 2]);
      // A vanishing new basis vector means the Krylov space holds the
      // solution: end the cycle with this step instead of dividing by zero.
      const bool exhausted = LASIsZero(h(k + 1, k + 2));
      if (!exhausted) MulAsgn_VS(v[k + 2], 1.0 / h(k + 1, k + 2));
      // The earlier rotations must be applied to the new column in the order they were made. Both
      // entries are read before either is overwritten.
      for (int j = 1; j <= k; j++) {
        const double a = h(k + 1, j), bb = h(k + 1, j + 1);
        h(k + 1, j) = c[j] * a + s[j] * bb;
        h(k + 1, j + 1) = c[j] * bb - s[j] * a;
      }
      // New rotation that removes the entry below the diagonal. For a = 3 and bb = 4, nu = 5, c =
      // 0.6 and s = 0.8; a g[k + 1] of 10 becomes 6 and g[k + 2] = -8, so the residual norm falls
      // from 10 to 8.
      const double a = h(k + 1, k + 1), bb = h(k + 1, k + 2);
      const double nu = std::sqrt(a * a + bb * bb);
      if (LASIsZero(nu)) break;  // singular on this space: keep the earlier steps
      c[k + 1] = a / nu;
      s[k + 1] = bb / nu;
      h(k + 1, k + 1) = nu;
      h(k + 1, k + 2) = 0.0;
      // Must precede the next assignment, since both need the old g[k + 1].
      g[k + 2] = -s[k + 1] * g[k + 1];
      g[k + 1] = c[k + 1] * g[k + 1];
      K = k + 1;
      if (exhausted) break;
    }
    // Back substitution for the K accepted columns; h(l, j) is column l, row j. The divisors are
    // the nu values, which passed the zero test above.
    for (int j = K; j >= 1; j--) {
      double t = g[j];
      for (int l = j + 1; l <= K; l++) t -= h(l, j) * y[l];
      y[j] = t / h(j, j);
    }
    for (int j = 1; j <= K; j++) AddAsgn_VV(x, Mul_SV(v[j], y[j]));
    if (ker) OrthoRightKer_VQ(x, A);
    // The true residual replaces the first basis vector, both for the test and as the start of the
    // next cycle.
    Asgn_VV(v[1], Sub_VV(b, Mul_QV(A, x)));
    stop = RTCResult(n, l2Norm_V(v[1]), bnorm, GMRESIterId);
    if (K == 0) break;  // no progress possible
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Biconjugate gradients for matrices that need not be symmetric: r is advanced with A and a shadow
// residual r_ with its transpose, one product with each per step.
Vector *BiCGIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const bool useZ = P || ker;
  WorkVectors w(A->Dim, useZ ? std::vector<std::string>{"r", "r_", "p", "p_", "q", "z", "z_"}
                             : std::vector<std::string>{"r", "r_", "p", "p_", "q"});
  if (!NoError()) return x;
  Vector *r = w[0], *r_ = w[1], *p = w[2], *p_ = w[3], *q = w[4];
  Vector *z = useZ ? w[5] : r, *z_ = useZ ? w[6] : r_;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, BiCGIterId);
  Asgn_VV(r_, r);
  double rhoOld = 1.0;
  for (int i = 1; !stop && i <= MaxIter; i++) {
    if (useZ) {
      Precondition(A, z, r, P, Omega, ker, false);
      Precondition(A, z_, r_, P, Omega, ker, true);
    }
    const double rho = Mul_VV(z, r_);
    // The next step would divide by rho. Leaving here keeps x as the last completed step left it.
    if (LASIsZero(rho)) {
      LASError(LASBreakdownErr, "BiCGIter", "Rho", nullptr, nullptr);
      break;
    }
    if (i == 1) {
      Asgn_VV(p, z);
      Asgn_VV(p_, z_);
    } else {
      const double beta = rho / rhoOld;
      Asgn_VV(p, Add_VV(z, Mul_SV(p, beta)));
      Asgn_VV(p_, Add_VV(z_, Mul_SV(p_, beta)));
    }
    Asgn_VV(q, Mul_QV(A, p));
    const double alpha = rho / Mul_VV(p_, q);
    AddAsgn_VV(x, Mul_SV(p, alpha));
    SubAsgn_VV(r, Mul_SV(q, alpha));
    // The shadow residual takes the same alpha but the transposed matrix; this keeps the two
    // sequences mutually orthogonal.
    SubAsgn_VV(r_, Mul_SV(Mul_QV(Transp_Q(A), p_), alpha));
    rhoOld = rho;
    stop = RTCResult(i, l2Norm_V(r), bnorm, BiCGIterId);
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Quasi-minimal residual method: v_ and w_ grow from A and its transpose, while theta and gamma
// smooth the updates, so the residual usually varies less than in BiCG. P acts on the v_ side, and
// its transposed form yields z_.
Vector *QMRIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const bool useY = P || ker;
  std::vector<std::string> names = {"r", "p", "p_", "q", "v", "v_", "w", "w_", "s", "d"};
  if (useY) names.insert(names.end(), {"y", "y_", "z", "z_"});
  WorkVectors wv(A->Dim, names);
  if (!NoError()) return x;
  Vector *r = wv[0], *p = wv[1], *p_ = wv[2], *q = wv[3], *v = wv[4], *v_ = wv[5], *w = wv[6],
         *w_ = wv[7], *s = wv[8], *d = wv[9];
  // Without preconditioner and null vector y, y_ coincide with v_ and z, z_
  // with w_.
  Vector *y = useY ? wv[10] : v_, *y_ = useY ? wv[11] : v_;
  Vector *z = useY ? wv[12] : w_, *z_ = useY ? wv[13] : w_;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, QMRIterId);
  if (stop || MaxIter <= 0) {
    if (ker) OrthoRightKer_VQ(x, A);
    return x;
  }
  Asgn_VV(v_, r);
  if (useY) Precondition(A, y, v_, P, Omega, ker, false);
  double rho = l2Norm_V(y);
  Asgn_VV(w_, r);
  if (z != w_) Asgn_VV(z, w_);
  double xi = l2Norm_V(z);
  // With these values the first eta is rho gamma^2 / beta; thetaOld and epsilonOld are first read
  // in the second step.
  double gammaOld = 1.0, eta = -1.0, thetaOld = 0.0, epsilonOld = 1.0;
  for (int i = 1; !stop && i <= MaxIter; i++) {
    if (LASIsZero(rho) || LASIsZero(xi)) {
      LASError(LASBreakdownErr, "QMRIter", "Rho", "Xi", nullptr);
      break;
    }
    // v must be taken before y is scaled, because y may be v_ itself. With rho = 4 the reverse
    // order would give v_ / 16 instead of v_ / 4; w and z depend on the same order.
    Asgn_VV(v, Mul_SV(v_, 1.0 / rho));
    MulAsgn_VS(y, 1.0 / rho);
    Asgn_VV(w, Mul_SV(w_, 1.0 / xi));
    MulAsgn_VS(z, 1.0 / xi);
    const double delta = Mul_VV(z, y);
    if (LASIsZero(delta)) {
      LASError(LASBreakdownErr, "QMRIter", "Delta", nullptr, nullptr);
      break;
    }
    if (y_ != y) Asgn_VV(y_, y);
    if (useY) Precondition(A, z_, z, P, Omega, ker, true);
    if (i == 1) {
      Asgn_VV(p, y_);
      Asgn_VV(q, z_);
    } else {
      // The weights cross over: p is corrected with xi and q with rho, both over the epsilon of
      // the previous step.
      Asgn_VV(p, Sub_VV(y_, Mul_SV(p, xi * delta / epsilonOld)));
      Asgn_VV(q, Sub_VV(z_, Mul_SV(q, rho * delta / epsilonOld)));
    }
    Asgn_VV(p_, Mul_QV(A, p));
    const double epsilon = Mul_VV(q, p_);
    if (LASIsZero(epsilon)) {
      LASError(LASBreakdownErr, "QMRIter", "Epsilon", nullptr, nullptr);
      break;
    }
    const double beta = epsilon / delta;
    if (LASIsZero(beta)) {
      LASError(LASBreakdownErr, "QMRIter", "Beta", nullptr, nullptr);
      break;
    }
    Asgn_VV(v_, Sub_VV(p_, Mul_SV(v, beta)));
    if (useY) Precondition(A, y, v_, P, Omega, ker, false);
    const double rhoNew = l2Norm_V(y);
    Asgn_VV(w_, Sub_VV(Mul_QV(Transp_Q(A), q), Mul_SV(w, beta)));
    if (z != w_) Asgn_VV(z, w_);
    const double xiNew = l2Norm_V(z);
    const double theta = rhoNew / (gammaOld * std::fabs(beta));
    // gamma is at most 1: theta 0 gives 1 and theta 1 gives gamma^2 = 0.5, which halves that
    // step's share.
    const double gamma = 1.0 / std::sqrt(1.0 + theta * theta);
    if (LASIsZero(gamma)) {
      LASError(LASBreakdownErr, "QMRIter", "Gamma", nullptr, nullptr);
      break;
    }
    // Needs the old rho and gammaOld, so these are replaced only at the end of the step.
    eta = -eta * rho * gamma * gamma / (beta * gammaOld * gammaOld);
    if (i == 1) {
      Asgn_VV(d, Mul_SV(p, eta));
      Asgn_VV(s, Mul_SV(p_, eta));
    } else {
      // d and s follow the same recurrence, which keeps s = A d and lets r be updated without
      // another product.
      const double t = (thetaOld * gamma) * (thetaOld * gamma);
      Asgn_VV(d, Add_VV(Mul_SV(p, eta), Mul_SV(d, t)));
      Asgn_VV(s, Add_VV(Mul_SV(p_, eta), Mul_SV(s, t)));
    }
    AddAsgn_VV(x, d);
    SubAsgn_VV(r, s);
    stop = RTCResult(i, l2Norm_V(r), bnorm, QMRIterId);
    thetaOld = theta;
    rho = rhoNew;
    xi = xiNew;
    gammaOld = gamma;
    epsilonOld = epsilon;
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Conjugate gradients squared: avoids the transposed matrix by making two products with A per
// step. r_ stays fixed at the initial residual.
Vector *CGSIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const bool useP = P || ker;
  std::vector<std::string> names = {"r", "r_", "p", "q", "u", "u_", "v_"};
  if (useP) names.push_back("p_");
  WorkVectors w(A->Dim, names);
  if (!NoError()) return x;
  Vector *r = w[0], *r_ = w[1], *p = w[2], *q = w[3], *u = w[4], *u_ = w[5], *v_ = w[6];
  Vector *p_ = useP ? w[7] : p;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  int stop = RTCResult(0, l2Norm_V(r), bnorm, CGSIterId);
  Asgn_VV(r_, r);
  double rhoOld = 1.0;
  for (int i = 1; !stop && i <= MaxIter; i++) {
    const double rho = Mul_VV(r_, r);
    if (LASIsZero(rho)) {
      LASError(LASBreakdownErr, "CGSIter", "Rho", nullptr, nullptr);
      break;
    }
    if (i == 1) {
      Asgn_VV(u, r);
      Asgn_VV(p, u);
    } else {
      const double beta = rho / rhoOld;
      Asgn_VV(u, Add_VV(r, Mul_SV(q, beta)));
      Asgn_VV(p, Add_VV(u, Mul_SV(Add_VV(q, Mul_SV(p, beta)), beta)));
    }
    if (useP) Precondition(A, p_, p, P, Omega, ker, false);
    Asgn_VV(v_, Mul_QV(A, p_));
    const double alpha = rho / Mul_VV(r_, v_);
    // q has to be renewed before the next lines use u + q, the combined direction of both half
    // steps.
    Asgn_VV(q, Sub_VV(u, Mul_SV(v_, alpha)));
    if (P)
      P(A, u_, Add_VV(u, q), Omega);
    else
      Asgn_VV(u_, Add_VV(u, q));
    if (ker) OrthoRightKer_VQ(u_, A);
    AddAsgn_VV(x, Mul_SV(u_, alpha));
    SubAsgn_VV(r, Mul_SV(Mul_QV(A, u_), alpha));
    rhoOld = rho;
    stop = RTCResult(i, l2Norm_V(r), bnorm, CGSIterId);
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}

// Stabilised BiCG: a BiCG half step with alpha, then a one-dimensional residual minimisation with
// omegaS. It needs two products with A per step and no transpose.
Vector *BiCGSTABIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P,
                     double Omega) {
  CallLocks locks(A, x, b);
  if (!NoError()) return x;
  const bool ker = Q_KerDefined(A) != 0;
  const bool useP = P || ker;
  std::vector<std::string> names = {"r", "r_", "p", "v", "s", "t"};
  if (useP) names.insert(names.end(), {"p_", "s_"});
  WorkVectors w(A->Dim, names);
  if (!NoError()) return x;
  Vector *r = w[0], *r_ = w[1], *p = w[2], *v = w[3], *s = w[4], *t = w[5];
  Vector *p_ = useP ? w[6] : p, *s_ = useP ? w[7] : s;
  const double bnorm = l2Norm_V(b);
  InitialResidual(A, x, b, r, ker);
  Asgn_VV(r_, r);
  double rhoOld = 1.0, alpha = 1.0, omegaS = 1.0;
  for (int i = 0;; i++) {
    // Testing at the top covers the initial residual as well, and i is the number of completed
    // steps. The test precedes the MaxIter check, so the residual of the last permitted step is
    // still reported.
    if (RTCResult(i, l2Norm_V(r), bnorm, BiCGSTABIterId) || i >= MaxIter) break;
    const double rho = Mul_VV(r_, r);
    if (LASIsZero(rho)) {
      LASError(LASBreakdownErr, "BiCGSTABIter", "Rho", nullptr, nullptr);
      break;
    }
    if (i == 0) {
      Asgn_VV(p, r);
    } else {
      const double beta = (rho / rhoOld) * (alpha / omegaS);
      Asgn_VV(p, Add_VV(r, Mul_SV(Sub_VV(p, Mul_SV(v, omegaS)), beta)));
    }
    if (useP) Precondition(A, p_, p, P, Omega, ker, false);
    Asgn_VV(v, Mul_QV(A, p_));
    alpha = rho / Mul_VV(r_, v);
    Asgn_VV(s, Sub_VV(r, Mul_SV(v, alpha)));
    if (useP) Precondition(A, s_, s, P, Omega, ker, false);
    Asgn_VV(t, Mul_QV(A, s_));
    // A vanishing t (s already zero) gives omega 0 instead of 0 / 0.
    const double tn = l2Norm_V(t);
    // This omegaS minimises the norm of s - omegaS t. For t = (2, 0) and s = (1, 1) it is 2 / 4 =
    // 0.5, leaving r = (0, 1).
    omegaS = LASIsZero(tn * tn) ? 0.0 : Mul_VV(t, s) / (tn * tn);
    AddAsgn_VV(x, Add_VV(Mul_SV(p_, alpha), Mul_SV(s_, omegaS)));
    Asgn_VV(r, Sub_VV(s, Mul_SV(t, omegaS)));
    rhoOld = rho;
    // The next beta would divide by omegaS; x has already received the alpha part of this step.
    if (LASIsZero(omegaS)) break;
  }
  if (ker) OrthoRightKer_VQ(x, A);
  return x;
}
