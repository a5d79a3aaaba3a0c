// Carr-Madan Fourier pricing of European calls and puts, with their deltas,
// from the log characteristic function of the forward-normalised log-price,
// with a Black-Scholes price of volatility sigma as control variate.
#ifndef QUORVEL_COMMON_MATH_FOURIER_CARR_H
#define QUORVEL_COMMON_MATH_FOURIER_CARR_H

#include "common/math/fourier/option_eqd.h"
#include "common/math/levy/levy_process.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "kova/kova_complex.h"
#include "kova/kova_vector.h"

// ln_cf(model, u, t): ln E[exp(i u X_t)], X_t = ln(S_t / (S_0 e^((r - d) t))).
typedef dcomplex (*Levy_ln_cf_fn)(void *model, dcomplex u, double t);

// Damping exponent of CarrMethod: it integrates along Im u = -(1 + alpha),
// so the model must have a finite moment E[S_T^(1 + alpha)].
constexpr double CARR_DAMPING_ALPHA = 0.75;
// The moment order the sum needs finite: the contour's 1 + alpha and half a
// unit beyond it, since the Simpson sum with the step pi/20.48 is accurate
// (error near exp(-2 pi 0.5/eta), 1e-9) only when the transform is analytic
// in a strip of half-width about 0.5 around the contour.
constexpr double CARR_MOMENT_ORDER = 1.0 + CARR_DAMPING_ALPHA + 0.5;

// The market of a pricing: spot S0, maturity T, rate r, dividend yield d,
// and sigma the volatility of the Black-Scholes control variate.
struct CarrMarket {
  double S0, T, r, d, sigma;
};

// -0.5 sigma^2 t (u^2 + i u).
dcomplex ln_phi_BS(dcomplex u, double t, double sigma);

// One strike, Simpson rule on 2048 frequencies, damping 0.75. payoff 2 means
// put, any other value call. At short maturities, where the characteristic
// functions have not decayed by the last frequency, the grid is doubled
// (same step) until the terms left out are negligible. Returns 0, or
// COMPUTATION_FAILED after a message when even 2^19 frequencies are not
// enough (a law whose transform does not decay, such as jumps without a
// diffusion at a very short maturity); nothing is written then.
int CarrMethod(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out, double K,
               double payoff, const CarrMarket &m);
// One strike, no damping, symmetric grid of 2048 frequencies. Returns 0.
int CarrMethod_old_verison(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out,
                           double K, double payoff, const CarrMarket &m);
// Strike grid of 8192 points by one inverse FFT; b is the half-width of the
// log-strike range around the forward. strikes_out and prices_out are
// resized to 8192. Returns 0, or MEMORY_ALLOCATION_FAILURE.
int CarrMethod_VectStrike(KovaVect *strikes_out, KovaVect *prices_out, void *model,
                          Levy_ln_cf_fn ln_cf, double b, double payoff, const CarrMarket &m);
// Prices for a list of increasing strikes, interpolated from the FFT grid;
// model is a Levy_diffusion. Returns 0, or an error index with a message on
// the standard error stream when a strike falls outside the grid, or the
// list is not increasing, or prices_out is shorter than the list.
int CarrMethod_onStrikeList(const KovaVect *strikes, KovaVect *prices_out, void *model,
                            double payoff, const CarrMarket &m);

// Price and delta of a vanilla option_eqd (product 1) written into it.
// Another product writes " Carr method works only for european option !" to
// the standard error stream and returns OPTION_IRRELEVANT_TO_THIS_METHOD.
int CarrMethod_Vanilla_option(option_eqd *option, Levy_process *process, double sigma);
int CarrMethod_Vanilla_option_LD(option_eqd *option, Levy_diffusion *diffusion, double sigma);

#endif
