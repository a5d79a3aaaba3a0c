// European call and put by the saddle-point approximation: the two exercise
// probabilities by the Lugannani-Rice formula on the cumulant function of
// the Heston log-price, at a saddle point found exactly (bracketing and
// bisection) or by two steps of series reversion. The put by parity.
#include <cmath>
#include <complex>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

using cplx = std::complex<double>;

enum SpmParam { SPM_SIGMA = 0, SPM_METHOD = 1 };
enum SpmMethod { SPM_EXACT = 1, SPM_GLASSERMAN_KIM = 2 };

QuorvelEnumMember SaddlepPoints_members[] = {
    {"Exact", SPM_EXACT, 0, {}},
    {"Glasserman Kim Approximation", SPM_GLASSERMAN_KIM, 0, {}},
    {nullptr, -1, 0, {}},
};
QuorvelEnum SaddlepPoints = {sizeof(QuorvelEnumMember), SaddlepPoints_members, "SaddlepPoints"};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Sigma parameter", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_enum_var("Saddlepoint method", &SaddlepPoints, SPM_EXACT)});
constexpr auto kSpmMethod = quorvel_param<int>(kParams, SPM_METHOD, "Saddlepoint method");

// Steps of the bracketing walk before the search gives up.
constexpr int kMaxWalk = 200;
constexpr int kMaxBisection = 200;
// The Lugannani-Rice formula subtracts two terms of the size 1/w: the
// saddle point is solved to near machine precision and the second cumulant
// is taken by a central difference, so that the difference keeps its digits.
constexpr double kSaddleWidth = 1e-12, kSaddleResidual = 1e-14;
constexpr double kDiffStep = 1e-4;

constexpr char kHelp[] = "ap_spm_heston";

struct Spm {
  double x, k, T, r, q, V0, kappa, theta, sigma, rho;

  // The saddle-point equation: the derivative of the cumulant function of
  // ln S_T at 1 + u, minus ln K.
  double f(double u) const {
    const double c = kappa / sigma - (1.0 + u) * rho;
    const double D2 = c * c - u * (1.0 + u);
    const double base = (r - q) * T + x - k;
    if (D2 == 0.0) {
      const double h = sigma * T * c + 2.0;
      return base - (1.0 - 2.0 / h) * (kappa / sigma) * theta * T * rho -
             (2.0 / h + 1.0) * V0 * rho * T * c / h;
    }
    const cplx D = D2 > 0.0 ? cplx(std::sqrt(D2), 0.0) : cplx(0.0, std::sqrt(-D2));
    if (c + D == 0.0) {
      Fprintf(0, "\n OOOPS!! c+p==0");
      return 0.0;
    }
    const cplx G = (c - D) / (c + D), E = std::exp(-sigma * T * D), Z = 1.0 - G * E;
    if (Z == 0.0) {
      Fprintf(0, "\n OOOPS!! znam==0");
      return 0.0;
    }
    if (1.0 - G == 0.0) {
      Fprintf(0, "\n OOOPS!! 1-g==0");
      return 0.0;
    }
    const cplx Dp = -((1.0 - rho * rho) * u + (kappa / sigma - rho) * rho + 0.5) / D;
    const cplx Gp = 2.0 * (-rho * D - c * Dp) / ((c + D) * (c + D));
    const cplx res =
        base - (rho + Dp) * (V0 * (1.0 - E) / (sigma * Z) + kappa * theta * T / sigma) -
        (2.0 * kappa * theta / (sigma * sigma)) *
            (G * sigma * T * Dp * E + Gp * (1.0 - E) / (1.0 - G)) / Z +
        ((1.0 - E) * Gp + sigma * T * Dp * (1.0 - G)) * V0 * (c - D) * E / (sigma * Z * Z);
    return std::real(res);
  }

  // The second cumulant at u, f'(u).
  double second_cumulant(double u) const {
    return (f(u + kDiffStep) - f(u - kDiffStep)) / (2.0 * kDiffStep);
  }

  // Lugannani-Rice approximation of P_j at the saddle point u: j = 0 the
  // exercise probability, j = 1 the same under the share measure. Returns
  // NaN, after a message, where the formula has no value.
  double probability(int j, double u) const {
    const double a = u + 1.0 - j;
    if (a == 0.0) {
      const double f0 = f(u);
      const double f1 = second_cumulant(u);
      const double f3 = (f(u - 0.1) + f(u + 0.1) - 2.0 * f0) * 100.0;
      return 0.5 + f3 / (std::sqrt(2.0 * M_PI * f1) * (-6.0 * f1));
    }
    const double b = kappa - rho * sigma * (1.0 + u), s2 = sigma * sigma;
    const cplx d = std::sqrt(cplx(b * b - s2 * u * (1.0 + u), 0.0));
    const cplx g = (b - d) / (b + d), e = std::exp(-d * T);
    const double B = std::real((b - d) * (1.0 - e) / (s2 * (1.0 - g * e)));
    const double L = std::log(std::abs((1.0 - g * e) / (1.0 - g)));
    const double Psi = (1.0 + u) * (x + (r - q) * T) + V0 * B +
                       (kappa * theta / s2) * (std::real(b - d) * T - 2.0 * L);
    // The share measure is normalised by the forward S e^((r - q) T).
    const double w2 = 2.0 * (a * k - Psi + j * ((r - q) * T + x));
    if (!(w2 > 0.0)) {
      Fprintf(0, "The saddle-point approximation fails: w^2 = %g is not positive\n", w2);
      return NAN;
    }
    const double f2 = second_cumulant(u);
    if (!(f2 > 0.0)) {
      Fprintf(0, "The saddle-point approximation fails: second cumulant %g is not positive\n", f2);
      return NAN;
    }
    const double w = std::copysign(std::sqrt(w2), a);
    return 1.0 - cdf_nor(w) + (1.0 / (std::sqrt(f2) * a) - 1.0 / w) * kova_normal_density(w);
  }

  // The exact saddle point; false when no sign change is found.
  bool exact_saddle_point(double *u) const {
    const double a0 = kappa / sigma - rho, m = rho * a0 + 0.5, one_r2 = 1.0 - rho * rho;
    const double R = std::sqrt(a0 * a0 * one_r2 + m * m);
    const double up = (R - m) / one_r2, um = (-m - R) / one_r2;
    double lo = 0.99 * um, hi = 0.99 * up;
    const double h = 0.99 * (up - um) / 20.0;
    double flo = f(lo), fhi = f(hi);
    int steps = 0;
    while (flo > 0.0 && fhi > 0.0 && steps++ < kMaxWalk) {
      hi = lo;
      fhi = flo;
      lo -= h;
      flo = f(lo);
    }
    while (flo < 0.0 && fhi < 0.0 && steps++ < kMaxWalk) {
      lo = hi;
      flo = fhi;
      hi += h;
      fhi = f(hi);
    }
    if (!((flo <= 0.0 && fhi >= 0.0) || (flo >= 0.0 && fhi <= 0.0))) return false;
    double mid = 0.5 * (lo + hi), fm = f(mid);
    for (int it = 0; it < kMaxBisection && hi - mid > kSaddleWidth &&
                     std::fabs(fm) > kSaddleResidual && mid - lo > kSaddleWidth;
         it++) {
      if ((fm > 0.0) == (flo > 0.0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
      mid = 0.5 * (lo + hi);
      fm = f(mid);
    }
    if (hi - mid > kSaddleWidth && std::fabs(fm) > kSaddleResidual && mid - lo > kSaddleWidth)
      Fprintf(0, "AP_SaddlePoint_Heston: warning: the saddle point search stopped after %d steps\n",
              kMaxBisection);
    *u = mid;
    return std::isfinite(mid);
  }

  // One step of third-order series reversion from u0.
  double reversion_step(double u0) const {
    const double F = f(u0);
    const double F1 = (f(u0 + 0.01) - F) * 100.0;
    const double F2 = (f(u0 - 0.1) + f(u0 + 0.1) - 2.0 * F) * 100.0;
    const double F3 = ((f(u0 - 0.09) - f(u0 - 0.1)) * 100.0 + (f(u0 + 0.11) - f(u0 + 0.1)) * 100.0 -
                       2.0 * (f(u0 + 0.01) - F) * 100.0) *
                      100.0;
    const double delta = -F / F1;
    return u0 + delta * (1.0 - delta * (F2 / (2.0 * F1) -
                                        delta * (F2 * F2 / (2.0 * F1 * F1) - F3 / (6.0 * F1))));
  }
};

}  // namespace

int CALC_HES1D_STD_AP_SPM_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  const double K = in.K();
  const Spm s{std::log(in.S), std::log(K), in.T,     in.r,     in.q,
              in.V0,          in.kappa,    in.theta, in.sigma, in.rho};
  double u = 0.0;
  if (kSpmMethod(met->Par) == SPM_EXACT) {
    if (!s.exact_saddle_point(&u)) {
      Fprintf(0, "No saddle point found: the saddle-point equation has no sign change\n");
      return COMPUTATION_FAILED;
    }
  } else {
    u = s.reversion_step(s.reversion_step(0.0));
  }
  const double P0 = s.probability(0, u), P1 = s.probability(1, u);
  const double Sq = in.S * std::exp(-in.q * in.T), Kr = K * std::exp(-in.r * in.T);
  double price = Sq * P1 - Kr * P0;
  if (!in.is_call()) price = price - Sq + Kr;
  if (int err = quorvel_finite({price})) return err;
  kResPrice(met->Res) = price;
  return 0;
}

PricingMethod HES1D_STD_AP_SPM_Heston = quorvel_method(
    "AP_SaddlePoint_Heston", kParams, CALC_HES1D_STD_AP_SPM_Heston,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
