// CGMY routines of the discretely monitored lookback pricers: the
// characteristic function of the signed log-price walk, its drift, the
// frequency step and the two pricing routines (floating and fixed strike).
#include <cmath>
#include <complex>

#include "common/error_msg.h"
#include "common/math/levy/discrete_lookback.h"
#include "common/memory_budget.h"
#include "common/payoff.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/lookback_walk.h"
#include "opt/PAD/PAD.h"

namespace {

using cx = std::complex<double>;

// The frequency step of the grid of 2N + 1 frequencies for a step dt.
double cgmy_frequency_step(double dt, int N, double C, double G, double M, double Y) {
  // For large real u the modulus of the characteristic function over dt decays, to leading order
  // in the exponent, like exp(-scale |u|^Y). Gamma(-Y) cos(pi Y / 2) is negative on both sides of
  // Y = 1, hence the absolute value.
  const double scale = 2.0 * C * std::fabs(kova_tgamma(-Y) * std::cos(M_PI * Y / 2.0)) * dt;
  // The step h solves scale (N h)^Y = pi min(G, M) / h, which ties the decay reached at the grid
  // edge N h to the fineness of the step. With Y = 0.5, taking N eight times larger halves h and
  // makes the grid four times wider.
  return std::pow(M_PI * std::min(G, M) / scale, 1.0 / (1.0 + Y)) *
         std::pow(static_cast<double>(N), -Y / (1.0 + Y));
}

int fft_cgmy_lookback(bool floating, const NumFunc_2 *payoff, int n, int N, double *price,
                      double m0, const CgmyPadMarket &mk, const CgmyParams &law) {
  const double S0 = mk.S0, T = mk.T, r = mk.r, q = mk.q;
  const double C = law.C, G = law.G, M = law.M, Y = law.Y;
  // Both call payoffs are tested because this body serves both strike kinds; any other payoff is
  // priced as a put.
  const bool call = payoff->Compute == Call_StrikeSpot2 || payoff->Compute == Call_OverSpot2;
  const double K = floating ? 0.0 : kPadPayoffStrike(payoff->Par);
  const double dt = T / n;
  const double mu = cgmy_lookback_drift(r, q, C, G, M, Y);
  const double h = cgmy_frequency_step(dt, N, C, G, M, Y);
  quorvel_reserve(discrete_extremum_bytes(N));
  *price = discrete_lookback_price(floating, call, m0, K, S0, T, r, q, [&](double a, double x0) {
    // The value a is passed twice, as tilt and as sign s, because the moment is defined for a = s.
    // The step h depends on neither a nor x0, so it is computed once outside.
    return estiation_CGMY(N, n, x0, dt, {mu, C, G, M, Y}, h, a, a);
  });
  return 0;
}

}  // namespace

double cgmy_lookback_drift(double r, double q, double C, double G, double M, double Y) {
  // The bracket is the negative of the one in fi_CGMY at i s u = 1, so the two cancel there and
  // leave (r - q) t. M below 1 would give a negative base under a fractional power, hence NaN.
  return (r - q) +
         C * kova_tgamma(-Y) *
             (std::pow(M, Y) - std::pow(M - 1.0, Y) + std::pow(G, Y) - std::pow(G + 1.0, Y));
}

cx fi_CGMY(double t, const CgmyWalk &w, cx u, double s) {
  const double mu = w.mu, C = w.C, G = w.G, M = w.M, Y = w.Y;
  // This is i s u written out by parts: u = -i with s = 1 gives 1, the point where fi_CGMY returns
  // E[e^(X_t)].
  const cx isu(-s * u.imag(), s * u.real());
  const double cg = C * kova_tgamma(-Y);
  return std::exp(t * (mu * isu + cg * (std::pow(M - isu, Y) - std::pow(M, Y) +
                                        std::pow(G + isu, Y) - std::pow(G, Y))));
}

namespace {
// The walk's characteristic function as the shared steps take it.
struct CgmyPhi {
  // Held by reference, so the walk must outlive this object; the wrappers below build it for the
  // length of one call.
  const CgmyWalk &w;
  cx operator()(double t, cx u, double s) const { return fi_CGMY(t, w, u, s); }
};
}  // namespace

cx fi_CGMY_star(double t, const CgmyWalk &w, cx u, double a, double s) {
  return lookback_walk_tilted(CgmyPhi{w}, t, u, a, s);
}

void G_diag_fi_CGMY(std::vector<cx> &v, int N, double t, const CgmyWalk &w, double h, double a,
                    double s) {
  lookback_walk_weigh(CgmyPhi{w}, v, N, t, h, a, s);
}

cx estiation_CGMY(int N, int n, double x0, double dt, const CgmyWalk &w, double h, double a,
                  double s) {
  return lookback_walk_moment(CgmyPhi{w}, N, n, x0, dt, h, a, s);
}

int fft_cgmy_lookbackfloating(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                              const CgmyPadMarket &mk, const CgmyParams &law) {
  return fft_cgmy_lookback(true, payoff, n, N, price, m0, mk, law);
}

int fft_cgmy_lookbackfixed(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                           const CgmyPadMarket &mk, const CgmyParams &law) {
  return fft_cgmy_lookback(false, payoff, n, N, price, m0, mk, law);
}

int cgmy_fft_lookback_law_check(const Cgmy1dModelInputs &m, const char *name) {
  // The check called below accepts Y = 1, so that value has to be refused here, with its own error
  // index.
  if (m.Y == 1.0) {
    Fprintf(0, "%s needs Y different from 1\n", name);
    return ALPHA_Y_EQUAL_TO_ONE;
  }
  return cgmy_cernykyriakou_law_check(m, name);
}
