// Powell's hybrid method for square non-linear systems and the shared
// kernels (norm, machine constants, QR with pivoting, explicit Q, dogleg,
// rank-one update of the triangular factor, difference Jacobian).
#include "kova/kova_minpack.h"
#include "optim/kova_trust_steps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "linalg/kova_lapack_decl.h"

namespace {

// Thresholds of the step control in hybrid; kP5 is also the factor that halves or doubles the step
// bound.
constexpr double kP1 = 0.1, kP5 = 0.5, kP001 = 0.001, kP0001 = 1e-4;

// Element (i, j), 0-based, of a column-major matrix.
inline double &at(double *a, int lda, int i, int j) {
  // The index is widened to ptrdiff_t before multiplying, so that j * lda cannot overflow int on a
  // large matrix.
  return a[static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * lda];
}
inline double at(const double *a, int lda, int i, int j) {
  return a[static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * lda];
}

// Position of R(i, j), i <= j, in the triangle packed by rows (order n).
inline int packed(int n, int i, int j) { return i * n - (i * (i - 1)) / 2 + (j - i); }

// Givens rotation eliminating b against a: (cos, sin) with the 0.5 / 0.25
// constants, and the single number tau that r1updt stores for it.
struct Rotation {
  // tau encodes the pair without losing a sign: a magnitude up to 1 is the sine, with the cosine
  // taken as non-negative, and a larger one is 1 / cos, with the sine taken as non-negative.
  double cos, sin, tau;
};
Rotation rotation(double a, double b, double giant) {
  Rotation rot{};
  if (std::fabs(a) < std::fabs(b)) {
    const double cotan = a / b;
    rot.sin = kP5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
    rot.cos = rot.sin * cotan;
    rot.tau = 1.0;
    // 1 / cos is stored only when it cannot overflow. Otherwise tau stays 1, which unpack_rotation
    // reads as sin = 1, cos = 0.
    if (std::fabs(rot.cos) * giant > 1.0) rot.tau = 1.0 / rot.cos;
  } else {
    const double tan = b / a;
    rot.cos = kP5 / std::sqrt(0.25 + 0.25 * tan * tan);
    rot.sin = rot.cos * tan;
    rot.tau = rot.sin;
  }
  return rot;
}

// Rotation back from its stored number.
inline void unpack_rotation(double tau, double *c, double *s) {
  // The strict test matters: tau = 1 must take the sine branch, because rotation uses it for a
  // negligible cosine.
  if (std::fabs(tau) > 1.0) {
    *c = 1.0 / tau;
    *s = std::sqrt(1.0 - *c * *c);
  } else {
    *s = tau;
    *c = std::sqrt(1.0 - *s * *s);
  }
}

}  // namespace

// Selects by index: 1 is the relative machine precision, 2 the underflow threshold, 3 the overflow
// threshold, all taken from LAPACK. Any other index gives 0.
double kova_minpack_dpmpar(int i) {
  switch (i) {
    case 1:
      return dlamch_("P", 1);
    case 2:
      return dlamch_("U", 1);
    case 3:
      return dlamch_("O", 1);
    default:
      return 0.0;
  }
}

// Euclidean norm that avoids overflow and underflow by keeping three sums: s2 for mid-sized
// entries as plain squares, s1 and s3 for large and tiny entries as squares relative to the
// largest seen so far in their class.
double kova_minpack_enorm(int n, const double *x) {
  constexpr double rdwarf = 3.834e-20, rgiant = 1.304e19;
  if (n <= 0) return 0.0;
  double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  // Dividing by n bounds the whole sum: n squares below agiant add up to less than rgiant squared,
  // about 1.7e38.
  const double agiant = rgiant / n;
  for (int i = 0; i < n; i++) {
    const double xabs = std::fabs(x[i]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs <= rdwarf) {
      if (xabs > x3max) {
        s3 = 1.0 + s3 * (x3max / xabs) * (x3max / xabs);
        x3max = xabs;
      } else if (xabs != 0.0) {
        s3 += (xabs / x3max) * (xabs / x3max);
      }
    } else {
      if (xabs > x1max) {
        // A new maximum rescales the old sum. For 3e20 then 4e20: s1 = 1, then 1 + 0.75^2 =
        // 1.5625, and the result is 4e20 * 1.25 = 5e20.
        s1 = 1.0 + s1 * (x1max / xabs) * (x1max / xabs);
        x1max = xabs;
      } else {
        s1 += (xabs / x1max) * (xabs / x1max);
      }
    }
  }
  // Once large entries exist, the tiny ones are too small to matter, so s3 is dropped.
  if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 == 0.0) return x3max * std::sqrt(s3);
  // The larger of s2 and x3max is factored out, so x3max is never squared directly, which could
  // underflow.
  if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
  return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
}

// Householder QR in place. On return the strict upper triangle of a holds R, rdiag holds its
// diagonal, and the lower part including the diagonal holds the reflector vectors that
// kova_minpack_qform expands. acnorm keeps the norms of the input columns, and ipvt is 1-based and
// touched only when pivoting.
void kova_minpack_qrfac(int m, int n, double *a, int lda, int pivot, int *ipvt, int /*lipvt*/,
                        double *rdiag, double *acnorm, double *wa) {
  const double epsmch = kova_minpack_dpmpar(1);
  for (int j = 0; j < n; j++) {
    acnorm[j] = kova_minpack_enorm(m, &at(a, lda, 0, j));
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j + 1;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; j++) {
    if (pivot) {
      // Bring the column of largest remaining norm to the pivot position.
      int kmax = j;
      for (int k = j; k < n; k++)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int i = 0; i < m; i++) std::swap(at(a, lda, i, j), at(a, lda, i, kmax));
        // Only the kmax slots need the old values, since entry j of rdiag is overwritten at the
        // end of this step and entry j of wa is not read again.
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    // Householder transformation reducing column j to a multiple of e_j.
    double ajnorm = kova_minpack_enorm(m - j, &at(a, lda, j, j));
    // A zero column gets no reflector and leaves a zero on the diagonal. Later users of the
    // vectors test for that zero before dividing by it.
    if (ajnorm != 0.0) {
      // Matching the sign of the diagonal makes the scaled entry non-negative, so adding 1 cannot
      // cancel. The column (3, 4) has ajnorm = 5, becomes (1.6, 0.8), and rdiag is -5.
      if (at(a, lda, j, j) < 0.0) ajnorm = -ajnorm;
      for (int i = j; i < m; i++) at(a, lda, i, j) /= ajnorm;
      at(a, lda, j, j) += 1.0;
      for (int k = j + 1; k < n; k++) {
        double sum = 0.0;
        for (int i = j; i < m; i++) sum += at(a, lda, i, j) * at(a, lda, i, k);
        const double temp = sum / at(a, lda, j, j);
        for (int i = j; i < m; i++) at(a, lda, i, k) -= temp * at(a, lda, i, j);
        if (pivot && rdiag[k] != 0.0) {
          const double t = at(a, lda, j, k) / rdiag[k];
          // Downdates the remaining norm instead of recomputing it: norm 5 with 3 in the row just
          // finished gives t = 0.6 and 5 * 0.8 = 4.
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          // wa holds the last directly computed norm. When the downdated one has shrunk so far
          // against it that rounding dominates, the norm is computed afresh.
          if (0.05 * (rdiag[k] / wa[k]) * (rdiag[k] / wa[k]) <= epsmch) {
            rdiag[k] = kova_minpack_enorm(m - j - 1, &at(a, lda, j + 1, k));
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

void kova_minpack_qform(int m, int n, double *q, int ldq, double *wa) {
  const int minmn = std::min(m, n);
  // The upper triangle still holds R here, so callers must have copied R before asking for Q.
  for (int j = 1; j < minmn; j++)
    for (int i = 0; i < j; i++) at(q, ldq, i, j) = 0.0;
  for (int j = n; j < m; j++) {
    for (int i = 0; i < m; i++) at(q, ldq, i, j) = 0.0;
    at(q, ldq, j, j) = 1.0;
  }
  // Apply the reflectors from the last to the first.
  for (int k = minmn - 1; k >= 0; k--) {
    // Column k stores the reflector that is about to be applied, so it is moved to wa before the
    // column is reset to a unit vector.
    for (int i = k; i < m; i++) {
      wa[i] = at(q, ldq, i, k);
      at(q, ldq, i, k) = 0.0;
    }
    at(q, ldq, k, k) = 1.0;
    if (wa[k] == 0.0) continue;
    // Going backwards, columns before k are still untouched reflector storage and rows above k are
    // unaffected, so the work stays in the trailing block.
    for (int j = k; j < m; j++) {
      double sum = 0.0;
      for (int i = k; i < m; i++) sum += at(q, ldq, i, j) * wa[i];
      const double temp = sum / wa[k];
      for (int i = k; i < m; i++) at(q, ldq, i, j) -= temp * wa[i];
    }
  }
}

// Given a lower trapezoidal s packed by columns, finds rotations that make (s + u v') times their
// product lower trapezoidal again. On return the first n - 1 entries of v and w hold the tau
// values of the two sweeps, ready for kova_minpack_r1mpyq. For m = n this layout equals R packed
// by rows, so hybrid passes R and has its transpose updated.
void kova_minpack_r1updt(int m, int n, double *s, int /*ls*/, const double *u, double *v, double *w,
                         int *sing) {
  const double giant = kova_minpack_dpmpar(3);
  // 1-based views of the packed columns and vectors, as the method is stated.
  auto S = [&](int l) -> double & { return s[l - 1]; };
  auto U = [&](int i) { return u[i - 1]; };
  auto V = [&](int i) -> double & { return v[i - 1]; };
  auto W = [&](int i) -> double & { return w[i - 1]; };

  // Move the nontrivial part of the last column of s into w.
  int jj = (n * (2 * m - n + 1)) / 2 - (m - n);
  // jj is the 1-based position of the last diagonal entry. With m = n = 3 it is 12 / 2 - 0 = 6,
  // and the loop below steps back to 4 and then 1, the earlier diagonals.
  int l = jj;
  for (int i = n; i <= m; i++) W(i) = S(l++);

  // Rotate v into a multiple of the n-th unit vector, extending the spike.
  for (int j = n - 1; j >= 1; j--) {
    jj -= m - j + 1;
    W(j) = 0.0;
    if (V(j) == 0.0) continue;
    const Rotation rot = rotation(V(n), V(j), giant);
    V(n) = rot.sin * V(j) + rot.cos * V(n);
    // The slot of the eliminated entry is reused for its rotation. A skipped zero needs no code,
    // because tau = 0 unpacks to the identity.
    V(j) = rot.tau;
    l = jj;
    for (int i = j; i <= m; i++) {
      const double temp = rot.cos * S(l) - rot.sin * W(i);
      W(i) = rot.sin * S(l) + rot.cos * W(i);
      S(l) = temp;
      l++;
    }
  }
  // Add the spike from the rank-one update.
  for (int i = 1; i <= m; i++) W(i) += V(n) * U(i);

  // Eliminate the spike.
  *sing = 0;
  // The sweep above left jj at 1, so this one walks the diagonals forward. The rotations must be
  // applied later in this same order.
  for (int j = 1; j <= n - 1; j++) {
    if (W(j) != 0.0) {
      const Rotation rot = rotation(S(jj), W(j), giant);
      l = jj;
      for (int i = j; i <= m; i++) {
        const double temp = rot.cos * S(l) + rot.sin * W(i);
        W(i) = -rot.sin * S(l) + rot.cos * W(i);
        S(l) = temp;
        l++;
      }
      W(j) = rot.tau;
    }
    // sing only reports a zero on the new diagonal; the update is completed either way.
    if (S(jj) == 0.0) *sing = 1;
    jj += m - j + 1;
  }
  // Move w back into the last column of s.
  l = jj;
  for (int i = n; i <= m; i++) S(l++) = W(i);
  if (S(jj) == 0.0) *sing = 1;
}

// Multiplies a by the rotations that kova_minpack_r1updt stored: first those in v from column n -
// 2 down to 0, then those in w upwards, each mixing column j with the last. Rotations do not
// commute, so both the order and the opposite signs in the two loops must match the sweeps there.
void kova_minpack_r1mpyq(int m, int n, double *a, int lda, const double *v, const double *w) {
  if (n < 2) return;
  const int last = n - 1;
  for (int j = n - 2; j >= 0; j--) {
    double c, s;
    unpack_rotation(v[j], &c, &s);
    for (int i = 0; i < m; i++) {
      const double temp = c * at(a, lda, i, j) - s * at(a, lda, i, last);
      at(a, lda, i, last) = s * at(a, lda, i, j) + c * at(a, lda, i, last);
      at(a, lda, i, j) = temp;
    }
  }
  for (int j = 0; j <= n - 2; j++) {
    double c, s;
    unpack_rotation(w[j], &c, &s);
    for (int i = 0; i < m; i++) {
      const double temp = c * at(a, lda, i, j) + s * at(a, lda, i, last);
      at(a, lda, i, last) = -s * at(a, lda, i, j) + c * at(a, lda, i, last);
      at(a, lda, i, j) = temp;
    }
  }
}

// Finds the x that reduces the residual of R x = qtb within the scaled length delta. It is the
// Gauss-Newton point if that fits, else the scaled gradient cut at the bound, else a mix of both
// lying on the bound. The entries of diag must be non-zero.
void kova_minpack_dogleg(int n, const double *r, int /*lr*/, const double *diag, const double *qtb,
                         double delta, double *x, double *wa1, double *wa2) {
  const double epsmch = kova_minpack_dpmpar(1);
  // Gauss-Newton direction by back substitution on R x = qtb.
  for (int j = n - 1; j >= 0; j--) {
    double sum = 0.0;
    for (int i = j + 1; i < n; i++) sum += r[packed(n, j, i)] * x[i];
    double temp = r[packed(n, j, j)];
    // A zero pivot is replaced by epsmch times the largest entry of its column, or by epsmch if
    // the column is zero, so a singular R still gives a usable direction.
    if (temp == 0.0) {
      for (int i = 0; i <= j; i++) temp = std::max(temp, std::fabs(r[packed(n, i, j)]));
      temp *= epsmch;
      if (temp == 0.0) temp = epsmch;
    }
    x[j] = (qtb[j] - sum) / temp;
  }
  for (int j = 0; j < n; j++) {
    wa1[j] = 0.0;
    wa2[j] = diag[j] * x[j];
  }
  const double qnorm = kova_minpack_enorm(n, wa2);
  if (qnorm <= delta) return;

  // Scaled gradient direction: wa1 = D^-1 R' qtb.
  for (int j = 0; j < n; j++) {
    const double temp = qtb[j];
    for (int i = j; i < n; i++) wa1[i] += r[packed(n, j, i)] * temp;
    wa1[j] /= diag[j];
  }
  const double gnorm = kova_minpack_enorm(n, wa1);
  double sgnorm = 0.0;
  // With a zero gradient, sgnorm stays 0 and this factor simply shortens the Gauss-Newton step to
  // length delta.
  double alpha = delta / qnorm;
  if (gnorm != 0.0) {
    // Point along the gradient direction minimising the linear model.
    for (int j = 0; j < n; j++) wa1[j] = (wa1[j] / gnorm) / diag[j];
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      for (int i = j; i < n; i++) sum += r[packed(n, j, i)] * wa1[i];
      wa2[j] = sum;
    }
    const double temp = kova_minpack_enorm(n, wa2);
    // wa1 is scaled to unit length under diag, so sgnorm is the distance along it at which the
    // linear model is smallest.
    sgnorm = (gnorm / temp) / temp;
    // If that minimum lies on or beyond the bound, alpha stays 0 and the result is the gradient
    // direction with length delta.
    alpha = 0.0;
    if (sgnorm < delta) {
      // Dogleg: combine the Gauss-Newton point and the Cauchy point.
      const double bnorm = kova_minpack_enorm(n, qtb);
      const double dq = delta / qnorm, sd = sgnorm / delta;
      double t = (bnorm / gnorm) * (bnorm / qnorm) * sd;
      // t is the denominator of the root that puts the mixed step at length delta. As a check,
      // sgnorm = 0 gives sd = 0, t = 1 and alpha = dq, the shortened Gauss-Newton step.
      t = t - dq * sd * sd + std::sqrt((t - dq) * (t - dq) + (1.0 - dq * dq) * (1.0 - sd * sd));
      alpha = (dq * (1.0 - sd * sd)) / t;
    }
  }
  const double temp = (1.0 - alpha) * std::min(sgnorm, delta);
  for (int j = 0; j < n; j++) x[j] = temp * wa1[j] + alpha * x[j];
}

// Forward-difference Jacobian at x, where fvec must already hold the function value. x is
// perturbed in place and each entry is put back from its saved copy, not by subtracting h, so no
// rounding error stays in it. A negative callback result ends the work at once and is returned.
int kova_minpack_fdjac1(KovaMinpackFcn fcn, void *p, int n, double *x, const double *fvec,
                        double *fjac, int ldfjac, int ml, int mu, double epsfcn, double *wa1,
                        double *wa2) {
  const double epsmch = kova_minpack_dpmpar(1);
  // The step is relative, about 1.5e-8 times |x[j]| when epsfcn is 0, and falls back to eps itself
  // for x[j] = 0.
  const double eps = std::sqrt(std::max(epsfcn, epsmch));
  // Summed in 64 bits, since large ml and mu could overflow int.
  const long long msum_ll = static_cast<long long>(ml) + mu + 1;
  int res = 0;
  if (msum_ll >= n) {
    for (int j = 0; j < n; j++) {
      const double temp = x[j];
      double h = eps * std::fabs(temp);
      if (h == 0.0) h = eps;
      x[j] = temp + h;
      res = fcn(p, n, x, wa1, 1);
      if (res < 0) return res;
      x[j] = temp;
      for (int i = 0; i < n; i++) at(fjac, ldfjac, i, j) = (wa1[i] - fvec[i]) / h;
    }
    return res;
  }
  // Banded Jacobian: perturb every msum-th column together.
  const int msum = static_cast<int>(msum_ll);
  // Columns msum apart share no row inside the band, so one evaluation serves them all. With n = 6
  // and ml = mu = 1, msum is 3: columns 0 and 3 move together and use rows 0-1 and 2-4, giving
  // three evaluations instead of six.
  for (int k = 0; k < msum; k++) {
    for (int j = k; j < n; j += msum) {
      wa2[j] = x[j];
      double h = eps * std::fabs(wa2[j]);
      if (h == 0.0) h = eps;
      x[j] = wa2[j] + h;
    }
    res = fcn(p, n, x, wa1, 1);
    if (res < 0) return res;
    for (int j = k; j < n; j += msum) {
      x[j] = wa2[j];
      // Recomputed from the saved value, so it equals the step used above.
      double h = eps * std::fabs(wa2[j]);
      if (h == 0.0) h = eps;
      for (int i = 0; i < n; i++) {
        at(fjac, ldfjac, i, j) = 0.0;
        if (i >= j - mu && i <= j + ml) at(fjac, ldfjac, i, j) = (wa1[i] - fvec[i]) / h;
      }
    }
  }
  return res;
}

namespace {

// The two hybrid solvers differ only in how the Jacobian is obtained and
// counted; this record carries that difference.
struct HybridProblem {
  // hybrj
  KovaMinpackFcnJac fcn_jac = nullptr;
  int *njev = nullptr;
  // hybrd
  KovaMinpackFcn fcn = nullptr;
  int ml = 0, mu = 0;
  double epsfcn = 0.0;
  void *p = nullptr;

  // iflag tells the callback what is wanted: 1 the function values, 2 the Jacobian, 0 a progress
  // call. A negative result stops the solver.
  int eval(int n, const double *x, double *fvec, double *fjac, int ldfjac, int iflag) const {
    if (fcn_jac != nullptr) return fcn_jac(p, n, x, fvec, fjac, ldfjac, iflag);
    return fcn(p, n, x, fvec, iflag);
  }
};

// The outer loop factors a fresh Jacobian and the inner loop takes dogleg steps, correcting the
// factors by rank-one updates. Inside the inner loop fjac holds Q, r holds R and qtf holds Q'
// fvec, and the three must be updated together. The result is 0 for refused input, 1 for
// convergence, 2 to 5 for the other stops, or the callback's negative value.
int hybrid(const HybridProblem &pb, int n, double *x, double *fvec, double *fjac, int ldfjac,
           double xtol, int maxfev, double *diag, int mode, double factor, int nprint, int *nfev,
           double *r, int lr, double *qtf, double *wa1, double *wa2, double *wa3, double *wa4) {
  const double epsmch = kova_minpack_dpmpar(1);
  const bool with_jac = pb.fcn_jac != nullptr;
  int info = 0;
  int iflag = 0;  // last callback result
  *nfev = 0;
  if (with_jac) *pb.njev = 0;

  int iwa[1];  // qrfac without pivoting writes no permutation
  double fnorm = 0.0, xnorm = 0.0, delta = 0.0;

  // Checked before the first evaluation, so a refusal leaves info at 0. A NaN xtol or factor fails
  // its comparison and is refused too.
  bool ok =
      n > 0 && ldfjac >= n && xtol >= 0.0 && maxfev > 0 && factor > 0.0 && lr >= (n * (n + 1)) / 2;
  if (!with_jac) ok = ok && pb.ml >= 0 && pb.mu >= 0;
  if (ok && mode == 2)
    for (int j = 0; j < n; j++)
      if (diag[j] <= 0.0) ok = false;
  if (!ok) goto done;

  iflag = pb.eval(n, x, fvec, fjac, ldfjac, 1);
  *nfev = 1;
  if (iflag < 0) goto done;
  fnorm = kova_minpack_enorm(n, fvec);

  {
    // Number of evaluations one difference Jacobian costs, capped at n to match the dense path of
    // kova_minpack_fdjac1.
    const int msum =
        static_cast<int>(std::min<long long>(static_cast<long long>(pb.ml) + pb.mu + 1, n));
    int iter = 1, ncsuc = 0, ncfail = 0, nslow1 = 0, nslow2 = 0;
    for (;;) {  // outer loop: fresh Jacobian
      bool jeval = true;
      if (with_jac) {
        iflag = pb.eval(n, x, fvec, fjac, ldfjac, 2);
        *pb.njev += 1;
      } else {
        iflag = kova_minpack_fdjac1(pb.fcn, pb.p, n, x, fvec, fjac, ldfjac, pb.ml, pb.mu, pb.epsfcn,
                                    wa1, wa2);
        *nfev += msum;
      }
      if (iflag < 0) goto done;

      // Leaves the diagonal of R in wa1 and the column norms in wa2; wa3 is scratch.
      kova_minpack_qrfac(n, n, fjac, ldfjac, 0, iwa, 1, wa1, wa2, wa3);

      // iter stays 1 until a step is accepted, so this can run again if the Jacobian is recomputed
      // before that.
      if (iter == 1) kova_trust::first_bound(n, mode, factor, wa2, x, diag, wa3, &xnorm, &delta);

      // qtf = Q' fvec.
      for (int i = 0; i < n; i++) qtf[i] = fvec[i];
      for (int j = 0; j < n; j++) {
        if (at(fjac, ldfjac, j, j) == 0.0) continue;
        double sum = 0.0;
        for (int i = j; i < n; i++) sum += at(fjac, ldfjac, i, j) * qtf[i];
        const double temp = -sum / at(fjac, ldfjac, j, j);
        for (int i = j; i < n; i++) qtf[i] += at(fjac, ldfjac, i, j) * temp;
      }
      // R packed by rows.
      for (int i = 0; i < n; i++) {
        // wa1 must be saved here, because kova_minpack_qform uses it as work space. With n = 3,
        // row 0 fills slots 0-2, row 1 slots 3-4 and row 2 slot 5.
        r[packed(n, i, i)] = wa1[i];
        for (int j = i + 1; j < n; j++) r[packed(n, i, j)] = at(fjac, ldfjac, i, j);
      }
      kova_minpack_qform(n, n, fjac, ldfjac, wa1);
      if (mode != 2)
        for (int j = 0; j < n; j++) diag[j] = std::max(diag[j], wa2[j]);

      for (;;) {  // inner loop
        if (nprint > 0 && (iter - 1) % nprint == 0) {
          iflag = pb.eval(n, x, fvec, fjac, ldfjac, 0);
          if (iflag < 0) goto done;
        }
        // wa1 receives the dogleg point. After take_step, wa2 is evaluated as the trial point, and
        // wa1 serves as the step p and pnorm as its length.
        kova_minpack_dogleg(n, r, lr, diag, qtf, delta, wa1, wa2, wa3);
        const double pnorm = kova_trust::take_step(n, iter, x, diag, wa1, wa2, wa3, &delta);

        iflag = pb.eval(n, wa2, wa4, fjac, ldfjac, 1);
        *nfev += 1;
        if (iflag < 0) goto done;
        const double fnorm1 = kova_minpack_enorm(n, wa4);

        // Stays -1 when the norm did not drop, and also when it is NaN, so such a trial is
        // refused. A drop from 10 to 8 gives 1 - 0.64 = 0.36.
        double actred = -1.0;
        if (fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
        // Predicted reduction from the linear model: wa3 = R p + qtf.
        for (int i = 0; i < n; i++) {
          double sum = 0.0;
          for (int j = i; j < n; j++) sum += r[packed(n, i, j)] * wa1[j];
          wa3[i] = qtf[i] + sum;
        }
        const double temp = kova_minpack_enorm(n, wa3);
        double prered = 0.0;
        if (temp < fnorm) prered = 1.0 - (temp / fnorm) * (temp / fnorm);
        double ratio = 0.0;
        // A model that predicts no reduction leaves ratio at 0, which counts as a failure.
        if (prered > 0.0) ratio = actred / prered;

        // Step bound.
        if (ratio < kP1) {
          ncsuc = 0;
          // Not reset by a fresh Jacobian. As the test below is for exactly 2, a third failure in
          // a row does not force another one.
          ncfail++;
          delta *= kP5;
        } else {
          ncfail = 0;
          ncsuc++;
          // Dividing by 0.5 doubles pnorm. A good ratio, or a second success in a row, may only
          // raise delta, while a ratio within 0.1 of 1 sets it to twice pnorm even if that is
          // smaller.
          if (ratio >= kP5 || ncsuc > 1) delta = std::max(delta, pnorm / kP5);
          if (std::fabs(ratio - 1.0) <= kP1) delta = pnorm / kP5;
        }
        // Successful iteration.
        if (ratio >= kP0001) {
          for (int j = 0; j < n; j++) {
            x[j] = wa2[j];
            wa2[j] = diag[j] * x[j];
            fvec[j] = wa4[j];
          }
          xnorm = kova_minpack_enorm(n, wa2);
          fnorm = fnorm1;
          iter++;
        }
        // Progress counters.
        nslow1++;
        if (actred >= kP001) nslow1 = 0;
        // Only the first step after a fresh Jacobian counts here, so this tracks Jacobians without
        // progress, while nslow1 tracks iterations.
        if (jeval) nslow2++;
        if (actred >= kP1) nslow2 = 0;

        if (delta <= xtol * xnorm || fnorm == 0.0) info = 1;
        if (info != 0) goto done;
        // These tests overwrite one another, so the last one that holds decides the code.
        if (*nfev >= maxfev) info = 2;
        if (kP1 * std::max(kP1 * delta, pnorm) <= epsmch * xnorm) info = 3;
        if (nslow2 == 5) info = 4;
        if (nslow1 == 10) info = 5;
        if (info != 0) goto done;

        // Two failures in a row: recompute the Jacobian.
        if (ncfail == 2) break;

        // Broyden rank-one update of R and Q.
        for (int j = 0; j < n; j++) {
          double sum = 0.0;
          for (int i = 0; i < n; i++) sum += at(fjac, ldfjac, i, j) * wa4[i];
          // sum is entry j of Q' times the new residual and wa3 is the model's prediction of it,
          // so the update corrects the model by its error. A refused step still feeds this update.
          wa2[j] = (sum - wa3[j]) / pnorm;
          wa1[j] = diag[j] * ((diag[j] * wa1[j]) / pnorm);
          // qtf moves on only with an accepted step, since otherwise fvec has not changed.
          if (ratio >= kP0001) qtf[j] = sum;
        }
        int sing = 0;
        // sing is not read: kova_minpack_dogleg copes with a zero on the diagonal itself.
        kova_minpack_r1updt(n, n, r, lr, wa1, wa2, wa3, &sing);
        kova_minpack_r1mpyq(n, n, fjac, ldfjac, wa2, wa3);
        // qtf is treated as a 1 x n matrix, so it gets the same rotations as the rows of Q.
        kova_minpack_r1mpyq(1, n, qtf, 1, wa2, wa3);
        jeval = false;
      }
    }
  }

done:
  // A stop requested by the callback overrides any other code.
  if (iflag < 0) info = iflag;
  if (nprint > 0) pb.eval(n, x, fvec, fjac, ldfjac, 0);
  return info;
}

}  // namespace

int kova_minpack_hybrj(KovaMinpackFcnJac fcn, void *p, int n, double *x, double *fvec, double *fjac,
                       int ldfjac, double xtol, int maxfev, double *diag, int mode, double factor,
                       int nprint, int *nfev, int *njev, double *r, int lr, double *qtf,
                       double *wa1, double *wa2, double *wa3, double *wa4) {
  HybridProblem pb;
  // A non-null fcn_jac is what selects the analytic path in hybrid.
  pb.fcn_jac = fcn;
  pb.njev = njev;
  pb.p = p;
  // The Jacobian counts as dense for msum; it is not used on this path.
  pb.ml = pb.mu = n > 0 ? n - 1 : 0;
  return hybrid(pb, n, x, fvec, fjac, ldfjac, xtol, maxfev, diag, mode, factor, nprint, nfev, r, lr,
                qtf, wa1, wa2, wa3, wa4);
}

int kova_minpack_hybrd(KovaMinpackFcn fcn, void *p, int n, double *x, double *fvec, double xtol,
                       int maxfev, int ml, int mu, double epsfcn, double *diag, int mode,
                       double factor, int nprint, int *nfev, double *fjac, int ldfjac, double *r,
                       int lr, double *qtf, double *wa1, double *wa2, double *wa3, double *wa4) {
  HybridProblem pb;
  pb.fcn = fcn;
  pb.p = p;
  pb.ml = ml;
  pb.mu = mu;
  pb.epsfcn = epsfcn;
  return hybrid(pb, n, x, fvec, fjac, ldfjac, xtol, maxfev, diag, mode, factor, nprint, nfev, r, lr,
                qtf, wa1, wa2, wa3, wa4);
}
