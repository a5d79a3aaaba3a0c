// Thirty stocks with local volatilities and a random correlation matrix.
#ifndef QUORVEL_MOD_MRC30D_MRC30D_H
#define QUORVEL_MOD_MRC30D_MRC30D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Mrc30dParam {
  MRC30D_SIZE = 0,
  MRC30D_CURRENT_DATE = 1,
  MRC30D_INTEREST = 2,
  MRC30D_KAPPA = 3,
  MRC30D_ETA = 4,
  MRC30D_GAMMA = 5,
  MRC30D_A = 6,
  MRC30D_INITIAL_WEIGHTS = 7,           // data file
  MRC30D_LOCAL_VOLATILITIES = 8,        // data file
  MRC30D_BASKET_CORRELATION = 9,        // data file
  MRC30D_BASKET_LOCAL_VOLATILITY = 10,  // data file
  MRC30D_NVAR = 11
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList mrc30d_model_params = quorvel_list(
    {quorvel_read_only(quorvel_int_var("Size", QUORVEL_POSINTTYPE, 30, QUORVEL_FIXED)),
     quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("kappa", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("eta", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("gamma", QUORVEL_REALTYPE, 8.0), quorvel_real_var("a", QUORVEL_REALTYPE, 0.2),
     quorvel_storage_var("InitialStocksWeights", QUORVEL_FILETYPE),
     quorvel_storage_var("LocalVolatilities", QUORVEL_FILETYPE),
     quorvel_storage_var("Basket_Correlation", QUORVEL_FILETYPE),
     quorvel_storage_var("BasketLocalVolatility", QUORVEL_FILETYPE)});
static_assert(mrc30d_model_params.n == MRC30D_NVAR);
inline constexpr auto kMrc30dSize = quorvel_param<int>(mrc30d_model_params, MRC30D_SIZE, "Size");
inline constexpr auto kMrc30dCurrentDate =
    quorvel_param<double>(mrc30d_model_params, MRC30D_CURRENT_DATE, "Current Date");
inline constexpr auto kMrc30dInterest =
    quorvel_param<double>(mrc30d_model_params, MRC30D_INTEREST, "Annual Interest Rate");
inline constexpr auto kMrc30dKappa =
    quorvel_param<double>(mrc30d_model_params, MRC30D_KAPPA, "kappa");
inline constexpr auto kMrc30dEta = quorvel_param<double>(mrc30d_model_params, MRC30D_ETA, "eta");
inline constexpr auto kMrc30dGamma =
    quorvel_param<double>(mrc30d_model_params, MRC30D_GAMMA, "gamma");
inline constexpr auto kMrc30dA = quorvel_param<double>(mrc30d_model_params, MRC30D_A, "a");
inline constexpr auto kMrc30dInitialWeights =
    quorvel_param<char *>(mrc30d_model_params, MRC30D_INITIAL_WEIGHTS, "InitialStocksWeights");
inline constexpr auto kMrc30dLocalVolatilities =
    quorvel_param<char *>(mrc30d_model_params, MRC30D_LOCAL_VOLATILITIES, "LocalVolatilities");
inline constexpr auto kMrc30dBasketCorrelation =
    quorvel_param<char *>(mrc30d_model_params, MRC30D_BASKET_CORRELATION, "Basket_Correlation");
inline constexpr auto kMrc30dBasketLocalVolatility = quorvel_param<char *>(
    mrc30d_model_params, MRC30D_BASKET_LOCAL_VOLATILITY, "BasketLocalVolatility");

extern Model MRC30D_model;

// Fills the parameters on first use; every call allocates the file-name
// buffers that are missing. Returns 0, or 2 when a buffer cannot be
// allocated.
int MRC30D_Init(Model *m);

#endif
