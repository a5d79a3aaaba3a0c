// European calls and puts on the VIX under the BERGOMIREV2D model: the VIX
// at maturity is V(X) = sqrt(f(X)) of one standard normal X, f a mixture of
// two lognormal factors set by the data lines in force at maturity; the
// payoff is integrated against the normal density by a left-point rule on
// 2000 points covering 12 standard deviations on the in-the-money side of
// the point where V equals the strike.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_VOL/bergomirev2d_vol.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/VOL/VOL.h"

namespace {

// Points of the integration grid and the width it covers.
constexpr int kGridPoints = 2000;
constexpr double kWidth = 12.0;
// Tolerance of the bisection, and the largest number of unit steps of the
// bracket search.
constexpr double kTolerance = 1e-6;
constexpr int kMaxBracketSteps = 1000;
constexpr double kSqrtTwoPi = 2.5066282746310002;

double mixture(const VixMixture &m, double x) {
  return m.b * ((1.0 - m.p) * std::exp(m.a * x - m.a * m.a / 2.0) +
                m.p * std::exp(m.a2 * x - m.a2 * m.a2 / 2.0));
}

constexpr char kHelp[] = "AP_OPTIONVIX_BERGOMIREV";

}  // namespace

int vix_strike_point(const VixMixture &m, double L, double *x) {
  if (m.a == 0.0) {
    *x = 0.0;
    return 0;
  }
  if (m.a2 == 0.0) {
    *x = m.b * m.p == L ? m.a / 2.0 : m.a / 2.0 + std::log((L / m.b - m.p) / (1.0 - m.p)) / m.a;
    return 0;
  }
  double lo, hi;
  int steps = 0;
  if (mixture(m, 0.0) < L) {
    lo = 0.0;
    hi = 1.0;
    while (mixture(m, hi) <= L && ++steps <= kMaxBracketSteps) {
      lo = hi;
      hi += 1.0;
    }
  } else {
    hi = 0.0;
    lo = -1.0;
    while (mixture(m, lo) >= L && ++steps <= kMaxBracketSteps) {
      hi = lo;
      lo -= 1.0;
    }
  }
  if (steps > kMaxBracketSteps) {
    Fprintf(0, "The VIX level of the strike cannot be bracketed for this forward variance data\n");
    return UNTREATED_CASE;
  }
  for (;;) {
    const double mid = (lo + hi) / 2.0, fm = mixture(m, mid);
    if (L <= fm)
      hi = mid;
    else
      lo = mid;
    if (std::fabs(L - fm) < kTolerance || hi - lo < kTolerance) {
      *x = mid;
      return 0;
    }
  }
}

int ApOptionVIXBergomiRev(NumFunc_1 *payoff, const char *data_file, double *price, double, double T,
                          double r) {
  std::vector<ForwardVarianceLine> lines;
  if (int err = read_forward_variance(data_file, &lines)) return err;
  const int n = static_cast<int>(lines.size());
  // The line in force at maturity (1-based), the first one before it.
  int s = 0;
  while (s < n && lines[s].t <= T) s++;
  const bool call = payoff->Compute == Call;
  const double K = kVolPayoffStrike(payoff->Par);
  if (s == 0) {
    // Maturity before the first line's time: no line is in force, the
    // variance has no volatility yet and the VIX is sqrt(xi) of the first
    // line for sure.
    const double v = std::sqrt(lines[0].xi);
    *price = std::exp(-r * T) * (call ? std::fmax(v - K, 0.0) : std::fmax(K - v, 0.0));
    return 0;
  }
  const ForwardVarianceLine &in_force = lines[s - 1];
  VixMixture m{in_force.xi, 0.0, in_force.omega, 0.0};
  if (s < n - 1) {
    m.p = (lines[s + 1].t - lines[s].t) / (lines[s + 1].t - lines[s - 1].t);
    m.a2 = lines[s].omega;
  }
  double x_star = 0.0;
  if (int err = vix_strike_point(m, K * K, &x_star)) return err;
  auto node = [&](int k) {
    return call ? x_star + kWidth * k / kGridPoints
                : -kWidth + (k + 1) * (x_star + kWidth) / kGridPoints;
  };
  double sum = 0.0;
  for (int k = 1; k < kGridPoints; k++) {
    const double x = node(k - 1);
    const double v = std::sqrt(mixture(m, x));
    // Where f is negative V is not a number; fmax then gives 0.
    const double pay = call ? std::fmax(v - K, 0.0) : std::fmax(K - v, 0.0);
    sum += pay * std::exp(-x * x / 2.0) / kSqrtTwoPi * (node(k) - x);
  }
  *price = std::exp(-r * T) * sum;
  if (!std::isfinite(*price)) {
    Fprintf(0, "The VIX option price is undefined for this strike and data\n");
    return UNTREATED_CASE;
  }
  return 0;
}

namespace {

int CALC_BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kVolMaturity(opt) - kBergomirev2dCurrentDate(mod);
  const double r = std::log(1.0 + kBergomirev2dInterest(mod) / 100.0);
  return ApOptionVIXBergomiRev(kVolPayoff(opt), kBergomirev2dData(mod), &kResPrice(met->Res), 0.0,
                               T, r);
}

static constexpr QuorvelAccepts BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV_accepts =
    quorvel_accepts({"CallVixEuro", "PutVixEuro"});

}  // namespace

PricingMethod BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV =
    quorvel_method("AP_OULDALY", quorvel_no_params, CALC_BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV,
                   quorvel_list({quorvel_result("Price")}),
                   quorvel_chk_accepts<BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
