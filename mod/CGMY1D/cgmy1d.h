// The CGMY model CGMY1D: a pure-jump Levy model of the log-price with Levy
// density C e^(-G |x|)/|x|^(1+Y) for x < 0 and C e^(-M x)/x^(1+Y) for x > 0.
// Under the pricing measure ln S(t0 + t) = ln S0 + (r - q + omega) t + X(t),
// with omega the martingale correction
//   omega = -C Gamma(-Y) [(M - 1)^Y - M^Y + (G + 1)^Y - G^Y]   (Y != 1),
//   omega = C [M ln M - (M - 1) ln(M - 1) + G ln G - (G + 1) ln(G + 1)] (Y = 1).
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Cgmy1dParam {
  CGMY1D_CURRENT_DATE = 0,
  CGMY1D_SPOT = 1,
  CGMY1D_TREND = 2,
  CGMY1D_DIVIDEND = 3,
  CGMY1D_INTEREST = 4,
  CGMY1D_C = 5,
  CGMY1D_G = 6,
  CGMY1D_M = 7,
  CGMY1D_Y = 8,
  CGMY1D_NVAR = 9
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList cgmy1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("C", QUORVEL_NONNEGTYPE, 0.0244),
                  quorvel_real_var("G", QUORVEL_NONNEGTYPE, 0.0765),
                  quorvel_real_var("M", QUORVEL_NONNEGTYPE, 7.5515),
                  quorvel_real_var("Y", QUORVEL_NONNEGTYPE, 1.2945)});
static_assert(cgmy1d_model_params.n == CGMY1D_NVAR);
inline constexpr auto kCgmy1dCurrentDate =
    quorvel_param<double>(cgmy1d_model_params, CGMY1D_CURRENT_DATE, "Current Date");
inline constexpr auto kCgmy1dSpot = quorvel_param<double>(cgmy1d_model_params, CGMY1D_SPOT, "Spot");
inline constexpr auto kCgmy1dTrend =
    quorvel_param<double>(cgmy1d_model_params, CGMY1D_TREND, "Trend");
inline constexpr auto kCgmy1dDividend =
    quorvel_param<double>(cgmy1d_model_params, CGMY1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kCgmy1dInterest =
    quorvel_param<double>(cgmy1d_model_params, CGMY1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kCgmy1dC = quorvel_param<double>(cgmy1d_model_params, CGMY1D_C, "C");
inline constexpr auto kCgmy1dG = quorvel_param<double>(cgmy1d_model_params, CGMY1D_G, "G");
inline constexpr auto kCgmy1dM = quorvel_param<double>(cgmy1d_model_params, CGMY1D_M, "M");
inline constexpr auto kCgmy1dY = quorvel_param<double>(cgmy1d_model_params, CGMY1D_Y, "Y");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), the four shape parameters
// and the current date.
struct Cgmy1dModelInputs {
  double S, r, q, C, G, M, Y, t0;
};

inline Cgmy1dModelInputs cgmy1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Cgmy1dModelInputs in;
  in.S = kCgmy1dSpot(mod);
  in.r = std::log(1.0 + kCgmy1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kCgmy1dDividend(mod) / 100.0);
  in.C = kCgmy1dC(mod);
  in.G = kCgmy1dG(mod);
  in.M = kCgmy1dM(mod);
  in.Y = kCgmy1dY(mod);
  in.t0 = kCgmy1dCurrentDate(mod);
  return in;
}

int CGMY1D_Init(Model *m);
extern Model CGMY1D_model;

#endif
