// Packed real transforms and products of the Wiener-Hopf kit, for its own
// sources: a transform of fixed length that prepares its twiddle factors
// once and is then applied at every time step.
#ifndef QUORVEL_MATH_WIENER_HOPF_WH_PACKED_H
#define QUORVEL_MATH_WIENER_HOPF_WH_PACKED_H

#include <vector>

// Transforms of N points (N even, at least 4) in the packed layout of
// fft_real: forward = fft_real(.., -1), inverse = fft_real(.., +1).
class WhPackedFft {
 public:
  explicit WhPackedFft(int N);
  void forward(double *v);
  void inverse(double *v);
  int size() const { return N_; }

 private:
  int N_;
  std::vector<double> wsave_;
};

// v <- v c entry-wise on N packed doubles: real products on entries 0 and 1,
// complex products on the pairs.
void wh_packed_mul(double *v, const double *c, int N);

#endif
