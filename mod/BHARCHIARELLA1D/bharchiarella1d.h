// The Bhar-Chiarella one-factor forward-rate model: the forward rate f(t, T)
// has volatility (alpha0 + alphar r + alphaf f(t, tau))^gamma e^(-lambda (T - t)),
// a level of the short rate r and of the forward rate of one fixed maturity
// tau; the initial forward curve is beta0 + beta1 (1 - e^(-eta s)).
#ifndef QUORVEL_MOD_BHARCHIARELLA1D_BHARCHIARELLA1D_H
#define QUORVEL_MOD_BHARCHIARELLA1D_BHARCHIARELLA1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum BharChiarella1dParam {
  BC1D_CURRENT_DATE = 0,
  BC1D_ALPHA0 = 1,
  BC1D_ALPHAR = 2,
  BC1D_ALPHAF = 3,
  BC1D_GAMMA = 4,
  BC1D_TAU = 5,
  BC1D_LAMBDA = 6,
  BC1D_BETA0 = 7,
  BC1D_BETA1 = 8,
  BC1D_ETA = 9,
  BC1D_NVAR = 10
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bharchiarella1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Volatility Parameter Alpha0", QUORVEL_NONNEGTYPE, 0.001),
                  quorvel_real_var("Volatility Parameter Alphar", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Volatility Parameter Alphaf", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Volatility Parameter Gamma", QUORVEL_NONNEGTYPE, 0.5),
                  quorvel_real_var("Volatility Parameter  Tau", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Volatility Parameter Lambda", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Forward Rate Parameter Beta0", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Forward RateParameter Beta1", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Forward Rate Parameter Eta", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(bharchiarella1d_model_params.n == BC1D_NVAR);
inline constexpr auto kBc1dCurrentDate =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_CURRENT_DATE, "Current Date");
inline constexpr auto kBc1dAlpha0 =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_ALPHA0, "Volatility Parameter Alpha0");
inline constexpr auto kBc1dAlphar =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_ALPHAR, "Volatility Parameter Alphar");
inline constexpr auto kBc1dAlphaf =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_ALPHAF, "Volatility Parameter Alphaf");
inline constexpr auto kBc1dGamma =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_GAMMA, "Volatility Parameter Gamma");
inline constexpr auto kBc1dTau =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_TAU, "Volatility Parameter  Tau");
inline constexpr auto kBc1dLambda =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_LAMBDA, "Volatility Parameter Lambda");
inline constexpr auto kBc1dBeta0 =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_BETA0, "Forward Rate Parameter Beta0");
inline constexpr auto kBc1dBeta1 =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_BETA1, "Forward RateParameter Beta1");
inline constexpr auto kBc1dEta =
    quorvel_param<double>(bharchiarella1d_model_params, BC1D_ETA, "Forward Rate Parameter Eta");

int BharChiarella1D_Init(Model *m);
extern Model BharChiarella1D_model;

#endif
