// CGMY routines of the discretely monitored Asian pricers by the backward
// convolution: the transform of the increment and the two pricing routines.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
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
int cgmy_cernykyriakou(bool floating, const NumFunc_2 *payoff, int n, double *price, double S0,
                       double T, double r, double q, double C, double G, double M, double Y) {
  const bool call = payoff->Compute == Call_OverSpot2 || payoff->Compute == Call_StrikeSpot2;
  const double K = floating ? 0.0 : payoff->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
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

int cgmy_ap_cernykyriakou_asianfixed(const NumFunc_2 *payoff, int n, double *price, double S0,
                                     double T, double r, double q, double C, double G, double M,
                                     double Y) {
  return cgmy_cernykyriakou(false, payoff, n, price, S0, T, r, q, C, G, M, Y);
}

int cgmy_ap_cernykyriakou_asianfloating(const NumFunc_2 *payoff, int n, double *price, double S0,
                                        double T, double r, double q, double C, double G, double M,
                                        double Y) {
  return cgmy_cernykyriakou(true, payoff, n, price, S0, T, r, q, C, G, M, Y);
}

int cgmy_cernykyriakou_compute(bool floating, void *Opt, void *Mod, int n, double *price,
                               const char *name) {
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const NumFunc_2 *payoff = opt[PAD_PAYOFF].Vvalue.V_NUMFUNC_2;
  if (!(m.C > 0.0 && m.G > 0.0 && m.M > 1.0 && m.Y > 0.0 && m.Y < 2.0)) {
    Fprintf(0, "%s needs C > 0, G > 0, M > 1 and 0 < Y < 2\n", name);
    return COMPUTATION_FAILED;
  }
  const double T = opt[PAD_MATURITY].Vvalue.V_DOUBLE - m.t0;
  if (!(m.S > 0.0 && T > 0.0)) {
    Fprintf(0, "%s needs a positive spot and a maturity after the current date\n", name);
    return COMPUTATION_FAILED;
  }
  if (n < 1) return STEP_NUMBER_TOO_SMALL;
  return quorvel_guard([&]() -> int {
    double value = 0.0;
    const int status = floating ? cgmy_ap_cernykyriakou_asianfloating(payoff, n, &value, m.S, T,
                                                                      m.r, m.q, m.C, m.G, m.M, m.Y)
                                : cgmy_ap_cernykyriakou_asianfixed(payoff, n, &value, m.S, T, m.r,
                                                                   m.q, m.C, m.G, m.M, m.Y);
    if (status != 0) return status;
    if (const int err = quorvel_finite({value})) return err;
    *price = value;
    return 0;
  });
}
