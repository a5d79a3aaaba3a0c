// Log-price grid and theta-scheme coefficients shared by the
// finite-difference methods of BS1D_STD.
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "common/date_check.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/lattice/payoff_nodes.h"
#include "common/size_limits.h"
#include "mod/BS1D/bs1d_log_grid.h"

int bs1d_fd_check_inputs(const char *method, const Bs1dInputs &in) {
  if (!(in.sigma > 0.0) || !std::isfinite(in.sigma))
    return quorvel_refuse_param(method, "Volatility", in.sigma,
                                "the grid takes a positive, finite volatility");
  if (!(in.S > 0.0) || !std::isfinite(in.S))
    return quorvel_refuse_param(method, "Spot", in.S,
                                "the log-price grid takes a positive, finite spot");
  // A time to maturity that is not positive, or infinite, is refused.
  if (date_past_maturity(0.0, in.T) || date_past_maturity(in.T, HUGE_VAL))
    return COMPUTATION_FAILED;  // reason printed by the callee
  if (!std::isfinite(in.r) || !std::isfinite(in.q)) {
    Fprintf(0, "%s: the interest rate (%g) and the dividend rate (%g) must be finite\n", method,
            in.r, in.q);
    return COMPUTATION_FAILED;
  }
  return 0;
}

double bs1d_fd_half_width(const Bs1dInputs &in) {
  const double mu = in.r - in.q - 0.5 * in.sigma * in.sigma;
  return std::fabs(in.T * mu) + BS1D_FD_WIDTH * in.sigma * std::sqrt(in.T);
}

double bs1d_fd_upwind(double a, double mu, double h) {
  if (std::fabs(mu) * h > a) {
    const double c = mu > 0.0 ? -0.5 : 0.5;
    a -= mu * h * c;
  }
  return a;
}

void Bs1dFdLayout::build(const Bs1dInputs &in, int n_intervals, bool make_even,
                         Bs1dFdCapRule rule) {
  N = make_even ? n_intervals + (n_intervals % 2) : n_intervals;
  l = bs1d_fd_half_width(in);
  h = 2.0 * l / N;
  const double lnS = std::log(in.S);
  y0 = lnS - l;
  spot_node = N % 2 == 0 ? N / 2 : -1;
  cap_node = -1;
  cap = 0.0;
  PayoffCap c;
  if (rule == BS1D_FD_CAP_IGNORED || !in.american || !payoff_exercise_cap(in.payoff, in.r, &c))
    return;
  const double lnC = std::log(c.level), d = std::fabs(lnC - lnS);
  if (!(d > 0.0 && d < l)) return;
  cap = c.level;
  const double x = d / h;
  if (rule == BS1D_FD_CAP_NODE && x >= 0.5) {
    // The spot and the cap both on nodes, m spacings apart.
    const double m = std::ceil(x - 1e-9);
    h = d / m;
    N = 2 * static_cast<int>(std::ceil(l / h - 1e-9));
    l = 0.5 * N * h;
    y0 = lnS - l;
    spot_node = N / 2;
    cap_node = spot_node + (lnC > lnS ? 1 : -1) * static_cast<int>(m);
    return;
  }
  // The grid shifted by less than half a spacing so that the cap is a node
  // (the centre node when the cap is within half a spacing of the spot).
  const double k = std::round((lnC - y0) / h);
  y0 = lnC - k * h;
  cap_node = static_cast<int>(k);
  const double at = (lnS - y0) / h;
  spot_node = std::fabs(at - std::round(at)) < 1e-9 ? static_cast<int>(std::round(at)) : -1;
}

double Bs1dFdLayout::spot(const Bs1dInputs &in, int i) const {
  if (i == spot_node) return in.S;
  if (i == cap_node) return cap;
  return std::exp(y0 + i * h);
}

void Bs1dFdGrid::build(const Bs1dInputs &in, int n_intervals, double k_step, double theta_,
                       Bs1dFdCapRule rule) {
  layout.build(in, n_intervals, true, rule);
  N = layout.N;
  // The grid and the few work vectors of N + 1 values its methods keep,
  // within the memory budget (a refusal is thrown to the method's guard).
  quorvel_reserve(quorvel_size_product({N + 1LL, 8, static_cast<long long>(sizeof(double))}));
  mu = in.r - in.q - 0.5 * in.sigma * in.sigma;
  l = layout.l;
  h = layout.h;
  a = bs1d_fd_upwind(0.5 * in.sigma * in.sigma, mu, h);
  k = k_step;
  theta = theta_;
  r = in.r;
  const double h2 = h * h;
  L = theta * k * (mu / (2.0 * h) - a / h2);
  D = 1.0 + theta * k * (2.0 * a / h2 + r);
  U = -theta * k * (a / h2 + mu / (2.0 * h));
  Lp = (1.0 - theta) * k * (a / h2 - mu / (2.0 * h));
  Dp = 1.0 - (1.0 - theta) * k * (2.0 * a / h2 + r);
  Up = (1.0 - theta) * k * (a / h2 + mu / (2.0 * h));
  S.resize(N + 1);
  for (int i = 0; i <= N; i++) S[i] = layout.spot(in, i);
}

double Bs1dFdGrid::maturity(const Bs1dInputs &in, int i) const {
  const double half = std::exp(0.5 * h);
  return payoff_cell_value(in.payoff, S[i], S[i] / half, S[i] * half);
}

void bs1d_fd_readout(const Bs1dInputs &in, const Bs1dFdGrid &g, const std::vector<double> &V,
                     double *price, double *delta) {
  if (g.layout.spot_node >= 0) {
    const int m = g.layout.spot_node;
    *price = V[m];
    *delta = (V[m + 1] - V[m - 1]) / (2.0 * in.S * g.h);
    return;
  }
  const Bs1dLogGrid lg{g.S.data(), V.data(), g.N, g.layout.y0, g.layout.y0 + g.N * g.h, g.h};
  *price = bs1d_log_grid_value(lg, in.S);
  // The value has a kink at the cap: near it the difference is taken on the
  // spot's side.
  Bs1dDeltaForm forms[3] = {BS1D_DELTA_CENTRED, BS1D_DELTA_BACKWARD, BS1D_DELTA_FORWARD};
  if (g.layout.cap_node >= 0) {
    const bool below = in.S < g.layout.cap;
    forms[0] = below ? BS1D_DELTA_BACKWARD : BS1D_DELTA_FORWARD;
    forms[1] = below ? BS1D_DELTA_FORWARD : BS1D_DELTA_BACKWARD;
    forms[2] = BS1D_DELTA_CENTRED;
  }
  *delta = bs1d_log_grid_delta(lg, in.S, *price, forms, 3);
}

QuorvelEnumMember BoundaryCondition_members[] = {
    {"Dirichlet", 0, 0, {}},
    {"Neumann", 1, 0, {}},
    {nullptr, -1, 0, {}},
};
QuorvelEnum BoundaryCondition = {sizeof(QuorvelEnumMember), BoundaryCondition_members,
                                 "BoundaryCondition"};

void bs1d_fd_report_cap(const char *method, int cap, int capped) {
  if (capped > 0)
    std::fprintf(stderr, "%s: %d sweeps reached without convergence in %d time step(s)\n", method,
                 cap, capped);
}

namespace {

// One relaxation sweep over nodes 1..N-1; returns the weighted change over
// the sum of the values (at least 1).
template <bool project>
double sor_sweep(int N, double *V, const double *b, const double *psi, double omega, double wb,
                 double wl, double wu) {
  double s = 0.0, e = 0.0, weight = 2.0;
  double prev = V[0];
  for (int i = 1; i < N; i++, weight += 1.0) {
    const double old = V[i];
    double v = (1.0 - omega) * old + wb * b[i] - wu * V[i + 1] - wl * prev;
    if (project) v = v < psi[i] ? psi[i] : v;
    s += std::fabs(v);
    e += weight * std::fabs(v - old);
    V[i] = v;
    prev = v;
  }
  return e / std::fmax(1.0, s);
}

}  // namespace

int bs1d_fd_sor(const Bs1dInputs &in, const Bs1dSorScheme &scheme, double *price, double *delta,
                int *capped) {
  const int n_space = scheme.n_space, n_time = scheme.n_time;
  const double theta = scheme.theta, omega = scheme.omega, eps = scheme.eps;
  const bool project = scheme.project;
  Bs1dFdGrid g;
  g.build(in, n_space, in.T / n_time, theta);
  const int N = g.N;
  std::vector<double> V(N + 1), b(N + 1), psi(N + 1);
  for (int i = 0; i <= N; i++) {
    psi[i] = in.f(g.S[i]);
    V[i] = g.maturity(in, i);
  }
  const double invD = 1.0 / g.D;
  // v_i = (1 - omega) V_i + omega (b_i - L v_(i-1) - U V_(i+1)) / D: the part
  // that does not depend on the value just updated is formed first, so that
  // the sweep's dependency chain is one multiply-add and a projection.
  const double wl = omega * invD * g.L, wu = omega * invD * g.U, wb = omega * invD;
  std::vector<double> before(V);
  *capped = 0;
  for (int n = 0; n < n_time; n++) {
    for (int i = 1; i < N; i++) b[i] = g.Lp * V[i - 1] + g.Dp * V[i] + g.Up * V[i + 1];
    // Start the sweeps from the linear extrapolation of the last two time
    // levels (projected for PSOR); the first step starts from the payoff.
    if (n > 0) {
      for (int i = 1; i < N; i++) {
        double guess = 2.0 * V[i] - before[i];
        if (project && guess < psi[i]) guess = psi[i];
        before[i] = V[i];
        V[i] = guess;
      }
    }
    int sweep = 0;
    for (; sweep < BS1D_FD_MAX_SWEEPS; sweep++) {
      const double ratio =
          project ? sor_sweep<true>(N, V.data(), b.data(), psi.data(), omega, wb, wl, wu)
                  : sor_sweep<false>(N, V.data(), b.data(), psi.data(), omega, wb, wl, wu);
      if (ratio <= eps) break;
    }
    if (sweep == BS1D_FD_MAX_SWEEPS) ++*capped;
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

int bs1d_fd_sizes_check(const char *method, const Bs1dInputs &in, int n_space, int n_time) {
  // Node-steps of a run within about a minute (the relaxation methods sweep
  // each step a few times).
  return quorvel_grid_sizes_check(
      method, {"SpaceStepNumber", n_space, 2 * bs1d_fd_half_width(in), in.sigma * std::sqrt(in.T),
               "the law's sigma sqrt(T)", BS1D_FD_PER_SCALE, 3, INT_MAX - 2, "TimeStepNumber",
               n_time, BS1D_FD_MIN_TIME_STEPS,
               "(fewer leave the steps across the payoff's kink several percent off; more would "
               "take over a minute with these space steps)",
               QUORVEL_GRID_MAX_WORK});
}

long long bs1d_fd_min_intervals(const Bs1dInputs &in) {
  return quorvel_grid_min_intervals(2 * bs1d_fd_half_width(in), in.sigma * std::sqrt(in.T),
                                    BS1D_FD_PER_SCALE, 3);
}

int bs1d_fd_grids_check(const char *method, const Bs1dInputs &in, int n_grids, int n_time) {
  const long long least = bs1d_fd_min_intervals(in);
  long long g = 1;
  while (g < 24 && (1LL << (g + 1)) < least) g++;
  char why[200];
  std::snprintf(why, sizeof why,
                "(the finest grid has 2^(G+1) intervals: a step of at most 1/%g of the law's "
                "sigma sqrt(T) = %.4g needs %lld; more than 2^24 nodes is beyond any grid)",
                BS1D_FD_PER_SCALE, in.sigma * std::sqrt(in.T), least);
  if (int e = quorvel_count_range_check(method, "Number of Grids", n_grids, g, 23, why)) return e;
  return quorvel_grid_steps_check(method, "TimeStepNumber", n_time, BS1D_FD_MIN_TIME_STEPS,
                                  static_cast<double>((1LL << (n_grids + 1)) + 1));
}

int bs1d_fd_sor_method(void *Opt, void *Mod, PricingMethod *met, bool project, const char *name) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int N = kSorSpaceStepNumber(met->Par), M = kSorTimeStepNumber(met->Par);
  const double theta = kSorTheta(met->Par), omega = kSorOmega(met->Par),
               eps = kSorEpsilon(met->Par);
  if (const int e = bs1d_fd_sizes_check(name, in, N, M)) return e;
  if (!(theta >= 0.0 && theta <= 1.0) || !(omega > 0.0 && omega < 2.0 + 1e-12) || !(eps >= 0.0)) {
    Fprintf(0,
            "%s: Theta %g must lie from 0 to 1, Omega %g above 0 and up to 2, Epsilon %g at "
            "least 0\n",
            name, theta, omega, eps);
    return COMPUTATION_FAILED;
  }
  int capped = 0;
  return quorvel_guard([&] {
    const int rc = bs1d_fd_sor(in, {N, M, theta, omega, eps, project}, &kResPrice(met->Res),
                               &kResDelta(met->Res), &capped);
    bs1d_fd_report_cap(name, BS1D_FD_MAX_SWEEPS, capped);
    return rc;
  });
}

void bs1d_fd_tridiag_bottom_up(int N, const std::vector<double> &lower, std::vector<double> &main,
                               const std::vector<double> &upper, std::vector<double> &rhs,
                               std::vector<double> &x) {
  for (int j = N - 2; j >= 1; j--) {
    const double m = upper[j] / main[j + 1];
    main[j] -= m * lower[j + 1];
    rhs[j] -= m * rhs[j + 1];
  }
  x[1] = rhs[1] / main[1];
  for (int j = 2; j < N; j++) x[j] = (rhs[j] - lower[j] * x[j - 1]) / main[j];
}
