// Single-barrier finite differences: grid, theta scheme, the three solvers
// (projected over-relaxation, elimination, Cryer's complementarity
// algorithm) and the read-off of price and delta.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"
#include "common/param_binder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"
#include "mod/BS1D/bs1d_barrier_fd.h"
#include "mod/BS1D/bs1d_log_grid.h"

// The absolute drift widens the grid whichever way the log-spot drifts. With r = 0.1, q = 0, sigma
// = 0.2 and tau = 1, mu is 0.08 and the margin 0.08 + 0.803 = 0.883.
double bs1d_lim_far_margin(const Bs1dLimInputs &in) {
  const double mu = in.r - in.q - in.sigma * in.sigma / 2;
  return std::fabs(mu) * in.tau + BS1D_LIM_FD_MARGIN * in.sigma * std::sqrt(in.tau);
}

namespace {

Bs1dBarrierRows theta_rows(const Bs1dLimInputs &in, double h, double dt, double theta, bool raise) {
  return bs1d_barrier_theta_rows(in.r, in.q, in.sigma, h, dt, theta, raise);
}

}  // namespace

std::vector<double> bs1d_lim_american_vanilla(const Bs1dLimInputs &in, double level, double h,
                                              double margin, int M, double dt, double theta,
                                              bool raise) {
  // Rounding up keeps the step hv no larger than h while putting the level exactly on the middle
  // node P. A margin of 0.883 with h = 0.05 gives P = 18, n = 36 and hv = 0.049.
  const int P = std::max(2, static_cast<int>(std::ceil(margin / h)));
  const int n = 2 * P;
  const double hv = margin / P, x0 = std::log(level) - margin;
  const Bs1dBarrierRows t = theta_rows(in, hv, dt, theta, raise);
  std::vector<double> g(n + 1), V(n + 1), b(n - 1), out(M + 1);
  for (int i = 0; i <= n; i++) g[i] = in.payoff->Compute(in.payoff->Par, std::exp(x0 + i * hv));
  // The exponential of a logarithm need not return the level exactly, so the middle node's payoff
  // is taken at the level itself.
  g[P] = in.payoff->Compute(in.payoff->Par, level);
  V = g;
  out[0] = g[P];
  Bs1dBarrierCryer lcp(n, t, g);
  for (int j = 1; j <= M; j++) {
    bs1d_barrier_explicit_part(t, V, n, b);
    // The returned vector has no room for an error code, so a failed step leaves as an exception.
    if (lcp.solve(t, b, g, V, j == 1) != 0) throw std::bad_alloc();
    // Entry j is the value with j dt left to run, so fd can index the result by its own time step;
    // both marches must share M and dt.
    out[j] = V[P];
  }
  return out;
}

namespace {

int fd(const Bs1dLimInputs &in, const Bs1dLimFdScheme &sc, const Bs1dLimFdSizes &sizes,
       double *price, double *delta, int *capped) {
  const int N = sizes.N, M = sizes.M;
  const double theta = sizes.theta, omega = sizes.omega, eps = sizes.eps;
  *capped = 0;
  // Written as a negated conjunction, the test also rejects NaN, for which every comparison is
  // false.
  if (!(in.sigma > 0 && in.tau > 0 && in.S > 0 && in.L > 0) || !std::isfinite(in.S * in.L) ||
      !std::isfinite(in.sigma * in.tau)) {
    Fprintf(0,
            "The barrier grid needs a positive, finite spot (%g), limit (%g), volatility (%g) and "
            "time to maturity (%g)\n",
            in.S, in.L, in.sigma, in.tau);
    return COMPUTATION_FAILED;
  }
  // A spot exactly on the limit passes here and is settled at the read-off.
  if (sc.up ? in.S > in.L : in.S < in.L) {
    Fprintf(0, "The spot %g is already beyond the limit %g: no barrier grid\n", in.S, in.L);
    return COMPUTATION_FAILED;
  }
  const bool cryer = sc.solver == BS1D_LIM_FD_CRYER;
  // The nodes run from 0 to J: N = 100 gives 101 intervals, or 100 for Cryer's algorithm.
  const int J = cryer ? N : N + 1;  // intervals
  if (J < 2 || M < 1) return STEP_NUMBER_TOO_SMALL;
  const double th = cryer ? 1.0 : theta;
  const double margin = bs1d_lim_far_margin(in);
  // The limit is an end node of the grid, whereas the spot generally falls between two nodes. For
  // a down limit of 90, a spot of 100 and a margin of 0.883, the span is 0.105 + 0.883 = 0.988, so
  // 101 intervals have a step of about 0.00979.
  const double x0 = sc.up ? std::log(in.S) - margin : std::log(in.L);
  const double xJ = sc.up ? std::log(in.L) : std::log(in.S) + margin;
  const double h = (xJ - x0) / J;
  // The rates were not tested above; a non-finite r or q shows up here through the margin.
  if (!(h > 0) || !std::isfinite(h)) {
    Fprintf(0, "The barrier grid's step %g is not positive and finite\n", h);
    return COMPUTATION_FAILED;
  }
  if (sc.method) {
    const Bs1dBarrierGridLaw law{in.sigma, in.tau, in.r, in.q, xJ - x0, false, false};
    if (const int e = bs1d_barrier_fd_sizes_check(sc.method, law, N, J - N, M, th)) return e;
  }
  const double dt = in.tau / M;
  const bool vanilla_american = sc.knock_in && sc.american;
  // The count is made in 64 bits and tested before any vector is allocated. The second term covers
  // the separate vanilla grid, which has about 2 margin / h nodes.
  long long words = 12LL * (J + 1) + (M + 1);
  if (vanilla_american) words += 12LL * (2 * static_cast<long long>(std::ceil(margin / h)) + 5);
  if (const int e = bs1d_fd_budget(words, 1)) return e;
  return quorvel_guard([&]() -> int {
    const Bs1dBarrierRows t = theta_rows(in, h, dt, th, sc.raise_diffusion);
    std::vector<double> S(J + 1), g(J + 1), V(J + 1), b(J - 1);
    for (int i = 0; i <= J; i++) {
      S[i] = std::exp(x0 + i * h);
      g[i] = in.payoff->Compute(in.payoff->Par, S[i]);
    }
    // Index of the limit node: the top of the grid for an up limit, the bottom for a down one.
    const int lim = sc.up ? J : 0;
    std::vector<double> amv;
    if (vanilla_american)
      amv = bs1d_lim_american_vanilla(in, in.L, h, margin, M, dt, th, sc.raise_diffusion);
    // An American knock-out is exercised just before the limit is reached:
    // its limit node holds the larger of the rebate and the payoff there.
    const double out_value = bs1d_knock_out_limit_value(in.payoff, sc.american, in.L, in.R);
    // Time runs backwards from maturity, so j dt is the time remaining at step j. A knock-out's
    // limit value is constant, while a knock-in's is the vanilla option it turns into.
    auto limit_value = [&](int j) {
      if (!sc.knock_in) return out_value;
      return vanilla_american ? amv[j] : bs1d_lim_vanilla(in, in.L, j * dt);
    };
    // Maturity values and the far node.
    if (sc.knock_in) {
      // At maturity a knock-in that was never activated pays the rebate whatever the spot; only
      // the limit node counts as activated and holds the payoff.
      std::fill(V.begin(), V.end(), in.R);
      V[lim] = bs1d_lim_vanilla(in, in.L, 0);
    } else {
      V = g;
      V[lim] = out_value;
    }
    // Knock-outs are held above the payoff when American; a knock-in is
    // not exercisable before it is activated (Cryer's algorithm keeps it
    // above 0, which a value of a nonnegative claim never crosses).
    const bool project = sc.american && !sc.knock_in;
    // Only the Cryer branch reads this vector. Over-relaxation gets g together with the project
    // flag, and elimination takes the maximum itself.
    std::vector<double> obstacle = g;
    if (sc.knock_in) std::fill(obstacle.begin(), obstacle.end(), 0.0);

    if (sc.solver == BS1D_LIM_FD_GAUSS) {
      Bs1dBarrierElimination elim(t, J);
      for (int j = 1; j <= M; j++) {
        // The explicit part needs the previous time level at every node, the limit included, so
        // V[lim] may be overwritten only afterwards; the implicit solve then uses the new limit
        // value.
        bs1d_barrier_explicit_part(t, V, J, b);
        V[lim] = limit_value(j);
        elim.solve(t, b, V);
        // Early exercise is applied after the linear solve, not within it as in the other two
        // solvers. The end nodes are left out, so the limit keeps its prescribed value.
        if (project)
          for (int i = 1; i <= J - 1; i++) V[i] = std::max(V[i], g[i]);
      }
    } else if (sc.solver == BS1D_LIM_FD_PSOR) {
      for (int j = 1; j <= M; j++) {
        bs1d_barrier_explicit_part(t, V, J, b);
        V[lim] = limit_value(j);
        // A step stopped at the sweep cap is counted and the march continues, whereas a failed
        // Cryer step ends the run.
        if (bs1d_barrier_psor_step(t, b, g, V, J, omega, eps, project, BS1D_FD_MAX_SWEEPS))
          (*capped)++;
      }
    } else {
      Bs1dBarrierCryer lcp(J, t, obstacle);
      for (int j = 1; j <= M; j++) {
        bs1d_barrier_explicit_part(t, V, J, b);
        V[lim] = limit_value(j);
        if (const int e = lcp.solve(t, b, obstacle, V, j == 1)) return e;
      }
    }

    // Read-off: linear in S between the two nodes around the spot.
    const Bs1dLogGrid grid{S.data(), V.data(), J, x0, xJ, h};
    const double ls = std::log(in.S), s = in.S;
    const bool on_limit = sc.up ? s >= in.L : s <= in.L;
    // A spot on the limit is knocked out at once (the rebate) or in at once.
    const double p = on_limit ? (sc.knock_in ? V[lim] : in.R) : bs1d_log_grid_value(grid, s);
    // Left node of the interval holding the spot: with the step 0.00979 above, 0.105 / 0.00979 =
    // 10.8 gives k = 10. Clamping before the cast absorbs rounding at the ends.
    const int k = static_cast<int>(std::clamp(std::floor((ls - x0) / h), 0.0, double(J)));
    double d;
    if (sc.delta == BS1D_LIM_FD_DELTA_NODES) {
      if (on_limit) {
        d = (V[J] - V[J - 1]) / (s * h);
      } else {
        // Keeps both neighbours inside the grid: k = 0 becomes 1 and reads nodes 0 and 2. The
        // divisor contains s because dV/dS = (dV/dx) / S on a log grid.
        const int kk = std::clamp(k, 1, J - 1);
        d = (V[kk + 1] - V[kk - 1]) / (2 * s * h);
      }
    } else {
      Bs1dDeltaForm want;
      // Near a down limit the forward form looks away from the limit, over the first interval, or
      // the first two for Cryer. A spot on that limit has k = 0 and is covered too.
      if (!sc.up)
        want = k < (cryer ? 2 : 1) ? BS1D_DELTA_FORWARD : BS1D_DELTA_CENTRED;
      else
        want = on_limit ? BS1D_DELTA_BACKWARD : BS1D_DELTA_CENTRED;
      // Near the ends of a short grid fall back to a form inside it.
      const Bs1dDeltaForm forms[] = {want, BS1D_DELTA_CENTRED, BS1D_DELTA_FORWARD,
                                     BS1D_DELTA_BACKWARD};
      d = bs1d_log_grid_delta(grid, s, p, forms, 4);
    }
    // Checked before the outputs are written, so a non-finite result leaves them untouched.
    if (const int e = quorvel_finite({p, d})) return e;
    *price = p;
    *delta = d;
    return 0;
  });
}

}  // namespace

int bs1d_lim_fd(const Bs1dLimInputs &in, const Bs1dLimFdScheme &scheme, const Bs1dLimFdSizes &sizes,
                double *price, double *delta, int *capped) {
  return fd(in, scheme, sizes, price, delta, capped);
}

// The name serves both the size check and the report of capped steps. The report also follows a
// failed run, which works because fd zeroes the counter before its first check.
int bs1d_lim_fd_psor_method(void *Opt, void *Mod, PricingMethod *met, bool up, bool knock_in,
                            Bs1dLimFdDelta delta, const char *name) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  const Bs1dLimFdScheme sc{BS1D_LIM_FD_PSOR, up, knock_in, true, true, delta, name};
  int capped = 0;
  const int e = bs1d_lim_fd(in, sc, bs1d_barrier_fd_psor_sizes(met->Par), &kResPrice(met->Res),
                            &kResDelta(met->Res), &capped);
  bs1d_fd_report_cap(name, BS1D_FD_MAX_SWEEPS, capped);
  return e;
}

int bs1d_lim_fd_cryer_method(void *Opt, void *Mod, PricingMethod *met, bool up, bool knock_in) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  // The two literal flags are american and raise_diffusion, so the option's own exercise flag is
  // not consulted.
  const Bs1dLimFdScheme sc{BS1D_LIM_FD_CRYER,         up,       knock_in, true, true,
                           BS1D_LIM_FD_DELTA_CENTRED, met->Name};
  int capped = 0;
  return bs1d_lim_fd(in, sc, bs1d_barrier_fd_cryer_sizes(met->Par), &kResPrice(met->Res),
                     &kResDelta(met->Res), &capped);
}

int bs1d_lim_fd_gauss_method(void *Opt, void *Mod, PricingMethod *met, bool up, bool knock_in,
                             bool raise_diffusion) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  // Here the exercise flag comes from the option. The capped counter is only a required argument,
  // since elimination does no sweeps.
  const Bs1dLimFdScheme sc{
      BS1D_LIM_FD_GAUSS,         up,       knock_in, in.american != 0, raise_diffusion,
      BS1D_LIM_FD_DELTA_CENTRED, met->Name};
  int capped = 0;
  return bs1d_lim_fd(in, sc, bs1d_barrier_fd_gauss_sizes(met->Par), &kResPrice(met->Res),
                     &kResDelta(met->Res), &capped);
}
