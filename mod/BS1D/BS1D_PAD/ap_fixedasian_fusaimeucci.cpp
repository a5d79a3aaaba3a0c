// Fixed-strike Asian option on the average of the current price and n
// equally spaced monitoring dates: Fusai and Meucci's density recursion on
// a quadrature grid, from the Levy-model kit.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/levy/discrete_asian.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum Param { MONITORING_DATES = 0, INTEGRATION_POINTS = 1 };

constexpr QuorvelVarList params =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 52),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 3000)});
constexpr auto kMonitoringDates =
    quorvel_param<int>(params, MONITORING_DATES, "Nb.of Monitoring Dates");
constexpr auto kIntegrationPoints =
    quorvel_param<int>(params, INTEGRATION_POINTS, "Nb.of Integration Points ");

constexpr long FFT_POINTS = 65536;

// The work of a run, in units of the density transform's Np^2 term (about
// 1.6e-7 s each): Np^2 for the transform and some 13 Np a monitoring date
// for the recursion. The defaults (52 dates, 3000 points) take about 3e7, a
// minute about 3.75e8.
constexpr double kMaxWork = 3.75e8;
double work(double n, double Np) { return Np * Np + 13.0 * n * Np; }

// Quadrature nodes of the log-return grid per standard deviation
// sigma sqrt(T / n) of one monitoring period's return, as a count: with
// 12 / (sigma sqrt(T / n)) nodes the recursion prices within 2% at
// volatilities 0.1 to 0.4 and maturities 0.25 to 3; fewer leave
// transition columns that hold more than their mass, and the n products
// blow up (1.5e14 at 30 nodes where the price is 6.9).
constexpr double kNodesPerScale = 12;

// E[average]/s_eff for the average of the current price and n dates.
double discrete_growth(int n, double b, double tau) {
  double sum = 1;
  for (int k = 1; k <= n; k++) sum += std::exp(b * k * tau / n);
  return sum / (n + 1);
}

int fusai_meucci(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta,
                 int n, int Np) {
  if (const int over = quorvel_check_budget(quorvel_bytes(2LL * Np, sizeof(double)))) return over;
  std::vector<double> nodes(Np), density(Np);
  // The kit drifts and discounts at its rate argument: given the carry
  // r - q it prices under the dividend-paying law, and exp(-q tau) turns its
  // discount into exp(-r tau).
  int status = 0;
  double d = 0;
  const double p = Asian_BS_FusaiMeucci({.n = n,
                                         .Mq = Np,
                                         .N = FFT_POINTS,
                                         .S0 = eff.s_eff,
                                         .K = eff.k_eff,
                                         .T = in.tau,
                                         .r = in.b,
                                         .nodes = nodes.data(),
                                         .density = density.data(),
                                         .delta = &d,
                                         .status = &status},
                                        in.sigma);
  if (status == COMPUTATION_FAILED)
    Fprintf(0,
            "AP_FixedAsian_FusaiMeucci: the law of the average over %d dates could not be "
            "resolved (its moments give no integration range); fewer monitoring dates\n",
            n);
  if (status != 0) return status;
  const double eq = std::exp(-in.q * in.tau);
  *price = eq * p;
  *delta = eq * d;
  // The put by parity on this discrete average.
  if (!in.fixed_call()) {
    const double D = std::exp(-in.r * in.tau);
    *price += eff.k_eff * D - eff.s_eff * D * discrete_growth(n, in.b, in.tau);
    *delta -= D * discrete_growth(n, in.b, in.tau);
  }
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_AP_FixedAsian_FusaiMeucci(void *Opt, void *Mod, PricingMethod *met) {
  const int n = kMonitoringDates(met->Par);
  const int Np = kIntegrationPoints(met->Par);
  const char *name = "AP_FixedAsian_FusaiMeucci";
  if (int err = quorvel_count_range_check(name, "Nb.of Monitoring Dates", n, 1,
                                          quorvel_count_within(kMaxWork, 13.0 * 2),
                                          "(more would take over a minute)"))
    return err;
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  const double period_scale = in.sigma * std::sqrt(in.tau / n);
  if (period_scale > 0) {
    char why[200];
    std::snprintf(why, sizeof why,
                  "(%g over one period's sigma sqrt(T/n) = %.4g resolves the recursion; more would "
                  "take over a minute)",
                  kNodesPerScale, period_scale);
    if (int err = quorvel_count_range_check(
            name, "Nb.of Integration Points ", Np,
            quorvel_grid_min_intervals(1.0, period_scale, kNodesPerScale, 2),
            static_cast<long long>(std::sqrt(kMaxWork)), why))
      return err;
  }
  if (int err = quorvel_count_range_check(name, "Nb.of Monitoring Dates", n, 1,
                                          quorvel_count_within(kMaxWork - 1.0 * Np * Np, 13.0 * Np),
                                          "(more would take over a minute with these integration "
                                          "points)"))
    return err;
  return bs1d_pad_fixed_asian_run(
      Opt, Mod, met,
      [n, Np](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
        return fusai_meucci(in, eff, p, d, n, Np);
      },
      false);
}

PricingMethod BS1D_PAD_AP_FixedAsian_FusaiMeucci =
    quorvel_method("AP_FixedAsian_FusaiMeucci", params, CALC_BS1D_PAD_AP_FixedAsian_FusaiMeucci,
                   quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init<params>);
