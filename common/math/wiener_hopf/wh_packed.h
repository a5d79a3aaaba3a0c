// Packed real transforms and products of the Wiener-Hopf kit, for its own
// sources: a transform of fixed length that prepares its twiddle factors
// once and is then applied at every time step.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_WH_PACKED_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_WH_PACKED_H

#include <vector>

struct WienerHopfInputs;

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

// What the barrier and American pricers share: the grid, the drift split,
// the one-step symbol and its two factors.
struct WhStepOperators {
  int M = 0;                // half-size of the grid (2M points)
  double dt = 0;            // time step
  double D = 0;             // drift carried by moving the grid
  double q = 0;             // killing rate of one implicit step
  std::vector<double> phi;  // full one-step symbol, divided by q dt
  std::vector<double> F1;   // first factor of a step
  std::vector<double> F2;   // last factor, divided by q dt
};

// Builds the operators from the exponent, steps, drift, killing, omega, the
// exponent's parameters, maturity, h and scale of the pricers' record
// (fast_wiener_hopf.h); infimum_first selects the infimum factor as F1 (up
// barrier, call) or the supremum factor (down barrier, put); nig_centred
// moves the grid of the normal inverse Gaussian exponent with the whole
// mean of the process instead of the drift alone (the American pricer).
// Returns 0 or an error index (the inputs that fastwienerhopf lists).
int wh_step_operators(const WienerHopfInputs &in, bool infimum_first, bool nig_centred,
                      WhStepOperators *ops);

// Price and delta at spot from the values V at log-levels x (increasing, 2M
// points) of a grid centred on level: the parabola in the price through
// three neighbouring points, the first with x above log(spot/level) being the
// last of them (kept at least the third point of the grid). The price is
// floored at 0.
void wh_interpolate(const std::vector<double> &x, const std::vector<double> &V, double level,
                    double spot, double *price, double *delta);

#endif
