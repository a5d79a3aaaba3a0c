// Black-Scholes value of a fixed-strike Asian option during its averaging
// period by the two-moment lognormal approximation of the remaining
// average; the models whose regression Monte Carlo methods use it as a
// control share it.
#include <cmath>

#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

int Ap_FixedAsian_BlackScholes(NumFunc_2 *payoff, double *price, double *delta, double s, double A,
                               double t, double T, double r, double q, double sigma) {
  const double w = t / T;
  const double k_eff = kPadPayoffStrike(payoff->Par) - w * A;
  const double l = s * (1 - w);
  const double tau = T - t;
  if (k_eff <= 0)
    return BS1D_PAD_Analytic_KemnaVorst_lib(payoff, price, delta, l, k_eff, w, tau, r, q);
  Levy_FixedAsian(payoff, price, delta, l, k_eff, tau, r, q, sigma);
  if (payoff->Compute != Call_OverSpot2)
    bs1d_pad_asian_put_by_parity(price, delta, l, k_eff, tau, r, q);
  return 0;
}
