// Attari's single-integral Fourier pricing of European calls and puts, with
// their deltas, from the log characteristic function of the
// forward-normalised log-price (real frequencies only), by the non-adaptive
// Gauss-Kronrod rule of the numerical library.
#ifndef QUORVEL_COMMON_MATH_FOURIER_ATTARI_H
#define QUORVEL_COMMON_MATH_FOURIER_ATTARI_H

#include "common/math/fourier/carr.h"

// Parameter record of the integrands.
struct Attari_func {
  double T;
  double k;  // ln(K/S0) - (r - d) T
  void *model;
  Levy_ln_cf_fn ln_cf;
};

// The caller releases the record with free.
Attari_func *Attari_func_create(void *model, Levy_ln_cf_fn ln_cf, double T, double k);

// The market of a pricing: spot S0, maturity T, rate r, dividend yield d.
struct AttariMarket {
  double S0, T, r, d;
};

// payoff 1 means call, any other value put. Each returns 0.
int AttariMethod(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out, double K,
                 double payoff, const AttariMarket &m);
int AttariMethod_on01(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out,
                      double K, double payoff, const AttariMarket &m);
int AttariMethod_on01_price(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double K,
                            double payoff, const AttariMarket &m);

// Price and delta of a vanilla option_eqd (product 1) written into it; the
// third argument is not used. Another product writes " Attari method works
// only for european option !" to the standard error stream and returns
// OPTION_IRRELEVANT_TO_THIS_METHOD.
int AttariMethod_Vanilla_option(option_eqd *option, Levy_process *process, double sigma);
int AttariMethod_Vanilla_option_LD(option_eqd *option, Levy_diffusion *diffusion, double sigma);

// Price integrand f(omega) and delta integrand g(omega) = df/dk.
double AttariEvaluation(void *model, Levy_ln_cf_fn ln_cf, double omega, double T, double k);
double AttariEvaluation_derivative(void *model, Levy_ln_cf_fn ln_cf, double omega, double T,
                                   double k);
double AttariEvaluation_Void(double omega, void *params);
double AttariEvaluation_Obj(double omega, void *params);
double AttariEvaluation_derivative_void(double omega, void *params);
double AttariEvaluation_derivative_Obj(double omega, void *params);
// The same after omega = x/(1 - x), times 1/(1 - x)^2, for x in [0, 1).
double AttariEvaluation01(void *model, Levy_ln_cf_fn ln_cf, double x, double T, double k);
double AttariEvaluation01_derivative(void *model, Levy_ln_cf_fn ln_cf, double x, double T,
                                     double k);
double AttariEvaluation_Void01(double x, void *params);
double AttariEvaluation_Obj01(double x, void *params);
double AttariEvaluation_derivative_Void01(double x, void *params);
double AttariEvaluation_derivative_Obj01(double x, void *params);

#endif
