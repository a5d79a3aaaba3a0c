// Floating-strike lookback values under Kou by inverting their Laplace
// transform in maturity.
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_laplace.h"

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_transforms.h"

namespace {

// Prices a floating-strike lookback and its delta by filling one array with model and contract
// values, at the positions these enumerators fix, and passing it to a value routine and a delta
// routine. A contract on the minimum is handled as one on the mirrored log-price. Either routine's
// failure becomes a message and a nonzero return.
enum LookbackBlock {
  LB_MU = 0,
  LB_SIGMA,
  LB_LAMBDA,
  LB_P,
  LB_ETA_UP,
  LB_ETA_DOWN,
  LB_SPOT,
  LB_RATE,
  LB_TAU,
  LB_EXTREME,
  LB_DIVIDEND,
  LB_N
};

}  // namespace

int kou1d_pad_floating_lookback(const Kou1dModelInputs &m, double tau, double extreme, bool minimum,
                                long double *price, long double *delta) {
  // Drift of the log-price: rate less dividend, half the variance and the jump compensator, with
  // the casts keeping the products in extended precision.
  const long double mu = (long double)m.r - m.d - (long double)m.sigma * m.sigma / 2 -
                         (long double)m.lambda * kou1d_pad_zeta(m);
  long double block[LB_N];
  // The mirrored log-price -X has drift -mu, and its upward jumps are the
  // downward jumps of X.
  block[LB_MU] = minimum ? -mu : mu;
  block[LB_SIGMA] = m.sigma;
  block[LB_LAMBDA] = m.lambda;
  // With p = 0.3, the minimum gets 0.7 here and the two jump rates below trade places.
  block[LB_P] = minimum ? 1 - (long double)m.p : m.p;
  block[LB_ETA_UP] = minimum ? m.eta2 : m.eta1;
  block[LB_ETA_DOWN] = minimum ? m.eta1 : m.eta2;
  block[LB_SPOT] = m.S;
  block[LB_RATE] = m.r;
  block[LB_TAU] = tau;
  block[LB_EXTREME] = extreme;
  block[LB_DIVIDEND] = m.d;
  const long double t = tau;
  int s1 = 0, s2 = 0;
  *price = minimum ? CLB(block, t, &s1) : PLB(block, t, &s1);
  *delta = minimum ? dCLB(block, t, &s2) : dPLB(block, t, &s2);
  if (s1 != 0 || s2 != 0) {
    if (!(m.sigma != 0.0))
      Fprintf(0,
              "The Laplace inversion of the Kou lookback value needs a Brownian part: \"Sigma\" "
              "is %g; set it above 0\n",
              m.sigma);
    else
      Fprintf(0,
              "The Laplace inversion of the Kou lookback value in maturity is not finite at Sigma "
              "%g, jump intensity %g, jump rates %g and %g over %g years (it resolves neither a "
              "Sigma near 0 nor a large Sigma, intensity or maturity): move them inside that "
              "range, or price the lookback by Monte Carlo\n",
              m.sigma, m.lambda, m.eta1, m.eta2, tau);
    // The price's status wins when both fail.
    return s1 != 0 ? s1 : s2;
  }
  return 0;
}
