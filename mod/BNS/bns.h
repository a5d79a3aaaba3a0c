// The BNS model: the variance is an Ornstein-Uhlenbeck process driven by a
// compound Poisson process with exponential jumps (intensity alpha, jump
// rate beta, mean reversion lambda), and every jump of the driving process
// also moves the log-price by rho times its size.
#ifndef QUORVEL_MOD_BNS_BNS_H
#define QUORVEL_MOD_BNS_BNS_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum BnsParam {
  BNS_CURRENT_DATE = 0,
  BNS_SPOT = 1,
  BNS_DIVIDEND = 2,
  BNS_INTEREST = 3,
  BNS_CURRENT_VARIANCE = 4,
  BNS_LAMBDA = 5,
  BNS_RHO = 6,
  BNS_BETA = 7,
  BNS_ALPHA = 8,
  BNS_NVAR = 9
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bns_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.0433),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.5474),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, -4.675),
                  quorvel_real_var("Beta", QUORVEL_REALTYPE, 18.6075),
                  quorvel_real_var("Alpha", QUORVEL_REALTYPE, 0.6069)});
static_assert(bns_model_params.n == BNS_NVAR);
inline constexpr auto kBnsCurrentDate =
    quorvel_param<double>(bns_model_params, BNS_CURRENT_DATE, "Current Date");
inline constexpr auto kBnsSpot = quorvel_param<double>(bns_model_params, BNS_SPOT, "Spot");
inline constexpr auto kBnsDividend =
    quorvel_param<double>(bns_model_params, BNS_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBnsInterest =
    quorvel_param<double>(bns_model_params, BNS_INTEREST, "Annual Interest Rate");
inline constexpr auto kBnsCurrentVariance =
    quorvel_param<double>(bns_model_params, BNS_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kBnsLambda = quorvel_param<double>(bns_model_params, BNS_LAMBDA, "Lambda");
inline constexpr auto kBnsRho = quorvel_param<double>(bns_model_params, BNS_RHO, "Rho");
inline constexpr auto kBnsBeta = quorvel_param<double>(bns_model_params, BNS_BETA, "Beta");
inline constexpr auto kBnsAlpha = quorvel_param<double>(bns_model_params, BNS_ALPHA, "Alpha");

int BNS_Init(Model *m);
extern Model BNS_model;

#endif
