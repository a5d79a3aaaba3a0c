// European call on the forward of the one-factor NIG model by a Laplace
// (Bromwich) inversion over 10 equal periods. With L the moment generating
// function of the NIG log-increment of one period and m1 = L(1),
// v = L(2) - m1^2, the period function
//   g(z) = L(z) - theta (L(z + 1) - m1 L(z)),  theta = (m1 - 1)/v,
// is the moment generating function of the increment under the signed
// measure of density 1 - theta (e^X - m1), under which the forward has
// mean F0. The call is
//   (1/(2 pi i)) int F0 (K/F0)^(1 - z) g(z)^10/(z (z - 1)) dz
// along Re z = 2, |Im z| <= 1000, by Simpson's rule with 100000
// subintervals; the delta takes (L(z + 1) - m1 L(z))/v in place of F0.
// No interest rate enters: price and delta are forward premiums, paid at
// maturity and not discounted.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1FACT1D/NIG1FACT1D_STD/nig1fact1d_std.h"
#include "opt/STD/STD.h"

namespace {

using cplx = std::complex<double>;

constexpr int kPeriods = 10;
constexpr double kLine = 2.0;  // abscissa c of the integration line
constexpr double kHalfHeight = 1000.0;
constexpr long kSubintervals = 100000;

struct GorRecord {
  double K, F0, alpha, beta, delta, mu, period;
  double m1, v;

  // Moment generating function of the log-increment over one period.
  cplx laplace(cplx z) const {
    const double root = std::sqrt(alpha * alpha - beta * beta);
    return std::exp(period *
                    (mu * z + delta * (root - std::sqrt(alpha * alpha - (beta + z) * (beta + z)))));
  }

  // The price and delta integrands at l in [0, 1].
  void values(double l, double &price, double &delta_value) const {
    const cplx z(kLine, kHalfHeight * (2.0 * l - 1.0));
    const cplx Lz = laplace(z), Lz1 = laplace(z + 1.0);
    const double theta = (m1 - 1.0) / v;
    const cplx g = Lz - theta * (Lz1 - m1 * Lz);
    const cplx common = std::pow(K / F0, 1.0 - z) * std::pow(g, kPeriods) / (z * (z - 1.0));
    price = F0 * kHalfHeight / M_PI * common.real();
    delta_value = kHalfHeight / M_PI * ((Lz1 - m1 * Lz) / v * common).real();
  }
};

}  // namespace

int CALC_NIG1FACT1D_STD_AP_GOR(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  GorRecord g{};
  g.K = kStdPayoffStrike(payoff->Par);
  const double T = kStdMaturity(opt) - kNig1fact1dCurrentDate(mod);
  g.F0 = kNig1fact1dForward(mod);
  g.alpha = kNig1fact1dAlpha(mod);
  g.beta = kNig1fact1dBeta(mod);
  g.delta = kNig1fact1dDelta(mod);
  g.mu = kNig1fact1dMu(mod);
  g.period = T / kPeriods;
  if (!(g.K > 0.0 && g.F0 > 0.0 && T > 0.0 && g.delta > 0.0)) {
    Fprintf(0, "AP_GOR needs a positive strike, forward, maturity and delta\n");
    return COMPUTATION_FAILED;
  }
  // L is evaluated on Re z = 2 and Re z = 3: the NIG moment generating
  // function exists only for -alpha - beta < Re z < alpha - beta.
  if (!(g.alpha > std::fabs(g.beta) && g.alpha - g.beta > kLine + 1.0)) {
    Fprintf(0, "AP_GOR needs alpha > |beta| and alpha - beta > 3\n");
    return COMPUTATION_FAILED;
  }
  g.m1 = g.laplace(1.0).real();
  const double m2 = g.laplace(2.0).real();
  g.v = m2 - g.m1 * g.m1;
  if (!(g.v > 0.0) || !std::isfinite(g.v)) {
    Fprintf(0, "AP_GOR: the period's forward has no positive variance\n");
    return COMPUTATION_FAILED;
  }
  // Composite Simpson rule on [0, 1]: kSubintervals panels, each with its
  // midpoint.
  const long nodes = 2 * kSubintervals;
  const double h = 1.0 / nodes;
  double p = 0.0, d = 0.0, price = 0.0, delta = 0.0;
  for (long j = 0; j <= nodes; j++) {
    g.values(j * h, p, d);
    const double w = (j == 0 || j == nodes) ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0);
    price += w * p;
    delta += w * d;
  }
  price *= h / 3.0;
  delta *= h / 3.0;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return quorvel_finite({price, delta});
}

static constexpr QuorvelAccepts NIG1FACT1D_STD_AP_GOR_accepts = quorvel_accepts({"CallEuro"});

PricingMethod NIG1FACT1D_STD_AP_GOR =
    quorvel_method("AP_GOR", quorvel_no_params, CALC_NIG1FACT1D_STD_AP_GOR, quorvel_price_delta,
                   quorvel_chk_accepts<NIG1FACT1D_STD_AP_GOR_accepts>, CHK_split,
                   quorvel_method_init<quorvel_no_params>);
