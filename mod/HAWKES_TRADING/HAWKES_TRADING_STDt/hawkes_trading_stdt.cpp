// The pricing record HAWKES_TRADING_STDt and the optimal trade its two
// methods share.
#include "mod/HAWKES_TRADING/HAWKES_TRADING_STDt/hawkes_trading_stdt.h"

#include <cmath>

int HAWKES_TRADING_STDt_ChkMix(Option *, Model *) { return 0; }

HawkesTradingInputs hawkes_trading_inputs(const VAR *mod) {
  return {kHawkesTradingRho(mod),   kHawkesTradingMu(mod),  kHawkesTradingM(mod),
          kHawkesTradingKappa(mod), kHawkesTradingPsi(mod), kHawkesTradingPhi(mod),
          kHawkesTradingNu(mod),    kHawkesTradingD0(mod),  kHawkesTradingP0(mod),
          kHawkesTradingLb0(mod),   kHawkesTradingLs0(mod), kHawkesTradingEps(mod),
          kHawkesTradingQ(mod)};
}

namespace {

// F(y) = (e^(-y) - 1 + y) / y^2 and G(y) = (1 - e^(-y)) / y + 1, with their
// limits 1/2 and 2 near 0. Near 0 the numerator of F cancels to y^2/2 and
// would keep no digit at |y| ~ 1e-8: a Taylor series serves below 1e-3,
// expm1 above.
void shape(double y, double *F, double *G) {
  if (std::fabs(y) < 1e-8) {
    *F = 0.5;
    *G = 2.0;
    return;
  }
  if (std::fabs(y) < 1e-3) {
    *F = 0.5 - y / 6.0 + y * y / 24.0 - y * y * y / 120.0;
    *G = 2.0 - y / 2.0 + y * y / 6.0 - y * y * y / 24.0;
    return;
  }
  const double e = std::expm1(-y);
  *F = (e + y) / (y * y);
  *G = -e / y + 1.0;
}

}  // namespace

double hawkes_optimal_trade(const HawkesTradingInputs &p, double tau, double X, double D,
                            double I) {
  // The expected buy-sell imbalance decays at beta.
  const double beta = p.kappa - p.phi + p.psi;
  double F, G;
  shape(beta * tau, &F, &G);
  const double rt = p.rho * tau;
  const double flow = p.m * I * (rt * (rt * p.nu * F + G) + 2.0) / (2.0 * p.rho);
  return (flow - X * (1.0 - p.eps) - (rt + 1.0) * p.q * D) / ((rt + 2.0) * (1.0 - p.eps));
}

// Menu order.
PricingMethod *HAWKES_TRADING_STDt_methods[] = {&HAWKES_TRADING_STDt_CF_AlfonsiBlanc,
                                                &HAWKES_TRADING_STDt_MC_AlfonsiBlanc, nullptr};

namespace {
DynamicTest *HAWKES_TRADING_STDt_tests[] = {nullptr};
}  // namespace

Pricing HAWKES_TRADING_STDt_pricing = {"HAWKES_TRADING_STDt", HAWKES_TRADING_STDt_methods,
                                       HAWKES_TRADING_STDt_tests, HAWKES_TRADING_STDt_ChkMix};
