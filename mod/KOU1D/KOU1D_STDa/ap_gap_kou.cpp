// The gap risk of a portfolio insurance strategy rebalanced at n dates: the
// losses when the asset falls by more than the fraction 1 - a between two
// dates, valued as one-period puts summed over the periods reached without
// such a fall. The one-period put and the gap probability come from Fourier
// integrals of the Kou characteristic function against normal controls.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/levy_pide/fourier_control.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/KOU1D/KOU1D_STDa/kou1d_stda.h"

namespace {

// The frequency grid of the Fourier integrals: 2048 points symmetric about
// 0 (never 0 itself) with the composite weights 1/3, 4/3, 2/3, ..., 2/3.
constexpr int kNodes = 2048;
constexpr double kStep = 0.30679615757712825;
constexpr double kFirst = -314.0058672801908;
double node_weight(int j) {
  if (j == 0) return 1.0 / 3.0;
  if (j == kNodes - 1) return 2.0 / 3.0;
  return (j % 2 == 1) ? 4.0 / 3.0 : 2.0 / 3.0;
}
// Variance of the normal control of the gap probability.
constexpr double kControlVar = 0.04;
// Cell width of the measure's jump table, which the Fourier integrals do
// not read.
constexpr double kMeasureStep = 0.1;
// -log(1e-3): the decay the Brownian part must give at the end of the grid.
constexpr double kDecay = 6.907755278982137;
// Below this r D the closed form of the jump part is used.
constexpr double kSmallRate = 1e-4;

}  // namespace

double kou_gap_probability(double D, double g, double sigma, double lambda, double eta1,
                           double eta2, double p) {
  if (std::isinf(g) && g < 0) return 0.0;
  const Kou_measure measure(lambda, eta1, eta2, p, sigma, kMeasureStep);
  // P(X <= g) = Phi(g/0.2) - (1/2pi) int Re(e^(-iug) (phi(u) - phi_0(u))/(iu)) du,
  // phi_0 the characteristic function of the control N(0, 0.04).
  double sum = 0.0;
  for (int j = 0; j < kNodes; j++) {
    const double u = kFirst + j * kStep;
    const dcomplex phi = measure.cf(D, dcomplex{u, 0.0});
    const double dr = phi.r - std::exp(-kControlVar / 2.0 * u * u), di = phi.i;
    // Re(e^(-iug) (dr + i di)/(iu)) = Im(e^(-iug) (dr + i di))/u.
    const double c = std::cos(u * g), s = std::sin(u * g);
    sum += node_weight(j) * (c * di - s * dr) / u;
  }
  return cdf_nor(g / std::sqrt(kControlVar)) - kStep / (2.0 * M_PI) * sum;
}

int kou_gap(const Kou1dModelInputs &m, double K, double T, long n, double a, double *price,
            double *delta) {
  const double S = m.S, r = m.r, d = m.d, sigma = m.sigma, lambda = m.lambda;
  const double eta1 = m.eta1, eta2 = m.eta2, p = m.p;
  if (K > S) return GAP_SHOULD_BE_NEGATIVE;
  if (n < 1 || !(S > 0.0) || !(T > 0.0)) {
    Fprintf(0, "AP_GAP_KOU needs at least 1 monitoring date and a positive spot\n");
    return UNTREATED_CASE;
  }
  const double D = T / n, g = std::log(a);
  if (r * D < kSmallRate) {
    // Only the jumps make gaps: downward jumps below log(a) arrive at rate
    // q, and each costs S E[(K/S - e^Y)^+] = S (1 - p) (K/S)^(eta2 + 1)/(1 + eta2)
    // per unit of jump intensity lambda; summed over the time to maturity
    // with the discount and the survival e^(-(r + q) t).
    const double q = (1.0 - p) * lambda * std::pow(a, eta2);
    const double x = q + r;
    const double horizon = std::fabs(x * T) < 1e-12 ? T : -std::expm1(-T * x) / x;
    *price = S * horizon * ((1.0 - p) * lambda / (1.0 + eta2)) * std::pow(K / S, eta2 + 1.0);
    *delta = 0.0;
    return quorvel_finite({*price, *delta});
  }
  // The Fourier integrals stop at |u| = 314: the period's characteristic
  // function must have decayed there (below 1e-3), else the truncated
  // integrals give no price.
  if (sigma * sigma * D * kFirst * kFirst / 2.0 < kDecay) {
    Fprintf(0, "AP_GAP_KOU: Sigma is too small for one period of %g years\n", D);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&] {
    const Kou_measure measure(lambda, eta1, eta2, p, sigma, kMeasureStep);
    if (measure.status != 0) return measure.status;
    if (const int err = fourier_control_check("AP_GAP_KOU", measure.var_rate * D)) return err;
    const double Pg = kou_gap_probability(D, g, sigma, lambda, eta1, eta2, p);
    const FourierControlResult put = fourier_control_price(measure, S, K, D, r, d, true);
    const double s = (1.0 - Pg) * std::exp(-r * D);
    const double sum =
        (1.0 - std::pow(1.0 - Pg, static_cast<double>(n)) * std::exp(-r * T)) / (1.0 - s);
    *price = std::exp(-r * D) * put.price * sum;
    *delta = std::exp(-r * D) * put.delta * sum;
    return quorvel_finite({*price, *delta});
  });
}

int CALC_KOU1D_STDa_AP_GAP_KOU(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdaPayoff(opt);
  const double K = kStdaPayoffStrike(payoff->Par);
  const double T = kStdaMaturity(opt) - m.t0;
  return kou_gap(m, K, T, kStdaNumberOfMonitoringDates(opt), kStdaAlpha(opt), &kResPrice(met->Res),
                 &kResDelta(met->Res));
}

static constexpr QuorvelAccepts KOU1D_STDa_AP_GAP_KOU_accepts = quorvel_accepts({"Gap"});

PricingMethod KOU1D_STDa_AP_GAP_KOU =
    quorvel_method("AP_GAP_KOU", quorvel_no_params, CALC_KOU1D_STDa_AP_GAP_KOU, quorvel_price_delta,
                   quorvel_chk_accepts<KOU1D_STDa_AP_GAP_KOU_accepts>, CHK_split,
                   quorvel_method_init<quorvel_no_params>);
