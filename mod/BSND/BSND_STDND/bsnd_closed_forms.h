// European closed forms on several Black-Scholes assets that serve as
// control variates of the American options of the same payoff: the call and
// put on the geometric mean (also the control of the arithmetic basket) and
// the put on the minimum of two assets.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_CLOSED_FORMS_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_CLOSED_FORMS_H

#include "common/payoff.h"
#include "kova/kova_vector.h"

// Aggregated constants of the model that the closed forms read (sigma the
// volatilities, delta the continuous dividend rates, C the correlations).
struct BsndCfConstants {
  double beta_BS_Correlation = 0.0;            // volatility of the sum of the log prices
  double beta_Basket_BS_Correlation = 0.0;     // the same divided by d
  double sigma_BS_Volatility = 0.0;            // sqrt(sum sigma_i^2)
  double sigma_Basket_BS_Volatility = 0.0;     // sqrt(sum sigma_i^2 / d)
  double delta_BS_Dividend_Rate = 0.0;         // sum delta_i
  double delta_Basket_BS_Dividend_Rate = 0.0;  // sum delta_i / d
};

// A control variate: the European price for the payoff record at the asset
// prices x (d entries) with tau years left, under the continuous rate r; C is
// the d x d correlation matrix row by row (its diagonal is not read).
using BsndControlVariateFn = double (*)(const BsndCfConstants &k, NumFunc_nd *payoff,
                                        const KovaVect *x, const KovaVect *divid,
                                        const KovaVect *sigma, const double *C, double tau,
                                        double r);

// The closed form chosen for a payoff, with the constants it reads.
struct BsndControlVariate {
  BsndCfConstants k;
  BsndControlVariateFn fn = nullptr;
  // True when the chosen form is the zero one (no control variate).
  bool none = true;
  // +1 or -1 when the form is the geometric call or put that controls an
  // arithmetic basket call or put, 0 otherwise.
  int basket_sign = 0;
  double operator()(NumFunc_nd *payoff, const KovaVect *x, const KovaVect *divid,
                    const KovaVect *sigma, const double *C, double tau, double r) const {
    return fn(k, payoff, x, divid, sigma, C, tau, r);
  }
  // The limit of the form as the time to maturity falls to 0 at the prices
  // x: the payoff of the European option the form prices. For the basket
  // controls that is the payoff on the geometric mean (the form itself
  // returns the basket's own payoff at exactly 0), for the zero form 0.
  double at_maturity(NumFunc_nd *payoff, const KovaVect *x) const;
};

// Sets the constants from the dividend rates and volatilities (d entries
// each) and the correlation matrix, and picks the closed form of the payoff's
// function: the geometric call or put, the geometric control of the basket
// call or put, the put on the minimum of two assets, or zero for any other
// payoff. At tau = 0 every form but the zero one returns the payoff at x.
void CheckParameterOP(NumFunc_nd *payoff, const KovaVect *divid, const KovaVect *sigma,
                      const double *C, BsndControlVariate *out);

// Put on the minimum of two assets (x holds 2 prices; C[1] is their
// correlation). Reads no constant.
double CFPutMin(const BsndCfConstants &k, NumFunc_nd *payoff, const KovaVect *x,
                const KovaVect *divid, const KovaVect *sigma, const double *C, double tau,
                double r);

#endif
