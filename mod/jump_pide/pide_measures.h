// The Levy measures of the jump models for the PIDE methods, as measure
// factories of the space step.
#ifndef QUORVEL_MOD_JUMP_PIDE_PIDE_MEASURES_H
#define QUORVEL_MOD_JUMP_PIDE_PIDE_MEASURES_H

#include <cmath>
#include <memory>

#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_family.h"

// Gaussian log-jumps of mean m and variance v (its square root is the jump
// standard deviation), intensity lambda, volatility sigma.
inline PideMeasureFactory merton_measure_factory(double m, double v, double lambda, double sigma) {
  return [=](double h) -> std::unique_ptr<Levy_measure> {
    return std::make_unique<Merton_measure>(m, std::sqrt(v), lambda, sigma, h);
  };
}

// Double-exponential jumps: intensity lambda, rates eta1 (up) and eta2
// (down), probability p of an upward jump, volatility sigma.
inline PideMeasureFactory kou_measure_factory(double lambda, double eta1, double eta2, double p,
                                              double sigma) {
  return [=](double h) -> std::unique_ptr<Levy_measure> {
    return std::make_unique<Kou_measure>(lambda, eta1, eta2, p, sigma, h);
  };
}

// Normal inverse Gaussian log-returns: Brownian motion with drift theta and
// volatility sigma on an inverse Gaussian clock of variance rate kappa.
// For a knock-out the small jumps kept as a diffusion are those below 2.5
// grid steps (see NIG_measure), so that the price converges to the
// continuously monitored value as the step shrinks.
constexpr int NIG_KNOCK_OUT_SMALL_JUMP_CELLS = 3;
inline PideMeasureFactory nig_measure_factory(double theta, double sigma, double kappa,
                                              bool knock_out = false) {
  const int cells = knock_out ? NIG_KNOCK_OUT_SMALL_JUMP_CELLS : 0;
  return [=](double h) -> std::unique_ptr<Levy_measure> {
    return std::make_unique<NIG_measure>(theta, sigma, kappa, h, cells);
  };
}

// Tempered stable jumps: indices alpha+ and alpha-, temperings lambda+ and
// lambda-, intensities c+ and c-.
inline PideMeasureFactory ts_measure_factory(double alpha_plus, double alpha_minus,
                                             double lambda_plus, double lambda_minus, double c_plus,
                                             double c_minus) {
  return [=](double h) -> std::unique_ptr<Levy_measure> {
    return std::make_unique<TS_measure>(alpha_plus, alpha_minus, lambda_plus, lambda_minus, c_plus,
                                        c_minus, h);
  };
}

#endif
