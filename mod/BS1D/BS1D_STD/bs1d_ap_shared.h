// Pieces shared by the analytic American approximations of BS1D_STD.
#ifndef QUORVEL_MOD_BS1D_BS1D_STD_BS1D_AP_SHARED_H
#define QUORVEL_MOD_BS1D_BS1D_STD_BS1D_AP_SHARED_H

#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// European value V1 and delta D1, and the value V2 and delta D2 of the
// option exercisable at T/2 and at T. Returns 0, or 1 when the critical
// price does not settle (with a message naming the method name).
int bs1d_two_date_values(const char *name, const Bs1dInputs &in, double *V1, double *D1, double *V2,
                         double *D2);

// Quadratic approximation of the American call or put: the premium is a
// power of the spot whose exponent depends on the coefficient W (McMillan's
// and Whaley's differ only there). Writes Price and Delta (a central
// difference) into the method's results; returns 0 or an error index.
int bs1d_quadratic_compute(void *Opt, void *Mod, PricingMethod *met,
                           double (*coefficient_W)(double r, double sigma, double T));

// American call or put from an approximation of the call value
// call(X, T, sigma, y, r, S) (strike X, dividend rate y, interest rate r,
// spot S), the put by the put-call symmetry (spot and strike, r and y
// swapped). Writes Price and Delta (a forward difference of relative step
// 1e-5) into the method's results; another payoff is left unpriced.
// Returns 0 or COMPUTATION_FAILED when a result is not finite.
int bs1d_call_symmetry_compute(const Bs1dInputs &in, PricingMethod *met,
                               double (*call)(double X, double T, double sigma, double y, double r,
                                              double S));

// The call with strike X, volatility sigma, dividend rate y and interest
// rate r, exercised as soon as the spot reaches a cap L (the capped calls of
// the LBA and LUBA approximations).
struct Bs1dCapModel {
  double X, sigma, y, r, s2, a, k, lambda_plus, lambda_minus;
  Bs1dCapModel(double X_, double sigma_, double y_, double r_);
  // Value at spot S < L of the call exercised when the spot reaches L.
  double call_up_out(double S, double L, double t) const;
  // Sign of the derivative of call_up_out in the cap L.
  double G(double S, double L, double t) const;
  // Cap maximising the capped call at maturity T: 43 halvings of a bracket
  // above S; the last cap tried.
  double maximise_C(double S, double T) const;
};

#endif
