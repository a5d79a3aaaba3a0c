// Exponential moment of the discretely monitored maximum of a Levy walk by a
// recursion in Fourier space, for the lookback pricers of the jump models.
//
// The transform of a law restricted to the positive half-line is obtained
// from the transform of the law by the discrete projection
//   (P v)_k = v_k/2 + sum over m with k - m odd of (i/pi)/(k - m) v_m,
// half the vector plus i/2 times the sinc-discretised Hilbert transform, on
// the frequency grid xi_j = h (j - N), j = 0..2N. P is a Toeplitz matrix,
// applied as a circular convolution of length 4N by fast transforms of any
// length.
#ifndef QUORVEL_COMMON_MATH_LEVY_DISCRETE_LOOKBACK_H
#define QUORVEL_COMMON_MATH_LEVY_DISCRETE_LOOKBACK_H

#include <complex>
#include <functional>
#include <vector>

// out = P v for a vector v of 2N + 1 entries, N the length of U and L; U_k =
// (i/pi)/(2k + 1) and L_k = -(i/pi)/(2k + 1) are the coefficients above and
// below the diagonal. out is resized to 2N + 1. N >= 1; v must hold 2N + 1
// entries. Allocation failures throw std::bad_alloc.
void toep(const std::vector<std::complex<double>> &U, const std::vector<std::complex<double>> &L,
          const std::vector<std::complex<double>> &v, std::vector<std::complex<double>> &out);

// The coefficients U_k = (i/pi)/(2k + 1), k = 0..N-1 (L is their negation).
std::vector<std::complex<double>> toep_upper(int N);

// Bytes of working storage of discrete_extremum_moment for a given N
// (saturated), to be checked against the memory budget first.
std::size_t discrete_extremum_bytes(long long N);

// Characteristic function Phi_t(u) = E[exp(i u s X_t)] of the signed walk
// s X at time t, for a complex u.
using LevyWalkCf = std::function<std::complex<double>(double t, std::complex<double> u)>;

// R = E[exp(s max(x0, max over k = 0..n of s X_(k dt)))] for the signed walk
// (s = a = +1: the maximum; s = a = -1: the minimum, sign-changed), where
// E[e^(X_t)] = Phi_t(-i a) is finite. The reflected walk W_0 = max(x0, 0),
// W_k = max(0, W_(k-1) - s dX_k) under the measure tilted by e^X is carried
// on the grid of 2N + 1 frequencies of step h, together with its law
// weighted by e^(a W); R = E~[e^(a W_n)] Phi_(n dt)(-i a). n >= 1, N >= 1.
// Allocation failures throw std::bad_alloc.
std::complex<double> discrete_extremum_moment(const LevyWalkCf &phi, int N, int n, double x0,
                                              double dt, double h, double a);

// Lookback price from the moment above. floating: the strike is the
// extremum (the call on S_T against the minimum, the put on the maximum
// against S_T); otherwise the fixed strike K against the maximum (call) or
// the minimum (put). m0 is the extremum observed so far. moment(a, x0)
// returns R for the direction a and the start x0. When the starting level of
// a minimum is not positive the minimum is that level and R is exact; a
// maximum's level at or below 0 starts the walk at 0. Returns the price.
double discrete_lookback_price(
    bool floating, bool call, double m0, double K, double S0, double T, double r, double q,
    const std::function<std::complex<double>(double a, double x0)> &moment);

// The price of a Fourier lookback recursion at a truncation level N that
// resolves it. price_at(level, &value) prices at a level (0 or an error
// index); fits(level) says whether a level is within the method's reach
// (memory and about a minute of work). A level resolves the walk's
// transform when halving it and doubling it each move the price by at most
// 1% (of the price, at least a ten-thousandth of the spot). N that does is
// priced (value written, 0 returned); so is the largest level that fits,
// which nothing larger can check. Otherwise the smallest power of 2 above N
// that resolves it is searched for, and N is refused with the range from
// it to the largest that fits (COMPUTATION_FAILED, value not written).
int lookback_resolved_truncation(const char *method, const char *param, long long N, double spot,
                                 const std::function<bool(long long)> &fits,
                                 const std::function<int(long long, double *)> &price_at,
                                 double *value);

#endif
