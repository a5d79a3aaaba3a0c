// European call and put of an exponential Levy model by a Fourier integral
// against a Black-Scholes control of volatility 0.2: the model's price is
// the Black-Scholes price plus the transform of the difference between the
// two characteristic functions, which decays fast and needs no damping.
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_FOURIER_CONTROL_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_FOURIER_CONTROL_H

#include "common/math/fourier/fourier_batch.h"
#include "common/math/levy_pide/levy_measure.h"

struct FourierControlResult {
  double price, delta;
};

// The option priced: S spot, K strike, T > 0 the time to maturity, r and
// d the continuous interest and dividend rates; put selects the put.
struct FourierControlInputs {
  double S, K, T, r, d;
  bool put;
};

// measure.cf(T, u) is the characteristic function of the martingale
// log-return log(S_T/S) - (r - d) T. S spot, K strike, T > 0 the time to
// maturity, r and d the continuous interest and dividend rates; put selects
// the put, formed from the call by put-call parity. The integral runs over
// 2048 frequencies (j - 1023.5) h, h = 2 pi/20.48 (never 0), with the
// composite weights 1/3, 4/3, 2/3, ..., 2/3. The frequencies come in pairs
// v, -v whose terms are equal (the characteristic function of a real
// variable at -v - i is the conjugate of its value at v - i), so each pair
// is evaluated once with the sum of its two weights. At short maturities,
// where the characteristic functions have not decayed by the last
// frequency, the grid is doubled (same step) until the terms left out are
// negligible; when even 2^20 frequencies are not enough (a law whose
// transform does not decay) the price and the delta are NaN, after a
// message.
FourierControlResult fourier_control_price(const Levy_measure &measure, double S, double K,
                                           double T, double r, double d, bool put);

// The sum's frequency step makes it price the law of the log-price
// periodised over 20.48: a law whose variance over the maturity is too large
// overlaps its own copies, and the price goes wrong without a sign (Merton
// with 100 jumps a year: 95.89 for 96.34, with 500: 58.6 for 99.9997). The
// error grows like S exp(20.48 - 20.48^2/(2 var)); up to this variance it
// stays below 1e-5 of the spot.
constexpr double FOURIER_CONTROL_MAX_VARIANCE = 7.5;

// 0 when the variance of the log-price over the maturity (variance_rate T)
// fits the grid; otherwise COMPUTATION_FAILED after a message naming the
// method.
int fourier_control_check(const char *method, double variance);

// The same sum for a model given by the logarithm of that characteristic
// function, ln_cf(ctx, T, u) (the principal branch, or any branch: only its
// exponential is used), and optionally by a line evaluation of it over
// u_m = v_m + i c (FourierLine), whose NaN entries ln_cf replaces, for the
// option in.
typedef dcomplex (*FourierControlLnCf)(const void *ctx, double T, dcomplex u);
typedef void (*FourierControlLnCfLine)(const void *ctx, double T, const FourierLine &line,
                                       double *re, double *im);
FourierControlResult fourier_control_price_ln(FourierControlLnCf ln_cf,
                                              FourierControlLnCfLine ln_cf_line, const void *ctx,
                                              const FourierControlInputs &in);

#endif
