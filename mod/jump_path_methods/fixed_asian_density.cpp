// The shared driver of the fixed-strike Asian density-recursion methods of
// the jump models.
#include "mod/jump_path_methods/fixed_asian_density.h"
#include "common/record_init.h"

#include <vector>

#include "common/compute_guard.h"
#include "common/memory_budget.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

// Points of the kit's table of the one-step density.
constexpr long TABLE_POINTS = 65536;

}  // namespace

int fixed_asian_density_accepts(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

int fixed_asian_density_price(void *Opt, PricingMethod *met, double t0, double spot, double r,
                              double q, const std::function<int()> &law_check,
                              const FixedAsianDensityKit &kit) {
  const JumpPadOption o = jump_pad_option(Opt);
  const int N = kFixedAsianDensityDates(met->Par);
  const int n = kFixedAsianDensityPoints(met->Par);
  JumpPadSeason season;
  if (int err = jump_pad_season(o, t0, spot, &season)) return err;
  // law_check may be empty, and calling an empty std::function would throw.
  if (law_check)
    if (int err = law_check()) return err;
  if (N < 1 || n < 2) {
    Fprintf(0,
            "The numbers of monitoring dates and of integration points must be at least 1 and 2\n");
    return UNTREATED_CASE;
  }
  const double tau = o.maturity - t0;
  double price = 0, delta = 0;
  const int status = quorvel_guard([&]() {
    // Mind the names in the run given to the kit: its n is the number of dates N, its Mq the
    // number of points n, and its N the table size. The kit gets r - q as its only rate, while r
    // and q go separately to jump_pad_fixed_asian.
    return jump_pad_fixed_asian(
        o, season, {N, tau, r, q},
        [&](double *c, double *dc) {
          // Reserves room for both vectors before they are allocated; n = 5000 needs 80000 bytes
          // with 8-byte doubles, and 2LL keeps the count out of int arithmetic.
          quorvel_reserve(quorvel_bytes(2LL * n, sizeof(double)));
          std::vector<double> nodes(n), density(n);
          int kit_status = 0;
          *c = kit({.n = N,
                    .Mq = n,
                    .N = TABLE_POINTS,
                    .S0 = season.S,
                    .K = season.K,
                    .T = tau,
                    .r = r - q,
                    .nodes = nodes.data(),
                    .density = density.data(),
                    .delta = dc,
                    .status = &kit_status});
          // The kit's return value is the call price, so its failure has to travel through
          // kit_status.
          return kit_status;
        },
        &price, &delta);
  });
  // On failure the results of met are not touched; a price that is not finite, by contrast, is
  // written first and then reported by the returned error.
  if (status != 0) return status;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  const int err = quorvel_finite({price, delta});
  if (err != 0)
    Fprintf(0,
            "%s: the price or delta is not finite: the density of one period's return overflows "
            "at these model parameters (a very large jump intensity or variance); lower them, or "
            "price the Asian option by Monte Carlo\n",
            met->Name);
  return err;
}
