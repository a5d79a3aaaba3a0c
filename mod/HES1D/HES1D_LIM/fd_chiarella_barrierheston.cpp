// Up-and-out calls and puts, European or American, by the method of lines:
// backward differences in the time to maturity (implicit Euler for the first
// four steps, second order after), lines of constant variance coupled by
// upwinded variance differences, and on each line the second-order equation
// in the spot solved by the Riccati transformation u = R w + W (w the slope
// in S) with the trapezoidal rule. The lines are swept Gauss-Seidel until
// the iterates settle; American lines locate their exercise point from the
// Riccati solution.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"

namespace {

enum { CH_TIME_STEPS = 0, CH_SPACE_STEPS = 1, CH_VOL_STEPS = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 50),
                  quorvel_int_var("N steps space", QUORVEL_INTEGERTYPE, 500),
                  quorvel_int_var("N steps volatility", QUORVEL_INTEGERTYPE, 100)});
constexpr auto kChTimeSteps = quorvel_param<int>(kParams, CH_TIME_STEPS, "N steps time");
constexpr auto kChSpaceSteps = quorvel_param<int>(kParams, CH_SPACE_STEPS, "N steps space");
constexpr auto kChVolSteps = quorvel_param<int>(kParams, CH_VOL_STEPS, "N steps volatility");

constexpr char kHelp[] = "fd_chiarella_barrierheston";

// Fewest time steps: four implicit Euler steps start the second-order
// differences, and with fewer than six in all the price is over 5% off at
// maturities 0.25 to 3 (the error follows the count, not the maturity).
constexpr int kMinTimeSteps = 6;
// Variance lines per the variance's drift over the maturity, kappa m T
// (m the larger of V0 and theta; a tenth of its spread sigma sqrt(m T)
// where there is no mean reversion): the upwinded variance differences
// smear the value over a step, and a step of at most four drifts kept the price
// within 5% at maturities 0.25 to 3 (a quarter-year option needs 50 lines
// of the default axis, a year 13, three years 5). A larger volatility of
// variance needs more: at 0.4 the lines converge unevenly, about 5% low at
// the default 100.
constexpr double kLinesPerDrift = 0.25;

// The largest variance of the lines' axis.
double chiarella_vmax(double V0) { return std::fmin(std::fmax(100.0 * V0, 1.0), 5.0); }

constexpr double kSweepTolerance = 1e-8;
constexpr int kMaxSweeps = 100;

// The Riccati solve of one variance line: u'' = (a/S^2) u + (c/S) u' + g(S).
struct LineSolver {
  const std::vector<double> &S;
  int N;
  double K, Rb, r, q, tau;
  bool call, american;
  std::vector<double> R, W, ai, ci;

  LineSolver(const std::vector<double> &S_, double K_, double Rb_, double r_, double q_, bool call_,
             bool american_)
      : S(S_),
        N(static_cast<int>(S_.size()) - 1),
        K(K_),
        Rb(Rb_),
        r(r_),
        q(q_),
        tau(0.0),
        call(call_),
        american(american_),
        R(S_.size()),
        W(S_.size()),
        ai(S_.size()),
        ci(S_.size()) {}

  void forward_RW(const std::vector<double> &g, int from, int to) {
    for (int i = from; i < to; i++) {
      const double h = S[i + 1] - S[i];
      const double A = 0.5 * h * ai[i + 1], Bq = 1.0 + 0.5 * h * ci[i + 1];
      const double C = -R[i] - h + 0.5 * h * ci[i] * R[i] + 0.5 * h * ai[i] * R[i] * R[i];
      R[i + 1] = -2.0 * C / (Bq + std::sqrt(Bq * Bq - 4.0 * A * C));
      W[i + 1] = (2.0 * W[i] - h * (R[i] * ai[i] * W[i] + R[i] * g[i] + R[i + 1] * g[i + 1])) /
                 (2.0 + h * R[i + 1] * ai[i + 1]);
    }
  }
  void backward_RW(const std::vector<double> &g) {
    for (int i = N - 1; i >= 0; i--) {
      const double h = S[i + 1] - S[i];
      const double A = 0.5 * h * ai[i], Bq = 0.5 * h * ci[i] - 1.0;
      const double C =
          R[i + 1] - h + 0.5 * h * ci[i + 1] * R[i + 1] + 0.5 * h * ai[i + 1] * R[i + 1] * R[i + 1];
      R[i] = -2.0 * C / (Bq - std::sqrt(Bq * Bq - 4.0 * A * C));
      W[i] = (2.0 * W[i + 1] +
              h * (R[i] * g[i] + R[i + 1] * g[i + 1] + R[i + 1] * ai[i + 1] * W[i + 1])) /
             (2.0 - h * R[i] * ai[i]);
    }
  }
  // w from node `from` down to node 0.
  void backward_w(const std::vector<double> &g, int from, double *w) const {
    for (int i = from - 1; i >= 0; i--) {
      const double h = S[i + 1] - S[i];
      w[i] = (2.0 * w[i + 1] - h * (ai[i + 1] * (R[i + 1] * w[i + 1] + W[i + 1]) +
                                    ci[i + 1] * w[i + 1] + g[i + 1] + ai[i] * W[i] + g[i])) /
             (2.0 + h * (ai[i] * R[i] + ci[i]));
    }
  }
  // w from node `from` up to node N.
  void forward_w(const std::vector<double> &g, int from, double *w) const {
    for (int i = from; i < N; i++) {
      const double h = S[i + 1] - S[i];
      w[i + 1] = (2.0 * w[i] + h * (ai[i] * (R[i] * w[i] + W[i]) + ci[i] * w[i] + g[i] +
                                    ai[i + 1] * W[i + 1] + g[i + 1])) /
                 (2.0 - h * (ai[i + 1] * R[i + 1] + ci[i + 1]));
    }
  }

  // Solves the line for the coefficients a, c and the forcing g; writes u, w.
  void solve(double a, double c, const std::vector<double> &g, double *u, double *w) {
    for (int i = 0; i <= N; i++) {
      ai[i] = a / (S[i] * S[i]);
      ci[i] = c / S[i];
    }
    const double dr = std::exp(-r * tau), dq = std::exp(-q * tau);
    if (!american) {
      // The lower end takes the discounted intrinsic value of the option
      // without barrier (0 for a call whose strike lies above it).
      R[0] = 0.0;
      W[0] = call ? std::fmax(S[0] * dq - K * dr, 0.0) : std::fmax(K * dr - S[0] * dq, 0.0);
      forward_RW(g, 0, N);
      w[N] = (Rb - W[N]) / R[N];
      backward_w(g, N, w);
      for (int i = 0; i <= N; i++) u[i] = R[i] * w[i] + W[i];
      return;
    }
    if (call) {
      R[0] = 0.0;
      W[0] = std::fmax(S[0] - K, 0.0);
      forward_RW(g, 0, N);
      int ex = -1;
      for (int i = 0; i <= N && ex < 0; i++)
        if (R[i] + W[i] - (S[i] - K) <= 0.0) ex = i;
      if (ex < 0) {
        w[N] = (std::fmax(S[N] - K, Rb) - W[N]) / R[N];
        backward_w(g, N, w);
        for (int i = 0; i <= N; i++) u[i] = R[i] * w[i] + W[i];
        return;
      }
      for (int i = ex; i <= N; i++) {
        w[i] = 1.0;
        u[i] = std::fmax(S[i] - K, 0.0);
      }
      backward_w(g, ex, w);
      for (int i = 0; i < ex; i++) u[i] = R[i] * w[i] + W[i];
      return;
    }
    R[N] = 0.0;
    W[N] = Rb;
    backward_RW(g);
    int ex = -1;
    for (int i = N; i >= 0 && ex < 0; i--)
      if (W[i] - R[i] - (K - S[i]) <= 0.0) ex = i;
    if (ex < 0) {
      u[0] = std::fmax(K - S[0], K * dr - S[0] * dq);
      w[0] = (u[0] - W[0]) / R[0];
      forward_w(g, 0, w);
      for (int i = 1; i <= N; i++) u[i] = R[i] * w[i] + W[i];
      return;
    }
    for (int i = 0; i <= ex; i++) {
      w[i] = -1.0;
      u[i] = std::fmax(K - S[i], 0.0);
    }
    forward_w(g, ex, w);
    for (int i = ex + 1; i <= N; i++) u[i] = R[i] * w[i] + W[i];
  }
};

}  // namespace

int hes1d_lim_chiarella_segments(int NS, int seg[4]) {
  const int nA = static_cast<int>(NS * 0.8 * 0.5), nE = NS - nA;
  const int nC = static_cast<int>((nE - nA) * 0.5), nP = nE - nC, nF = nP - nA;
  seg[0] = nF;
  seg[1] = nP - nF;
  seg[2] = nE - nP;
  seg[3] = NS - nE;
  return seg[0] >= 1 && seg[1] >= 1 && seg[2] >= 1 && seg[3] >= 1 ? 0 : 1;
}

int hes1d_lim_chiarella_grid(double S0, double K, double B, int NS, std::vector<double> *S) {
  int seg[4];
  if (hes1d_lim_chiarella_segments(NS, seg) != 0) return 1;
  const double L = std::fmin(1.05 * K, 0.98 * B), H = std::fmax(1.05 * K, 0.98 * B);
  const double ends[5] = {0.6 * S0, 0.95 * S0, L, H, B};
  for (int k = 0; k < 4; k++)
    if (!(ends[k] < ends[k + 1])) return 1;
  S->assign(static_cast<size_t>(NS) + 1, 0.0);
  int node = 0;
  for (int k = 0; k < 4; k++) {
    for (int i = 0; i < seg[k]; i++)
      (*S)[node + i] = ends[k] + (ends[k + 1] - ends[k]) * i / seg[k];
    node += seg[k];
  }
  (*S)[NS] = B;
  return 0;
}

int FDChiarellaBarrierHeston(const Hes1dLimInputs &in, int Nt, int NS, int Nv, double *ptprice,
                             double *ptdelta) {
  const Hes1dInputs &md = in.m;
  const double S0 = md.S, K = md.K(), B = in.L, Rb = in.R, r = md.r, q = md.q;
  const double kappa = md.kappa, eta = md.theta, sigma = md.sigma, rho = md.rho;
  const bool call = md.payoff->Compute == Call;
  std::vector<double> S;
  hes1d_lim_chiarella_grid(S0, K, B, NS, &S);
  // With 100 lines and 0.01 <= V0 <= 0.05 the step is V0 itself: V0 lies on
  // line 1, next to line 0, which is extrapolated. The first-order upwinding
  // in v is then the largest error: on the small up-and-out put (strike
  // 100, limit 120, 0.56) it is +8 % at 100 lines and falls as lines are
  // added (0.691, 0.638, 0.611, 0.591, 0.580 for 60 .. 140 lines). Many more
  // lines make the sweeps diverge (the mixed term and the extrapolated line
  // feed back); the result is then not finite and the method fails.
  const double vmax = chiarella_vmax(md.V0), dv = vmax / Nv;
  const double dtau = md.T / Nt;
  const size_t rows = static_cast<size_t>(NS) + 1, lines = static_cast<size_t>(Nv) + 1;
  quorvel_reserve(
      quorvel_size_product({static_cast<long long>(rows), static_cast<long long>(lines) + 1,
                            static_cast<long long>(7 * sizeof(double))}));
  // Per line (rows of NS + 1 nodes): the previous and current sweep's
  // iterates, u at the last two time levels and w at the last one. The
  // previous iterate has one more line above v_max.
  std::vector<double> u_prev((lines + 1) * rows), w_prev((lines + 1) * rows);
  std::vector<double> u_cur(lines * rows), w_cur(lines * rows);
  std::vector<double> u1(lines * rows), u2(lines * rows), w1(lines * rows);
  std::vector<double> g(rows);
  const auto at = [rows](std::vector<double> &a, size_t m) { return a.data() + m * rows; };
  for (size_t m = 0; m < lines; m++)
    for (size_t i = 0; i < rows; i++) {
      const double s = S[i];
      at(u1, m)[i] = std::fmax(call ? s - K : K - s, 0.0);
      at(w1, m)[i] = call ? (s >= K ? 1.0 : 0.0) : (s < K ? -1.0 : 0.0);
    }
  u2 = u1;
  LineSolver solver(S, K, Rb, r, q, call, md.american != 0);
  const auto extrapolate_line0 = [&](std::vector<double> &u, std::vector<double> &w) {
    for (size_t i = 0; i < rows; i++) {
      at(u, 0)[i] = std::fmax(0.0, 3.0 * at(u, 1)[i] - 3.0 * at(u, 2)[i] + at(u, 3)[i]);
      at(w, 0)[i] = 3.0 * at(w, 1)[i] - 3.0 * at(w, 2)[i] + at(w, 3)[i];
    }
  };
  for (int n = 1; n <= Nt; n++) {
    solver.tau = n * dtau;
    const double co = n <= 4 ? 2.0 : 3.0;
    std::copy(u1.begin(), u1.end(), u_prev.begin());
    std::copy(w1.begin(), w1.end(), w_prev.begin());
    u_cur = u1;
    w_cur = w1;
    for (int sweep = 0; sweep < kMaxSweeps; sweep++) {
      for (int m = 1; m <= Nv; m++) {
        const double v = m * dv, mu = kappa * (eta - v);
        if (m == Nv) {
          // A zero v-derivative at v_max: the line above mirrors line Nv - 1.
          std::copy(at(u_cur, Nv - 1), at(u_cur, Nv - 1) + rows, at(u_prev, Nv + 1));
          std::copy(at(w_cur, Nv - 1), at(w_cur, Nv - 1) + rows, at(w_prev, Nv + 1));
        }
        const double *up = at(u_prev, m + 1), *wp = at(w_prev, m + 1);
        const double *um = at(u_cur, m - 1), *wm = at(w_cur, m - 1);
        const double *h1 = at(u1, m), *h2 = at(u2, m);
        for (size_t i = 0; i < rows; i++) {
          const double hist = n <= 4 ? -2.0 * h1[i] : -4.0 * h1[i] + h2[i];
          const double FH =
              -(2.0 / v) * ((std::fabs(mu) * (up[i] + um[i]) + mu * (up[i] - um[i])) / (2.0 * dv) +
                            sigma * sigma * v * (up[i] + um[i]) / (2.0 * dv * dv)) +
              hist / (v * dtau);
          const double FI = -rho * sigma * (wp[i] - wm[i]) / dv;
          g[i] = FH / (S[i] * S[i]) + FI / S[i];
        }
        const double a =
            (2.0 / v) * (std::fabs(mu) / dv + sigma * sigma * v / (dv * dv) + r) + co / (v * dtau);
        const double c = -2.0 * (r - q) / v;
        solver.solve(a, c, g, at(u_cur, m), at(w_cur, m));
      }
      extrapolate_line0(u_cur, w_cur);
      double change = 0.0;
      for (size_t k = 0; k < lines * rows; k++)
        change = std::fmax(
            change, std::fmax(std::fabs(u_cur[k] - u_prev[k]), std::fabs(w_cur[k] - w_prev[k])));
      std::copy(u_cur.begin(), u_cur.end(), u_prev.begin());
      std::copy(w_cur.begin(), w_cur.end(), w_prev.begin());
      if (!(change > kSweepTolerance)) break;
    }
    extrapolate_line0(u_cur, w_cur);
    u2.swap(u1);
    u1 = u_cur;
    w1 = w_cur;
  }
  // Read-off: the cell [S_ja, S_ja+1] holding S0 (a node value uses the
  // cell to its right), linear in v at V0 between lines ma and ma + 1.
  const auto cell = [](const std::vector<double> &x, double x0) {
    size_t best = 0;
    for (size_t j = 0; j < x.size(); j++)
      if (std::fabs(x[j] - x0) <= std::fabs(x[best] - x0)) best = j;
    size_t a = x[best] > x0 && best > 0 ? best - 1 : best;
    return std::min(a, x.size() - 2);
  };
  std::vector<double> vgrid(lines);
  for (size_t m = 0; m < lines; m++) vgrid[m] = static_cast<double>(m) * dv;
  const size_t ja = cell(S, S0), ma = cell(vgrid, md.V0);
  const double t = (md.V0 - vgrid[ma]) / dv;
  const auto value = [&](size_t j) { return (1.0 - t) * at(u1, ma)[j] + t * at(u1, ma + 1)[j]; };
  const double uL = value(ja), uH = value(ja + 1);
  *ptdelta = (uH - uL) / (S[ja + 1] - S[ja]);
  *ptprice = uL + (S0 - S[ja]) * *ptdelta;
  return quorvel_finite({*ptprice, *ptdelta});
}

int CALC_HES1D_LIM_FD_CHIARELLA_BarrierHeston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dLimInputs in = hes1d_lim_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.m.sigma)) return err;
  const int Nt = kChTimeSteps(met->Par);
  const int NS = kChSpaceSteps(met->Par);
  const int Nv = kChVolSteps(met->Par);
  int seg[4];
  if (Nt < 1 || Nv < 3 || hes1d_lim_chiarella_segments(NS, seg) != 0) {
    Fprintf(0,
            "\"N steps time\" must be at least 1, \"N steps space\" at least 10 and \"N steps "
            "volatility\" at least 3\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(in.m.V0 >= 0.0) || !(in.m.S > 0.0) || !std::isfinite(in.L)) {
    Fprintf(0, "The spot must be positive and the current variance not negative\n");
    return COMPUTATION_FAILED;
  }
  if (int err = quorvel_count_range_check(
          "FD_CHIARELLA", "N steps time", Nt, kMinTimeSteps, std::numeric_limits<int>::max(),
          "(fewer steps after the implicit start leave the price over 5% off)"))
    return err;
  {
    const Hes1dInputs &md = in.m;
    const double m = std::fmax(md.V0, md.theta);
    const double move =
        std::fmax(std::fabs(md.kappa) * m * md.T, 0.1 * std::fabs(md.sigma) * std::sqrt(m * md.T));
    const long long least =
        quorvel_grid_min_intervals(chiarella_vmax(md.V0), move, kLinesPerDrift, 3);
    if (int err = quorvel_grid_count_check(
            "FD_CHIARELLA", "N steps volatility", Nv, least,
            std::max(least, static_cast<long long>(std::numeric_limits<int>::max())),
            kLinesPerDrift,
            "the variance's drift over the maturity, kappa m T with m = max(V0, theta)",
            move))
      return err;
  }
  double *price = &kResPrice(met->Res),
         *delta = &kResDelta(met->Res);
  if (hes1d_lim_spot_knocked_out(in)) {
    *price = in.R;
    *delta = 0.0;
    return 0;
  }
  std::vector<double> S;
  if (hes1d_lim_chiarella_grid(in.m.S, in.m.K(), in.L, NS, &S) != 0) {
    Fprintf(0,
            "The spot grid needs 0.95 S0 < min(1.05 K, 0.98 L) and max(1.05 K, 0.98 L) < L "
            "(L the limit)\n");
    return COMPUTATION_FAILED;
  }
  const int status =
      quorvel_guard([&]() { return FDChiarellaBarrierHeston(in, Nt, NS, Nv, price, delta); });
  if (status == COMPUTATION_FAILED)
    Fprintf(0,
            "The sweeps over the variance lines diverged: take fewer \"N steps volatility\" "
            "or more \"N steps time\"\n");
  return status;
}

int CHK_OPT_HES1D_LIM_FD_CHIARELLA_BarrierHeston(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return hes1d_lim_knock_out(opt) == 0 && kLimUp(o) == 1 ? 0 : 1;
}

PricingMethod HES1D_LIM_FD_CHIARELLA_BarrierHeston = quorvel_method(
    "FD_CHIARELLA", kParams, CALC_HES1D_LIM_FD_CHIARELLA_BarrierHeston, quorvel_price_delta,
    CHK_OPT_HES1D_LIM_FD_CHIARELLA_BarrierHeston, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
