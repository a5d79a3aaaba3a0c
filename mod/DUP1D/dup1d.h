// The one-dimensional Dupire local-volatility model DUP1D: the spot follows
// dS = (r - q) S dt + sigma(t, S) S dW, with sigma one of two built-in
// surfaces chosen by "Volatility type" (quorvel_local_vol). The time t of
// the surface is the time elapsed since the pricing date.
#ifndef QUORVEL_MOD_DUP1D_DUP1D_H
#define QUORVEL_MOD_DUP1D_DUP1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Dup1dParam {
  DUP1D_CURRENT_DATE = 0,
  DUP1D_SPOT = 1,
  DUP1D_TREND = 2,
  DUP1D_VOLATILITY_TYPE = 3,
  DUP1D_DIVIDEND = 4,
  DUP1D_INTEREST = 5,
  DUP1D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList dup1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_enum_var("Volatility type", &QuorvelEnumVolatility, 0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0)});
static_assert(dup1d_model_params.n == DUP1D_NVAR);
inline constexpr auto kDup1dCurrentDate =
    quorvel_param<double>(dup1d_model_params, DUP1D_CURRENT_DATE, "Current Date");
inline constexpr auto kDup1dSpot = quorvel_param<double>(dup1d_model_params, DUP1D_SPOT, "Spot");
inline constexpr auto kDup1dTrend = quorvel_param<double>(dup1d_model_params, DUP1D_TREND, "Trend");
inline constexpr auto kDup1dVolatilityType =
    quorvel_param<int>(dup1d_model_params, DUP1D_VOLATILITY_TYPE, "Volatility type");
inline constexpr auto kDup1dDividend =
    quorvel_param<double>(dup1d_model_params, DUP1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kDup1dInterest =
    quorvel_param<double>(dup1d_model_params, DUP1D_INTEREST, "Annual Interest Rate");

int DUP1D_Init(Model *m);
extern Model DUP1D_model;

#endif
