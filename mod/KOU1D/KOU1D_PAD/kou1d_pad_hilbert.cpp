// Fourier-Hilbert recursion of the Kou lookback methods (see the header).
//
// With W_0 = b' and W_(k+1) = max(W_k + Z_k, 0), Z the negated increments
// under the share measure, max(b', max_k X_k) - X_m has the law of W_m, so
// E[e^(max(b', M))] = E[e^(X_m)] E*[e^(W_m)]. A carries the characteristic
// function of W, V that of the tilted law e^(theta W); the positive part of a
// law is taken in Fourier space by the Toeplitz matrix T (1/2 on the
// diagonal, i/(pi k) at odd offsets k), the mass left at zero (gamma) added
// back as a constant.
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_hilbert.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/memory_budget.h"
#include "kova/kova_fft.h"
#include "kova/kova_vector.h"

namespace {

typedef std::complex<double> cplx;

// Continuity correction of a discretely observed Brownian extremum.
constexpr double kBroadieGlasserman = 0.5826;

struct FreeDeleter {
  void operator()(double *p) const { std::free(p); }
};

// The share-measure characteristic function at zeta: cf(zeta - i theta)/
// cf(-i theta).
// y = T x for the (2n + 1)-square Toeplitz matrix, by its circulant
// embedding of size 4n.
class Toeplitz {
 public:
  explicit Toeplitz(long n) : n_(n), size_(4 * n), kernel_(size_), work_(size_) {
    wspace_.reset(kova_fft_alloc_wspace("kova_fft_inplace", static_cast<int>(size_)));
    if (!wspace_) throw std::bad_alloc();
    kernel_[0] = 0.5;
    for (long k = 0; k < n; k++) {
      const cplx hp(0, 1 / (M_PI * (2 * k + 1)));
      kernel_[2 * k + 1] = hp;           // offset +(2k + 1)
      kernel_[size_ - 1 - 2 * k] = -hp;  // offset -(2k + 1)
    }
    fft(kernel_, false);
  }
  void apply(std::vector<cplx> &x) {
    for (long j = 0; j < size_; j++) work_[j] = j <= 2 * n_ ? x[j] : cplx(0);
    fft(work_, false);
    for (long j = 0; j < size_; j++) work_[j] *= kernel_[j];
    fft(work_, true);
    for (long j = 0; j <= 2 * n_; j++) x[j] = work_[j];
  }

 private:
  void fft(std::vector<cplx> &v, bool inverse) {
    KovaVectComplex view = kova_vect_complex_wrap_array(
        reinterpret_cast<const dcomplex *>(v.data()), static_cast<int>(v.size()));
    if (inverse)
      kova_ifft_inplace_with_wspace(&view, wspace_.get());
    else
      kova_fft_inplace_with_wspace(&view, wspace_.get());
  }
  long n_, size_;
  std::vector<cplx> kernel_, work_;
  std::unique_ptr<double, FreeDeleter> wspace_;
};

}  // namespace

cplx fi_kou(double h, const KouWalk &kw, int s, cplx z) {
  const double sigma = kw.sigma, mu = kw.mu, lambda = kw.lambda, eta2 = kw.eta2, eta1 = kw.eta1;
  const double p = kw.p;
  const cplx I(0, 1);
  const cplx w = double(s) * z;
  const cplx psi = sigma * sigma * w * w / 2.0 - I * mu * w -
                   lambda * (p * eta1 / (eta1 - I * w) + (1 - p) * eta2 / (eta2 + I * w) - 1.0);
  return std::exp(-h * psi);
}

cplx fi_kou_star(double h, const KouWalk &kw, int theta, cplx zeta, int s) {
  const cplx I(0, 1);
  return fi_kou(h, kw, s, zeta - I * double(theta)) / fi_kou(h, kw, s, -I * double(theta));
}

int kou1d_pad_hilbert_extremum(const Kou1dModelInputs &mod, double tau, long m, long n, double b,
                               int theta, cplx *result) {
  if (m < 1 || n < 1) {
    Fprintf(0, "The numbers of steps and the truncation level must be at least 1\n");
    return UNTREATED_CASE;
  }
  if (!(mod.sigma > 0)) {
    Fprintf(0, "The Fourier-Hilbert lookback needs a positive \"Sigma\"\n");
    return UNTREATED_CASE;
  }
  if (n > (1L << 26)) {
    Fprintf(0, "The truncation level %ld is too large\n", n);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&]() {
    // V, A, the kernel and the work vector of the circulant, and the FFT
    // work space.
    quorvel_reserve(quorvel_bytes(2 * (2 * n + 1) + 2 * 4 * n + 8 * n, sizeof(cplx)));
    const int s = theta;
    const double dt = tau / m;
    const double mu = mod.r - mod.d - mod.sigma * mod.sigma / 2 - mod.lambda * kou1d_pad_zeta(mod);
    const double xi =
        std::cbrt(M_PI * std::min(mod.eta1, mod.eta2) / (dt * mod.sigma * mod.sigma / 2)) *
        std::pow(static_cast<double>(n), -2.0 / 3.0);
    const double bp = std::max(b, 0.0);
    const KouWalk walk{mod.sigma, mu, mod.lambda, mod.eta2, mod.eta1, mod.p};
    const cplx I(0, 1);
    const long size = 2 * n + 1;
    std::vector<cplx> A(size), V(size), stepA(size), stepV(size);
    for (long j = 0; j < size; j++) {
      const double u = xi * (j - n);
      A[j] = std::exp(I * u * bp);
      V[j] = std::exp((double(theta) + I * u) * bp);
      stepA[j] = fi_kou_star(dt, walk, theta, cplx(-u), s);
      stepV[j] = fi_kou_star(dt, walk, theta, cplx(-u, double(theta)), s);
    }
    Toeplitz T(n);
    cplx gamma = 0;
    for (long step = 0; step < m; step++) {
      if (step > 0)
        for (long j = 0; j < size; j++) {
          A[j] += gamma;
          V[j] += gamma;
        }
      for (long j = 0; j < size; j++) A[j] *= stepA[j];
      T.apply(A);
      for (long j = 0; j < size; j++) V[j] *= stepV[j];
      T.apply(V);
      gamma = 1.0 - A[n];
    }
    const cplx w = fi_kou(m * dt, walk, s, -I * double(theta));
    *result = (V[n] + gamma) * w;
    return quorvel_finite({result->real(), result->imag()});
  });
}

int kou1d_pad_hilbert_price(const Kou1dModelInputs &mod, const JumpPadOption &o, long m, long n,
                            double *price) {
  const double tau = o.maturity - mod.t0;
  if (!(tau > 0) || m < 1) {
    Fprintf(0, "The Fourier-Hilbert lookback needs a positive time to maturity and steps\n");
    return UNTREATED_CASE;
  }
  const double c = kBroadieGlasserman * mod.sigma * std::sqrt(tau / m);
  const double S = mod.S, K = o.strike, R = o.running;
  const double Dr = std::exp(-mod.r * tau), Dd = std::exp(-mod.d * tau);
  // The level of the extremum, moved towards the spot by the continuity
  // correction; the result is scaled back by the inverse factor.
  const bool maximum = o.payoff == JUMP_PAD_FIXED_CALL || o.payoff == JUMP_PAD_FLOATING_PUT;
  double level = R;
  if (o.payoff == JUMP_PAD_FIXED_CALL) level = std::max(R, K);
  if (o.payoff == JUMP_PAD_FIXED_PUT) level = std::min(R, K);
  const double b =
      maximum ? std::log(level * std::exp(-c) / S) : -std::log(level * std::exp(c) / S);
  cplx e;
  if (int err = kou1d_pad_hilbert_extremum(mod, tau, m, n, b, maximum ? 1 : -1, &e)) return err;
  const double up = (S * std::exp(c) * Dr * e).real();
  const double down = (S * std::exp(-c) * Dr * e).real();
  switch (o.payoff) {
    case JUMP_PAD_FIXED_CALL:
      *price = up - K * Dr;
      break;
    case JUMP_PAD_FIXED_PUT:
      *price = K * Dr - down;
      break;
    case JUMP_PAD_FLOATING_CALL:
      *price = S * Dd - down;
      break;
    case JUMP_PAD_FLOATING_PUT:
      *price = up - S * Dd;
      break;
    default:
      return 0;
  }
  return quorvel_finite({*price});
}
