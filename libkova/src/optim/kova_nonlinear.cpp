// Front ends of the hybrid and Levenberg-Marquardt solvers: defaults, work
// space, the adapters from the solvers' array callbacks to the function
// records, and the optional report of why the solver stopped.
#include "kova/kova_nonlinear.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kova/kova_matrix.h"
#include "kova/kova_matrix_ops.h"

namespace {

// Owned block of doubles or ints, released on every path.
template <typename T>
struct Block {
  // Null until alloc succeeds, which the destructor accepts. Call alloc once per object, as a
  // second call would lose the first block.
  T *p = nullptr;
  // Allocates count entries (at least one); false when it cannot.
  bool alloc(std::size_t count) {
    if (count == 0) count = 1;
    // Guards the byte count in the malloc call against wrapping around.
    if (count > SIZE_MAX / sizeof(T)) return false;
    p = static_cast<T *>(std::malloc(count * sizeof(T)));
    return p != nullptr;
  }
  ~Block() { std::free(p); }
};

// Default evaluation limit: per (n + 1), capped to the int range.
int default_maxfev(int per, int n) {
  // Computed in 64 bits so that the product cannot overflow before the cap. With per = 200 and n =
  // 2 the limit is 600.
  const long long v = static_cast<long long>(per) * (static_cast<long long>(n) + 1);
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// diag from the caller's scale factors: the first n entries; missing entries
// are 0, which the solver refuses as improper input. Returns the mode.
int copy_scale(const KovaVect *scale, int n, double *diag) {
  // Mode 1 leaves diag unset, and the solver chooses the scale itself. Mode 2 makes it use the
  // factors copied here.
  if (scale == nullptr) return 1;
  for (int j = 0; j < n; j++) diag[j] = j < scale->size ? scale->array[j] : 0.0;
  return 2;
}

// Adapter for kova_minpack_hybrj. p is the function record, and the vectors are wrapped around the
// solver's own arrays, so F and DF write straight into them. An iflag of 0 does nothing.
int hybrj_fcn(void *p, int n, const double *x, double *fvec, double *fjac, int /*ldfjac*/,
              int iflag) {
  const auto *f = static_cast<const KovaFuncRnRmDeriv *>(p);
  KovaVect xv = kova_vect_wrap_array(x, n);
  if (iflag == 1) {
    KovaVect fv = kova_vect_wrap_array(fvec, n);
    f->F(&xv, &fv, f->params);
  } else if (iflag == 2) {
    // DF writes row-major; the solver reads by columns.
    KovaMat jac = kova_mat_wrap_array(fjac, n, n);
    // The transpose has to follow DF and works in place because the matrix is square and
    // kova_root_fsolve passes n as the leading dimension.
    f->DF(&xv, &jac, f->params);
    kova_mat_sq_transpose(&jac);
  }
  return 0;
}

int hybrd_fcn(void *p, int n, const double *x, double *fvec, int iflag) {
  // A progress call must not evaluate F, as fvec already holds the current values.
  if (iflag == 0) return 0;
  const auto *f = static_cast<const KovaFuncRnRmDeriv *>(p);
  KovaVect xv = kova_vect_wrap_array(x, n);
  KovaVect fv = kova_vect_wrap_array(fvec, n);
  f->F(&xv, &fv, f->params);
  return 0;
}

// Adapter for kova_minpack_lmder. The m x n Jacobian need not be square, so it is written to
// scratch storage and copied over, not transposed in place.
int lmder_fcn(void *p, int m, int n, const double *x, double *fvec, double *fjac, int /*ldfjac*/,
              int iflag) {
  const auto *f = static_cast<const KovaFuncRnRmDeriv *>(p);
  KovaVect xv = kova_vect_wrap_array(x, n);
  if (iflag == 1) {
    KovaVect fv = kova_vect_wrap_array(fvec, m);
    f->F(&xv, &fv, f->params);
  } else if (iflag == 2) {
    Block<double> scratch;
    // Without scratch storage the run is stopped; the front end reports it.
    if (!scratch.alloc(static_cast<std::size_t>(m) * static_cast<std::size_t>(n))) return -1;
    KovaMat jac = kova_mat_wrap_array(scratch.p, m, n);
    f->DF(&xv, &jac, f->params);
    // Entry (i, j) moves from i * n + j to i + j * m. With m = 3 and n = 2, entry (0, 1) goes from
    // slot 1 to slot 3. The stride m relies on the front end passing m as the leading dimension.
    for (int i = 0; i < m; i++)
      for (int j = 0; j < n; j++)
        fjac[i + static_cast<std::size_t>(j) * m] = scratch.p[static_cast<std::size_t>(i) * n + j];
  }
  return 0;
}

// Any non-zero iflag is a plain evaluation, so calls made for difference quotients need no
// separate case.
int lmdif_fcn(void *p, int m, int n, const double *x, double *fvec, int iflag) {
  if (iflag == 0) return 0;
  const auto *f = static_cast<const KovaFuncRnRmDeriv *>(p);
  KovaVect xv = kova_vect_wrap_array(x, n);
  KovaVect fv = kova_vect_wrap_array(fvec, m);
  f->F(&xv, &fv, f->params);
  return 0;
}

}  // namespace

// Solves a square system starting from x, which is overwritten by the solver's iterates even when
// it does not converge. Returns 0 for convergence, 1 for any other stop and -1 when the work space
// cannot be allocated; in that last case nfev is not written.
int kova_root_fsolve(const KovaFuncRnRmDeriv *f, KovaVect *x, KovaVect *fx, double xtol, int maxfev,
                     int *nfev, const KovaVect *scale, int verbose) {
  const double epsmch = kova_minpack_dpmpar(1);
  const int n = x->size;
  // fx needs n entries before the run, because the solver writes the residual directly into its
  // array.
  kova_vect_resize(fx, n);
  const bool with_jac = f->DF != nullptr;
  // The limit is larger without DF, since the evaluations spent on difference Jacobians count
  // towards it.
  if (maxfev <= 0) maxfev = default_maxfev(with_jac ? 100 : 200, n);
  // About 2.1e-8 in double precision.
  if (xtol <= 0.0) xtol = std::sqrt(2.0 * epsmch);

  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  const std::size_t sn = static_cast<std::size_t>(n);
  const int lr = static_cast<int>((sn * (sn + 1)) / 2);
  // The cast only fits the callback's void pointer; the adapters turn it back into a pointer to
  // const.
  void *p = const_cast<KovaFuncRnRmDeriv *>(f);
  int info;
  if (with_jac) {
    Block<double> jac, work;
    // Six vectors of n plus the packed triangle: 6n + n(n + 1) / 2 = n(n + 13) / 2. For n = 4 that
    // is 24 + 10 = 34.
    if (!jac.alloc(nn) || !work.alloc((sn * (sn + 13)) / 2)) return -1;
    double *diag = work.p, *qtf = diag + n, *wa1 = qtf + n, *wa2 = wa1 + n, *wa3 = wa2 + n,
           *wa4 = wa3 + n, *r = wa4 + n;
    const int mode = copy_scale(scale, n, diag);
    int njev = 0;
    // The 100.0 is the factor for the first step bound, and nprint = 0 turns progress calls off.
    info = kova_minpack_hybrj(hybrj_fcn, p, n, x->array, fx->array, jac.p, n, xtol, maxfev, diag,
                              mode, 100.0, 0, nfev, &njev, r, lr, qtf, wa1, wa2, wa3, wa4);
  } else {
    Block<double> work;
    // As above plus n * n for the Jacobian, which lies at the end of the block: 34 + 16 = 50 for n
    // = 4.
    if (!work.alloc((sn * (3 * sn + 13)) / 2)) return -1;
    double *diag = work.p, *qtf = diag + n, *wa1 = qtf + n, *wa2 = wa1 + n, *wa3 = wa2 + n,
           *wa4 = wa3 + n, *r = wa4 + n, *fjac = r + lr;
    const int mode = copy_scale(scale, n, diag);
    // ml = mu = n - 1 declares a full matrix, so columns are differenced one at a time. With
    // epsfcn = 0 the step comes from the machine precision.
    info = kova_minpack_hybrd(hybrd_fcn, p, n, x->array, fx->array, xtol, maxfev, n - 1, n - 1, 0.0,
                              diag, mode, 100.0, 0, nfev, fjac, n, r, lr, qtf, wa1, wa2, wa3, wa4);
  }

  if (verbose != 0) {
    switch (info) {
      case 0:
        std::printf("Improper input parameters.\n");
        break;
      case 1:
        std::printf("Relative error between two consecutive iterates is at most xtol.\n");
        break;
      case 2:
        std::printf("Number of calls to fcn has reached or exceeded maxfev=%d.\n", maxfev);
        break;
      case 4:
        std::printf(
            "Iteration is not making good progress, as measured by the\n"
            "improvement from the last five jacobian evaluations.\n");
        break;
      case 5:
        std::printf(
            "Iteration is not making good progress, as measured by the\n"
            "improvement from the last ten iterations.\n");
        break;
      default:
        break;
    }
  }
  // Stopping at the evaluation limit or for lack of progress is reported as failure, though x and
  // fx still hold the last accepted iterate.
  return info == 1 ? 0 : 1;
}

// Least-squares counterpart for m residuals in x->size unknowns, with the same use of x, fx and
// nfev. It returns -1 when the work space cannot be allocated, otherwise 0 or 1 according to the
// solver's code.
int kova_root_fsolve_lsq(const KovaFuncRnRmDeriv *f, KovaVect *x, int m, KovaVect *fx, double xtol,
                         double ftol, double gtol, int maxfev, int *nfev, const KovaVect *scale,
                         int verbose) {
  const double epsmch = kova_minpack_dpmpar(1);
  const int n = x->size;
  // A negative count is improper input: the solver refuses it (m < n).
  const int m_alloc = m > 0 ? m : 0;
  kova_vect_resize(fx, m_alloc);
  const bool with_jac = f->DF != nullptr;
  if (maxfev <= 0) maxfev = default_maxfev(with_jac ? 100 : 200, n);
  if (xtol <= 0.0) xtol = std::sqrt(2.0 * epsmch);
  if (ftol <= 0.0) ftol = std::sqrt(2.0 * epsmch);
  // Unlike the other two tolerances, gtol gets no positive default; a negative value just becomes
  // 0.
  if (gtol <= 0.0) gtol = 0.0;

  const std::size_t sm = static_cast<std::size_t>(m_alloc), sn = static_cast<std::size_t>(n);
  void *p = const_cast<KovaFuncRnRmDeriv *>(f);
  int info;
  if (with_jac) {
    Block<double> jac, work;
    Block<int> ipvt;
    // Five vectors of n, plus wa4, which holds m entries because it is residual-sized.
    if (!jac.alloc(sm * sn) || !work.alloc(5 * sn + sm) || !ipvt.alloc(sn)) return -1;
    double *diag = work.p, *qtf = diag + n, *wa1 = qtf + n, *wa2 = wa1 + n, *wa3 = wa2 + n,
           *wa4 = wa3 + n;
    const int mode = copy_scale(scale, n, diag);
    int njev = 0;
    // The leading dimension is m here, matching the column stride in lmder_fcn.
    info = kova_minpack_lmder(lmder_fcn, p, m, n, x->array, fx->array, jac.p, m, ftol, xtol, gtol,
                              maxfev, diag, mode, 100.0, 0, nfev, &njev, ipvt.p, qtf, wa1, wa2, wa3,
                              wa4);
  } else {
    Block<double> work;
    Block<int> ipvt;
    if (!work.alloc(sm * sn + 5 * sn + sm) || !ipvt.alloc(sn)) return -1;
    // wa4 is the only vector of length m, so fjac starts m_alloc entries after it, not n.
    double *diag = work.p, *qtf = diag + n, *wa1 = qtf + n, *wa2 = wa1 + n, *wa3 = wa2 + n,
           *wa4 = wa3 + n, *fjac = wa4 + m_alloc;
    const int mode = copy_scale(scale, n, diag);
    info =
        kova_minpack_lmdif(lmdif_fcn, p, m, n, x->array, fx->array, ftol, xtol, gtol, maxfev, 0.0,
                           diag, mode, 100.0, 0, nfev, fjac, m, ipvt.p, qtf, wa1, wa2, wa3, wa4);
  }

  // Shared because code 3 means that both tests held and prints both texts.
  static const char *const kFtolText =
      "Both actual and predicted relative reductions in the sum\nof squares are at most ftol.";
  static const char *const kXtolText =
      "Relative error between two consecutive iterates is at most xtol.";
  if (verbose == 1) {
    switch (info) {
      case 0:
        std::printf("Improper input parameters.\n");
        break;
      case 1:
        std::printf("%s\n", kFtolText);
        break;
      case 2:
        std::printf("%s\n", kXtolText);
        break;
      case 3:
        std::printf("%s\n%s\n", kFtolText, kXtolText);
        break;
      case 4:
        std::printf(
            "The cosine of the angle between fvec and any\ncolumn of the jacobian is at "
            "most gtol in\nabsolute value.\n");
        break;
      case 5:
        std::printf("Number of calls to fcn has reached or exceeded maxfev=%d.\n", maxfev);
        break;
      case 6:
        std::printf(
            "ftol is too small. No further reduction in\nthe sum of squares is possible.\n");
        break;
      case 7:
        std::printf(
            "xtol is too small. No further improvement in\nthe approximate solution x is "
            "possible.\n");
        break;
      case 8:
        std::printf(
            "gtol is too small. fvec is orthogonal to the\ncolumns of the jacobian to "
            "machine precision.\n");
        break;
      default:
        break;
    }
  }
  // Codes 1 to 4 are met convergence tests. Codes 6 to 8 mean that a tolerance is too small for
  // further progress, and they count as success as well. Improper input (0), the evaluation limit
  // (5) and a negative code from a callback give 1.
  switch (info) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
      return 0;
    default:
      return 1;
  }
}
