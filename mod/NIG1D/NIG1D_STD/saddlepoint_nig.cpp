// The NIG law in the (alpha, beta, delta) form for the saddle-point methods.
#include "mod/NIG1D/NIG1D_STD/saddlepoint_nig.h"

#include <cmath>

#include "common/error_msg.h"

NigSaddleLaw nig_saddle_law(const Nig1dInputs &in, const char *method, int *status) {
  const Nig1dModelInputs &m = in.m;
  // A refusal returns this all-zero law, so callers must test status before they divide by alpha.
  NigSaddleLaw law{0.0, 0.0, 0.0, 0.0};
  *status = QUORVEL_OK;
  // Negated so that a NaN margin is refused too.
  if (!(m.moment_margin() > 0.0)) {
    Fprintf(0,
            "The NIG price has no finite mean: 1 - 2 Kappa Theta - Kappa Sigma^2 must be "
            "positive\n");
    *status = COMPUTATION_FAILED;
    return law;
  }
  if (!(m.sigma > 0.0 && m.kappa > 0.0 && m.S > 0.0 && in.K() > 0.0 && in.T > 0.0)) {
    Fprintf(0, "%s needs positive Sigma, Kappa, spot, strike and maturity\n", method);
    *status = COMPUTATION_FAILED;
    return law;
  }
  const double s2 = m.sigma * m.sigma;
  // For example sigma 0.2, theta 0, kappa 1 give alpha = 0.2/0.04 = 5, beta = 0, delta = 0.2 and
  // mu = 0.2 (sqrt(24) - 5) + r - q, about -0.0202 + r - q.
  law.alpha = std::sqrt(s2 / m.kappa + m.theta * m.theta) / s2;
  law.beta = m.theta / s2;
  law.delta = m.sigma / std::sqrt(m.kappa);
  const double a2 = law.alpha * law.alpha;
  // alpha^2 - (1 + beta)^2 equals (1 - 2 kappa theta - kappa sigma^2)/(kappa sigma^2), so a
  // positive margin keeps this root real.
  law.mu = law.delta * (std::sqrt(a2 - (1.0 + law.beta) * (1.0 + law.beta)) -
                        std::sqrt(a2 - law.beta * law.beta)) +
           m.r - m.q;
  return law;
}
