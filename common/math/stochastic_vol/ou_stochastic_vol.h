// What the one-asset models whose volatility is driven by an
// Ornstein-Uhlenbeck process (the Stein-Stein and Scott models) share: their
// nine parameters, the inputs their methods read, the checks of their
// pricings and the first-order decomposition of a European price around the
// Black-Scholes price at the mean volatility.
#ifndef QUORVEL_COMMON_MATH_STOCHASTIC_VOL_OU_STOCHASTIC_VOL_H
#define QUORVEL_COMMON_MATH_STOCHASTIC_VOL_OU_STOCHASTIC_VOL_H

#include "common/catalogue.h"
#include "common/planning.h"
#include "common/record_builder.h"

// Positions of the model parameters (the same in both models).
enum OuSvParam {
  OUSV_CURRENT_DATE = 0,
  OUSV_SPOT = 1,
  OUSV_DIVIDEND = 2,
  OUSV_INTEREST = 3,
  OUSV_V0 = 4,
  OUSV_MEAN_REVERSION = 5,
  OUSV_LONG_RUN = 6,
  OUSV_VOL_OF_VOL = 7,
  OUSV_RHO = 8,
  OUSV_NVAR = 9
};

// The nine parameters with their defaults; the models differ only in the
// name of the mean reversion.
constexpr QuorvelVarList ou_sv_params(const char *mean_reversion_name) {
  return quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                       quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                       quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                       quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                       quorvel_real_var("V0", QUORVEL_REALTYPE, 0.01),
                       quorvel_real_var(mean_reversion_name, QUORVEL_REALTYPE, 2.0),
                       quorvel_real_var("Long-Run of Vt", QUORVEL_REALTYPE, 0.01),
                       quorvel_real_var("Volatility of Vt", QUORVEL_REALTYPE, 0.2),
                       quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5)});
}

// The inputs of a European call or put: spot, strike, time to maturity,
// continuous rates r = ln(1 + R/100) and q = ln(1 + D/100), the initial
// level V0 of the volatility process, its mean reversion kappa, long-run
// level theta and volatility nu, and the correlation rho.
struct OuSvInputs {
  double S0, K, T, r, q, V0, kappa, theta, nu, rho;
  bool put;
};

// The check slot of both models: the volatility factor reverts (or stays),
// its volatility is not negative, and its correlation with the spot lies in
// [-1, 1] (V0 and the long-run level are any real: Scott's factor is a
// logarithm, Stein-Stein's has a sign-free square).
int ou_sv_check(int user, Planning *p, Model *m);

// Reads the model's and the option's parameter arrays.
OuSvInputs ou_sv_inputs(void *Opt, void *Mod);

// 1 after "Current date greater than maturity!" (screen and results file)
// when the current date is not before the option's maturity, else 0.
int ou_sv_chk_mix(Option *opt, Model *mod);

// 0 for "CallEuro" and "PutEuro", 1 for every other option.
int ou_sv_european_call_put(Option *opt);

// The refusals every compute function makes before pricing: a volatility of
// the volatility process of 0 is the Black-Scholes model ("BLACK-SHOLES
// MODEL" on the screen, code 1); then a time to maturity, a mean reversion
// or a spot and strike that are not positive, and a correlation outside
// [-1, 1], are refused with a message (code 1). Returns 0 when the inputs
// can be priced.
int ou_sv_refuse(const OuSvInputs &in);

// First-order decomposition of the price around the Black-Scholes price at
// the mean volatility sqrt(sigma2_bar):
//   price = BS(sigma_bar) + rho nu Lambda (d3/dx3 - d2/dx2) BS(sigma_bar) / 1,
// with x the log-spot, i.e. the correction
//   rho nu Lambda S0 e^{-qT} n(d1) / (sigma_bar sqrt(T)) (1 - d1 / (sigma_bar sqrt(T))),
// d1 = (ln(S0/K) + (r - q + sigma2_bar/2) T)/(sigma_bar sqrt(T)). The
// correction is the same for a call and a put (put-call parity holds); the
// delta is the exact derivative of this price in S0. Writes the price and
// the delta and returns 0, or COMPUTATION_FAILED when one is not finite.
int ou_sv_alos_price(const OuSvInputs &in, double sigma2_bar, double lambda, double *price,
                     double *delta);

#endif
