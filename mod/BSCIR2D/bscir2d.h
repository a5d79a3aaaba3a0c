// The Black-Scholes model with CIR rates BSCIR2D: one equity with constant
// volatility and no dividend, and a square-root (Cox-Ingersoll-Ross) short
// rate, the two Brownian motions being correlated:
//   dS = r S dt + sigma S dW1,
//   dr = kappa (theta - r) dt + omega sqrt(r) dW2,   d<W1, W2> = rho dt.
#ifndef QUORVEL_MOD_BSCIR2D_BSCIR2D_H
#define QUORVEL_MOD_BSCIR2D_BSCIR2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Bscir2dParam {
  BSCIR2D_CURRENT_DATE = 0,
  BSCIR2D_SPOT = 1,
  BSCIR2D_VOLATILITY = 2,       // equity volatility sigma
  BSCIR2D_CURRENT_RATE = 3,     // r0, a plain rate (0.04 is four per cent)
  BSCIR2D_SPEED = 4,            // kappa
  BSCIR2D_RATE_VOLATILITY = 5,  // omega
  BSCIR2D_LONG_TERM_MEAN = 6,   // theta
  BSCIR2D_CORRELATION = 7,      // rho
  BSCIR2D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bscir2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Volatility", QUORVEL_REALTYPE, 0.1358),
                  quorvel_real_var("Current Rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Volatility of Interest Rate", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Long Term Mean", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Correlation", QUORVEL_REALTYPE, 0.0)});
static_assert(bscir2d_model_params.n == BSCIR2D_NVAR);
inline constexpr auto kBscir2dCurrentDate =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_CURRENT_DATE, "Current Date");
inline constexpr auto kBscir2dSpot =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_SPOT, "Spot");
inline constexpr auto kBscir2dVolatility =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_VOLATILITY, "Volatility");
inline constexpr auto kBscir2dCurrentRate =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_CURRENT_RATE, "Current Rate");
inline constexpr auto kBscir2dSpeed =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kBscir2dRateVolatility = quorvel_param<double>(
    bscir2d_model_params, BSCIR2D_RATE_VOLATILITY, "Volatility of Interest Rate");
inline constexpr auto kBscir2dLongTermMean =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_LONG_TERM_MEAN, "Long Term Mean");
inline constexpr auto kBscir2dCorrelation =
    quorvel_param<double>(bscir2d_model_params, BSCIR2D_CORRELATION, "Correlation");

// The model's inputs as the pricing methods read them.
struct Bscir2dInputs {
  double t0, S0, sigma, r0, kappa, omega, theta, rho;
};

inline Bscir2dInputs bscir2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Bscir2dInputs in;
  in.t0 = kBscir2dCurrentDate(mod);
  in.S0 = kBscir2dSpot(mod);
  in.sigma = kBscir2dVolatility(mod);
  in.r0 = kBscir2dCurrentRate(mod);
  in.kappa = kBscir2dSpeed(mod);
  in.omega = kBscir2dRateVolatility(mod);
  in.theta = kBscir2dLongTermMean(mod);
  in.rho = kBscir2dCorrelation(mod);
  return in;
}

// The checks the methods of the model share, each printing its message on
// the screen and returning 1 when it refuses: the rate process must keep
// the square-root condition omega^2 <= 2 kappa theta ("UNTREATED CASE"),
// and the lattices need sigma > 0, omega > 0, S0 > 0 and |rho| <= 1.
int bscir2d_admissible(const Bscir2dInputs &m);

// The short rate of a lattice value Y of the transformed rate 2 sqrt(r)/omega.
inline double bscir2d_rate(double Y, double omega) {
  return Y > 0 ? omega * omega * Y * Y / 4.0 : 0.0;
}

int BSCIR2D_Init(Model *m);
extern Model BSCIR2D_model;

#endif
