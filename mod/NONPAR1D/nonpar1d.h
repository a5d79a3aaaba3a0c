// The non-parametric model NONPAR1D: volatility products priced from market
// quotes alone, read from two data files named by the model's parameters:
//  - the implied-volatility table: a count n, then n lines "strike
//    implied-volatility-in-percent", strikes ascending;
//  - the option-price table: lines "strike call-price put-price", strikes
//    ascending, no count; a price of 0 marks a missing quote.
#ifndef QUORVEL_MOD_NONPAR1D_NONPAR1D_H
#define QUORVEL_MOD_NONPAR1D_NONPAR1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Nonpar1dParam {
  NONPAR1D_SPOT = 0,           // S0 of the swaps
  NONPAR1D_INDEX_SPOT = 1,     // S of the volatility index
  NONPAR1D_R = 2,              // percent
  NONPAR1D_IMPLIED_VOL = 3,    // file: implied-volatility table
  NONPAR1D_OPTION_PRICES = 4,  // file: option-price table
  NONPAR1D_NVAR = 5
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList nonpar1d_model_params = quorvel_list(
    {quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Spot (for Volatility Index Product)", QUORVEL_NONNEGTYPE, 8276.43),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_storage_var("Implied Volatility", QUORVEL_FILETYPE),
     quorvel_storage_var("Volatility Index (for Volatilty Index Product)", QUORVEL_FILETYPE)});
static_assert(nonpar1d_model_params.n == NONPAR1D_NVAR);
inline constexpr auto kNonpar1dSpot =
    quorvel_param<double>(nonpar1d_model_params, NONPAR1D_SPOT, "Spot");
inline constexpr auto kNonpar1dIndexSpot = quorvel_param<double>(
    nonpar1d_model_params, NONPAR1D_INDEX_SPOT, "Spot (for Volatility Index Product)");
inline constexpr auto kNonpar1dR =
    quorvel_param<double>(nonpar1d_model_params, NONPAR1D_R, "Annual Interest Rate");
inline constexpr auto kNonpar1dImpliedVol =
    quorvel_param<char *>(nonpar1d_model_params, NONPAR1D_IMPLIED_VOL, "Implied Volatility");
inline constexpr auto kNonpar1dOptionPrices =
    quorvel_param<char *>(nonpar1d_model_params, NONPAR1D_OPTION_PRICES,
                          "Volatility Index (for Volatilty Index Product)");

extern Model NONPAR1D_model;

// Writes the defaults on first use and completes a missing path buffer on
// every call. Returns 0, or MEMORY_ALLOCATION_FAILURE when a path buffer
// cannot be allocated.
int NONPAR1D_Init(Model *m);

#endif
