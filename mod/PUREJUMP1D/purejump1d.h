// The pure-jump model PUREJUMP1D: between the jump times of a Poisson
// process of intensity nu the price grows at a deterministic exponential
// rate, and at each jump it is multiplied by 1 + beta sigma/sqrt(nu).
#ifndef QUORVEL_MOD_PUREJUMP1D_PUREJUMP1D_H
#define QUORVEL_MOD_PUREJUMP1D_PUREJUMP1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum PureJump1dParam {
  PJ1D_CURRENT_DATE = 0,
  PJ1D_SPOT = 1,
  PJ1D_TREND = 2,  // shown and stored; no method reads it
  PJ1D_VOLATILITY = 3,
  PJ1D_INTEREST = 4,
  PJ1D_BETA = 5,
  PJ1D_NU = 6,
  PJ1D_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList purejump1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Beta", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Nu", QUORVEL_REALTYPE, 500.0)});
static_assert(purejump1d_model_params.n == PJ1D_NVAR);
inline constexpr auto kPj1dCurrentDate =
    quorvel_param<double>(purejump1d_model_params, PJ1D_CURRENT_DATE, "Current Date");
inline constexpr auto kPj1dSpot = quorvel_param<double>(purejump1d_model_params, PJ1D_SPOT, "Spot");
inline constexpr auto kPj1dTrend =
    quorvel_param<double>(purejump1d_model_params, PJ1D_TREND, "Trend");
inline constexpr auto kPj1dVolatility =
    quorvel_param<double>(purejump1d_model_params, PJ1D_VOLATILITY, "Volatility");
inline constexpr auto kPj1dInterest =
    quorvel_param<double>(purejump1d_model_params, PJ1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kPj1dBeta = quorvel_param<double>(purejump1d_model_params, PJ1D_BETA, "Beta");
inline constexpr auto kPj1dNu = quorvel_param<double>(purejump1d_model_params, PJ1D_NU, "Nu");

// The model's inputs: spot, volatility, the continuous rate r = ln(1 +
// R/100), the jump scale beta, the intensity nu and the current date.
struct PureJump1dModelInputs {
  double S, sigma, r, beta, nu, t0;
};

inline PureJump1dModelInputs purejump1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  PureJump1dModelInputs in;
  in.S = kPj1dSpot(mod);
  in.sigma = kPj1dVolatility(mod);
  in.r = std::log(1.0 + kPj1dInterest(mod) / 100.0);
  in.beta = kPj1dBeta(mod);
  in.nu = kPj1dNu(mod);
  in.t0 = kPj1dCurrentDate(mod);
  return in;
}

int PUREJUMP1D_Init(Model *m);
extern Model PUREJUMP1D_model;

#endif
