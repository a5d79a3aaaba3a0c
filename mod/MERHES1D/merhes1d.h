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

inline Merhes1dModelInputs merhes1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Merhes1dModelInputs in;
  in.S = mod[MERHES1D_SPOT].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[MERHES1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[MERHES1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.V0 = mod[MERHES1D_CURRENT_VARIANCE].Vvalue.V_DOUBLE;
  in.kappa = mod[MERHES1D_MEAN_REVERSION].Vvalue.V_DOUBLE;
  in.theta = mod[MERHES1D_LONG_RUN_VARIANCE].Vvalue.V_DOUBLE;
  in.sigma = mod[MERHES1D_VOL_OF_VARIANCE].Vvalue.V_DOUBLE;
  in.rho = mod[MERHES1D_RHO].Vvalue.V_DOUBLE;
  in.lambda = mod[MERHES1D_LAMBDA].Vvalue.V_DOUBLE;
  in.m = mod[MERHES1D_JUMP_MEAN].Vvalue.V_DOUBLE;
  in.v = mod[MERHES1D_JUMP_VARIANCE].Vvalue.V_DOUBLE;
  in.t0 = mod[MERHES1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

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

// The domain of the Bates model: the Heston variance process, a jump
// intensity and a jump variance not negative, a correlation in [-1, 1].
inline constexpr auto kMerhes1dDomain = domain_join(
    kHes1dVarianceDomain, std::array<DomainBound, 3>{domain_not_negative(MERHES1D_LAMBDA),
                                                     domain_not_negative(MERHES1D_JUMP_VARIANCE),
                                                     domain_correlation(MERHES1D_RHO)});

int MERHES1D_Init(Model *m);
extern Model MERHES1D_model;

#endif
