// Discretely monitored European Asian options on the arithmetic average of
// the price today and at N equally spaced dates, under an exponential Levy
// model given by the characteristic function of its jump-diffusion
// increments: the density of one period's log-return is tabulated by a
// chirp transform of the characteristic function, one step of the average's
// recursion becomes a banded integral operator on a Gauss-Legendre grid, the
// operator is applied N times and the price is read off by linear
// interpolation. Calls are priced directly, puts by parity.
//
// Fixed strike: the call pays (S'(b sum_(i=0..N) S_i/S_0) - K')^+, b = 1/(N +
// 1); floating strike: the call pays (S_N - average)^+, the put
// (average - S_N)^+.
#ifndef QUORVEL_COMMON_MATH_FOURIER_FMM_ASIAN_H
#define QUORVEL_COMMON_MATH_FOURIER_FMM_ASIAN_H

#include <cmath>
#include <complex>
#include <functional>

// The model's law over a period h: the characteristic function of the
// driftless log-price increment, psi(h, u) = exp(-sigma^2 h u^2/2 + lambda h
// (chi(u) - 1)), chi the characteristic function of one log-jump Y, and the
// moments that bound the one-period density's range.
struct FmmAsianLaw {
  std::function<std::complex<double>(double h, std::complex<double> u)> psi;
  double sigma, lambda;
  double mean_exp_jump;  // E[e^Y]
  double mean_jump;      // E[Y]
  double mean_sq_jump;   // E[Y^2]
  // E[e^(kY)] is finite for -down_moment < k < up_moment (infinity when
  // every exponential moment exists). For a law given by mean_rate and
  // var_rate, the same bounds for the increment itself.
  double up_moment, down_moment;
  // A pure-jump law (or any other) may give the mean and the variance of its
  // log-return per unit time directly, the mean under the pricing measure at
  // zero interest and dividend rates; when both are finite they place the
  // density's range instead of sigma, lambda and the jump moments.
  double mean_rate = NAN, var_rate = NAN;
  // The tails of the one-period return are cut where their mass weighted by
  // e^(tail_tilt X) falls below the tolerance. One step of the recursion
  // integrates e^X V(y e^(-X) + b) with V increasing and V(y e^(-X) + b) <=
  // V(b) in either tail, so tail_tilt = 1 bounds exactly what the cut
  // leaves out; it keeps the range finite for a law whose plain lower tail
  // decays too slowly for a Chernoff bound (a small exponential moment G).
  double tail_tilt = 0;
};

struct FmmAsianInputs {
  double S;  // the spot (scaled for an average already begun: (1 - w) S)
  double K;  // the strike left for the remaining dates (fixed strike)
  double r, d, tau;
  int N;  // monitoring dates after today
  int n;  // Gauss-Legendre points
  bool fixed, call;
};

// The fewest Gauss-Legendre points that resolve the recursion: the grid's
// nodes, spread over a span of 30/N + 1.5, must lie within 1/3.5 of the
// width of one period's return (written to *period_sd): its standard
// deviation, or twice the width of its core where that is narrower (heavy
// tails), the width of the kernel about the strike's node; coarser grids
// miss the curvature of the values by over 5%. The largest long long when
// that width is 0 or not finite.
long long fmm_asian_min_points(const FmmAsianLaw &law, const FmmAsianInputs &in,
                               double *period_sd);

// Nodes per standard deviation of one period's return that the grid needs.
constexpr double FMM_ASIAN_POINTS_PER_SD = 3.5;

// Price and delta in the spot S of the inputs. Returns 0; UNTREATED_CASE
// after a message when N < 1, n < 2 or tau <= 0; COMPUTATION_FAILED after a
// message when the density's range or frequency cut-off cannot be found (a
// characteristic function that does not decay, as without a diffusion) or
// a result is not finite; MEMORY_ALLOCATION_FAILURE over the memory budget.
int fmm_asian_price(const FmmAsianLaw &law, const FmmAsianInputs &in, double *price, double *delta);

#endif
