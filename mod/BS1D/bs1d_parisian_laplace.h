// European Parisian options under Black-Scholes by numerical inversion of
// their Laplace transforms in the time to maturity: single-barrier calls and
// puts (down or up, knock-in or knock-out) and double-barrier knock-in and
// knock-out calls and puts, with no rebate.
//
// With m = (r - q - sigma^2/2)/sigma the spot is x e^(sigma (W_t + m t)); after
// the change of measure that removes the drift the price of a call paid on an
// event is e^(-(r + m^2/2) T) u(T), u(T) = E[e^(m W_T) (x e^(sigma W_T) - K)^+
// 1(event)] under the Wiener measure. The transforms below are those of u in
// T, evaluated in closed form; u(T) is recovered by Euler summation of the
// Bromwich integral. Puts are calls on the reciprocal spot (put-call
// symmetry: rates exchanged, reciprocal strike, spot and barriers).
#ifndef QUORVEL_MOD_BS1D_BS1D_PARISIAN_LAPLACE_H
#define QUORVEL_MOD_BS1D_BS1D_PARISIAN_LAPLACE_H

#include <complex>

// A single-barrier contract: strike, time to maturity, elapsed time
// (subtracted from T before the inversion), window, a spare value never
// read, barrier, volatility, continuous interest and dividend rates, spot.
struct parisian_t {
  double K, T, elapsed, D, spare, L, sigma, r, q, x;
};

// A double-barrier contract: one window D serves both limits L < U.
struct parisian_double_t {
  double K, T, D, L, U, sigma, r, q, S;
};

// Option codes of SingleParisian.
enum ParisianCode {
  PARISIAN_CALL_DOWN_IN = 1,
  PARISIAN_CALL_DOWN_OUT = 2,
  PARISIAN_CALL_UP_IN = 3,
  PARISIAN_CALL_UP_OUT = 4,
  PARISIAN_PUT_DOWN_IN = 5,
  PARISIAN_PUT_DOWN_OUT = 6,
  PARISIAN_PUT_UP_IN = 7,
  PARISIAN_PUT_UP_OUT = 8,
  PARISIAN_CALL = 9,
  PARISIAN_PUT = 10,
};

// Option types of DoubleParisian.
enum ParisianDoubleType {
  PARISIAN_DOUBLE_CALL_IN = 1,
  PARISIAN_DOUBLE_CALL_OUT = 2,
  PARISIAN_DOUBLE_PUT_IN = 3,
  PARISIAN_DOUBLE_PUT_OUT = 4,
};

// Largest number of terms N and of averaged partial sums M of the Euler
// summation: beyond it the binomial weights overflow and the transform is
// evaluated where its exponentials overflow.
constexpr int PARISIAN_MAX_TERMS = 1000;

// Price of the single-barrier option of the code (1 to 10) with N terms and M
// averaged partial sums (1 to PARISIAN_MAX_TERMS each). Writes the price and
// returns 0; another code prints "wrong choice in SingleParisian" and returns
// COMPUTATION_FAILED. A window at least as long as the time to maturity (to
// a relative 1e-9) gives a knock-in 0 and a knock-out the inverted plain
// price; other prices are held between 0 and the inverted plain price.
int SingleParisian(int code, const parisian_t *p, int N, int M, double *price);

// Price of the double-barrier option of the type (1 to 4), as above; another
// type prints "wrong choice in DoubleParisian" and returns COMPUTATION_FAILED.
// A window at least as long as the time to maturity (to a relative 1e-9)
// gives a knock-in 0 and a knock-out the inverted plain price; a knock-in
// below 0 or a knock-out above the inverted plain price (inversion noise) is
// brought back to that bound.
int DoubleParisian(int type, const parisian_double_t *p, int N, int M, double *price);

// psi(z) = 1 + z sqrt(2 pi) e^(z^2/2) N(z), N the normal distribution
// function continued to complex arguments: the transform 1/psi(theta sqrt D)
// is that of the time a Brownian excursion away from its start needs to last
// D.
std::complex<double> psi(std::complex<double> z);

// The transform of code 1 to 4 or 9 (calls) at lambda, for the record as it
// is (no put-call exchange).
std::complex<double> Ltransform(std::complex<double> lambda, int code, const parisian_t *p);

// Transforms of the first Parisian times of W from 0 at the level b with the
// window D: tau_minus(b) (D in a row below b) and tau_plus(b) (D above b).
// E[e^(-lambda tau)] and E[e^(-z W(tau))].
std::complex<double> Laplace_T_b_minus(std::complex<double> lambda, double b, double D);
std::complex<double> Laplace_T_b_plus(std::complex<double> lambda, double b, double D);
std::complex<double> Laplace_Z_T_b_minus(std::complex<double> z, double b, double D);
std::complex<double> Laplace_Z_T_b_plus(std::complex<double> z, double b, double D);

#endif
