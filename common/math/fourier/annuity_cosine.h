// Pieces shared by the Fourier-cosine guarantee methods of the variable
// annuities: the value of a put on the policy account, from the
// characteristic function of the account's log-return, and the secant search
// of the fair fee.
#ifndef QUORVEL_COMMON_MATH_FOURIER_ANNUITY_COSINE_H
#define QUORVEL_COMMON_MATH_FOURIER_ANNUITY_COSINE_H

#include <complex>
#include <functional>

// Value at time 0 of the put (G - W_t)^+ paid at t on the account
// W_t = S0 exp(z_t), by N cosine terms of the density of ln(W_t/G) = x + z_t
// on the range [lo, hi]; x = ln(S0/G) and phi(u) is the characteristic
// function E[exp(i u z_t)] of the log-return, fees included. The range is
// the one of the log-return; it must hold most of the mass of x + z_t (x is
// small next to its width for the guarantees).
double annuity_cosine_put(int N, double G, double x, double lo, double hi, double t, double r,
                          const std::function<std::complex<double>(double)> &phi);

// The same put when the account follows Black-Scholes dynamics
// W_t = S0 exp((r - c - sigma^2/2) t + sigma B_t) with the fee c deducted
// continuously: [a, b] is the range of the fee-free log-return, shifted here
// by the fees of the horizon to [a - t c, b - t c].
double stda_cosine_put(int N, double G, double x, double a, double b, double t, double c, double r,
                       double sigma);

// Present value of the fees g W_t paid while the policyholder lives
// (constant force of mortality mu) until T: g s0 times the integral of
// e^(-(g + mu) t) over [0, T], since the discounted account is a
// martingale once the fees are added back.
double annuity_fee_value(double g, double s0, double T, double mu);

// Half-width of the cosine range of the guarantee methods, in standard
// deviations of the log-return over the horizon (the range is twice as wide).
constexpr double ANNUITY_COSINE_HALF_WIDTH = 20.0;

// 0 when the number of cosine terms N (parameter "SpaceStepNumber") resolves
// the density over a range ANNUITY_COSINE_HALF_WIDTH deviations each side:
// at least terms_per_deviation terms for each standard deviation of the
// range (the highest frequency then reaches where the characteristic
// function has decayed: 1 for a normal log-return, more for the heavier
// tails of a stochastic variance), and at most what `valuations` puts of N
// terms each (the dates of one valuation times the steps of the fee search)
// do in about a minute. Otherwise the refusal with the range, and
// COMPUTATION_FAILED.
int annuity_cosine_terms_check(const char *method, long long N, double terms_per_deviation,
                               double valuations);

// Terms per deviation that resolve the normal log-return of the account
// under Black-Scholes dynamics (the fee within 0.2% of the converged one at
// volatilities 0.1 to 0.4 and horizons 0.25 to 6 years; 30 terms in all
// leave it 4% off at volatility 0.1 over 3 years).
constexpr double STDA_COSINE_TERMS_PER_DEVIATION = 1.0;

// annuity_cosine_terms_check at STDA_COSINE_TERMS_PER_DEVIATION.
inline int stda_cosine_terms_check(const char *method, long long N, double valuations) {
  return annuity_cosine_terms_check(method, N, STDA_COSINE_TERMS_PER_DEVIATION, valuations);
}

// Fair fee: the root of f(c) = V(c) - F(c) by the secant method started from
// the current fee c0 = 0 and the previous one c1, stopped when the step is at
// most tol. Returns 0 with the root in *fee; COMPUTATION_FAILED (after
// printing why) when max_iter steps do not converge, a step is not finite or
// the secant is flat.
int stda_cosine_fee(const std::function<double(double)> &f, int max_iter, double *fee,
                    double c1 = 0.1, double tol = 1e-8);

#endif
