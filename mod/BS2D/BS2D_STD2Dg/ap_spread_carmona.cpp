// Spread option: the lower bound of Carmona and Durrleman, maximised over an
// angle and a level by gradient steps with a parabolic line search.
#include <cmath>
#include <cstdio>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"

namespace {

// Value of exercising on a fixed half-plane of the two normal drivers, chosen by theta and d,
// whatever the payoff is there. No such rule beats the option's own exercise, so f is a lower
// bound at every point and not just at its maximum.
struct Bound {
  double A1, A2, B, s1, s2, phi;

  double x1(double theta, double d) const { return d + s1 * std::cos(theta + phi); }
  double x2(double theta, double d) const { return d + s2 * std::cos(theta); }
  double f(double theta, double d) const {
    return A1 * cdf_nor(x1(theta, d)) - A2 * cdf_nor(x2(theta, d)) - B * cdf_nor(d);
  }
  void gradient(double theta, double d, double *g_theta, double *g_d) const {
    const double n1 = kova_normal_density(x1(theta, d));
    const double n2 = kova_normal_density(x2(theta, d));
    *g_theta = -A1 * s1 * std::sin(theta + phi) * n1 + A2 * s2 * std::sin(theta) * n2;
    *g_d = A1 * n1 - A2 * n2 - B * kova_normal_density(d);
  }
};

constexpr double kStartAngle = 4.71238898038469;  // 3 pi / 2
constexpr double kTolerance = 0.001;              // on the squared gradient norm
constexpr int kMaxSteps = 10000;

}  // namespace

int Spread_CarmonaAn(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2) {
  const auto &[S1, S2, K, tau, r, q1, q2, sigma1, sigma2, rho] = in;
  const double e1 = std::exp(-q1 * tau), e2 = std::exp(-q2 * tau);
  const double sq = std::sqrt(tau);
  // cos(phi) = rho, so the angle between the two assets' directions carries their correlation; rho
  // must lie in [-1, 1] for acos.
  const Bound b{S1 * e1, S2 * e2, K * std::exp(-r * tau), sigma1 * sq, sigma2 * sq, std::acos(rho)};
  double theta = kStartAngle, d = 0.0;
  double best_theta = theta, best_d = d;
  double gt, gd;
  b.gradient(theta, d, &gt, &gd);
  double g2 = gt * gt + gd * gd;
  int steps = 0;
  while (g2 > kTolerance && steps < kMaxSteps) {
    steps++;
    // Dividing by g2 makes the first-order gain gt st + gd sd equal to 0.01 for any gradient: gt =
    // 3 and gd = 4 give the step (0.0012, 0.0016). The loop test keeps g2 away from zero here.
    const double st = 0.01 * gt / g2, sd = 0.01 * gd / g2;
    const double f0 = b.f(theta, d);
    const double fm = b.f(theta + st / 2, d + sd / 2);
    const double f1 = b.f(theta + st, d + sd);
    // For a = 3 and c = 1 the vertex lies at t = 10/16 = 0.625 of the step.
    const double a = fm - f0, c = fm - f1;
    // Vertex of the parabola through the three values; a flat parabola (a
    // straight line along the step) takes the whole step.
    double t = a + c != 0 ? (3 * a + c) / (4 * (a + c)) : 1.0;
    if (!std::isfinite(t)) t = 1.0;
    // A nearly flat parabola can put its vertex far away; the clamp limits the move to one step
    // length either way.
    t = std::fmin(1.0, std::fmax(-1.0, t));
    theta += t * st;
    d += t * sd;
    if (b.f(theta, d) > 0) {
      best_theta = theta;
      best_d = d;
    }
    b.gradient(theta, d, &gt, &gd);
    g2 = gt * gt + gd * gd;
  }
  if (g2 > kTolerance) std::printf("Gradient optimality condition not satisfied\n");
  // The deltas below differentiate f in S1 and S2 with theta and d held fixed; at a stationary
  // point the moves of theta and d add nothing to first order.
  const double x1 = b.x1(best_theta, best_d), x2 = b.x2(best_theta, best_d);
  *price = std::fmax(0.0, b.A1 * cdf_nor(x1) - b.A2 * cdf_nor(x2) - b.B * cdf_nor(best_d));
  *delta1 = e1 * cdf_nor(x1);
  *delta2 = -e2 * cdf_nor(x2);
  return quorvel_finite({*price, *delta1, *delta2});
}

int CALC_BS2D_STD2Dg_AP_Spread_Carmona(void *Opt, void *Mod, PricingMethod *met) {
  return bs2d_spread_compute(Opt, Mod, met, Spread_CarmonaAn);
}

PricingMethod BS2D_STD2Dg_AP_Spread_Carmona = quorvel_method(
    "AP_Spread_Carmona", quorvel_no_params, CALC_BS2D_STD2Dg_AP_Spread_Carmona, bs2d_price_deltas,
    quorvel_chk_accepts<bs2d_spread_options>, CHK_ok, quorvel_method_init<quorvel_no_params>);
