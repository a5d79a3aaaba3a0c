// The Heston stochastic-volatility model HES1D:
//   dS = (r - q) S dt + sqrt(V) S dW1,
//   dV = kappa (theta - V) dt + sigma sqrt(V) dW2,  d<W1, W2> = rho dt.
#ifndef QUORVEL_MOD_HES1D_HES1D_H
#define QUORVEL_MOD_HES1D_HES1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum Hes1dParam {
  HES1D_CURRENT_DATE = 0,
  HES1D_SPOT = 1,
  HES1D_DIVIDEND = 2,
  HES1D_INTEREST = 3,
  HES1D_CURRENT_VARIANCE = 4,
  HES1D_MEAN_REVERSION = 5,
  HES1D_LONG_RUN_VARIANCE = 6,
  HES1D_VOL_OF_VARIANCE = 7,
  HES1D_RHO = 8,
  HES1D_NVAR = 9
};

// The model's inputs as the pricing methods use them: spot, continuous rates
// r = ln(1 + R/100) and q = ln(1 + D/100), current variance V0, kappa,
// theta, sigma (volatility of variance), rho and the current date.
struct Hes1dModelInputs {
  double S, r, q, V0, kappa, theta, sigma, rho, t0;
};

inline Hes1dModelInputs hes1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Hes1dModelInputs in;
  in.S = mod[HES1D_SPOT].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[HES1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[HES1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.V0 = mod[HES1D_CURRENT_VARIANCE].Vvalue.V_DOUBLE;
  in.kappa = mod[HES1D_MEAN_REVERSION].Vvalue.V_DOUBLE;
  in.theta = mod[HES1D_LONG_RUN_VARIANCE].Vvalue.V_DOUBLE;
  in.sigma = mod[HES1D_VOL_OF_VARIANCE].Vvalue.V_DOUBLE;
  in.rho = mod[HES1D_RHO].Vvalue.V_DOUBLE;
  in.t0 = mod[HES1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

// The first eight parameters of HES1D with their defaults, which the
// Heston variants with the same leading parameters share.
inline constexpr QuorvelVarList kHes1dLeadParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.2)});
static_assert(kHes1dLeadParams.n == HES1D_RHO);

// The domain of the variance process at the positions that the Heston
// variants share with HES1D: current variance, mean reversion, long-run
// variance and volatility of variance are not negative (a mean reversion of
// 0 leaves the variance without drift, which the model allows).
inline constexpr std::array<DomainBound, 4> kHes1dVarianceDomain = {
    domain_not_negative(HES1D_CURRENT_VARIANCE), domain_not_negative(HES1D_MEAN_REVERSION),
    domain_not_negative(HES1D_LONG_RUN_VARIANCE), domain_not_negative(HES1D_VOL_OF_VARIANCE)};

int HES1D_Init(Model *m);
extern Model HES1D_model;

#endif
