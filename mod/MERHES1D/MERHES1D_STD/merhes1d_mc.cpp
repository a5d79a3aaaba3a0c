// The Bates path simulation shared by the Alfonsi Monte Carlo methods.
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"

// Reads and checks the run settings, bounds the work that jumps add, and advances the simulated
// state one step at a time. Settings are stored in s before they are checked, so a refusal can
// leave s partly filled. BatesPaths divides T by its step count without a check, so callers need a
// count of at least 1.
int merhes1d_mc_settings(const PricingMethod *met, const Merhes1dModelInputs &m,
                         Merhes1dMcSettings *s) {
  s->paths = kMerhes1dMcIterations(met->Par);
  const long steps = kMerhes1dMcSteps(met->Par);
  s->generator = kMerhes1dMcGenerator(met->Par);
  s->confidence = kMerhes1dMcConfidence(met->Par);
  s->order = kMerhes1dMcCirOrder(met->Par);
  if (steps < 1 || steps > HES1D_MC_MAX_STEPS) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %ld\n", HES1D_MC_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  s->steps = static_cast<int>(steps);
  // Written as a negated conjunction so that a NaN is refused too.
  if (!(s->confidence > 0.0 && s->confidence < 1.0)) {
    Fprintf(0, "\"Confidence Value\" must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = merhes1d_check_inputs(m)) return err;
  // The Heston guard reads only sigma and kappa of its inputs.
  Hes1dInputs h{};
  h.sigma = m.sigma;
  h.kappa = m.kappa;
  return hes1d_mc_guard(h, s->paths, s->generator, false);
}

int merhes1d_jump_work_check(const char *method, long paths, long steps, double lambda, double T) {
  const double jumps = lambda * T;
  // The product is formed in double, so large counts cannot overflow a long. With lambda = 2 and T
  // = 5, 1000 paths of 100 steps count as 1000 * (100 + 10 + 1) = 111000.
  if (static_cast<double>(paths) * (static_cast<double>(steps) + jumps + 1.0) <= QUORVEL_MC_MAX_WORK)
    return 0;
  Fprintf(0,
          "%s: %ld paths of %ld steps and %.3g jumps each would take over a minute; fewer paths "
          "or steps, or a shorter time to maturity\n",
          method, paths, steps, jumps);
  return COMPUTATION_FAILED;
}

BatesPaths::BatesPaths(const Merhes1dModelInputs &m, double T, int steps, int generator, int order)
    : S0_(m.S),
      V0_(m.V0),
      lambda_(m.lambda),
      m_(m.m),
      jump_sd_(std::sqrt(m.v)),
      h_(T / steps),
      steps_(steps),
      generator_(generator) {
  step_.gen = generator;
  step_.order = order == 1 ? AlfonsiOrder::Second : AlfonsiOrder::Third;
  step_.a = m.kappa * m.theta;
  step_.kappa = m.kappa;
  step_.sigma = m.sigma;
  step_.rho = m.rho;
  // Drift of the spot with the jump compensator.
  step_.mu = m.r - m.q - m.lambda * (std::exp(m.m + m.v / 2.0) - 1.0);
  // Must come after the assignments above, since it reads the fields they set.
  step_.thr = alfonsi_threshold(step_.kappa, step_.a, step_.sigma, h_, step_.order);
}

void BatesPaths::step(double dt, double &V, double &IV, double &S, double &IS) const {
  // Y is drawn before G; swapping them would change every result for a given random stream.
  const double Y =
      step_.order == AlfonsiOrder::Second ? DiscLawMatch5(generator_) : DiscLawMatch7(generator_);
  const double G = kova_rand_normal(generator_);
  // Scales by dt, not h_, because steps split at a jump are shorter: dt = 0.25 gives a factor of
  // 0.5.
  const double sdt = std::sqrt(dt);
  fct_Heston(&V, &IV, &S, &IS, step_, dt, Y * sdt, G * sdt);
}
