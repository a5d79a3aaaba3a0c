// The pricing HAWKES_TRADING_STDt: the expected cost of the optimal
// execution of a position under the Hawkes order-flow model, in closed form
// and by simulation of the order flow and the trader's feedback strategy.
#ifndef QUORVEL_MOD_HAWKES_TRADING_HAWKES_TRADING_STDT_HAWKES_TRADING_STDT_H
#define QUORVEL_MOD_HAWKES_TRADING_HAWKES_TRADING_STDT_HAWKES_TRADING_STDT_H

#include "common/catalogue.h"
#include "mod/HAWKES_TRADING/hawkes_trading.h"

extern Pricing HAWKES_TRADING_STDt_pricing;
extern PricingMethod *HAWKES_TRADING_STDt_methods[];
// Always 0: every option date is measured from 0.
int HAWKES_TRADING_STDt_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod HAWKES_TRADING_STDt_CF_AlfonsiBlanc;
extern PricingMethod HAWKES_TRADING_STDt_MC_AlfonsiBlanc;

// The model's values by name.
struct HawkesTradingInputs {
  double rho, mu, m, kappa, psi, phi, nu, D0, P0, lb0, ls0, eps, q;
};
HawkesTradingInputs hawkes_trading_inputs(const VAR *mod);

// The optimal block trade with remaining time tau, position X, transient
// price deviation D and intensity imbalance I (buy minus sell).
double hawkes_optimal_trade(const HawkesTradingInputs &p, double tau, double X, double D, double I);

// The expected cost of the optimal execution of X over (0, T) under the
// model p when there is no cross excitation and the self excitation equals
// the average speed (psi <= 1e-8, |kappa - phi| <= 1e-8): written to *cost,
// 0 returned.
// Otherwise nothing is written and UNTREATED_CASE is returned after a
// message.
int Theoretical_Cost(double *cost, double T, double X, const HawkesTradingInputs &p);

#endif
