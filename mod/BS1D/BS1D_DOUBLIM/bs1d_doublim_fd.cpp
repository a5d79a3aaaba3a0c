// Double-barrier finite differences: grid between the two limits, theta
// scheme, the three solvers (projected over-relaxation, elimination,
// Cryer's complementarity algorithm) and the read-off of price and delta.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"
#include "common/param_binder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"
#include "mod/BS1D/bs1d_barrier_fd.h"
#include "mod/BS1D/bs1d_log_grid.h"

double bs1d_doublim_vanilla(const Bs1dDoublimInputs &in, double level, double tau) {
  if (tau <= 0) return in.payoff->Compute(in.payoff->Par, level);
  return BS1D_DOUBLIM_Boundary_lib(in.payoff, level, tau, in.r, in.q, in.sigma);
}

namespace {

// Lower-limit, upper-limit and rebate values read at time 0.
struct Limits {
  double lo, up, rebate;
};

Limits limits_at_zero(const Bs1dDoublimInputs &in) {
  return {in.lower->Compute(in.lower->Par, 0), in.upper->Compute(in.upper->Par, 0),
          in.rebate->Compute(in.rebate->Par, 0)};
}

int fd(const Bs1dDoublimInputs &in, const Bs1dDoublimFdScheme &scheme, const Bs1dLimFdSizes &sizes,
       double *price, double *delta, int *capped) {
  const Bs1dDoublimFdSolver solver = scheme.solver;
  const bool knock_in = scheme.knock_in, american = scheme.american;
  const char *method = scheme.method;
  const int N = sizes.N, M = sizes.M;
  const double theta = sizes.theta, omega = sizes.omega, eps = sizes.eps;
  *capped = 0;
  const Limits lim = limits_at_zero(in);
  const double Lo = lim.lo, Up = lim.up, Rb = lim.rebate, s = in.S, T = in.T;
  if (!(in.sigma > 0 && T > 0 && s > 0 && Lo > 0) || !std::isfinite(s * Up * in.sigma * T)) {
    Fprintf(0,
            "The double-barrier grid needs a positive, finite spot (%g), lower limit (%g), upper "
            "limit (%g), volatility (%g) and maturity (%g)\n",
            s, Lo, Up, in.sigma, T);
    return COMPUTATION_FAILED;
  }
  if (s < Lo || s > Up) {
    Fprintf(0, "The spot %g lies outside the limits [%g, %g]: no double-barrier grid\n", s, Lo, Up);
    return COMPUTATION_FAILED;
  }
  const bool cryer = solver == BS1D_DOUBLIM_FD_CRYER;
  const int J = cryer ? N : N + 1;  // intervals
  if (J < 2 || M < 1) return STEP_NUMBER_TOO_SMALL;
  const double th = cryer ? 1.0 : theta, dt = T / M;
  const bool activated = knock_in && american;  // American vanilla on the limits
  const double x0 = std::log(Lo), xJ = std::log(Up), h = (xJ - x0) / J;
  if (method && h > 0) {
    const Bs1dBarrierGridLaw law{in.sigma, T, in.r, in.q, xJ - x0, true, !knock_in && !american};
    if (const int e = bs1d_barrier_fd_sizes_check(method, law, N, J - N, M, th)) return e;
  }
  // American vanilla grid: step h (the limits' gap over J), half-width the
  // usual far margin.
  const double mu = in.r - in.q - in.sigma * in.sigma / 2;
  const double margin = std::fabs(mu) * T + BS1D_LIM_FD_MARGIN * in.sigma * std::sqrt(T);
  const double hv = h > 0 ? h : margin / 50;
  long long words = 12LL * (J + 1) + 2LL * (M + 1);
  if (activated) words += 24LL * (static_cast<long long>(std::ceil(margin / hv)) + 3);
  if (const int e = bs1d_fd_budget(words, 1)) return e;
  return quorvel_guard([&]() -> int {
    std::vector<double> amv_lo, amv_up;
    if (activated) {
      Bs1dLimInputs li{};
      li.S = s;
      li.sigma = in.sigma;
      li.r = in.r;
      li.q = in.q;
      li.tau = T;
      li.payoff = in.payoff;
      li.K = in.K();
      amv_lo = bs1d_lim_american_vanilla(li, Lo, hv, margin, M, dt, th, true);
      amv_up = Up == Lo ? amv_lo : bs1d_lim_american_vanilla(li, Up, hv, margin, M, dt, th, true);
    }
    // Values of the limit nodes with the remaining time j dt (an American
    // knock-out is exercised just before a limit is reached).
    const double out_lo = bs1d_knock_out_limit_value(in.payoff, american, Lo, Rb);
    const double out_up = bs1d_knock_out_limit_value(in.payoff, american, Up, Rb);
    auto limit_value = [&](bool upper, int j) {
      if (!knock_in) return upper ? out_up : out_lo;
      if (activated) return upper ? amv_up[j] : amv_lo[j];
      return bs1d_doublim_vanilla(in, upper ? Up : Lo, j * dt);
    };
    if (!(h > 0)) {  // both limits on the spot: knocked out (or in) at once
      const double p = knock_in ? limit_value(false, M) : Rb;
      if (const int e = quorvel_finite({p})) return e;
      *price = p;
      *delta = 0;
      return 0;
    }
    const Bs1dBarrierRows t = bs1d_barrier_theta_rows(in.r, in.q, in.sigma, h, dt, th, true);
    std::vector<double> S(J + 1), g(J + 1), V(J + 1), b(J - 1);
    for (int i = 0; i <= J; i++) {
      S[i] = std::exp(x0 + i * h);
      g[i] = in.payoff->Compute(in.payoff->Par, S[i]);
    }
    S[0] = Lo;
    S[J] = Up;
    if (knock_in) {
      std::fill(V.begin(), V.end(), Rb);
    } else {
      V = g;
    }
    V[0] = limit_value(false, 0);
    V[J] = limit_value(true, 0);
    // Knock-outs are held above the payoff when American; a knock-in is
    // not exercisable before it is activated.
    const bool project = american && !knock_in;
    auto explicit_part = [&] { bs1d_barrier_explicit_part(t, V, J, b); };
    auto set_limits = [&](int j) {
      V[0] = limit_value(false, j);
      V[J] = limit_value(true, j);
    };

    if (solver == BS1D_DOUBLIM_FD_GAUSS) {
      Bs1dBarrierElimination elim(t, J);
      for (int j = 1; j <= M; j++) {
        explicit_part();
        set_limits(j);
        elim.solve(t, b, V);
        if (project)
          for (int i = 1; i <= J - 1; i++) V[i] = std::max(V[i], g[i]);
      }
    } else if (solver == BS1D_DOUBLIM_FD_PSOR) {
      for (int j = 1; j <= M; j++) {
        explicit_part();
        set_limits(j);
        if (bs1d_barrier_psor_step(t, b, g, V, J, omega, eps, project, BS1D_FD_MAX_SWEEPS))
          (*capped)++;
      }
    } else {
      // Cryer: the excess x = V - o over an obstacle o, the payoff for a
      // knock-out, a constant below every value a knock-in can take.
      std::vector<double> o = g;
      if (knock_in) {
        const double floor_value = std::min(0.0, Rb) * std::max(1.0, std::exp(-in.r * T)) - 1;
        std::fill(o.begin(), o.end(), floor_value);
      }
      Bs1dBarrierCryer lcp(J, t, o);
      for (int j = 1; j <= M; j++) {
        explicit_part();
        set_limits(j);
        if (lcp.solve(t, b, o, V, j == 1) != 0) return MEMORY_ALLOCATION_FAILURE;
      }
    }

    // Read-off: linear in S between the two nodes around the spot; the
    // delta forward next to the lower limit, centred elsewhere, and
    // whatever form stays inside the grid next to the upper limit.
    const Bs1dLogGrid grid{S.data(), V.data(), J, x0, xJ, h};
    // A spot on a limit is knocked out at once (the rebate) or in at once.
    const double p = s <= Lo   ? (knock_in ? V[0] : Rb)
                     : s >= Up ? (knock_in ? V[J] : Rb)
                               : bs1d_log_grid_value(grid, s);
    const int k = static_cast<int>(std::clamp(std::floor((std::log(s) - x0) / h), 0.0, double(J)));
    const Bs1dDeltaForm forms[] = {k < (cryer ? 2 : 1) ? BS1D_DELTA_FORWARD : BS1D_DELTA_CENTRED,
                                   BS1D_DELTA_CENTRED, BS1D_DELTA_BACKWARD, BS1D_DELTA_FORWARD};
    const double dlt = bs1d_log_grid_delta(grid, s, p, forms, 4);
    if (const int e = quorvel_finite({p, dlt})) return e;
    *price = p;
    *delta = dlt;
    return 0;
  });
}

}  // namespace

int bs1d_doublim_fd(const Bs1dDoublimInputs &in, const Bs1dDoublimFdScheme &scheme,
                    const Bs1dLimFdSizes &sizes, double *price, double *delta, int *capped) {
  return fd(in, scheme, sizes, price, delta, capped);
}

int bs1d_doublim_fd_psor_method(void *Opt, void *Mod, PricingMethod *met, bool knock_in,
                                const char *name) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  int capped = 0;
  const int e = bs1d_doublim_fd(in, {BS1D_DOUBLIM_FD_PSOR, knock_in, true, name},
                                bs1d_barrier_fd_psor_sizes(met->Par), &kResPrice(met->Res),
                                &kResDelta(met->Res), &capped);
  bs1d_fd_report_cap(name, BS1D_FD_MAX_SWEEPS, capped);
  return e;
}

int bs1d_doublim_fd_cryer_method(void *Opt, void *Mod, PricingMethod *met, bool knock_in) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  int capped = 0;
  return bs1d_doublim_fd(in, {BS1D_DOUBLIM_FD_CRYER, knock_in, true, met->Name},
                         bs1d_barrier_fd_cryer_sizes(met->Par), &kResPrice(met->Res),
                         &kResDelta(met->Res), &capped);
}

int bs1d_doublim_fd_gauss_method(void *Opt, void *Mod, PricingMethod *met, bool knock_in) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  int capped = 0;
  return bs1d_doublim_fd(in, {BS1D_DOUBLIM_FD_GAUSS, knock_in, in.american != 0, met->Name},
                         bs1d_barrier_fd_gauss_sizes(met->Par), &kResPrice(met->Res),
                         &kResDelta(met->Res), &capped);
}

int bs1d_doublim_fd_check_american(const Option *opt, bool knock_in, bool refuse_two_step) {
  const VAR *o = opt->OptionParams;
  if (kDoublimParisian(o) != 0) return 1;
  if (refuse_two_step && kDoublimTwoStep(o) != 0) return 1;
  const char *call = knock_in ? "DoubleCallInAmer" : "DoubleCallOutAmer";
  const char *put = knock_in ? "DoublePutInAmer" : "DoublePutOutAmer";
  return std::strcmp(opt->Name, call) == 0 || std::strcmp(opt->Name, put) == 0 ? 0 : 1;
}

int bs1d_doublim_fd_check_in_flag(const Option *opt, int in) {
  const VAR *o = opt->OptionParams;
  return kDoublimTwoStep(o) == 0 && kDoublimParisian(o) == 0 && kDoublimIn(o) == in ? 0 : 1;
}
