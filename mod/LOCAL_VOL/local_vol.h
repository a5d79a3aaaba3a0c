// The model LOCAL_VOL: a defaultable stock for the callable convertible
// bonds. Up to default the spot follows
//   dS = S ((r - q + lambda(S)) dt + sigma dW),  lambda(S) = 0.02 (S0/S)^1.2,
// and at default the stock loses the fraction eta of its value.
#ifndef QUORVEL_MOD_LOCAL_VOL_LOCAL_VOL_H
#define QUORVEL_MOD_LOCAL_VOL_LOCAL_VOL_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum LocalVolParam {
  LOCAL_VOL_SPOT = 0,
  LOCAL_VOL_INTEREST_RATE = 1,
  LOCAL_VOL_DIVIDEND_RATE = 2,
  LOCAL_VOL_FRACTIONAL_LOSS = 3,
  LOCAL_VOL_VOLATILITY = 4,
  LOCAL_VOL_NVAR = 5
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList local_vol_model_params =
    quorvel_list({quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.55),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_NONNEGTYPE, 5.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Fractional Loss", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2)});
static_assert(local_vol_model_params.n == LOCAL_VOL_NVAR);
inline constexpr auto kLocalVolSpot =
    quorvel_param<double>(local_vol_model_params, LOCAL_VOL_SPOT, "Spot");
inline constexpr auto kLocalVolInterestRate =
    quorvel_param<double>(local_vol_model_params, LOCAL_VOL_INTEREST_RATE, "Annual Interest Rate");
inline constexpr auto kLocalVolDividendRate =
    quorvel_param<double>(local_vol_model_params, LOCAL_VOL_DIVIDEND_RATE, "Annual Dividend Rate");
inline constexpr auto kLocalVolFractionalLoss =
    quorvel_param<double>(local_vol_model_params, LOCAL_VOL_FRACTIONAL_LOSS, "Fractional Loss");
inline constexpr auto kLocalVolVolatility =
    quorvel_param<double>(local_vol_model_params, LOCAL_VOL_VOLATILITY, "Volatility");

extern Model LOCAL_VOL_model;

#endif
