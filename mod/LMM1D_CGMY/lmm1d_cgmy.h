// The LIBOR market model LMM1D_CGMY: one factor, the forward LIBORs of the
// tenor grid all start from one flat value and move multiplicatively with
// the jumps of one CGMY Levy process, each with its own loading. The Levy
// measure is C e^(-M x) x^(-1-Y) dx for x > 0 and C e^(-G |x|) |x|^(-1-Y) dx
// for x < 0.
#ifndef QUORVEL_MOD_LMM1D_CGMY_LMM1D_CGMY_H
#define QUORVEL_MOD_LMM1D_CGMY_LMM1D_CGMY_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Lmm1dCgmyParam {
  LMM1D_CGMY_CURRENT_DATE = 0,
  LMM1D_CGMY_FLAT_INITIAL_RATE = 1,
  LMM1D_CGMY_FLAT_VOLATILITY = 2,
  LMM1D_CGMY_C = 3,
  LMM1D_CGMY_G = 4,
  LMM1D_CGMY_M = 5,
  LMM1D_CGMY_Y = 6,
  LMM1D_CGMY_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList lmm1d_cgmy_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Flat Initial Libor Rates", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Flat Volatility Libor Rates", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("C", QUORVEL_NONNEGTYPE, 0.0244),
                  quorvel_real_var("G", QUORVEL_NONNEGTYPE, 0.0765),
                  quorvel_real_var("M", QUORVEL_NONNEGTYPE, 7.5515),
                  quorvel_real_var("Y", QUORVEL_NONNEGTYPE, 1.2945)});
static_assert(lmm1d_cgmy_model_params.n == LMM1D_CGMY_NVAR);
inline constexpr auto kLmm1dCgmyCurrentDate =
    quorvel_param<double>(lmm1d_cgmy_model_params, LMM1D_CGMY_CURRENT_DATE, "Current Date");
inline constexpr auto kLmm1dCgmyFlatInitialRate = quorvel_param<double>(
    lmm1d_cgmy_model_params, LMM1D_CGMY_FLAT_INITIAL_RATE, "Flat Initial Libor Rates");
inline constexpr auto kLmm1dCgmyFlatVolatility = quorvel_param<double>(
    lmm1d_cgmy_model_params, LMM1D_CGMY_FLAT_VOLATILITY, "Flat Volatility Libor Rates");
inline constexpr auto kLmm1dCgmyC =
    quorvel_param<double>(lmm1d_cgmy_model_params, LMM1D_CGMY_C, "C");
inline constexpr auto kLmm1dCgmyG =
    quorvel_param<double>(lmm1d_cgmy_model_params, LMM1D_CGMY_G, "G");
inline constexpr auto kLmm1dCgmyM =
    quorvel_param<double>(lmm1d_cgmy_model_params, LMM1D_CGMY_M, "M");
inline constexpr auto kLmm1dCgmyY =
    quorvel_param<double>(lmm1d_cgmy_model_params, LMM1D_CGMY_Y, "Y");

int LMM1D_CGMY_Init(Model *m);
extern Model LMM1D_CGMY_model;

#endif
