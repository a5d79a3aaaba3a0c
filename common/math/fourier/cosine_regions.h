// Fourier-cosine continuation over one region of the truncation range
// [a, b]: the cosine coefficients on [a, b] of a continuation value
//   c(x) = D Re[u_0 / 2 + sum_{j >= 1} u_j exp(i j pi (x - a)/(b - a))],
// integrated over a region [x1, x2] only. Written as a Toeplitz plus a Hankel
// matrix built from one kernel, the N coefficients cost two circular
// convolutions of 2N points.
#ifndef QUORVEL_COMMON_MATH_FOURIER_COSINE_REGIONS_H
#define QUORVEL_COMMON_MATH_FOURIER_COSINE_REGIONS_H

#include <complex>
#include <vector>

// Kernel of the region [x1, x2] on [a, b], 2N + 1 entries:
// m_0 = i pi (x2 - x1)/(b - a) and, for j = 1 .. 2N,
// m_j = (exp(i j pi (x2 - a)/(b - a)) - exp(i j pi (x1 - a)/(b - a)))/j.
void mbasic(int N, double a, double b, double x1, double x2, std::complex<double> *m);

// Transforms of 2N points and the work vectors of c_fft, prepared once for
// N terms and reused for every region.
class CosineRegionFft {
 public:
  explicit CosineRegionFft(int N);
  int terms() const { return N_; }

  // The N coefficients C_k = (D/pi) Im sum_j (m_{j-k} + m_{j+k}) u_j, with
  // m_{-n} = -conj(m_n) and u_0 entering halved: the cosine coefficients of
  // the continuation value above over the region whose kernel m (2N + 1
  // entries, from mbasic) is given. u holds N entries; D is the discount.
  void c_fft(const std::complex<double> *m, const std::complex<double> *u, double discount,
             double *C);

 private:
  void forward(std::vector<std::complex<double>> &v);
  void inverse(std::vector<std::complex<double>> &v);
  int N_;
  std::vector<double> wsave_;
  std::vector<std::complex<double>> ms_, mc_, us_;
};

#endif
