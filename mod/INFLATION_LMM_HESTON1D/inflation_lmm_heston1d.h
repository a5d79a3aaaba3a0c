// The inflation LIBOR market model with Heston volatility
// INFLATION_LMM_HESTON1D: forward consumer-price-index rates and nominal
// forward LIBOR rates that share one stochastic variance of Heston type.
// The initial nominal and index curves come from the inflation market files.
#ifndef QUORVEL_MOD_INFLATION_LMM_HESTON1D_INFLATION_LMM_HESTON1D_H
#define QUORVEL_MOD_INFLATION_LMM_HESTON1D_INFLATION_LMM_HESTON1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum InflationLmmHeston1dParam {
  ILMMH_CURRENT_DATE = 0,
  ILMMH_INITIAL_CPI_FORWARD = 1,
  ILMMH_SIGMA_CPI = 2,  // sigma_I, volatility of the index forwards
  ILMMH_INITIAL_NOMINAL_RATE = 3,
  ILMMH_SIGMA_NOMINAL = 4,  // sigma_F, volatility of the nominal forward rates
  ILMMH_V0 = 5,             // current variance
  ILMMH_KAPPA = 6,          // speed of mean reversion of the variance
  ILMMH_THETA = 7,          // long-run variance
  ILMMH_SIGMA_V = 8,        // volatility of the variance
  ILMMH_RHO_FI = 9,         // nominal forward rates and index forwards
  ILMMH_RHO_FV = 10,        // nominal forward rates and variance
  ILMMH_RHO_IV = 11,        // index forwards and variance
  ILMMH_RHO_I = 12,         // successive index forwards
  ILMMH_NVAR = 13
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList inflation_lmm_heston1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Flat Initial Libor Forward CPI", QUORVEL_NONNEGTYPE, 0.08),
                  quorvel_real_var("Volatility Libor Forward CPI", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Flat Initial Libor Nominal Rates", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Volatility Libor Nominal Rates", QUORVEL_NONNEGTYPE, 0.75),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.7),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 1.4),
                  quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.001),
                  quorvel_real_var("RhoFI", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("RhoFV", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("RhoIV", QUORVEL_REALTYPE, 0.4),
                  quorvel_real_var("RhoI", QUORVEL_REALTYPE, 0.8)});
static_assert(inflation_lmm_heston1d_model_params.n == ILMMH_NVAR);
inline constexpr auto kIlmmhCurrentDate =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_CURRENT_DATE, "Current Date");
inline constexpr auto kIlmmhInitialCpiForward =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_INITIAL_CPI_FORWARD,
                          "Flat Initial Libor Forward CPI");
inline constexpr auto kIlmmhSigmaCpi = quorvel_param<double>(
    inflation_lmm_heston1d_model_params, ILMMH_SIGMA_CPI, "Volatility Libor Forward CPI");
inline constexpr auto kIlmmhInitialNominalRate =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_INITIAL_NOMINAL_RATE,
                          "Flat Initial Libor Nominal Rates");
inline constexpr auto kIlmmhSigmaNominal = quorvel_param<double>(
    inflation_lmm_heston1d_model_params, ILMMH_SIGMA_NOMINAL, "Volatility Libor Nominal Rates");
inline constexpr auto kIlmmhV0 =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_V0, "Current Variance");
inline constexpr auto kIlmmhKappa = quorvel_param<double>(inflation_lmm_heston1d_model_params,
                                                          ILMMH_KAPPA, "Speed of Mean Reversion");
inline constexpr auto kIlmmhTheta =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_THETA, "Long-Run Variance");
inline constexpr auto kIlmmhSigmaV = quorvel_param<double>(
    inflation_lmm_heston1d_model_params, ILMMH_SIGMA_V, "Volatility of Volatility");
inline constexpr auto kIlmmhRhoFi =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_RHO_FI, "RhoFI");
inline constexpr auto kIlmmhRhoFv =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_RHO_FV, "RhoFV");
inline constexpr auto kIlmmhRhoIv =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_RHO_IV, "RhoIV");
inline constexpr auto kIlmmhRhoI =
    quorvel_param<double>(inflation_lmm_heston1d_model_params, ILMMH_RHO_I, "RhoI");

int INFLATION_LMM_HESTON1D_Init(Model *m);
extern Model INFLATION_LMM_HESTON1D_model;

#endif
