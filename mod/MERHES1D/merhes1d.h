// The Bates model MERHES1D: Heston stochastic variance with lognormal
// (Merton) jumps in the price. Under the pricing measure
//   dS/S = (r - q - lambda kbar) dt + sqrt(V) dW1 + (e^Y - 1) dN,
//   dV = kappa (theta - V) dt + sigma sqrt(V) dW2,  d<W1, W2> = rho dt,
// N Poisson of intensity lambda, Y normal with mean m and variance delta^2,
// kbar = exp(m + delta^2/2) - 1.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/HES1D/hes1d.h"

// Positions of the model parameters: the first eight are those of HES1D.
enum Merhes1dParam {
  MERHES1D_CURRENT_DATE = HES1D_CURRENT_DATE,
  MERHES1D_SPOT = HES1D_SPOT,
  MERHES1D_DIVIDEND = HES1D_DIVIDEND,
  MERHES1D_INTEREST = HES1D_INTEREST,
  MERHES1D_CURRENT_VARIANCE = HES1D_CURRENT_VARIANCE,
  MERHES1D_MEAN_REVERSION = HES1D_MEAN_REVERSION,
  MERHES1D_LONG_RUN_VARIANCE = HES1D_LONG_RUN_VARIANCE,
  MERHES1D_VOL_OF_VARIANCE = HES1D_VOL_OF_VARIANCE,
  MERHES1D_LAMBDA = 8,
  MERHES1D_JUMP_MEAN = 9,
  MERHES1D_JUMP_VARIANCE = 10,
  MERHES1D_RHO = 11,
  MERHES1D_NVAR = 12
};

// The model's inputs as the pricing methods read them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), V0, kappa, theta, sigma,
// rho, the jump intensity lambda, the mean m and the variance v of the log
// jump size, and the current date.
struct Merhes1dModelInputs {
  double S, r, q, V0, kappa, theta, sigma, rho, lambda, m, v, t0;
};

// Refuses, with a message and COMPUTATION_FAILED, the values no Bates
// method can price with: a negative current variance, jump intensity or
// jump variance, and a correlation outside [-1, 1]. Returns 0 otherwise.
int merhes1d_check_inputs(const Merhes1dModelInputs &in);

// The twelve parameters with their defaults (shared with the defaultable
// twin MERHES1D_DEFAULT).
inline constexpr QuorvelVarList kMerhes1dParams = quorvel_join(
    kHes1dLeadParams, quorvel_list({quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.1),
                                    quorvel_real_var("Mean of Jumps", QUORVEL_REALTYPE, 0.0),
                                    quorvel_real_var("Variance of Jumps", QUORVEL_REALTYPE, 0.16),
                                    quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5)}));
static_assert(kMerhes1dParams.n == MERHES1D_NVAR);
inline constexpr auto kMerhes1dCurrentDate =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_CURRENT_DATE, "Current Date");
inline constexpr auto kMerhes1dSpot = quorvel_param<double>(kMerhes1dParams, MERHES1D_SPOT, "Spot");
inline constexpr auto kMerhes1dDividend =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kMerhes1dInterest =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kMerhes1dCurrentVariance =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kMerhes1dMeanReversion =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kMerhes1dLongRunVariance =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_LONG_RUN_VARIANCE, "Long-Run Variance");
inline constexpr auto kMerhes1dVolOfVariance =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_VOL_OF_VARIANCE, "Volatility of Variance");
inline constexpr auto kMerhes1dLambda =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_LAMBDA, "Lambda");
inline constexpr auto kMerhes1dJumpMean =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_JUMP_MEAN, "Mean of Jumps");
inline constexpr auto kMerhes1dJumpVariance =
    quorvel_param<double>(kMerhes1dParams, MERHES1D_JUMP_VARIANCE, "Variance of Jumps");
inline constexpr auto kMerhes1dRho = quorvel_param<double>(kMerhes1dParams, MERHES1D_RHO, "Rho");

inline Merhes1dModelInputs merhes1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Merhes1dModelInputs in;
  in.S = kMerhes1dSpot(mod);
  in.r = std::log(1.0 + kMerhes1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kMerhes1dDividend(mod) / 100.0);
  in.V0 = kMerhes1dCurrentVariance(mod);
  in.kappa = kMerhes1dMeanReversion(mod);
  in.theta = kMerhes1dLongRunVariance(mod);
  in.sigma = kMerhes1dVolOfVariance(mod);
  in.rho = kMerhes1dRho(mod);
  in.lambda = kMerhes1dLambda(mod);
  in.m = kMerhes1dJumpMean(mod);
  in.v = kMerhes1dJumpVariance(mod);
  in.t0 = kMerhes1dCurrentDate(mod);
  return in;
}


// The domain of the Bates model: the Heston variance process, a jump
// intensity and a jump variance not negative, a correlation in [-1, 1].
inline constexpr auto kMerhes1dDomain = domain_join(
    kHes1dVarianceDomain, std::array<DomainBound, 3>{domain_not_negative(MERHES1D_LAMBDA),
                                                     domain_not_negative(MERHES1D_JUMP_VARIANCE),
                                                     domain_correlation(MERHES1D_RHO)});

int MERHES1D_Init(Model *m);
extern Model MERHES1D_model;

#endif
