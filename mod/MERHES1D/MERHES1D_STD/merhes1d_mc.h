// The Monte Carlo frame of the Bates methods: Alfonsi's discretisation of
// the variance composed with the exact spot step, jumps drawn at their exact
// Poisson arrival times with every time step split at them, and the
// estimators of the Heston frame.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_MC_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_MC_H

#include <cmath>
#include <limits>

#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "mod/MERHES1D/merhes1d.h"

// Positions of the parameters the Bates simulations share, in record order.
enum Merhes1dMcParam {
  MERHES1D_MC_ITERATIONS = 0,
  MERHES1D_MC_STEPS = 1,
  MERHES1D_MC_GENERATOR = 2,
  MERHES1D_MC_CONFIDENCE = 3,
  MERHES1D_MC_CIR_ORDER = 4,
  MERHES1D_MC_NPAR = 5
};

// The five shared parameters with the given path count and step count.
constexpr QuorvelVarList merhes1d_mc_params(long paths, long steps) {
  return quorvel_list({hes1d_mc_iterations(paths), hes1d_mc_steps(steps), hes1d_mc_generator(),
                       hes1d_mc_confidence(),
                       quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
}

// Slots of the five shared parameters, bound to their shape (the counts'
// defaults differ between the methods, not the labels or the types).
inline constexpr QuorvelVarList kMerhes1dMcShape = merhes1d_mc_params(1, 1);
inline constexpr auto kMerhes1dMcIterations =
    quorvel_param<long>(kMerhes1dMcShape, MERHES1D_MC_ITERATIONS, "N iterations");
inline constexpr auto kMerhes1dMcSteps =
    quorvel_param<long>(kMerhes1dMcShape, MERHES1D_MC_STEPS, "TimeStepNumber");
inline constexpr auto kMerhes1dMcGenerator =
    quorvel_param<int>(kMerhes1dMcShape, MERHES1D_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kMerhes1dMcConfidence =
    quorvel_param<double>(kMerhes1dMcShape, MERHES1D_MC_CONFIDENCE, "Confidence Value");
inline constexpr auto kMerhes1dMcCirOrder =
    quorvel_param<int>(kMerhes1dMcShape, MERHES1D_MC_CIR_ORDER, "Cir Order");

// Reads and checks the shared parameters and the model values a simulation
// needs: at least 2 paths, 1 to HES1D_MC_MAX_STEPS steps, a known generator,
// a confidence value strictly between 0 and 1, a positive volatility of
// variance and the checks of merhes1d_check_inputs. Returns 0 or
// COMPUTATION_FAILED after a message.
struct Merhes1dMcSettings {
  long paths;
  int steps, generator, order;
  double confidence;
};
// 0 when `paths` paths of `steps` scheme steps, each drawing its jumps at
// their arrival times (lambda T of them on average), stay within the Monte
// Carlo budget; otherwise a refusal naming the method and COMPUTATION_FAILED
// (a maturity of a million years drew some 10^5 jumps a path).
int merhes1d_jump_work_check(const char *method, long paths, long steps, double lambda, double T);

int merhes1d_mc_settings(const PricingMethod *met, const Merhes1dModelInputs &m,
                         Merhes1dMcSettings *s);

// One Bates simulation over [0, T] in `steps` equal steps h = T/steps.
// "Cir Order" key 1 selects the second-order scheme, any other key the
// third; the switch threshold of the variance step is formed once from h.
class BatesPaths {
 public:
  BatesPaths(const Merhes1dModelInputs &m, double T, int steps, int generator, int order);

  double h() const { return h_; }

  // Simulates one path. After each grid step j = 1..steps, calls
  // observe(j, S_j) with the spot at t_j; the path stops early when observe
  // returns false. Returns the running time integral of the spot up to the
  // last grid time reached (trapezoid over every step and sub-step).
  template <class Observe>
  double path(Observe &&observe) const;
  // The same, calling observe(j, S_j, v, jumped) with the integrated
  // variance v of the step and whether a jump fell in it.
  template <class Observe>
  double path_steps(Observe &&observe) const;

 private:
  // One step of length dt with its draws: the discrete variable, the
  // normal, then those of the Heston step.
  void step(double dt, double &V, double &IV, double &S, double &IS) const;

  double S0_, V0_, lambda_, m_, jump_sd_;
  double h_;
  int steps_, generator_;
  AlfonsiStep step_;
};

// Draws of one path, in order: one uniform for the first jump time; per
// step (or sub-step) the discrete variable Y, a normal G and the draws of
// the Heston step; after each jump sub-step a uniform for the next arrival
// and a normal for the jump size.
template <class Observe>
double BatesPaths::path(Observe &&observe) const {
  return path_steps([&](int j, double S, double, bool) { return observe(j, S); });
}

template <class Observe>
double BatesPaths::path_steps(Observe &&observe) const {
  double V = V0_, IV = 0.0, S = S0_, IS = 0.0;
  const double U = kova_rand_uni(generator_);
  double tau = lambda_ > 0.0 ? -std::log(U) / lambda_ : std::numeric_limits<double>::infinity();
  for (int j = 1; j <= steps_; j++) {
    const double tj = j * h_, tprev = (j - 1) * h_, IV_prev = IV;
    const bool jumped = !(tau > tj);
    if (tau > tj) {
      step(h_, V, IV, S, IS);
    } else {
      double dt = tau - tprev, last = tau;
      do {
        step(dt, V, IV, S, IS);
        const double next = tau - std::log(kova_rand_uni(generator_)) / lambda_;
        S *= std::exp(m_ + jump_sd_ * kova_rand_normal(generator_));
        dt = next - tau;
        last = tau;
        tau = next;
      } while (tau <= tj);
      step(tj - last, V, IV, S, IS);
    }
    if (!observe(j, S, IV - IV_prev, jumped)) break;
  }
  return IS;
}

// European engine: price and pathwise delta (S_T/S0 where the payoff is
// positive, negated for a put) of the payoff of S_T, with errors and
// confidence bounds. Initialises the generator; returns its non-zero
// status unchanged (nothing written), else 0.
// The paths, steps, generator, scheme order and confidence come from s.
int MCAlfonsiBates(NumFunc_1 *payoff, const Merhes1dMcSettings &s, const Merhes1dModelInputs &m,
                   double T, Hes1dMcOut *out);

#endif
