// The Heston stochastic-volatility model HES1D:
//   dS = (r - q) S dt + sqrt(V) S dW1,
//   dV = kappa (theta - V) dt + sigma sqrt(V) dW2,  d<W1, W2> = rho dt.
#ifndef QUORVEL_MOD_HES1D_HES1D_H
#define QUORVEL_MOD_HES1D_HES1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/model_domain.h"
#include "common/param_binder.h"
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

// The model's parameter list, and a slot for each of its entries. The
// Heston variants that share the leading parameters read them through the
// same slots.
inline constexpr QuorvelVarList kHes1dParams =
    quorvel_join(kHes1dLeadParams, quorvel_list({quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5)}));
static_assert(kHes1dParams.n == HES1D_NVAR);
inline constexpr auto kHes1dCurrentDate =
    quorvel_param<double>(kHes1dParams, HES1D_CURRENT_DATE, "Current Date");
inline constexpr auto kHes1dSpot = quorvel_param<double>(kHes1dParams, HES1D_SPOT, "Spot");
inline constexpr auto kHes1dDividend =
    quorvel_param<double>(kHes1dParams, HES1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kHes1dInterest =
    quorvel_param<double>(kHes1dParams, HES1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kHes1dCurrentVariance =
    quorvel_param<double>(kHes1dParams, HES1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kHes1dMeanReversion =
    quorvel_param<double>(kHes1dParams, HES1D_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kHes1dLongRunVariance =
    quorvel_param<double>(kHes1dParams, HES1D_LONG_RUN_VARIANCE, "Long-Run Variance");
inline constexpr auto kHes1dVolOfVariance =
    quorvel_param<double>(kHes1dParams, HES1D_VOL_OF_VARIANCE, "Volatility of Variance");
inline constexpr auto kHes1dRho = quorvel_param<double>(kHes1dParams, HES1D_RHO, "Rho");

inline Hes1dModelInputs hes1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Hes1dModelInputs in;
  in.S = kHes1dSpot(mod);
  in.r = std::log(1.0 + kHes1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kHes1dDividend(mod) / 100.0);
  in.V0 = kHes1dCurrentVariance(mod);
  in.kappa = kHes1dMeanReversion(mod);
  in.theta = kHes1dLongRunVariance(mod);
  in.sigma = kHes1dVolOfVariance(mod);
  in.rho = kHes1dRho(mod);
  in.t0 = kHes1dCurrentDate(mod);
  return in;
}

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
