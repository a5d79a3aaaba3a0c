// Stores, generators and payoff records shared by the engine tests.
#ifndef QUORVEL_TESTS_COMMON_MATH_MC_FRAMEWORK_ENGINE_TEST_UTIL_H
#define QUORVEL_TESTS_COMMON_MATH_MC_FRAMEWORK_ENGINE_TEST_UTIL_H

#include <cmath>
#include <memory>
#include <vector>

#include "common/math/mc_framework/param.h"
#include "common/payoff.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

namespace mc_test {

typedef std::vector<double> vec;

struct RngDeleter {
  void operator()(KovaRng *g) const { kova_rng_free(&g); }
};
typedef std::unique_ptr<KovaRng, RngDeleter> Rng;
inline Rng make_rng(unsigned long seed) {
  KovaRng *g = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(g, seed);
  return Rng(g);
}

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
typedef std::unique_ptr<KovaVect, VectDeleter> Vect;
inline Vect make_vect(const vec &x = {}) {
  KovaVect *v = kova_vect_create(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) v->array[i] = x[i];
  return Vect(v);
}

// One-asset Black-Scholes call on a basket of weight 1: spot 100, sigma 0.2,
// r 0.05, no dividend, T 1 (the values of the closed-form checks).
inline Param bs_call_store(double strike, int steps, unsigned long samples) {
  Param P;
  P.insert("model type", T_STRING, "bs");
  P.insert("option type", T_STRING, "basket");
  P.insert("option size", T_INT, 1);
  P.insert("maturity", T_DOUBLE, 1.0);
  P.insert("timestep number", T_INT, steps);
  P.insert("spot", T_VECTOR, vec{100.0});
  P.insert("interest rate", T_DOUBLE, 0.05);
  P.insert("dividend rate", T_VECTOR, vec{0.0});
  P.insert("volatility", T_VECTOR, vec{0.2});
  P.insert("strike", T_DOUBLE, strike);
  P.insert("payoff coefficients", T_VECTOR, vec{1.0});
  P.insert("sample number", T_LONG, samples);
  P.insert("step size", T_DOUBLE, 0.5);
  return P;
}

// One-asset Kou model (intensity 2 a year, up-jump rate 10, down-jump rate
// 8, up probability 0.4) with a call of strike K on it.
inline Param kou_call_store(double strike, int steps, unsigned long samples) {
  Param P = bs_call_store(strike, steps, samples);
  P.set("model type", "kou");
  P.insert("poisson size", T_INT, 1);
  P.insert("jump intensity", T_VECTOR, vec{2.0});
  P.insert("lambda_p", T_VECTOR, vec{10.0});
  P.insert("lambda_m", T_VECTOR, vec{8.0});
  P.insert("positive jump probability", T_VECTOR, vec{0.4});
  return P;
}

inline double norm_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Closed-form call and its delta, no dividend.
inline double bs_call(double S, double K, double T, double r, double sigma) {
  const double d1 = (std::log(S / K) + (r + sigma * sigma / 2) * T) / (sigma * std::sqrt(T));
  const double d2 = d1 - sigma * std::sqrt(T);
  return S * norm_cdf(d1) - K * std::exp(-r * T) * norm_cdf(d2);
}
inline double bs_call_delta(double S, double K, double T, double r, double sigma) {
  return norm_cdf((std::log(S / K) + (r + sigma * sigma / 2) * T) / (sigma * std::sqrt(T)));
}

}  // namespace mc_test

#endif
