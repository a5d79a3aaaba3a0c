// The two-factor commodity model SCHWARTZ: the spot price and a
// mean-reverting second factor (the convenience yield) are correlated
// diffusions,
//   dS/S = (r - delta) dt + sigma_S dW1,
//   d delta = alpha (m - delta) dt + sigma_delta dW2,  d<W1, W2> = rho dt.
#ifndef QUORVEL_MOD_SCHWARTZ_SCHWARTZ_H
#define QUORVEL_MOD_SCHWARTZ_SCHWARTZ_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum SchwartzParam {
  SCHWARTZ_CURRENT_DATE = 0,
  SCHWARTZ_INTEREST = 1,     // annual rate in percent, r = ln(1 + R/100)
  SCHWARTZ_DIVIDEND = 2,     // annual rate in percent, d = ln(1 + R/100)
  SCHWARTZ_SIGMA_DELTA = 3,  // volatility of the second factor
  SCHWARTZ_SIGMA_S = 4,      // spot volatility
  SCHWARTZ_ALPHA = 5,        // reversion speed of the second factor
  SCHWARTZ_CORRELATION = 6,
  SCHWARTZ_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList schwartz_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 4.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Sigma Delta", QUORVEL_NONNEGTYPE, 0.0556),
                  quorvel_real_var("Sigma S", QUORVEL_NONNEGTYPE, 0.374),
                  quorvel_real_var("Alpha", QUORVEL_NONNEGTYPE, 1.829),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.882)});
static_assert(schwartz_model_params.n == SCHWARTZ_NVAR);
inline constexpr auto kSchwartzCurrentDate =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_CURRENT_DATE, "Current Date");
inline constexpr auto kSchwartzInterest =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_INTEREST, "Annual Interest Rate");
inline constexpr auto kSchwartzDividend =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kSchwartzSigmaDelta =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_SIGMA_DELTA, "Sigma Delta");
inline constexpr auto kSchwartzSigmaS =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_SIGMA_S, "Sigma S");
inline constexpr auto kSchwartzAlpha =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_ALPHA, "Alpha");
inline constexpr auto kSchwartzCorrelation =
    quorvel_param<double>(schwartz_model_params, SCHWARTZ_CORRELATION, "Correlation");

extern Model SCHWARTZ_model;
int SCHWARTZ_Init(Model *m);

#endif
