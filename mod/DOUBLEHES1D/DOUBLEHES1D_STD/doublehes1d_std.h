// The pricing DOUBLEHES1D_STD: European calls and puts under the double
// Heston model, and what its methods share.
#ifndef QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_STD_DOUBLEHES1D_STD_H
#define QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_STD_DOUBLEHES1D_STD_H

#include <complex>
#include <cstring>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/DOUBLEHES1D/doublehes1d.h"
#include "opt/STD/STD.h"

extern Pricing DOUBLEHES1D_STD_pricing;
extern PricingMethod *DOUBLEHES1D_STD_methods[];
extern DynamicTest *DOUBLEHES1D_STD_tests[];
int DOUBLEHES1D_STD_ChkMix(Option *opt, Model *mod);

// The current date of the model must lie before the option's maturity (the
// option's second parameter); otherwise a message and 1. Shared by the
// pricings of the model.
int doublehes1d_chk_mix(Option *opt, Model *mod);

// The inputs of a compute function: the model's and the time to maturity
// with the option's payoff record.
struct DoubleHes1dInputs {
  double S, r, q;
  DoubleHes1dFactor f1, f2;
  double T;
  NumFunc_1 *payoff;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
};

inline DoubleHes1dInputs doublehes1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const DoubleHes1dModelInputs m = doublehes1d_model_inputs(Mod);
  return {m.S, m.r, m.q, m.f1, m.f2, kStdMaturity(opt) - m.t0, kStdPayoff(opt)};
}

// The two coefficients of one square-root factor in the logarithm of the
// characteristic function of ln(S_T/F) at u = w - i/2:
// ln E[e^(iu ln(S_T/F))] = sum over the factors of A + V(0) B.
void A_B_heston(std::complex<double> *A, std::complex<double> *B, double kappa, double theta,
                double rho, double sigma, double w, double T);

// European call (payoff Compute Call) or put (any other payoff, by parity)
// of strike the payoff's first parameter: a Black-Scholes price at the
// average expected variance plus the Fourier integral of the difference of
// the two characteristic functions (Gauss-Kronrod on (0, 1] after
// w = -ln x; the adaptive rule when the fixed one misses the tolerances).
// Returns 0, or COMPUTATION_FAILED with a message when neither rule reaches
// the tolerances or the price is not a finite number (a factor with sigma or
// kappa 0).
int CFDoubleHeston(NumFunc_1 *payoff, double *price, double S0, double T, double r, double q,
                   const DoubleHes1dFactor &f1, const DoubleHes1dFactor &f2);

// The variance schemes of the Monte Carlo method ("Scheme type").
enum DoubleHestonScheme {
  DOUBLEHESTON_EXACT_ZHU = 1,
  DOUBLEHESTON_ALFONSI2 = 2,
  DOUBLEHESTON_ALFONSI3 = 3,
  DOUBLEHESTON_QE_MARTINGALE = 4,
  DOUBLEHESTON_EULER = 5
};

// Price and 95% interval of a Monte Carlo run.
struct DoubleHes1dMcOut {
  double price = 0, inf_price = 0, sup_price = 0;
};

// N paths of M steps, on the inputs' payoff, spot, maturity, rates and two
// factors, of the log-price martingale with the chosen variance scheme and the martingale exp(X) as control variate. The generator is
// initialised here. Returns 0, COMPUTATION_FAILED after a message for inputs
// the schemes cannot run (fewer than 2 paths, a factor's sigma or kappa not
// positive, an unknown generator or scheme), or MEMORY_ALLOCATION_FAILURE.
int MCDoubleHeston(const DoubleHes1dInputs &in, long N, int M, int generator, int scheme,
                   DoubleHes1dMcOut *out);

// Next variance of one factor by the quadratic-exponential law with mean m,
// ratio psi = variance/m^2 and the switching level 1.5. A draw of the
// quadratic branch with 1 - 2 A a > 0 writes the martingale constant of the
// step into *k0 and 1 into *corrected; an exponential draw with A < (1 -
// p)/m writes its own constant; otherwise nothing is written.
double qem_distribution(int generator, double *k0, int *corrected, double psi, double m, double A);

extern PricingMethod DOUBLEHES1D_STD_CF_Carr_DoubleHeston;
extern PricingMethod DOUBLEHES1D_STD_MC_DoubleHeston;

#endif
