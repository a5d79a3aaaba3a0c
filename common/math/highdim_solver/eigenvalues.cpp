/*
 * Runs a Lanczos recurrence that adds one row per step to a tridiagonal matrix and tracks the
 * extreme eigenvalues of that matrix until both settle. The two public getters share one path,
 * which locks the matrix, creates its record on first use and estimates again when the
 * preconditioner or its parameter differs from the recorded ones. One run stores both extremes, so
 * asking for the second with the same arguments is cheap. Errors go through the library's global
 * error state, which is tested between steps, and the accuracy is a setting shared by all
 * matrices.
 */
#include "common/math/highdim_solver/eigenvalues.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/math/highdim_solver/solver_operations.h"

namespace {

// Used for the stopping test, for the bisection (at a hundredth of it) and for the margin taken
// off the smallest value.
double EigenvalEps = 1e-4;

bool NoError() { return LASResult() == LASOK; }

// Number of eigenvalues below x of the tridiagonal matrix with diagonal
// alpha[1..k] and off-diagonal beta[1..k-1], from the sign changes of the
// scaled Sturm sequence (the scaling by |beta_j| does not change the signs; a
// negligible beta_j is not divided by).
int SturmCount(const std::vector<double> &alpha, const std::vector<double> &beta, int k, double x) {
  auto scale = [&](int j) {
    const double b = std::fabs(beta[j]);
    return LASIsZero(b) ? 1.0 : b;
  };
  int count = 0;
  double pm2 = 1.0;
  double pm1 = (alpha[1] - x) / scale(1);
  // A zero value counts as a change when it is reached. The next product is then 0, not negative,
  // so it is not counted twice. For alpha = (2, 2), beta[1] = 1 and x = 2 the sequence is 0, -1
  // and the count is 1, matching the eigenvalues 1 and 3.
  if (pm1 < 0 || LASIsZero(pm1)) count++;
  for (int j = 2; j <= k; j++) {
    const double p = ((alpha[j] - x) * pm1 - std::fabs(beta[j - 1]) * pm2) / scale(j);
    if (pm1 * p < 0 || (LASIsZero(p) && !LASIsZero(pm1))) count++;
    pm2 = pm1;
    pm1 = p;
  }
  return count;
}

// Bisection of [a, b]; moveB(mid) tells whether b moves to mid. The loop also
// ends when the midpoint no longer differs from an end (a bracket around 0
// would otherwise shrink without reaching the relative tolerance).
template <class F>
double Bisect(double a, double b, F moveB) {
  // With the default accuracy the interval shrinks to 1e-6 of |a| + |b|; the cap bounds the number
  // of halvings.
  for (int it = 0;
       it < 4096 && std::fabs(b - a) > (std::fabs(a) + std::fabs(b)) * 0.01 * EigenvalEps; it++) {
    const double mid = 0.5 * (a + b);
    if (mid == a || mid == b) break;
    if (moveB(mid))
      b = mid;
    else
      a = mid;
  }
  // b is the end for which moveB holds, provided it held at the start: at least one eigenvalue
  // below it in the search for the minimum, all k below it in the search for the maximum.
  return b;
}

// Needs A->EigenvalInfo to be allocated, as it is written on success and on failure.
void EstimEigenvals(QMatrix *A, PrecondProcType P, double Omega) {
  Q_Lock(A);
  const size_t n = A->Dim;
  Vector q, qOld, h, p;
  V_Constr(&q, "q", n, Persistent, 1);
  V_Constr(&qOld, "qOld", n, Persistent, 1);
  V_Constr(&h, "h", n, Persistent, 1);
  if (P) V_Constr(&p, "p", n, Persistent, 1);
  std::vector<double> alpha, beta;
  if (NoError()) {
    try {
      // Indices run from 1 as in the recurrence, so n + 1 entries are needed; beta[0] belongs to
      // the zero vector qOld and has no effect.
      alpha.assign(n + 1, 0.0);
      beta.assign(n + 1, 0.0);
    } catch (...) {
      LASError(LASMemAllocErr, "EstimEigenvals", A->Name, nullptr, nullptr);
    }
  }
  const bool ker = Q_KerDefined(A) != 0;
  const bool sym = A->Symmetry != 0;
  double minE = 0.0, maxE = 0.0, lower = 0.0, upper = 0.0;
  int K = 0;
  if (NoError() && n > 0) {
    V_SetAllCmp(&qOld, 0.0);
    V_SetRndCmp(&q);
    // The start vector and every new h are kept orthogonal to a known kernel, since otherwise the
    // zero eigenvalue would show up as the minimum.
    if (ker) OrthoRightKer_VQ(&q, A);
    double norm;
    if (P && sym) {
      // In the preconditioned symmetric case lengths are measured in the inner product q . P(q),
      // the one in which beta[k] is computed below.
      P(A, &p, &q, Omega);
      norm = std::sqrt(Mul_VV(&q, &p));
    } else {
      norm = l2Norm_V(&q);
    }
    if (!LASIsZero(norm)) MulAsgn_VS(&q, 1.0 / norm);
    beta[0] = 1.0;
    for (int k = 1; NoError(); k++) {
      if (sym && P) {
        P(A, &p, &q, Omega);
        // p still holds P applied to q here and is also used for alpha[k]; only afterwards is it
        // overwritten with P applied to h.
        Asgn_VV(&h, Mul_QV(A, &p));
        if (ker) OrthoRightKer_VQ(&h, A);
        alpha[k] = Mul_VV(&p, &h);
        SubAsgn_VV(&h, Add_VV(Mul_SV(&q, alpha[k]), Mul_SV(&qOld, beta[k - 1])));
        P(A, &p, &h, Omega);
        beta[k] = std::sqrt(std::fabs(Mul_VV(&h, &p)));
      } else if (sym) {
        Asgn_VV(&h, Mul_QV(A, &q));
        if (ker) OrthoRightKer_VQ(&h, A);
        alpha[k] = Mul_VV(&q, &h);
        SubAsgn_VV(&h, Add_VV(Mul_SV(&q, alpha[k]), Mul_SV(&qOld, beta[k - 1])));
        beta[k] = l2Norm_V(&h);
      } else {
        if (P) {
          // The preconditioner is applied for A and then, in place on p, for its transpose, which
          // keeps the operator symmetric.
          P(A, &p, Mul_QV(A, &q), Omega);
          P(Transp_Q(A), &p, &p, Omega);
          Asgn_VV(&h, Mul_QV(Transp_Q(A), &p));
        } else {
          Asgn_VV(&h, Mul_QV(Transp_Q(A), Mul_QV(A, &q)));
        }
        if (ker) OrthoRightKer_VQ(&h, A);
        alpha[k] = Mul_VV(&q, &h);
        SubAsgn_VV(&h, Add_VV(Mul_SV(&q, alpha[k]), Mul_SV(&qOld, beta[k - 1])));
        beta[k] = l2Norm_V(&h);
      }
      // Leaves before K is raised, so K counts completed steps only.
      if (!NoError()) break;
      Asgn_VV(&qOld, &q);
      if (!LASIsZero(beta[k])) Asgn_VV(&q, Mul_SV(&h, 1.0 / beta[k]));
      K = k;
      // Estimate update.
      const double bk = std::fabs(beta[k]);
      const double prevMin = minE, prevMax = maxE;
      // lower and upper are Gershgorin bounds: a row's diagonal entry plus or minus its
      // neighbouring off-diagonals. The first row has one neighbour, later rows have two.
      if (k == 1) {
        lower = alpha[1] - bk;
        upper = alpha[1] + bk;
        minE = maxE = alpha[1];
      } else {
        const double bk1 = std::fabs(beta[k - 1]);
        lower = std::fmin(lower, alpha[k] - bk - bk1);
        upper = std::fmax(upper, alpha[k] + bk + bk1);
        auto N = [&](double x) { return SturmCount(alpha, beta, k, x); };
        const int nLower = N(lower), nUpper = N(upper);
        auto belowMin = [&](double mid) { return N(mid) > 0; };
        // Adding a row can only lower the smallest eigenvalue or leave it, so the previous minimum
        // normally closes the bracket from above; if no eigenvalue counts as below it, the whole
        // range is searched.
        if (nLower == 0 && N(prevMin) > 0)
          minE = Bisect(lower, prevMin, belowMin);
        else if (nLower == 0 && N(prevMin) == 0 && nUpper > 0)
          minE = Bisect(lower, upper, belowMin);
        auto aboveMax = [&](double mid) { return !(N(mid) <= k - 1); };
        // The mirror case: the maximum can only grow, so the search starts from the previous one
        // unless all k eigenvalues already count as below it.
        if (N(prevMax) <= k - 1 && nUpper == k)
          maxE = Bisect(prevMax, upper, aboveMax);
        else if (nLower <= k - 1 && nUpper == k)
          maxE = Bisect(lower, upper, aboveMax);
      }
      // The process is complete after n steps, or when beta[k] vanishes and there is no next
      // direction; q was not renewed in that case.
      if (static_cast<size_t>(k) >= n || LASIsZero(beta[k])) break;
      if (std::fabs(minE - prevMin) <= minE * EigenvalEps &&
          std::fabs(maxE - prevMax) <= EigenvalEps * maxE)
        break;
    }
  }
  V_Destr(&q);
  V_Destr(&qOld);
  V_Destr(&h);
  if (P) V_Destr(&p);
  EigenvalInfoType *info = A->EigenvalInfo;
  if (NoError() && K > 0) {
    // The minimum is lowered by a margin that grows with the number of steps: 20 steps at 1e-4
    // multiply it by 0.998. In the general case minE belongs to A^T A, hence the root.
    if (sym)
      info->MinEigenval = minE * (1.0 - K * EigenvalEps);
    else
      info->MinEigenval = std::sqrt(minE) * (1.0 - std::sqrt(static_cast<double>(K)) * EigenvalEps);
    info->MaxEigenval = maxE;
    info->Precond = P;
    info->Omega = Omega;
  } else {
    info->MinEigenval = info->MaxEigenval = 1.0;
    info->Precond = nullptr;
    info->Omega = 1.0;
  }
  Q_Unlock(A);
}

double GetEigenval(QMatrix *A, PrecondProcType P, double Omega, bool wantMax, const char *proc) {
  Q_Lock(A);
  if (!NoError()) {
    Q_Unlock(A);
    return 1.0;
  }
  // The first estimate is made here explicitly, because a zeroed record would look like a finished
  // result for a null preconditioner with parameter 0.
  if (!A->EigenvalInfo) {
    A->EigenvalInfo = static_cast<EigenvalInfoType *>(std::calloc(1, sizeof(EigenvalInfoType)));
    if (!A->EigenvalInfo) {
      LASError(LASMemAllocErr, proc, A->Name, nullptr, nullptr);
      Q_Unlock(A);
      return 1.0;
    }
    EstimEigenvals(A, P, Omega);
  }
  if (A->EigenvalInfo->Precond != P || A->EigenvalInfo->Omega != Omega) EstimEigenvals(A, P, Omega);
  const double r = !NoError() ? 1.0
                   : wantMax  ? A->EigenvalInfo->MaxEigenval
                              : A->EigenvalInfo->MinEigenval;
  Q_Unlock(A);
  return r;
}

}  // namespace

double GetMinEigenval(QMatrix *A, PrecondProcType PrecondProc, double Omega) {
  return GetEigenval(A, PrecondProc, Omega, false, "GetMinEigenval");
}

double GetMaxEigenval(QMatrix *A, PrecondProcType PrecondProc, double Omega) {
  return GetEigenval(A, PrecondProc, Omega, true, "GetMaxEigenval");
}

// Estimates already stored in a matrix are kept: the accuracy is not among the values compared
// before reuse.
void SetEigenvalAccuracy(double Eps) { EigenvalEps = Eps; }
