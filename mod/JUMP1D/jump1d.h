// The jump model JUMP1D of the energy asset class: a one-asset jump
// diffusion of volatility sigma whose jumps, arriving at rate lambda, all
// have the same size ("Jump Size"), priced for swing options.
#ifndef QUORVEL_MOD_JUMP1D_JUMP1D_H
#define QUORVEL_MOD_JUMP1D_JUMP1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Jump1dParam {
  JUMP1D_CURRENT_DATE = 0,
  JUMP1D_SPOT = 1,
  JUMP1D_TREND = 2,
  JUMP1D_VOLATILITY = 3,
  JUMP1D_DIVIDEND = 4,
  JUMP1D_INTEREST = 5,
  JUMP1D_LAMBDA = 6,
  JUMP1D_JUMP_SIZE = 7,
  JUMP1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList jump1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.3),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("Lambda", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Jump Size", QUORVEL_REALTYPE, 0.1)});
static_assert(jump1d_model_params.n == JUMP1D_NVAR);
inline constexpr auto kJump1dCurrentDate =
    quorvel_param<double>(jump1d_model_params, JUMP1D_CURRENT_DATE, "Current Date");
inline constexpr auto kJump1dSpot = quorvel_param<double>(jump1d_model_params, JUMP1D_SPOT, "Spot");
inline constexpr auto kJump1dTrend =
    quorvel_param<double>(jump1d_model_params, JUMP1D_TREND, "Trend");
inline constexpr auto kJump1dVolatility =
    quorvel_param<double>(jump1d_model_params, JUMP1D_VOLATILITY, "Volatility");
inline constexpr auto kJump1dDividend =
    quorvel_param<double>(jump1d_model_params, JUMP1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kJump1dInterest =
    quorvel_param<double>(jump1d_model_params, JUMP1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kJump1dLambda =
    quorvel_param<double>(jump1d_model_params, JUMP1D_LAMBDA, "Lambda");
inline constexpr auto kJump1dJumpSize =
    quorvel_param<double>(jump1d_model_params, JUMP1D_JUMP_SIZE, "Jump Size");

// The model's inputs as the pricing methods use them: spot, volatility,
// continuous rates r = ln(1 + R/100) and d = ln(1 + D/100), jump intensity,
// jump size and current date.
struct Jump1dModelInputs {
  double S, sigma, r, d, lambda, jump, t0;
};

inline Jump1dModelInputs jump1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Jump1dModelInputs in;
  in.S = kJump1dSpot(mod);
  in.sigma = kJump1dVolatility(mod);
  in.r = std::log(1.0 + kJump1dInterest(mod) / 100.0);
  in.d = std::log(1.0 + kJump1dDividend(mod) / 100.0);
  in.lambda = kJump1dLambda(mod);
  in.jump = kJump1dJumpSize(mod);
  in.t0 = kJump1dCurrentDate(mod);
  return in;
}

int JUMP1D_Init(Model *m);
extern Model JUMP1D_model;

#endif
