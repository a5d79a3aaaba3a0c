// The two-asset Wishart model WISHART2D: the instantaneous covariance of the
// two log-prices is driven by a 2 x 2 Wishart matrix process with alpha
// degrees of freedom, drift matrix b, volatility matrix Q and initial matrix
// X0 (the matrices are entered row by row as four-entry vectors).
#ifndef QUORVEL_MOD_WISHART2D_WISHART2D_H
#define QUORVEL_MOD_WISHART2D_WISHART2D_H

#include <functional>

#include "common/catalogue.h"
#include "common/math/mc_paths/wishart_mc.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum Wishart2dParam {
  WISHART2D_CURRENT_DATE = 0,
  WISHART2D_SPOT = 1,      // vector of 2
  WISHART2D_INTEREST = 2,  // percent
  WISHART2D_DIVIDEND = 3,  // vector of 2, used as entered
  WISHART2D_ALPHA = 4,
  WISHART2D_B = 5,   // vector of 4, row by row
  WISHART2D_X0 = 6,  // vector of 4, row by row
  WISHART2D_Q = 7,   // vector of 4, row by row
  WISHART2D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList wishart2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_storage_var("Initial Spot", QUORVEL_VECTORTYPE),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_storage_var("Annual Dividend Rate", QUORVEL_VECTORTYPE),
                  quorvel_real_var("alpha", QUORVEL_REALTYPE, 3.0),
                  quorvel_storage_var("b-11 b-12 b-21 b-22", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("X0-11 X0-12 X0-21 X0-22", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Q-11 Q-12 Q-21 Q-22", QUORVEL_VECTORTYPE)});
static_assert(wishart2d_model_params.n == WISHART2D_NVAR);
inline constexpr auto kWishart2dCurrentDate =
    quorvel_param<double>(wishart2d_model_params, WISHART2D_CURRENT_DATE, "Current Date");
inline constexpr auto kWishart2dSpot =
    quorvel_param<KovaVect *>(wishart2d_model_params, WISHART2D_SPOT, "Initial Spot");
inline constexpr auto kWishart2dInterest =
    quorvel_param<double>(wishart2d_model_params, WISHART2D_INTEREST, "Annual Interest Rate");
inline constexpr auto kWishart2dDividend =
    quorvel_param<KovaVect *>(wishart2d_model_params, WISHART2D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kWishart2dAlpha =
    quorvel_param<double>(wishart2d_model_params, WISHART2D_ALPHA, "alpha");
inline constexpr auto kWishart2dB =
    quorvel_param<KovaVect *>(wishart2d_model_params, WISHART2D_B, "b-11 b-12 b-21 b-22");
inline constexpr auto kWishart2dX0 =
    quorvel_param<KovaVect *>(wishart2d_model_params, WISHART2D_X0, "X0-11 X0-12 X0-21 X0-22");
inline constexpr auto kWishart2dQ =
    quorvel_param<KovaVect *>(wishart2d_model_params, WISHART2D_Q, "Q-11 Q-12 Q-21 Q-22");

extern Model WISHART2D_model;

// Writes the defaults on first use and re-creates any vector parameter that
// went missing. Returns 0, or MEMORY_ALLOCATION_FAILURE when a vector cannot
// be created.
int WISHART2D_Init(Model *m);

// The model's inputs as the methods use them: r = log(1 + R/100), the
// dividend rates as entered, the matrices row by row; t0 the current date.
struct Wishart2dInputs : WishartModel {
  double t0 = 0;
};

// Results of the Wishart Monte Carlo methods.
enum Wishart2dMcResult {
  WISHART2D_RES_PRICE = 0,
  WISHART2D_RES_ERROR_PRICE = 1,
  WISHART2D_RES_INF_PRICE = 2,
  WISHART2D_RES_SUP_PRICE = 3,
  WISHART2D_RES_N = 4
};

inline constexpr QuorvelVarList kWishart2dMcResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
static_assert(kWishart2dMcResults.n == WISHART2D_RES_N);
inline constexpr auto kWishart2dResPrice =
    quorvel_param<double>(kWishart2dMcResults, WISHART2D_RES_PRICE, "Price");
inline constexpr auto kWishart2dResErrorPrice =
    quorvel_param<double>(kWishart2dMcResults, WISHART2D_RES_ERROR_PRICE, "Error Price");
inline constexpr auto kWishart2dResInfPrice =
    quorvel_param<double>(kWishart2dMcResults, WISHART2D_RES_INF_PRICE, "Inf Price");
inline constexpr auto kWishart2dResSupPrice =
    quorvel_param<double>(kWishart2dMcResults, WISHART2D_RES_SUP_PRICE, "Sup Price");
// Writes a run's price, error and interval (in the order above).
inline void wishart2d_write_results(VAR *res, const double out[WISHART2D_RES_N]) {
  kWishart2dResPrice(res) = out[WISHART2D_RES_PRICE];
  kWishart2dResErrorPrice(res) = out[WISHART2D_RES_ERROR_PRICE];
  kWishart2dResInfPrice(res) = out[WISHART2D_RES_INF_PRICE];
  kWishart2dResSupPrice(res) = out[WISHART2D_RES_SUP_PRICE];
}

// Parameters of the two splitting methods, "MC_Wishart2D" and
// "MC_WishartVol2D", and their positions.
enum Wishart2dSplittingParam {
  WISHART2D_SPLIT_ITERATIONS = 0,
  WISHART2D_SPLIT_STEPS = 1,
  WISHART2D_SPLIT_SCHEME = 2,
  WISHART2D_SPLIT_GENERATOR = 3,
  WISHART2D_SPLIT_CONFIDENCE = 4
};

inline constexpr QuorvelVarList kWishart2dSplittingParams = quorvel_list(
    {quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 35000),
     quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 10),
     quorvel_enum_var("Discretization Scheme", &QuorvelEnumDiscretizationScheme, WISHART_WEAK_STEP),
     quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
inline constexpr auto kWishart2dSplitIterations =
    quorvel_param<long>(kWishart2dSplittingParams, WISHART2D_SPLIT_ITERATIONS, "N iterations");
inline constexpr auto kWishart2dSplitSteps =
    quorvel_param<long>(kWishart2dSplittingParams, WISHART2D_SPLIT_STEPS, "TimeStepNumber");
inline constexpr auto kWishart2dSplitScheme = quorvel_param<int>(
    kWishart2dSplittingParams, WISHART2D_SPLIT_SCHEME, "Discretization Scheme");
inline constexpr auto kWishart2dSplitGenerator =
    quorvel_param<int>(kWishart2dSplittingParams, WISHART2D_SPLIT_GENERATOR, "RandomGenerator");
inline constexpr auto kWishart2dSplitConfidence = quorvel_param<double>(
    kWishart2dSplittingParams, WISHART2D_SPLIT_CONFIDENCE, "Confidence Value");

// Prices with the splitting scheme and the method's parameters above:
// payoff(S_T, A_T) discounted, A the integrated correlation of the
// covariance. Writes the four results into the method. Returns 0 or an error
// index.
int wishart2d_splitting_price(const Wishart2dInputs &in, double T, PricingMethod *met,
                              const std::function<double(const double *S, double A)> &payoff);

// Reads the model parameters. Returns 0, or COMPUTATION_FAILED with a message
// when a vector parameter is missing or has the wrong number of entries.
int wishart2d_inputs(const VAR *mod, Wishart2dInputs *in);

#endif
