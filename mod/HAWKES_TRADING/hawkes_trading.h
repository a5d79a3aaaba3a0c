// The Hawkes order-flow model HAWKES_TRADING for optimal execution. Market
// orders of other participants arrive as a two-dimensional Hawkes process:
// buy and sell intensities relax to a baseline at the average speed and
// jump at each order, by the self excitation on the order's side and by the
// cross excitation on the other. Each order of exponential size moves the
// price by a permanent part and a transient part that relaxes at the initial
// speed. A trader liquidates a position before maturity in blocks whose own
// impact is split between permanent and transient parts, against a market
// of the given depth.
#ifndef QUORVEL_MOD_HAWKES_TRADING_HAWKES_TRADING_H
#define QUORVEL_MOD_HAWKES_TRADING_HAWKES_TRADING_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum HawkesTradingParam {
  HAWKES_TRADING_RHO = 0,
  HAWKES_TRADING_MU = 1,
  HAWKES_TRADING_M = 2,
  HAWKES_TRADING_KAPPA = 3,
  HAWKES_TRADING_PSI = 4,
  HAWKES_TRADING_PHI = 5,
  HAWKES_TRADING_NU = 6,
  HAWKES_TRADING_D0 = 7,
  HAWKES_TRADING_P0 = 8,
  HAWKES_TRADING_LB0 = 9,
  HAWKES_TRADING_LS0 = 10,
  HAWKES_TRADING_EPS = 11,
  HAWKES_TRADING_Q = 12,
  HAWKES_TRADING_NVAR = 13
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hawkes_trading_model_params =
    quorvel_list({quorvel_real_var("Initial Speed", QUORVEL_POSITIVETYPE, 70.0),
                  quorvel_real_var("Baseline Intensity", QUORVEL_POSITIVETYPE, 0.1),
                  quorvel_real_var("Average Trade", QUORVEL_NONNEGTYPE, 700.0),
                  quorvel_real_var("Average Speed", QUORVEL_POSITIVETYPE, 20.0),
                  quorvel_real_var("Cross Excitation", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Self Excitation", QUORVEL_NONNEGTYPE, 20.0),
                  quorvel_real_var("Permanent Impact (others)", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Initial Balance", QUORVEL_REALTYPE, -0.005),
                  quorvel_real_var("Initial Price", QUORVEL_NONNEGTYPE, 40.0),
                  quorvel_real_var("Initial Buy Intensity", QUORVEL_POSITIVETYPE, 100.0),
                  quorvel_real_var("Initial Sell Intensity", QUORVEL_POSITIVETYPE, 110.0),
                  quorvel_real_var("Permanent Impact (self)", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Average Liquidity", QUORVEL_POSITIVETYPE, 200000.0)});
static_assert(hawkes_trading_model_params.n == HAWKES_TRADING_NVAR);
inline constexpr auto kHawkesTradingRho =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_RHO, "Initial Speed");
inline constexpr auto kHawkesTradingMu =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_MU, "Baseline Intensity");
inline constexpr auto kHawkesTradingM =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_M, "Average Trade");
inline constexpr auto kHawkesTradingKappa =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_KAPPA, "Average Speed");
inline constexpr auto kHawkesTradingPsi =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_PSI, "Cross Excitation");
inline constexpr auto kHawkesTradingPhi =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_PHI, "Self Excitation");
inline constexpr auto kHawkesTradingNu = quorvel_param<double>(
    hawkes_trading_model_params, HAWKES_TRADING_NU, "Permanent Impact (others)");
inline constexpr auto kHawkesTradingD0 =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_D0, "Initial Balance");
inline constexpr auto kHawkesTradingP0 =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_P0, "Initial Price");
inline constexpr auto kHawkesTradingLb0 =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_LB0, "Initial Buy Intensity");
inline constexpr auto kHawkesTradingLs0 = quorvel_param<double>(
    hawkes_trading_model_params, HAWKES_TRADING_LS0, "Initial Sell Intensity");
inline constexpr auto kHawkesTradingEps = quorvel_param<double>(
    hawkes_trading_model_params, HAWKES_TRADING_EPS, "Permanent Impact (self)");
inline constexpr auto kHawkesTradingQ =
    quorvel_param<double>(hawkes_trading_model_params, HAWKES_TRADING_Q, "Average Liquidity");

int HAWKES_TRADING_Init(Model *m);
extern Model HAWKES_TRADING_model;

#endif
