// Forward-curve cubature Monte Carlo of bond options under one or more
// independent CIR factors plus a constant shift: each factor's forward curve,
// in the Musiela parameterisation (time to maturity x), moves by the
// Heath-Jarrow-Morton dynamics of the CIR model; on each cubature interval
// the Brownian path is a straight line of random sign, and every drawn path
// is paired with its mirror image.
#ifndef QUORVEL_COMMON_MATH_RATES_CIR_FORWARD_CUBATURE_H
#define QUORVEL_COMMON_MATH_RATES_CIR_FORWARD_CUBATURE_H

#include <functional>

struct CirFactor {
  double x0, kappa, theta, sigma;
};

struct CirCubatureInputs {
  int gen;            // random generator index
  long per_interval;  // time steps per cubature interval (n_c)
  long steps;         // time steps from the current date to the option maturity (N)
  long space;         // maturity intervals between the option and bond maturities (H)
  long paths;         // drawn paths, each with its mirror (n_p)
};

// Forward-rate volatility sigma sqrt(r) B'(x) of a CIR factor, written with
// a0 = kappa, a2 = sigma, a3 = h, a4 = e^{h x}, a5 = sqrt(r) (a1 unused).
double HJMSigma(double a0, double a1, double a2, double a3, double a4, double a5);

// The mean over the paths of payoff(P(T, S)) discounted by the bank account,
// and 1.65 standard errors (the short rate is the sum of the factors' short
// components plus shift). t0 is the current date, T the option maturity, S
// the bond maturity. Returns 0 or an error index (a size over the memory
// budget, a refused generator, more paths and steps than about a minute
// runs: COMPUTATION_FAILED after a message naming the paths that fit).
int cir_forward_cubature(const CirFactor *factors, int nf, double shift, double t0, double T,
                         double S, const std::function<double(double)> &payoff,
                         const CirCubatureInputs &in, double *price, double *error);

#endif
