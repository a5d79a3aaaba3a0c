// The ALSABR21D model: the spot is A0 h(Z) times a lognormal factor of
// volatility eta, Z a square-root factor of dimension a1 and mean reversion
// a2 started at z0, and h the scale function c1 M(alpha, a1/2, a2 z/2) +
// c2 U(alpha, a1/2, a2 z/2) with alpha = -mu/a2 (Kummer's M, Tricomi's U).
#ifndef QUORVEL_MOD_ALSABR21D_ALSABR21D_H
#define QUORVEL_MOD_ALSABR21D_ALSABR21D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Alsabr21dParam {
  ALSABR21D_CURRENT_DATE = 0,
  ALSABR21D_SPOT = 1,
  ALSABR21D_Z0 = 2,
  ALSABR21D_DIVIDEND = 3,
  ALSABR21D_INTEREST = 4,
  ALSABR21D_MU = 5,
  ALSABR21D_ETA = 6,
  ALSABR21D_A1 = 7,
  ALSABR21D_A2 = 8,
  ALSABR21D_C1 = 9,
  ALSABR21D_C2 = 10,
  ALSABR21D_NVAR = 11
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList alsabr21d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("z0", QUORVEL_POSITIVETYPE, 0.05),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("mu", QUORVEL_NEGATIVETYPE, -0.00005),
                  quorvel_real_var("eta", QUORVEL_POSITIVETYPE, 0.1),
                  quorvel_real_var("a1", QUORVEL_ABOVETWOTYPE, 3.0),
                  quorvel_real_var("a2", QUORVEL_POSITIVETYPE, 0.5),
                  quorvel_real_var("c1", QUORVEL_NONNEGTYPE, 1.5),
                  quorvel_real_var("c2", QUORVEL_NONNEGTYPE, 1.5)});
static_assert(alsabr21d_model_params.n == ALSABR21D_NVAR);
inline constexpr auto kAlsabr21dCurrentDate =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_CURRENT_DATE, "Current Date");
inline constexpr auto kAlsabr21dSpot =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_SPOT, "Spot");
inline constexpr auto kAlsabr21dZ0 =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_Z0, "z0");
inline constexpr auto kAlsabr21dDividend =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kAlsabr21dInterest =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_INTEREST, "Annual Interest Rate");
inline constexpr auto kAlsabr21dMu =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_MU, "mu");
inline constexpr auto kAlsabr21dEta =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_ETA, "eta");
inline constexpr auto kAlsabr21dA1 =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_A1, "a1");
inline constexpr auto kAlsabr21dA2 =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_A2, "a2");
inline constexpr auto kAlsabr21dC1 =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_C1, "c1");
inline constexpr auto kAlsabr21dC2 =
    quorvel_param<double>(alsabr21d_model_params, ALSABR21D_C2, "c2");

int ALSABR21D_Init(Model *m);
extern Model ALSABR21D_model;

#endif
