// Fourier-cosine continuation over a region by circular convolutions.
#include "common/math/fourier/cosine_regions.h"

#include <cmath>

#include "kova/kova_fft.h"

using cplx = std::complex<double>;

void mbasic(int N, double a, double b, double x1, double x2, cplx *m) {
  const double w = M_PI / (b - a);
  m[0] = cplx(0.0, w * (x2 - x1));
  // Powers of the two phases by products, resynchronised every 64 terms.
  const cplx z2 = std::polar(1.0, w * (x2 - a)), z1 = std::polar(1.0, w * (x1 - a));
  cplx e2 = 1.0, e1 = 1.0;
  for (int j = 1; j <= 2 * N; j++) {
    if (j % 64 == 0) {
      e2 = std::polar(1.0, j * w * (x2 - a));
      e1 = std::polar(1.0, j * w * (x1 - a));
    } else {
      e2 *= z2;
      e1 *= z1;
    }
    m[j] = (e2 - e1) / static_cast<double>(j);
  }
}

CosineRegionFft::CosineRegionFft(int N)
    : N_(N), wsave_(4 * 2 * static_cast<std::size_t>(N) + 15), ms_(2 * N), mc_(2 * N), us_(2 * N) {
  cffti(2 * N, wsave_.data());
}

// std::complex<double> is laid out as (re, im), the interleaved order of the
// transform kernels.
void CosineRegionFft::forward(std::vector<cplx> &v) {
  cfftf(static_cast<int>(v.size()), reinterpret_cast<double *>(v.data()), wsave_.data());
}

void CosineRegionFft::inverse(std::vector<cplx> &v) {
  cfftb(static_cast<int>(v.size()), reinterpret_cast<double *>(v.data()), wsave_.data());
  const double scale = 1.0 / static_cast<double>(v.size());
  for (cplx &z : v) z *= scale;
}

void CosineRegionFft::c_fft(const cplx *m, const cplx *u, double discount, double *C) {
  const int N = N_, n2 = 2 * N;
  // Toeplitz part as a circular convolution: entry d holds m_{-d} for
  // d < N and m_{2N-d} for d > N.
  for (int d = 0; d < N; d++) ms_[d] = -std::conj(m[d]);
  ms_[N] = 0.0;
  for (int d = N + 1; d < n2; d++) ms_[d] = m[n2 - d];
  // Hankel part: the kernel reversed; the product is read N entries on.
  for (int d = 0; d < n2; d++) mc_[d] = m[n2 - 1 - d];
  us_[0] = u[0] * 0.5;
  for (int j = 1; j < N; j++) us_[j] = u[j];
  for (int j = N; j < n2; j++) us_[j] = 0.0;
  forward(us_);
  forward(ms_);
  forward(mc_);
  for (int k = 0; k < n2; k++) {
    ms_[k] *= us_[k];
    mc_[k] *= (k % 2 == 0 ? 1.0 : -1.0) * us_[k];
  }
  inverse(ms_);
  inverse(mc_);
  const double f = discount / M_PI;
  for (int k = 0; k < N; k++) C[k] = (ms_[k].imag() + mc_[N - 1 - k].imag()) * f;
}
