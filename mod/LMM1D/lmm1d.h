// The LIBOR market model with flat initial rates, LMM1D: forward LIBOR rates
// on the tenor grid of the option, all starting from one value, driven by
// one or two Brownian factors with deterministic volatility (the flat level
// on the first factor, a fixed hump function on the second).
#ifndef QUORVEL_MOD_LMM1D_LMM1D_H
#define QUORVEL_MOD_LMM1D_LMM1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Lmm1dParam {
  LMM1D_CURRENT_DATE = 0,
  LMM1D_NUMBER_OF_FACTORS = 1,
  LMM1D_FLAT_INITIAL_RATE = 2,
  LMM1D_FLAT_VOLATILITY = 3,
  LMM1D_NVAR = 4
};

// Keys of the factor-count choice.
enum Lmm1dFactorKey { LMM1D_ONE_FACTOR = 1, LMM1D_TWO_FACTORS = 2 };

// The factor-count choice.
extern QuorvelEnum nbfact;

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList lmm1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Number of Factors", &nbfact, LMM1D_ONE_FACTOR),
                  quorvel_real_var("Flat Initial Libor Rates", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Flat Volatility Libor Rates", QUORVEL_NONNEGTYPE, 0.2)});
static_assert(lmm1d_model_params.n == LMM1D_NVAR);
inline constexpr auto kLmm1dCurrentDate =
    quorvel_param<double>(lmm1d_model_params, LMM1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLmm1dNumberOfFactors =
    quorvel_param<int>(lmm1d_model_params, LMM1D_NUMBER_OF_FACTORS, "Number of Factors");
inline constexpr auto kLmm1dFlatInitialRate =
    quorvel_param<double>(lmm1d_model_params, LMM1D_FLAT_INITIAL_RATE, "Flat Initial Libor Rates");
inline constexpr auto kLmm1dFlatVolatility = quorvel_param<double>(
    lmm1d_model_params, LMM1D_FLAT_VOLATILITY, "Flat Volatility Libor Rates");

int LMM1D_Init(Model *m);
extern Model LMM1D_model;

#endif
