// European calls and puts with discrete cash dividends by a stochastic
// expansion in the dividends: a Black-Scholes call whose strike is raised by
// the dividends compounded to maturity, corrected to third order in them.
// Puts follow from put-call parity with the dividends.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"

namespace {

constexpr char kHelp[] = "ap_EtoreGobet";

// The third-order correction sums over every triple of dividends (some 55 ns
// each): the count whose cube stays within half the grid methods' minute.
long long most_dividends() {
  return static_cast<long long>(std::cbrt(QUORVEL_GRID_MAX_WORK / 2.0));
}

}  // namespace

// Prices the call around the strike Kt and gets the delta from a separate expansion around Kmu, so
// a change to one leaves the other untouched. tau and sigma must be positive, since both divide
// below, and each dividend time must lie in [0, tau]. With no dividends the loops are skipped and
// the plain Black-Scholes values remain.
int etore_gobet_call(double S0, double K, double tau, double r, double sigma,
                     const std::vector<BsdisdivDividend> &dividends, double *price, double *delta) {
  const int n = static_cast<int>(dividends.size());
  const double s2 = sigma * sigma, sqt = std::sqrt(tau), sst = sigma * sqt;
  const double disc = std::exp(-r * tau), c = 1.0 / sst;
  std::vector<double> t(n), delta_i(n), mu(n);
  double Delta = 0.0, Kmu = K;
  for (int i = 0; i < n; i++) {
    t[i] = dividends[i].t;
    // Two compounded amounts per dividend: with D = 2, t = 0.5, tau = 1, r = 0.04 and sigma = 0.2,
    // delta_i is 2 exp(0.02) = 2.040 for the price and mu is 2 exp(0.04) = 2.082 for the delta.
    delta_i[i] = dividends[i].D * std::exp(r * (tau - t[i]));
    mu[i] = dividends[i].D * std::exp((r + s2) * (tau - t[i]));
    Delta += delta_i[i];
    Kmu += mu[i];
  }
  const double Kt = K + Delta;
  const auto d = [&](double x, double strike) {
    return std::log(x / strike) / sst + r * sqt / sigma - sst / 2.0;
  };
  const auto g = [&](double x) {
    const double dx = d(x, Kt);
    return std::exp(-dx * dx / 2.0);
  };
  // B * h(x) is the derivative of A * g(x) with respect to the strike at Kt, and A * g(x) is the
  // discounted lognormal density at Kt for a start from x. Second-order terms use the first,
  // third-order terms the second.
  const auto h = [&](double x) { return (c * d(x, Kt) - 1.0) * g(x); };
  const double A = disc / (Kt * sigma * 2.5066282746310002 * sqt), B = A / Kt;

  double p = kova_bs_call(S0, Kt, tau, r, 0.0, sigma);
  const double N0 = kova_cdfnor(d(S0, Kt));
  for (int i = 0; i < n; i++) {
    const double xi = S0 * std::exp(s2 * (tau - t[i]));
    // Kt already charges the dividend as if it were paid at maturity; the N0 part takes that
    // charge back and the part at xi puts in the one for its real date. At t = tau, xi equals S0
    // and the two cancel.
    p += delta_i[i] * disc * (N0 - kova_cdfnor(d(xi, Kt)));
    // The loops run over ordered pairs and triples, so the divisors 2 and 6 offset the repeated
    // orderings.
    for (int j = 0; j < n; j++) {
      const double mij = std::fmax(t[i], t[j]);
      const double xij = S0 * std::exp(s2 * (2 * tau - t[i] - t[j]));
      p += (delta_i[i] * delta_i[j] / 2.0) * std::exp(s2 * (tau - mij)) * A * g(xij);
      for (int k = 0; k < n; k++) {
        const double mik = std::fmax(t[i], t[k]), mjk = std::fmax(t[j], t[k]);
        const double xijk = S0 * std::exp(s2 * (3 * tau - t[i] - t[j] - t[k]));
        p += (delta_i[i] * delta_i[j] * delta_i[k] / 6.0) *
             std::exp(s2 * (3 * tau - mij - mik - mjk)) * B * h(xijk);
      }
      p -= (Delta * delta_i[i] * delta_i[j] / 2.0) * std::exp(s2 * (tau - mij)) * B * h(xij);
    }
    p -= Delta * delta_i[i] * A * g(xi);
    p += (Delta * Delta * delta_i[i] / 2.0) * B * h(xi);
  }
  // These close the expansion in Delta. If every dividend falls at maturity, the second-order
  // weights are 1/2 - 1 + 1/2 = 0 and the third-order ones 1/6 - 1/2 + 1/2 - 1/6 = 0, leaving
  // exactly the call struck at Kt.
  p += (Delta * Delta / 2.0) * A * g(S0);
  p -= (Delta * Delta * Delta / 6.0) * B * h(S0);

  double price0, delta0;
  kova_cf_call_bs(S0, Kmu, tau, r, 0.0, sigma, &price0, &delta0);
  // The delta is corrected to first order only, and the correction also vanishes for a dividend at
  // maturity.
  double dl = delta0;
  for (int i = 0; i < n; i++) {
    const double xi = S0 * std::exp(s2 * (tau - t[i]));
    dl += mu[i] * (kova_normal_density(d(S0, Kmu)) * disc / (sigma * S0 * sqt) -
                   kova_normal_density(d(xi, Kmu)) * disc / (xi * sigma * sqt));
  }
  *price = p;
  *delta = dl;
  return quorvel_finite({p, dl});
}

int CALC_BSDISDIV1D_STD_AP_EtoreGobet(void *Opt, void *Mod, PricingMethod *met) {
  BsdisdivStdInputs in;
  if (const int status = bsdisdiv1d_std_inputs(Opt, Mod, &in)) return status;
  // The count is taken before the date filter below, so dividends that will be dropped still count
  // towards the limit.
  if (const int st = quorvel_count_range_check(
          "AP_EtoreGobet", "Number of Discrete Dividends",
          static_cast<long long>(in.m.dividends.size()), 1, most_dividends(),
          "(the expansion's third-order term sums over every triple of dividends; more would "
          "take over a minute)");
      st != 0)
    return st;
  return quorvel_guard([&]() -> int {
    // A dividend before the current date was paid already; one after
    // maturity does not reach the payoff.
    std::vector<BsdisdivDividend> paid;
    for (const BsdisdivDividend &dv : in.m.dividends)
      if (dv.t >= 0.0 && dv.t <= in.T) paid.push_back(dv);
    double price, delta;
    const int status =
        etore_gobet_call(in.m.S, in.K(), in.T, in.m.r, in.m.sigma, paid, &price, &delta);
    // Parity uses dividends discounted to today, from the same filtered list as the call. With S =
    // K = 100, r = 0 and one dividend of 2, the put is the call plus 2.
    if (in.payoff->Compute == &Put) {
      double pv = 0.0;
      for (const BsdisdivDividend &dv : paid) pv += dv.D * std::exp(-in.m.r * dv.t);
      price = in.K() * std::exp(-in.m.r * in.T) - in.m.S + pv + price;
      delta -= 1.0;
    }
    // Both results are stored before the status is returned, so they are overwritten even when the
    // call reports an error.
    kResPrice(met->Res) = price;
    kResDelta(met->Res) = delta;
    return status != 0 ? status : quorvel_finite({price, delta});
  });
}

PricingMethod BSDISDIV1D_STD_AP_EtoreGobet =
    quorvel_method("AP_EtoreGobet", quorvel_no_params, CALC_BSDISDIV1D_STD_AP_EtoreGobet,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
