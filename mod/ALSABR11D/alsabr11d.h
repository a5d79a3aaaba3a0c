// The ALSABR11D model: given the terminal value z of a square-root factor
// Z, started at z0, the spot is lognormal; gamma sets the factor's
// dimension 2 (gamma - 1)/gamma and, with eta, its mean reversion
// eta^2 (2 - gamma)/gamma. Below gamma = 1 the factor can be absorbed at 0.
#ifndef QUORVEL_MOD_ALSABR11D_ALSABR11D_H
#define QUORVEL_MOD_ALSABR11D_ALSABR11D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Alsabr11dParam {
  ALSABR11D_CURRENT_DATE = 0,
  ALSABR11D_SPOT = 1,
  ALSABR11D_Z0 = 2,
  ALSABR11D_GAMMA = 3,
  ALSABR11D_ETA = 4,
  ALSABR11D_DIVIDEND = 5,
  ALSABR11D_INTEREST = 6,
  ALSABR11D_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList alsabr11d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("z0", QUORVEL_POSITIVETYPE, 10.0),
                  quorvel_real_var("Gamma Exponent", QUORVEL_ZEROTOTWOTYPE, 1.9),
                  quorvel_real_var("Eta", QUORVEL_POSITIVETYPE, 0.01),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0)});
static_assert(alsabr11d_model_params.n == ALSABR11D_NVAR);
inline constexpr auto kAlsabr11dCurrentDate =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_CURRENT_DATE, "Current Date");
inline constexpr auto kAlsabr11dSpot =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_SPOT, "Spot");
inline constexpr auto kAlsabr11dZ0 =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_Z0, "z0");
inline constexpr auto kAlsabr11dGamma =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_GAMMA, "Gamma Exponent");
inline constexpr auto kAlsabr11dEta =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_ETA, "Eta");
inline constexpr auto kAlsabr11dDividend =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kAlsabr11dInterest =
    quorvel_param<double>(alsabr11d_model_params, ALSABR11D_INTEREST, "Annual Interest Rate");

int ALSABR11D_Init(Model *m);
extern Model ALSABR11D_model;

#endif
