// The one-factor NIG energy model NIG1FACT1D: a forward price whose
// log-increments over equal periods are normal inverse Gaussian with
// parameters alpha, beta, delta and drift mu per unit time. "Annual
// Interest Rate", "Sigma" and "lambda" are carried by the model but read by
// none of its methods.
#ifndef QUORVEL_MOD_NIG1FACT1D_NIG1FACT1D_H
#define QUORVEL_MOD_NIG1FACT1D_NIG1FACT1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Nig1fact1dParam {
  NIG1FACT1D_CURRENT_DATE = 0,
  NIG1FACT1D_FORWARD = 1,
  NIG1FACT1D_INTEREST = 2,
  NIG1FACT1D_ALPHA = 3,
  NIG1FACT1D_BETA = 4,
  NIG1FACT1D_DELTA = 5,
  NIG1FACT1D_MU = 6,
  NIG1FACT1D_SIGMA = 7,
  NIG1FACT1D_LAMBDA = 8,
  NIG1FACT1D_NVAR = 9
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList nig1fact1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Initial Forward Price", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("alpha", QUORVEL_POSITIVETYPE, 15.81),
                  quorvel_real_var("beta", QUORVEL_REALTYPE, -1.581),
                  quorvel_real_var("delta", QUORVEL_POSITIVETYPE, 15.57),
                  quorvel_real_var("mu", QUORVEL_POSITIVETYPE, 1.56),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.5747),
                  quorvel_real_var("lambda", QUORVEL_POSITIVETYPE, 3.0)});
static_assert(nig1fact1d_model_params.n == NIG1FACT1D_NVAR);
inline constexpr auto kNig1fact1dCurrentDate =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_CURRENT_DATE, "Current Date");
inline constexpr auto kNig1fact1dForward =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_FORWARD, "Initial Forward Price");
inline constexpr auto kNig1fact1dInterest =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kNig1fact1dAlpha =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_ALPHA, "alpha");
inline constexpr auto kNig1fact1dBeta =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_BETA, "beta");
inline constexpr auto kNig1fact1dDelta =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_DELTA, "delta");
inline constexpr auto kNig1fact1dMu =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_MU, "mu");
inline constexpr auto kNig1fact1dSigma =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_SIGMA, "Sigma");
inline constexpr auto kNig1fact1dLambda =
    quorvel_param<double>(nig1fact1d_model_params, NIG1FACT1D_LAMBDA, "lambda");

int NIG1FACT1D_Init(Model *m);
extern Model NIG1FACT1D_model;

#endif
