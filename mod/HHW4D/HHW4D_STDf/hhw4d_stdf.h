// The pricing HHW4D_STDf: the inflation-indexed cap under the four-factor
// Heston-Hull-White model, the consumer price index as the rate of exchange
// between nominal and real money.
#ifndef QUORVEL_MOD_HHW4D_HHW4D_STDF_HHW4D_STDF_H
#define QUORVEL_MOD_HHW4D_HHW4D_STDF_HHW4D_STDF_H

#include <complex>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HHW4D/hhw4d.h"
#include "opt/STDf/STDf.h"

extern Pricing HHW4D_STDf_pricing;
extern PricingMethod *HHW4D_STDf_methods[];
extern DynamicTest *HHW4D_STDf_tests[];
// Refuses a current date at or after the option's contract maturity.
int HHW4D_STDf_ChkMix(Option *opt, Model *mod);

// The cap as a sum of year-on-year caplets, caplet i paying
// (I(T_i)/I(T_(i-1)) - (1 + K))^+ at T_i, the periods of length delta
// starting at the first reset date (counted from the model's current date)
// and ending no later than the contract maturity. Each caplet is a
// Fourier-cosine expansion (1024 terms on [-10, 10]) of y = ln(I(T_i)/
// I(T_(i-1))) - ln(1 + K). The model's "Speed" entries 1 and 2 are the
// nominal and real rates' mean reversions and its "Sigma" entries 1 and 2
// their volatilities. The price is that of the given nominal. Returns 0
// (price 0 when no period fits);
// UNTREATED_CASE when a vector is short, kappa, gamma or a mean reversion
// is 0, delta is not positive or the cap has more than 1000 caplets;
// COMPUTATION_FAILED on a non-finite price.
int hhw4d_inflation_cap(const VAR *model, double contract_maturity, double cap_rate,
                        double reset_period, double first_reset, double nominal, double *price);

// The parameters of one evaluation of the caplet's characteristic
// function, in the order of its integrands: the argument u, the variance's
// speed, level and volatility, the correlations, the nominal and real
// rates' volatilities and speeds, the coefficients of the square-root
// variance curve, the period's length tau and the Heston functions d(u)
// and g(u).
struct Hhw4dInflationKitParams {
  double u, kappa, theta, rho12, rho13, rho14, rho34, gamma, rho23, eta_n, lambda_n, rho24, eta_r,
      lambda_r, beta1, beta2, beta3, tau;
  std::complex<double> d, g;
};
// Fills the record: the model's values (kappa to beta3) from model, then
// the argument u, tau = T_b - T_a and the Heston functions d and g of this
// evaluation.
void read_para(Hhw4dInflationKitParams *p, const Hhw4dInflationKitParams &model, double u,
               double T_a, double T_b, std::complex<double> d, std::complex<double> g);

// The method records, in menu order.
extern PricingMethod HHW4D_STDf_AP_HHW4D_INF;

// The compute function of "AP_HHW4D_INF": writes "Price" (and returns 0)
// or returns an error index.
int CALC_HHW4D_STDf_AP_HHW4D_INF(void *Opt, void *Mod, PricingMethod *met);

#endif
