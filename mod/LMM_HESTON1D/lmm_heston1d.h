// The LIBOR market model with Heston volatility, LMM_HESTON1D: flat initial
// forward LIBORs whose factor volatilities (the flat level on the first
// factor, a fixed hump function on the second) are scaled by the square root
// of one variance of square-root type, correlated with the first factor.
#ifndef QUORVEL_MOD_LMM_HESTON1D_LMM_HESTON1D_H
#define QUORVEL_MOD_LMM_HESTON1D_LMM_HESTON1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum LmmHeston1dParam {
  LMM_HESTON1D_CURRENT_DATE = 0,
  LMM_HESTON1D_NUMBER_OF_FACTORS = 1,
  LMM_HESTON1D_FLAT_INITIAL_RATE = 2,
  LMM_HESTON1D_FLAT_VOLATILITY = 3,
  LMM_HESTON1D_CURRENT_VARIANCE = 4,
  LMM_HESTON1D_MEAN_REVERSION = 5,
  LMM_HESTON1D_LONG_RUN_VARIANCE = 6,
  LMM_HESTON1D_VOL_OF_VOL = 7,
  LMM_HESTON1D_RHO1 = 8,
  LMM_HESTON1D_RHO2 = 9,
  LMM_HESTON1D_NVAR = 10
};

// Keys of the factor-count choice.
enum LmmHeston1dFactorKey { LMM_HESTON1D_ONE_FACTOR = 1, LMM_HESTON1D_TWO_FACTORS = 2 };

// The factor-count choice.
extern QuorvelEnum nbfacthes;

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList lmm_heston1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_enum_var("Number of Factors", &nbfacthes, LMM_HESTON1D_ONE_FACTOR),
     quorvel_real_var("Flat Initial Libor Rates", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Flat Volatility Libor Rates ", QUORVEL_NONNEGTYPE, 0.2),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.6),
     quorvel_real_var("Rho 1", QUORVEL_REALTYPE, 0.5),
     quorvel_real_var("Rho 2: Only in the Second Factor Case", QUORVEL_REALTYPE, 0.2)});
static_assert(lmm_heston1d_model_params.n == LMM_HESTON1D_NVAR);
inline constexpr auto kLmmHeston1dCurrentDate =
    quorvel_param<double>(lmm_heston1d_model_params, LMM_HESTON1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLmmHeston1dNumberOfFactors = quorvel_param<int>(
    lmm_heston1d_model_params, LMM_HESTON1D_NUMBER_OF_FACTORS, "Number of Factors");
inline constexpr auto kLmmHeston1dFlatInitialRate = quorvel_param<double>(
    lmm_heston1d_model_params, LMM_HESTON1D_FLAT_INITIAL_RATE, "Flat Initial Libor Rates");
inline constexpr auto kLmmHeston1dFlatVolatility = quorvel_param<double>(
    lmm_heston1d_model_params, LMM_HESTON1D_FLAT_VOLATILITY, "Flat Volatility Libor Rates ");
inline constexpr auto kLmmHeston1dCurrentVariance = quorvel_param<double>(
    lmm_heston1d_model_params, LMM_HESTON1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kLmmHeston1dMeanReversion =
    quorvel_param<double>(lmm_heston1d_model_params, LMM_HESTON1D_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kLmmHeston1dLongRunVariance = quorvel_param<double>(
    lmm_heston1d_model_params, LMM_HESTON1D_LONG_RUN_VARIANCE, "Long-Run Variance");
inline constexpr auto kLmmHeston1dVolOfVol = quorvel_param<double>(
    lmm_heston1d_model_params, LMM_HESTON1D_VOL_OF_VOL, "Volatility of Volatility");
inline constexpr auto kLmmHeston1dRho1 =
    quorvel_param<double>(lmm_heston1d_model_params, LMM_HESTON1D_RHO1, "Rho 1");
inline constexpr auto kLmmHeston1dRho2 = quorvel_param<double>(
    lmm_heston1d_model_params, LMM_HESTON1D_RHO2, "Rho 2: Only in the Second Factor Case");

int LMM_HESTON1D_Init(Model *m);
extern Model LMM_HESTON1D_model;

#endif
