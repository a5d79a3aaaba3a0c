// The jump LIBOR market model, LMM_JUMP1D: flat initial forward LIBORs with
// one Brownian factor of flat volatility and lognormal jumps that arrive with
// a piecewise-constant intensity and move every LIBOR not yet reset by a
// power of one common lognormal variable.
#ifndef QUORVEL_MOD_LMM_JUMP1D_LMM_JUMP1D_H
#define QUORVEL_MOD_LMM_JUMP1D_LMM_JUMP1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum LmmJump1dParam {
  LMM_JUMP1D_CURRENT_DATE = 0,
  LMM_JUMP1D_FLAT_INITIAL_RATE = 1,
  LMM_JUMP1D_FLAT_VOLATILITY = 2,
  LMM_JUMP1D_NVAR = 3
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList lmm_jump1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Flat Initial Libor Rates", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Flat Volatility Libor Rates", QUORVEL_NONNEGTYPE, 0.2)});
static_assert(lmm_jump1d_model_params.n == LMM_JUMP1D_NVAR);
inline constexpr auto kLmmJump1dCurrentDate =
    quorvel_param<double>(lmm_jump1d_model_params, LMM_JUMP1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLmmJump1dFlatInitialRate = quorvel_param<double>(
    lmm_jump1d_model_params, LMM_JUMP1D_FLAT_INITIAL_RATE, "Flat Initial Libor Rates");
inline constexpr auto kLmmJump1dFlatVolatility = quorvel_param<double>(
    lmm_jump1d_model_params, LMM_JUMP1D_FLAT_VOLATILITY, "Flat Volatility Libor Rates");

int LMM_JUMP1D_Init(Model *m);
extern Model LMM_JUMP1D_model;

#endif
