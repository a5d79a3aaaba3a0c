// Grid rules and the single solver call of the explicit-implicit PIDE
// methods of the jump models.
#include "common/math/levy_pide/pide_family.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "common/size_limits.h"

namespace {

constexpr double kLog2 = 0.69314718055994531;
constexpr double kLog2Over3 = -0.40546510810816444;

// With r = 0.05, T = 1 and m2 = 0.04 this gives 0.05 + 0.693 + 0.6 = 1.343; the cap of 30 keeps
// exp(x) representable and the node count bounded for extreme rates.
double upper_end(double r, double T, double m2) {
  return std::fmin(30.0, r * T + kLog2 + 3.0 * std::sqrt(m2 * T));
}
double lower_end(double T, double m1, double m2) {
  return std::fmax(-30.0, m1 * T + kLog2Over3 - 3.0 * std::sqrt(m2 * T));
}

// A node count as an int: ceil(x), 0 when x is not a finite count that fits.
int node_count(double x) {
  const double c = std::ceil(x);
  // The negated range test also catches NaN, which fails both comparisons. The grid builders read
  // the resulting 0 as too few nodes and refuse, so the cast below only sees values an int can
  // hold.
  if (!(c >= 0.0 && c < static_cast<double>(INT_MAX))) return 0;
  return static_cast<int>(c);
}

int refuse_grid() {
  Fprintf(2, "The log-price grid cannot hold the spot inside (check the rates and maturity)\n");
  return UNTREATED_CASE;
}

}  // namespace

double pide_resolving_step(const Levy_measure &measure, double T) {
  // With var_rate 0.04, T = 1 and jump_scale 0.1 the bounds are 0.04 and 0.02, so 0.02 wins. An
  // infinite jump_scale drops out of the minimum and leaves the standard deviation alone to
  // decide.
  return std::fmin(std::sqrt(measure.var_rate * T) / 5.0, 0.2 * measure.jump_scale);
}

int pide_step_check(const char *method, const Levy_measure &measure, double h0, double h,
                    double T) {
  const double most = pide_resolving_step(measure, T);
  // The test is on h, the step really used, while the refusal below quotes h0, the value the user
  // entered.
  if (h <= most) return 0;
  char rule[400], jumps[80] = "";
  // For an infinite jump_scale the string stays empty, so the message names only the bound that
  // applied.
  if (std::isfinite(measure.jump_scale))
    std::snprintf(jumps, sizeof jumps, " and a fifth of the size of a typical jump (%.4g)",
                  measure.jump_scale);
  std::snprintf(rule, sizeof rule,
                "it takes values above 0 and up to %.4g here: a fifth of the log-return's "
                "standard deviation over the maturity (%.4g)%s; a coarser grid does not "
                "resolve the law",
                most, std::sqrt(measure.var_rate * T), jumps);
  return quorvel_refuse_param(method, "Space Discretization Step", h0, rule);
}

int pide_barrier_step(double l, double h0, double *h) {
  if (!std::isfinite(l) || l == 0.0 || !(h0 > 0.0)) return UNTREATED_CASE;
  const double a = std::fabs(l);
  // Rounding the count up can only shrink the step, so h exceeds neither h0 nor |l|/2. For l =
  // -0.25 and h0 = 0.1, 2.5 becomes 3 steps and h = 0.0833; for l = -0.05 the |l|/2 term gives 2
  // steps of 0.025.
  const double steps = std::ceil(a / std::fmin(a / 2.0, h0));
  if (!(steps >= 2.0) || !std::isfinite(steps)) return UNTREATED_CASE;
  *h = a / steps;
  return 0;
}

int pide_down_out_grid(double l, double h, double r, double T, double m2, PideFamilyGrid *g) {
  const double U = upper_end(r, T, m2);
  // With l = -0.25, h = 0.0833 and U = 1.343 the quotient 19.1 rounds up to 20 nodes, which puts
  // xr at 1.417, just past U.
  const int n = node_count((U - l) / h);
  if (n < 3) return refuse_grid();
  const double xl = l + h, xr = l + n * h;
  // A step from pide_barrier_step leaves xl at or below l/2, hence negative; xr fails when a
  // strongly negative r T pulls U down to the spot or below.
  if (!(xl < 0.0 && xr > 0.0)) return refuse_grid();
  *g = {h, xl, xr, n};
  return 0;
}

int pide_up_out_grid(double l, double h, double T, double m1, double m2, PideFamilyGrid *g) {
  const double D = lower_end(T, m1, m2);
  const int n = node_count((l - D) / h);
  if (n < 3) return refuse_grid();
  // Mirror image of the down-and-out case: nodes are counted down from the barrier, so xr lies
  // exactly one step under it and the rounding falls on the far end xl.
  const double xl = l - n * h, xr = l - h;
  if (!(xl < 0.0 && xr > 0.0)) return refuse_grid();
  *g = {h, xl, xr, n};
  return 0;
}

int pide_standard_grid(double h0, double r, double T, double m1, double m2, PideFamilyGrid *g) {
  const double D = lower_end(T, m1, m2), U = upper_end(r, T, m2);
  // Each side is rounded outwards separately, which keeps the spot on a multiple of h0 from both
  // ends. An end on the wrong side of the spot yields a count of 0 and is refused below.
  const int nl = node_count(-D / h0), nr = node_count(U / h0);
  // Both ends strictly away from the spot, and a total that fits an int.
  if (nl < 1 || nr < 1 || nl > INT_MAX - nr || nl + nr < 3) return refuse_grid();
  *g = {h0, -nl * h0, nr * h0, nl + nr};
  return 0;
}

// The order matters: the barrier fixes the step, the measure is tabulated for that step, and the
// grid is then sized from the measure's rates. Apart from the immediate knock-outs, price and
// delta are written only once the solver has succeeded with finite results.
int pide_family_price(const PideFamilyRequest &req, const PideMeasureFactory &make_measure,
                      double *price, double *delta, PideFamilyGrid *grid) {
  if (!(req.h0 > 0.0) || !(req.T > 0.0) || !(req.S0 > 0.0)) {
    Fprintf(2, "The space step, the time to maturity and the spot must be positive\n");
    return UNTREATED_CASE;
  }
  double h = req.h0;
  double l = 0.0;
  const bool up = req.barrier_kind == PideBarrier::UpOut,
             down = req.barrier_kind == PideBarrier::DownOut;
  if (up || down) {
    if (!(req.limit > 0.0)) {
      Fprintf(2, "The barrier must be positive\n");
      return UNTREATED_CASE;
    }
    // Log-prices are relative to the spot, so the sign of l tells which side of it the barrier is
    // on.
    l = std::log(req.limit / req.S0);
    if (l == 0.0) {
      // Knocked out at once.
      *price = req.rebate;
      *delta = 0.0;
      return quorvel_finite({*price});
    }
    // A barrier on the wrong side of the spot is knocked out as well.
    if ((down && l > 0.0) || (up && l < 0.0)) {
      *price = req.rebate;
      *delta = 0.0;
      return quorvel_finite({*price});
    }
    // From here h replaces h0 everywhere except in the refusal message.
    const int err = pide_barrier_step(l, req.h0, &h);
    if (err != 0) return err;
  }
  // The factory must receive the aligned h, not req.h0, because the weights are jump masses of
  // cells exactly one step wide.
  const std::unique_ptr<Levy_measure> measure = make_measure(h);
  if (!measure || measure->status != 0) return COMPUTATION_FAILED;
  const double m1 = measure->mean_rate, m2 = measure->var_rate;
  // The step (after its alignment on a barrier) must resolve the law.
  if (const int refused = pide_step_check(req.method, *measure, req.h0, h, req.T)) return refused;
  PideFamilyGrid g;
  int err;
  if (down)
    err = pide_down_out_grid(l, h, req.r, req.T, m2, &g);
  else if (up)
    err = pide_up_out_grid(l, h, req.T, m1, m2, &g);
  else
    err = pide_standard_grid(h, req.r, req.T, m1, m2, &g);
  if (err != 0) return err;
  // The grid is handed out before the solver runs, so the caller has it even when pricing then
  // fails; a knock-out returns earlier and leaves it unset.
  if (grid != nullptr) *grid = g;
  int status = 0;
  double p = 0.0, dl = 0.0;
  auto solver = req.centred ? price2c : price2;
  // steps is a minimum: pide_setup raises the number of time steps when the explicit jump part
  // would otherwise be unstable.
  const PideInputs in{.american = req.american,
                      .product = req.product,
                      .barrier = req.barrier_kind,
                      .r = req.r,
                      .divid = req.d,
                      .S0 = req.S0,
                      .K = req.K,
                      .rebate = req.rebate,
                      .Al = g.xl,
                      .Ar = g.xr,
                      .N = g.n,
                      .T = req.T,
                      .M = req.steps};
  // The solver sets its outputs to NaN before doing anything else, so it works on locals and the
  // caller's values survive a failure.
  solver(*measure, in, p, dl, &status);
  if (status != 0) return status;
  if (!std::isfinite(p) || !std::isfinite(dl)) {
    Fprintf(0, "The jump-diffusion PIDE gave a price or delta that is not finite (%g, %g) at "
               "these parameters\n",
            p, dl);
    return COMPUTATION_FAILED;
  }
  *price = p;
  *delta = dl;
  return 0;
}
