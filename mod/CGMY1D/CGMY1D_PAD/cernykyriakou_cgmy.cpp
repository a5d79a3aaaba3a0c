// CGMY routines of the discretely monitored Asian pricers by the backward
// convolution: the transform of the increment and the two pricing routines.
#include <cmath>
#include <complex>

#include "common/error_msg.h"
#include "common/math/levy/cerny_kyriakou.h"
#include "common/payoff.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "opt/PAD/PAD.h"

namespace {

using cx = std::complex<double>;

// P for the law (C, G, M, Y) with drift (r - q) for the fixed member, or the
// reversed law under the share measure (G and M become M - 1 and G + 1) with
// drift -(r - q) for the floating member.
int cgmy_cernykyriakou(bool floating, const NumFunc_2 *payoff, int n, double *price,
                       const CgmyPadMarket &mk, const CgmyParams &law) {
  const double S0 = mk.S0, T = mk.T, r = mk.r, q = mk.q;
  const double C = law.C, G = law.G, M = law.M, Y = law.Y;
  const bool call = payoff->Compute == Call_OverSpot2 || payoff->Compute == Call_StrikeSpot2;
  const double K = floating ? 0.0 : kPadPayoffStrike(payoff->Par);
  const double g = floating ? M - 1.0 : G, m = floating ? G + 1.0 : M;
  const double psi1 = std::log(CGMY_laplace_transform(cx(1.0), 1.0, C, g, m, Y, 0.0).real());
  const double omega = (floating ? -(r - q) : (r - q)) - psi1;
  const double h = T / n;
  const double a0 = 1.0 / (n + 1) - (floating ? 1.0 : K / S0);
  // E[e^dX] = e^(+-(r - q) h) by the choice of omega.
  const double growth = CGMY_laplace_transform(cx(1.0), h, C, g, m, Y, omega).real();
  double P = 0.0;
  const int status = cerny_kyriakou_expectation(
      n, a0, growth,
      [&](double u) { return CGMY_laplace_transform(cx(0.0, u), h, C, g, m, Y, omega); }, &P);
  if (status != 0) return status;
  *price = cerny_kyriakou_price(floating, call, n, P, S0, K, T, r, q);
  return 0;
}

}  // namespace

cx CGMY_laplace_transform(cx s, double t, double C, double G, double M, double Y, double omega) {
  cx psi;
  if (Y == 1.0) {
    psi = C * ((M - s) * std::log(1.0 - s / M) + (G + s) * std::log(1.0 + s / G));
  } else {
    psi = C * kova_sf_gamma(-Y) *
          (std::pow(M, Y) * (std::pow(1.0 - s / M, Y) - 1.0 + Y * s / M) +
           std::pow(G, Y) * (std::pow(1.0 + s / G, Y) - 1.0 - Y * s / G));
  }
  return std::exp(t * (omega * s + psi));
}

int cgmy_ap_cernykyriakou_asianfixed(const NumFunc_2 *payoff, int n, double *price,
                                     const CgmyPadMarket &mk, const CgmyParams &law) {
  return cgmy_cernykyriakou(false, payoff, n, price, mk, law);
}

int cgmy_ap_cernykyriakou_asianfloating(const NumFunc_2 *payoff, int n, double *price,
                                        const CgmyPadMarket &mk, const CgmyParams &law) {
  return cgmy_cernykyriakou(true, payoff, n, price, mk, law);
}

int cgmy_cernykyriakou_law_check(const Cgmy1dModelInputs &m, const char *name) {
  if (!(m.C > 0.0 && m.G > 0.0 && m.M > 1.0 && m.Y > 0.0 && m.Y < 2.0)) {
    Fprintf(0, "%s needs C > 0, G > 0, M > 1 and 0 < Y < 2\n", name);
    return COMPUTATION_FAILED;
  }
  return 0;
}
