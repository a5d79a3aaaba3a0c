// The one-asset jump model BMSPECTRALY_NEGATIVE1D: a Brownian motion with
// volatility "Sigma" plus a spectrally negative (downward only) tempered
// stable jump part of index "AlphaMinus", tempering "LambdaMinus" and scale
// "Cminus". No pricing method is built on it yet.
#ifndef QUORVEL_MOD_BMSPECTRALY_NEGATIVE1D_BMSPECTRALY_NEGATIVE1D_H
#define QUORVEL_MOD_BMSPECTRALY_NEGATIVE1D_BMSPECTRALY_NEGATIVE1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum BmSpectralyNegative1dParam {
  BMSN1D_CURRENT_DATE = 0,
  BMSN1D_SPOT = 1,
  BMSN1D_DIVIDEND = 2,
  BMSN1D_INTEREST = 3,
  BMSN1D_SIGMA = 4,
  BMSN1D_ALPHA_MINUS = 5,
  BMSN1D_LAMBDA_MINUS = 6,
  BMSN1D_C_MINUS = 7,
  BMSN1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bmspectraly_negative1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 2.020134003),
                  quorvel_real_var("Sigma", QUORVEL_NONNEGTYPE, 0.173205081),
                  quorvel_real_var("AlphaMinus", QUORVEL_ZEROTOTWOTYPE, 0.25),
                  quorvel_real_var("LambdaMinus", QUORVEL_POSITIVETYPE, 20.0),
                  quorvel_real_var("Cminus", QUORVEL_NONNEGTYPE, 6.1741715)});
static_assert(bmspectraly_negative1d_model_params.n == BMSN1D_NVAR);
inline constexpr auto kBmsn1dCurrentDate =
    quorvel_param<double>(bmspectraly_negative1d_model_params, BMSN1D_CURRENT_DATE, "Current Date");
inline constexpr auto kBmsn1dSpot =
    quorvel_param<double>(bmspectraly_negative1d_model_params, BMSN1D_SPOT, "Spot");
inline constexpr auto kBmsn1dDividend = quorvel_param<double>(
    bmspectraly_negative1d_model_params, BMSN1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBmsn1dInterest = quorvel_param<double>(
    bmspectraly_negative1d_model_params, BMSN1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kBmsn1dSigma =
    quorvel_param<double>(bmspectraly_negative1d_model_params, BMSN1D_SIGMA, "Sigma");
inline constexpr auto kBmsn1dAlphaMinus =
    quorvel_param<double>(bmspectraly_negative1d_model_params, BMSN1D_ALPHA_MINUS, "AlphaMinus");
inline constexpr auto kBmsn1dLambdaMinus =
    quorvel_param<double>(bmspectraly_negative1d_model_params, BMSN1D_LAMBDA_MINUS, "LambdaMinus");
inline constexpr auto kBmsn1dCMinus =
    quorvel_param<double>(bmspectraly_negative1d_model_params, BMSN1D_C_MINUS, "Cminus");

extern Model BMSPECTRALY_NEGATIVE1D_model;
int BMSPECTRALY_NEGATIVE1D_Init(Model *m);

#endif
