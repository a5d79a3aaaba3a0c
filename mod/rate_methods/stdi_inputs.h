// The STDi option parameters the rate pricings read, with dates as given
// (each model measures them from its own current date).
#ifndef QUORVEL_MOD_RATE_METHODS_STDI_INPUTS_H
#define QUORVEL_MOD_RATE_METHODS_STDI_INPUTS_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "opt/STDi/STDi.h"

struct StdiInputs {
  double K;      // the payoff's strike
  double T;      // option maturity
  double S;      // contract maturity
  double N;      // nominal value
  double X;      // the rate in position 5: cap rate, or strike of a floor or swaption
  double delta;  // reset period
  double F;      // first reset date
};

inline StdiInputs stdi_inputs(const void *Opt) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  StdiInputs in;
  const NumFunc_1 *payoff = kStdiPayoff(opt);
  in.K = payoff != nullptr ? kStdiPayoffStrike(payoff->Par) : 0.0;
  in.T = kStdiOptionMaturity(opt);
  in.S = kStdiContractMaturity(opt);
  in.N = kStdiNominalValue(opt);
  in.X = kStdiStrike(opt);
  in.delta = kStdiResetPeriod(opt);
  in.F = kStdiFirstResetDate(opt);
  return in;
}

// A copy of the option's payoff with another strike: the methods that price
// caplets and swaptions as options on bonds change the strike of the copy and
// leave the user's option as it was.
struct StdiPayoff {
  NumFunc_1 f;
  StdiPayoff(const void *Opt, double strike)
      : f(*kStdiPayoff(Opt)) {
    kStdiPayoffStrike(f.Par) = strike;
  }
  double operator()(double x) { return f.Compute(f.Par, x); }
};

#endif
