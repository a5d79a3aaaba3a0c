// The constant-elasticity-of-variance model CEV1D: the price has the local
// volatility v S^(beta - 1), so that dS = (r - q) S dt + v S^beta dW under
// the pricing measure.
#ifndef QUORVEL_MOD_CEV1D_CEV1D_H
#define QUORVEL_MOD_CEV1D_CEV1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters (the interest rate stands before the
// dividend rate).
enum Cev1dParam {
  CEV1D_CURRENT_DATE = 0,
  CEV1D_SPOT = 1,
  CEV1D_INTEREST = 2,
  CEV1D_DIVIDEND = 3,
  CEV1D_V = 4,
  CEV1D_BETA = 5,
  CEV1D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList cev1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("v", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("beta", QUORVEL_NONNEGTYPE, 0.8)});
static_assert(cev1d_model_params.n == CEV1D_NVAR);
inline constexpr auto kCev1dCurrentDate =
    quorvel_param<double>(cev1d_model_params, CEV1D_CURRENT_DATE, "Current Date");
inline constexpr auto kCev1dSpot = quorvel_param<double>(cev1d_model_params, CEV1D_SPOT, "Spot");
inline constexpr auto kCev1dInterest =
    quorvel_param<double>(cev1d_model_params, CEV1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kCev1dDividend =
    quorvel_param<double>(cev1d_model_params, CEV1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kCev1dV = quorvel_param<double>(cev1d_model_params, CEV1D_V, "v");
inline constexpr auto kCev1dBeta = quorvel_param<double>(cev1d_model_params, CEV1D_BETA, "beta");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), scale v, elasticity beta
// and the current date.
struct Cev1dModelInputs {
  double S, r, q, v, beta, t0;
};

inline Cev1dModelInputs cev1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Cev1dModelInputs in;
  in.S = kCev1dSpot(mod);
  in.r = std::log(1.0 + kCev1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kCev1dDividend(mod) / 100.0);
  in.v = kCev1dV(mod);
  in.beta = kCev1dBeta(mod);
  in.t0 = kCev1dCurrentDate(mod);
  return in;
}

int CEV1D_Init(Model *m);
extern Model CEV1D_model;

#endif
