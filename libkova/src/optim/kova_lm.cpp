// Levenberg-Marquardt method for non-linear least squares (lmder, lmdif)
// with its kernels (lmpar, qrsolv, fdjac2) and the auxiliaries covar,
// chkder and rwupdt.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kova/kova_minpack.h"
#include "optim/kova_trust_steps.h"

namespace {

constexpr double kP1 = 0.1, kP5 = 0.5, kP25 = 0.25, kP75 = 0.75, kP001 = 0.001, kP0001 = 1e-4;

// Storage is by columns: with lda = 5, element (2, 1) is at offset 7. Both indices are widened
// before the product, so j * lda cannot overflow an int.
inline double &at(double *a, int lda, int i, int j) {
  return a[static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * lda];
}
inline double at(const double *a, int lda, int i, int j) {
  return a[static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * lda];
}

// Givens rotation (c, s) eliminating b against a, with the 0.5 / 0.25 form.
inline void givens(double a, double b, double *c, double *s) {
  // Dividing the smaller by the larger keeps the quotient within 1, so its square cannot overflow.
  // For a = 3, b = 4 this gives s = 0.8 and c = 0.6, turning the pair into (5, 0). Callers skip b
  // = 0, which rules out 0 / 0.
  if (std::fabs(a) < std::fabs(b)) {
    const double cotan = a / b;
    *s = kP5 / std::sqrt(kP25 + kP25 * cotan * cotan);
    *c = *s * cotan;
  } else {
    const double tan = b / a;
    *c = kP5 / std::sqrt(kP25 + kP25 * tan * tan);
    *s = *c * tan;
  }
}

// The two solvers differ only in how the Jacobian is obtained and counted.
struct LmProblem {
  // A non-null fcn_jac selects the analytic Jacobian; njev is touched only in that case, so it may
  // stay null for lmdif.
  KovaMinpackFcnMnJac fcn_jac = nullptr;  // lmder
  int *njev = nullptr;
  KovaMinpackFcnMn fcn = nullptr;  // lmdif
  double epsfcn = 0.0;
  void *p = nullptr;

  // iflag 1 asks for residuals, 2 for the Jacobian, and 0 marks a reporting call. A negative
  // return stops the solver.
  int eval(int m, int n, const double *x, double *fvec, double *fjac, int ldfjac, int iflag) const {
    if (fcn_jac != nullptr) return fcn_jac(p, m, n, x, fvec, fjac, ldfjac, iflag);
    return fcn(p, m, n, x, fvec, iflag);
  }
};

// The outer loop factors a Jacobian and the inner loop tries steps from it until one is accepted.
// The work arrays change roles: wa1 holds the diagonal of R and then the step, wa2 the column
// norms and then the trial point, wa4 the rotated and then the trial residuals. wa4 needs m
// elements, the others n.
int levenberg_marquardt(const LmProblem &pb, int m, int n, double *x, double *fvec, double *fjac,
                        int ldfjac, double ftol, double xtol, double gtol, int maxfev, double *diag,
                        int mode, double factor, int nprint, int *nfev, int *ipvt, double *qtf,
                        double *wa1, double *wa2, double *wa3, double *wa4) {
  const double epsmch = kova_minpack_dpmpar(1);
  const bool with_jac = pb.fcn_jac != nullptr;
  int info = 0;
  int iflag = 0;
  *nfev = 0;
  if (with_jac) *pb.njev = 0;
  double fnorm = 0.0, xnorm = 0.0, delta = 0.0, par = 0.0;

  // Rejected arguments leave info at 0, and no residuals are computed.
  bool ok = n > 0 && m >= n && ldfjac >= m && ftol >= 0.0 && xtol >= 0.0 && gtol >= 0.0 &&
            maxfev > 0 && factor > 0.0;
  if (ok && mode == 2)
    for (int j = 0; j < n; j++)
      if (diag[j] <= 0.0) ok = false;
  if (!ok) goto done;

  iflag = pb.eval(m, n, x, fvec, fjac, ldfjac, 1);
  *nfev = 1;
  if (iflag < 0) goto done;
  fnorm = kova_minpack_enorm(m, fvec);

  {
    // The enclosing block keeps these initialised variables out of the scope that the earlier
    // jumps to done would otherwise cross, which C++ forbids. iter advances only when a step is
    // accepted.
    int iter = 1;
    for (;;) {  // outer loop: Jacobian and its factorisation
      if (with_jac) {
        iflag = pb.eval(m, n, x, fvec, fjac, ldfjac, 2);
        *pb.njev += 1;
      } else {
        iflag = kova_minpack_fdjac2(pb.fcn, pb.p, m, n, x, fvec, fjac, ldfjac, pb.epsfcn, wa4);
        *nfev += n;
      }
      if (iflag < 0) goto done;

      // With nprint = 3 the reporting call comes at iterations 1, 4, 7 and so on.
      if (nprint > 0 && (iter - 1) % nprint == 0) {
        iflag = pb.eval(m, n, x, fvec, fjac, ldfjac, 0);
        if (iflag < 0) goto done;
      }

      kova_minpack_qrfac(m, n, fjac, ldfjac, 1, ipvt, n, wa1, wa2, wa3);

      // The outer loop comes round again only after an accepted step has raised iter, so this runs
      // once.
      if (iter == 1) kova_trust::first_bound(n, mode, factor, wa2, x, diag, wa3, &xnorm, &delta);

      // qtf = first n elements of Q' fvec; R into the upper triangle of fjac.
      for (int i = 0; i < m; i++) wa4[i] = fvec[i];
      for (int j = 0; j < n; j++) {
        // Column j still holds its Householder vector from the diagonal down. It must be applied
        // to wa4 before the diagonal slot is overwritten with R's own diagonal from wa1. A zero
        // there means no reflection for this column.
        if (at(fjac, ldfjac, j, j) != 0.0) {
          double sum = 0.0;
          for (int i = j; i < m; i++) sum += at(fjac, ldfjac, i, j) * wa4[i];
          const double temp = -sum / at(fjac, ldfjac, j, j);
          for (int i = j; i < m; i++) wa4[i] += at(fjac, ldfjac, i, j) * temp;
        }
        at(fjac, ldfjac, j, j) = wa1[j];
        qtf[j] = wa4[j];
      }

      // Norm of the scaled gradient.
      double gnorm = 0.0;
      // gnorm is the largest cosine between the residual vector and a Jacobian column: residuals
      // (1, 0) and column (3, 4) give 0.6. Zero columns are skipped to avoid dividing by their
      // norm.
      if (fnorm != 0.0) {
        for (int j = 0; j < n; j++) {
          const int l = ipvt[j] - 1;
          if (wa2[l] == 0.0) continue;
          double sum = 0.0;
          for (int i = 0; i <= j; i++) sum += at(fjac, ldfjac, i, j) * (qtf[i] / fnorm);
          gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
        }
      }
      // Zero residuals leave gnorm at 0 and always stop here because gtol is not negative, so the
      // later divisions by fnorm never see zero.
      if (gnorm <= gtol) info = 4;
      if (info != 0) goto done;

      // The scale factors can only grow. This must precede the inner loop, which overwrites the
      // column norms in wa2.
      if (mode != 2)
        for (int j = 0; j < n; j++) diag[j] = std::max(diag[j], wa2[j]);

      for (;;) {  // inner loop: same factorisation, smaller bound
        kova_minpack_lmpar(n, fjac, ldfjac, ipvt, diag, qtf, delta, &par, wa1, wa2, wa3, wa4);
        const double pnorm = kova_trust::take_step(n, iter, x, diag, wa1, wa2, wa3, &delta);

        // fjac now holds R, which later passes of this loop reuse, so a callback must leave it
        // alone when iflag is 1.
        iflag = pb.eval(m, n, wa2, wa4, fjac, ldfjac, 1);
        *nfev += 1;
        if (iflag < 0) goto done;
        const double fnorm1 = kova_minpack_enorm(m, wa4);

        double actred = -1.0;
        // A trial norm of ten times the old one or more keeps actred at -1 without squaring the
        // quotient. Norms 10 and 8 give 1 - 0.64 = 0.36.
        if (kP1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);

        // Predicted reduction and directional derivative.
        for (int j = 0; j < n; j++) {
          wa3[j] = 0.0;
          const double temp = wa1[ipvt[j] - 1];
          for (int i = 0; i <= j; i++) wa3[i] += at(fjac, ldfjac, i, j) * temp;
        }
        const double temp1 = kova_minpack_enorm(n, wa3) / fnorm;
        const double temp2 = (std::sqrt(par) * pnorm) / fnorm;
        // Dividing by 0.5 doubles the second term. For temp1 = 0.6 and temp2 = 0.2, prered is 0.44
        // and dirder is -0.40.
        const double prered = temp1 * temp1 + temp2 * temp2 / kP5;
        const double dirder = -(temp1 * temp1 + temp2 * temp2);
        double ratio = 0.0;
        if (prered != 0.0) ratio = actred / prered;

        // Step bound.
        if (ratio <= kP25) {
          double temp = kP5;
          // A step that raised the residuals shrinks the bound by a factor from a parabola fit,
          // held between 0.1 and 0.5. For dirder = -0.4 and actred = -1 it is 0.2 / 0.9, about
          // 0.22; par is divided by the same factor.
          if (actred < 0.0) temp = kP5 * dirder / (dirder + kP5 * actred);
          if (kP1 * fnorm1 >= fnorm || temp < kP1) temp = kP1;
          delta = temp * std::min(delta, pnorm / kP1);
          par /= temp;
        } else if (par == 0.0 || ratio >= kP75) {
          // A good step, or a full Gauss-Newton step with par = 0, sets the bound to twice the
          // step length. Ratios between 0.25 and 0.75 with par above 0 change neither value.
          delta = pnorm / kP5;
          par *= kP5;
        }

        // Successful iteration.
        if (ratio >= kP0001) {
          // x, fvec and their norms move together, and only here, so a rejected step leaves the
          // last accepted point intact.
          for (int j = 0; j < n; j++) {
            x[j] = wa2[j];
            wa2[j] = diag[j] * x[j];
          }
          for (int i = 0; i < m; i++) fvec[i] = wa4[i];
          xnorm = kova_minpack_enorm(n, wa2);
          fnorm = fnorm1;
          iter++;
        }

        // Convergence.
        const bool f_conv = std::fabs(actred) <= ftol && prered <= ftol && kP5 * ratio <= 1.0;
        if (f_conv) info = 1;
        if (delta <= xtol * xnorm) info = 2;
        // When both tests hold, the second has already replaced 1 by 2, hence the check on 2 to
        // report 3.
        if (f_conv && info == 2) info = 3;
        if (info != 0) goto done;

        // Other terminations: the later test wins.
        if (*nfev >= maxfev) info = 5;
        // Codes 6 to 8 repeat the tests at machine precision, where smaller tolerances could bring
        // no further gain.
        if (std::fabs(actred) <= epsmch && prered <= epsmch && kP5 * ratio <= 1.0) info = 6;
        if (delta <= epsmch * xnorm) info = 7;
        if (gnorm <= epsmch) info = 8;
        if (info != 0) goto done;

        if (ratio >= kP0001) break;
      }
    }
  }

done:
  // A negative callback result replaces any other code. The reporting call that follows sees the
  // last accepted x, and its own return value is ignored.
  if (iflag < 0) info = iflag;
  if (nprint > 0) pb.eval(m, n, x, fvec, fjac, ldfjac, 0);
  return info;
}

}  // namespace

int kova_minpack_lmder(KovaMinpackFcnMnJac fcn, void *p, int m, int n, double *x, double *fvec,
                       double *fjac, int ldfjac, double ftol, double xtol, double gtol, int maxfev,
                       double *diag, int mode, double factor, int nprint, int *nfev, int *njev,
                       int *ipvt, double *qtf, double *wa1, double *wa2, double *wa3, double *wa4) {
  LmProblem pb;
  pb.fcn_jac = fcn;
  pb.njev = njev;
  pb.p = p;
  return levenberg_marquardt(pb, m, n, x, fvec, fjac, ldfjac, ftol, xtol, gtol, maxfev, diag, mode,
                             factor, nprint, nfev, ipvt, qtf, wa1, wa2, wa3, wa4);
}

// Each Jacobian costs n residual evaluations, all counted in nfev. The limit is tested only after
// a trial step, so the count can end above maxfev.
int kova_minpack_lmdif(KovaMinpackFcnMn fcn, void *p, int m, int n, double *x, double *fvec,
                       double ftol, double xtol, double gtol, int maxfev, double epsfcn,
                       double *diag, int mode, double factor, int nprint, int *nfev, double *fjac,
                       int ldfjac, int *ipvt, double *qtf, double *wa1, double *wa2, double *wa3,
                       double *wa4) {
  LmProblem pb;
  pb.fcn = fcn;
  pb.epsfcn = epsfcn;
  pb.p = p;
  return levenberg_marquardt(pb, m, n, x, fvec, fjac, ldfjac, ftol, xtol, gtol, maxfev, diag, mode,
                             factor, nprint, nfev, ipvt, qtf, wa1, wa2, wa3, wa4);
}

// Finds par so that the scaled step length is within a tenth of delta, by a safeguarded Newton
// iteration on phi = |D x| - delta. diag must be positive. The upper triangle of r survives; the
// strict lower one is overwritten once qrsolv runs, and sdiag is set only then.
void kova_minpack_lmpar(int n, double *r, int ldr, const int *ipvt, const double *diag,
                        const double *qtb, double delta, double *par, double *x, double *sdiag,
                        double *wa1, double *wa2) {
  const double dwarf = kova_minpack_dpmpar(2);

  // Gauss-Newton direction; least-squares solution when R is singular.
  int nsing = n;
  for (int j = 0; j < n; j++) {
    wa1[j] = qtb[j];
    // nsing becomes the index of the first zero on the diagonal. Everything from there on is
    // zeroed, so the back substitution never divides by zero.
    if (at(r, ldr, j, j) == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; j--) {
    wa1[j] /= at(r, ldr, j, j);
    const double temp = wa1[j];
    for (int i = 0; i < j; i++) wa1[i] -= at(r, ldr, i, j) * temp;
  }
  for (int j = 0; j < n; j++) x[ipvt[j] - 1] = wa1[j];

  // Accept the Gauss-Newton direction when it is short enough.
  int iter = 0;
  for (int j = 0; j < n; j++) wa2[j] = diag[j] * x[j];
  double dxnorm = kova_minpack_enorm(n, wa2);
  double fp = dxnorm - delta;
  if (fp <= kP1 * delta) {
    *par = 0.0;
    return;
  }

  // Lower bound parl of the zero of phi (0 when R is singular).
  double parl = 0.0;
  // The lower bound is the Newton step from par = 0. It needs a solve with R', hence the full-rank
  // condition.
  if (nsing >= n) {
    for (int j = 0; j < n; j++) {
      const int l = ipvt[j] - 1;
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      for (int i = 0; i < j; i++) sum += at(r, ldr, i, j) * wa1[i];
      wa1[j] = (wa1[j] - sum) / at(r, ldr, j, j);
    }
    const double temp = kova_minpack_enorm(n, wa1);
    parl = ((fp / delta) / temp) / temp;
  }

  // Upper bound paru.
  for (int j = 0; j < n; j++) {
    double sum = 0.0;
    for (int i = 0; i <= j; i++) sum += at(r, ldr, i, j) * qtb[i];
    wa1[j] = sum / diag[ipvt[j] - 1];
  }
  const double gnorm = kova_minpack_enorm(n, wa1);
  double paru = gnorm / delta;
  // A zero gradient would make the bound zero; a tiny positive value replaces it.
  if (paru == 0.0) paru = dwarf / std::min(delta, kP1);

  // Start from the caller's par clamped into [parl, paru].
  *par = std::max(*par, parl);
  *par = std::min(*par, paru);
  if (*par == 0.0) *par = gnorm / dxnorm;

  for (;;) {
    iter++;
    // par must be positive here, so that the added rows sqrt(par) * D make the system solvable
    // even when R is singular.
    if (*par == 0.0) *par = std::max(dwarf, kP001 * paru);
    const double sp = std::sqrt(*par);
    for (int j = 0; j < n; j++) wa1[j] = sp * diag[j];
    kova_minpack_qrsolv(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int j = 0; j < n; j++) wa2[j] = diag[j] * x[j];
    dxnorm = kova_minpack_enorm(n, wa2);
    const double temp = fp;
    fp = dxnorm - delta;

    // Stop when phi is small enough, or would increase from a negative
    // value with parl = 0, or after 10 iterations.
    if (std::fabs(fp) <= kP1 * delta || (parl == 0.0 && fp <= temp && temp < 0.0) || iter == 10)
      break;

    // Newton correction.
    for (int j = 0; j < n; j++) {
      const int l = ipvt[j] - 1;
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; j++) {
      // Forward substitution with the factor qrsolv has just left behind: its diagonal is in sdiag
      // and the rest, transposed, is below the diagonal of r.
      wa1[j] /= sdiag[j];
      const double t = wa1[j];
      for (int i = j + 1; i < n; i++) wa1[i] -= at(r, ldr, i, j) * t;
    }
    const double tn = kova_minpack_enorm(n, wa1);
    const double parc = ((fp / delta) / tn) / tn;
    // The sign of phi tells on which side of the zero par lies, so the bracket is tightened with
    // the old par before the correction is added. With delta = 2, fp = 1 and tn = 0.5, parc is 2.
    if (fp > 0.0) parl = std::max(parl, *par);
    if (fp < 0.0) paru = std::min(paru, *par);
    *par = std::max(parl, *par + parc);
  }
}

void kova_minpack_qrsolv(int n, double *r, int ldr, const int *ipvt, const double *diag,
                         const double *qtb, double *x, double *sdiag, double *wa) {
  // Copy R and Q'b; save the diagonal of R in x.
  for (int j = 0; j < n; j++) {
    // The rotations work on this mirrored lower copy, so the upper triangle of R stays usable for
    // the next call. Only the diagonal is shared, which is why x saves it.
    for (int i = j; i < n; i++) at(r, ldr, i, j) = at(r, ldr, j, i);
    x[j] = at(r, ldr, j, j);
    wa[j] = qtb[j];
  }
  // Eliminate the diagonal matrix D by Givens rotations.
  for (int j = 0; j < n; j++) {
    const int l = ipvt[j] - 1;
    if (diag[l] != 0.0) {
      // The row of D being eliminated starts with one non-zero, at j; each rotation spreads it to
      // the right, so sdiag carries the rest of that row.
      for (int k = j; k < n; k++) sdiag[k] = 0.0;
      sdiag[j] = diag[l];
      // The rotations touch only one element of Q'b beyond the first n.
      double qtbpj = 0.0;
      for (int k = j; k < n; k++) {
        if (sdiag[k] == 0.0) continue;
        double c, s;
        givens(at(r, ldr, k, k), sdiag[k], &c, &s);
        at(r, ldr, k, k) = c * at(r, ldr, k, k) + s * sdiag[k];
        const double temp = c * wa[k] + s * qtbpj;
        qtbpj = -s * wa[k] + c * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; i++) {
          const double t = c * at(r, ldr, i, k) + s * sdiag[i];
          sdiag[i] = -s * at(r, ldr, i, k) + c * sdiag[i];
          at(r, ldr, i, k) = t;
        }
      }
    }
    // Store the diagonal of S and restore that of R.
    sdiag[j] = at(r, ldr, j, j);
    at(r, ldr, j, j) = x[j];
  }
  // Solve the triangular system; least squares when it is singular.
  int nsing = n;
  for (int j = 0; j < n; j++) {
    if (sdiag[j] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; j--) {
    double sum = 0.0;
    // The factor is stored transposed, so its element (j, i) is read at (i, j).
    for (int i = j + 1; i < nsing; i++) sum += at(r, ldr, i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < n; j++) x[ipvt[j] - 1] = wa[j];
}

int kova_minpack_fdjac2(KovaMinpackFcnMn fcn, void *p, int m, int n, double *x, const double *fvec,
                        double *fjac, int ldfjac, double epsfcn, double *wa) {
  const double epsmch = kova_minpack_dpmpar(1);
  const double eps = std::sqrt(std::max(epsfcn, epsmch));
  int res = 0;
  for (int j = 0; j < n; j++) {
    const double temp = x[j];
    // The step is relative to the variable: epsfcn = 1e-6 gives eps = 1e-3, so x = 200 moves by
    // 0.2. A zero variable moves by eps itself.
    double h = eps * std::fabs(temp);
    if (h == 0.0) h = eps;
    x[j] = temp + h;
    res = fcn(p, m, n, x, wa, 1);
    if (res < 0) return res;
    x[j] = temp;
    for (int i = 0; i < m; i++) at(fjac, ldfjac, i, j) = (wa[i] - fvec[i]) / h;
  }
  return res;
}

void kova_minpack_covar(int n, double *r, int ldr, const int *ipvt, double tol, double *wa) {
  if (n < 1) return;
  const double tolr = tol * std::fabs(at(r, ldr, 0, 0));
  // Inverse of R in the full upper triangle; l is the last column inverted.
  int l = -1;
  for (int k = 0; k < n; k++) {
    // Stops at the first negligible diagonal element, which relies on pivoting having ordered them
    // by decreasing size. Later columns count as dependent and get zero covariance.
    if (std::fabs(at(r, ldr, k, k)) <= tolr) break;
    at(r, ldr, k, k) = 1.0 / at(r, ldr, k, k);
    for (int j = 0; j < k; j++) {
      const double temp = at(r, ldr, k, k) * at(r, ldr, j, k);
      at(r, ldr, j, k) = 0.0;
      // For R with rows (2, 1) and (0, 4), column 1 becomes -0.125 and 0.25, the inverse's second
      // column.
      for (int i = 0; i <= j; i++) at(r, ldr, i, k) -= temp * at(r, ldr, i, j);
    }
    l = k;
  }
  // Upper triangle of inverse(R' R).
  for (int k = 0; k <= l; k++) {
    for (int j = 0; j < k; j++) {
      const double temp = at(r, ldr, j, k);
      for (int i = 0; i <= j; i++) at(r, ldr, i, j) += temp * at(r, ldr, i, k);
    }
    const double temp = at(r, ldr, k, k);
    for (int i = 0; i <= k; i++) at(r, ldr, i, k) *= temp;
  }
  // Permute into the lower triangle (diagonal kept in wa).
  for (int j = 0; j < n; j++) {
    const int jj = ipvt[j] - 1;
    const bool sing = j > l;
    for (int i = 0; i <= j; i++) {
      if (sing) at(r, ldr, i, j) = 0.0;
      const int ii = ipvt[i] - 1;
      // Results go strictly below the diagonal while the upper triangle is still being read;
      // diagonal values wait in wa for the same reason.
      if (ii > jj) at(r, ldr, ii, jj) = at(r, ldr, i, j);
      if (ii < jj) at(r, ldr, jj, ii) = at(r, ldr, i, j);
    }
    wa[jj] = at(r, ldr, j, j);
  }
  // Symmetrise.
  for (int j = 0; j < n; j++) {
    for (int i = 0; i <= j; i++) at(r, ldr, i, j) = at(r, ldr, j, i);
    at(r, ldr, j, j) = wa[j];
  }
}

void kova_minpack_chkder(int m, int n, const double *x, const double *fvec, const double *fjac,
                         int ldfjac, double *xp, const double *fvecp, int mode, double *err) {
  const double epsmch = kova_minpack_dpmpar(1);
  const double eps = std::sqrt(epsmch);
  // Needs two calls: mode 1 builds the neighbouring point xp, the caller evaluates the functions
  // there, and mode 2 compares the change with the Jacobian.
  if (mode != 2) {
    for (int j = 0; j < n; j++) {
      double temp = eps * std::fabs(x[j]);
      if (temp == 0.0) temp = eps;
      xp[j] = x[j] + temp;
    }
    return;
  }
  const double epsf = 100.0 * epsmch;
  const double epslog = std::log10(eps);
  for (int i = 0; i < m; i++) err[i] = 0.0;
  for (int j = 0; j < n; j++) {
    double temp = std::fabs(x[j]);
    if (temp == 0.0) temp = 1.0;
    for (int i = 0; i < m; i++) err[i] += temp * at(fjac, ldfjac, i, j);
  }
  for (int i = 0; i < m; i++) {
    double temp = 1.0;
    if (fvec[i] != 0.0 && fvecp[i] != 0.0 &&
        std::fabs(fvecp[i] - fvec[i]) >= epsf * std::fabs(fvec[i]))
      temp = eps * std::fabs((fvecp[i] - fvec[i]) / eps - err[i]) /
             (std::fabs(fvec[i]) + std::fabs(fvecp[i]));
    err[i] = 1.0;
    // A score of 1 means agreement and 0 a mismatch, on a logarithmic scale between. With eps =
    // 1e-8, a discrepancy of 1e-12 scores 0.5.
    if (temp > epsmch && temp < eps) err[i] = (std::log10(temp) - epslog) / epslog;
    if (temp >= eps) err[i] = 0.0;
  }
}

void kova_minpack_rwupdt(int n, double *r, int ldr, const double *w, double *b, double *alpha,
                         double *cos, double *sin) {
  for (int j = 0; j < n; j++) {
    double rowj = w[j];
    // Apply the previous rotations to column j and the running element.
    for (int i = 0; i < j; i++) {
      const double temp = cos[i] * at(r, ldr, i, j) + sin[i] * rowj;
      rowj = -sin[i] * at(r, ldr, i, j) + cos[i] * rowj;
      at(r, ldr, i, j) = temp;
    }
    // A zero element needs no rotation, but the identity must still be stored because later
    // columns apply every earlier pair.
    cos[j] = 1.0;
    sin[j] = 0.0;
    if (rowj == 0.0) continue;
    givens(at(r, ldr, j, j), rowj, &cos[j], &sin[j]);
    at(r, ldr, j, j) = cos[j] * at(r, ldr, j, j) + sin[j] * rowj;
    // temp holds the new b[j] because the update of *alpha still needs the old one.
    const double temp = cos[j] * b[j] + sin[j] * *alpha;
    *alpha = -sin[j] * b[j] + cos[j] * *alpha;
    b[j] = temp;
  }
}
