// The Levy exponents of the fast Wiener-Hopf kit, one builder a model, so
// that what each field of LevyExponent holds for a code is written once.
// drift is the log-price drift mu of each.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_LEVY_EXPONENTS_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_LEVY_EXPONENTS_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"

// Tempered stable: jumps down at rate lambda_minus < 0 of order nu_plus and
// weight c_plus, up at rate lambda_plus > 0 of order nu_minus and weight
// c_minus (the kit's names).
inline LevyExponent wh_tempered_stable_exponent(double drift, double lambda_minus,
                                                double lambda_plus, double nu_plus, double nu_minus,
                                                double c_plus, double c_minus) {
  return {.exponent = WhExponent::TemperedStable,
          .drift = drift,
          .lambda_minus = lambda_minus,
          .lambda_plus = lambda_plus,
          .nu_plus = nu_plus,
          .nu_minus = nu_minus,
          .c_plus = c_plus,
          .c_minus = c_minus};
}

// CGMY as the symmetric-order tempered stable exponent: rates -M and G,
// order Y on both sides, weight cg = C Gamma(-Y) on both sides.
inline LevyExponent wh_cgmy_exponent(double drift, double G, double M, double Y, double cg) {
  return wh_tempered_stable_exponent(drift, -M, G, Y, Y, cg, cg);
}

// Normal inverse Gaussian of parameters alpha > |beta| and delta.
inline LevyExponent wh_nig_exponent(double drift, double alpha, double beta, double delta) {
  return {.exponent = WhExponent::NormalInverseGaussian,
          .drift = drift,
          .lambda_minus = beta - alpha,
          .lambda_plus = beta + alpha,
          .nu_plus = 1.0,
          .nu_minus = 1.0,
          .c_plus = delta,
          .c_minus = delta};
}

// Variance Gamma: lambda_minus < 0 < lambda_plus, the integer orders u and
// v of its grid difference, jump_rate 1/kappa on both sides.
inline LevyExponent wh_variance_gamma_exponent(double drift, double lambda_minus,
                                               double lambda_plus, int u, int v, double jump_rate) {
  return {.exponent = WhExponent::VarianceGamma,
          .drift = drift,
          .lambda_minus = lambda_minus,
          .lambda_plus = lambda_plus,
          .nu_plus = static_cast<double>(u),
          .nu_minus = static_cast<double>(v),
          .c_plus = jump_rate,
          .c_minus = jump_rate};
}

// Kou: volatility sigma, up jumps of mean 1/eta1 at rate up_rate, down
// jumps of mean 1/eta2 at rate down_rate (nu_plus holds the diffusion's
// order 2, nu_minus the volatility).
inline LevyExponent wh_kou_exponent(double drift, double sigma, double eta1, double eta2,
                                    double up_rate, double down_rate) {
  return {.exponent = WhExponent::Kou,
          .drift = drift,
          .lambda_minus = -eta1,
          .lambda_plus = eta2,
          .nu_plus = 2.0,
          .nu_minus = sigma,
          .c_plus = up_rate,
          .c_minus = down_rate};
}

#endif
