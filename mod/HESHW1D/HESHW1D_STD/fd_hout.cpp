// European and American calls and puts by the Douglas alternating-direction
// scheme (theta = 1/2) in spot, variance and short rate on non-uniform
// grids: the mixed part explicit, one implicit correction per direction.
// The Hull-White drift follows the initial curve through the forward rate
// and its time derivative. American options by projection onto the payoff
// before each step. Price and delta by interpolation in spot and rate (the
// initial variance is a node of its grid).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/nonuniform_fd.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_hout.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"

namespace {

enum FdHoutParam { FH_TIME_STEPS = 0, FH_NS, FH_NV, FH_NR, FH_NPAR };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 50),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_int_var("SpaceStepNumber r", QUORVEL_ATLEASTTWOTYPE, 10)});
static_assert(kParams.n == FH_NPAR);
constexpr auto kFhTimeSteps = quorvel_param<int>(kParams, FH_TIME_STEPS, "N steps time");
constexpr auto kFhNs = quorvel_param<int>(kParams, FH_NS, "SpaceStepNumber S");
constexpr auto kFhNv = quorvel_param<int>(kParams, FH_NV, "SpaceStepNumber V");
constexpr auto kFhNr = quorvel_param<int>(kParams, FH_NR, "SpaceStepNumber r");

constexpr double kTheta = 0.5;
constexpr double kMaxTotalVariance = 2.0;

int untreated(const char *why) {
  Fprintf(0, "FD_Hout: %s\n", why);
  return UNTREATED_CASE;
}

struct AdiInputs {
  int NS, NV, Nr, N, omega, american;
  double S, V0, y, K, q, T;
  double sigma_r, kappa_r, sigma_V, kappa_V, theta_V, rho_SV, rho_Sr, rho_rV;
  // Theta(t) of the rate drift at the calendar date of level m (m = 0 .. N).
  std::vector<double> drift;
};

int adi(const AdiInputs &in, double *price, double *delta) {
  HoutGrids g;
  make_hout_grids(in.NS, in.NV, in.Nr, in.K, in.T, in.V0, in.y, &g, in.theta_V);
  const HoutModel m{in.K,       in.q,      in.sigma_V, in.kappa_V, in.theta_V, in.sigma_r,
                    in.kappa_r, in.rho_SV, in.rho_Sr,  in.rho_rV,  in.omega};
  const std::size_t nodes = g.nodes();
  const int NS = in.NS, NV = in.NV, Nr = in.Nr, N = in.N;
  const double dt = in.T / N;

  // Flat offsets of the stencil positions.
  long off[kHoutPoints];
  for (int p = 0; p < kHoutPoints; p++) {
    int i2 = 0, j2 = 0, k2 = 0;
    point_of_stencil(0, 0, 0, p, &i2, &j2, &k2);
    off[p] = (static_cast<long>(i2) * (NV + 1) + j2) * (Nr + 1) + k2;
  }
  auto apply = [&](const std::vector<double> &A, const std::vector<double> &U, std::size_t n) {
    const double *w = A.data() + n * kHoutPoints;
    double s = 0.0;
    for (int p = 0; p < kHoutPoints; p++)
      if (w[p] != 0.0) s += w[p] * U[static_cast<std::size_t>(static_cast<long>(n) + off[p])];
    return s;
  };

  std::vector<double> pay(NS + 1);
  for (int i = 0; i <= NS; i++) pay[i] = std::fmax(in.omega * (g.S[i] - in.K), 0.0);
  std::vector<double> U(nodes), Y0(nodes), Y1(nodes), Y2(nodes);
  for (int i = 0; i <= NS; i++)
    for (int j = 0; j <= NV; j++)
      for (int k = 0; k <= Nr; k++) U[g.node(i, j, k)] = pay[i];
  Y0 = Y1 = Y2 = U;

  HoutOperators prev, cur;
  prev.resize(nodes);
  cur.resize(nodes);
  Band5 band;
  std::vector<double> x(static_cast<std::size_t>(std::max({NS, NV, Nr + 1})));
  const double th = kTheta * dt;

  // One implicit correction along the lines of direction d: the positions
  // (lower2, lower, upper, upper2) of the line's neighbours, the line's
  // nodes, and in/out the stage values. False when the line's system is
  // singular (the caller gives the reason).
  auto correct = [&](int d, int len, const int(&pos)[4], auto node_of,
                     const std::vector<double> &in_stage, std::vector<double> *out_stage) {
    band.resize(len);
    for (int a = 0; a < len; a++) {
      const std::size_t n = node_of(a);
      const double *w = cur.A[d].data() + n * kHoutPoints;
      band.at(a, a) = 1.0 - th * w[0];
      const int cols[4] = {a - 2, a - 1, a + 1, a + 2};
      for (int c = 0; c < 4; c++)
        if (pos[c] >= 0 && cols[c] >= 0 && cols[c] < len) band.at(a, cols[c]) = -th * w[pos[c]];
      x[a] = in_stage[n] - th * (apply(prev.A[d], U, n) + prev.g[d][n]) + th * cur.g[d][n];
    }
    if (band.factor() != 0) return false;
    band.solve(x.data(), 1);
    for (int a = 0; a < len; a++) (*out_stage)[node_of(a)] = x[a];
    return true;
  };

  for (int n = 1; n <= N; n++) {
    if (in.american != 0)
      for (int i = 0; i <= NS; i++)
        for (int j = 0; j <= NV; j++)
          for (int k = 0; k <= Nr; k++) {
            double &u = U[g.node(i, j, k)];
            if (!(u > pay[i])) u = pay[i];
          }
    const double tau = n * dt, tau_prev = (n - 1) * dt;
    build_all_matrix(g, m, tau, in.T - tau, in.drift[N - n], false, &cur);
    build_all_matrix(g, m, tau_prev, in.T - tau_prev, in.drift[N - n + 1], true, &prev);
    // Predictor.
    for (int i = 1; i <= NS; i++)
      for (int j = 0; j < NV; j++)
        for (int k = 0; k <= Nr; k++) {
          const std::size_t c = g.node(i, j, k);
          double s = U[c];
          for (int d = 0; d < 4; d++) s += dt * (apply(prev.A[d], U, c) + prev.g[d][c]);
          Y0[c] = s;
        }
    bool fail = false;
    for (int j = 0; j < NV && !fail; j++)
      for (int k = 0; k <= Nr && !fail; k++)
        fail = !correct(
            1, NS, {-1, 1, 2, -1}, [&](int a) { return g.node(a + 1, j, k); }, Y0, &Y1);
    for (int i = 1; i <= NS && !fail; i++)
      for (int k = 0; k <= Nr && !fail; k++)
        fail = !correct(
            2, NV, {3, 4, 5, 6}, [&](int a) { return g.node(i, a, k); }, Y1, &Y2);
    // The last correction overwrites U, which its right-hand sides read:
    // the new values go to Y0 first.
    for (int i = 1; i <= NS && !fail; i++)
      for (int j = 0; j < NV && !fail; j++)
        fail = !correct(
            3, Nr + 1, {-1, 11, 20, -1}, [&](int a) { return g.node(i, j, a); }, Y2, &Y0);
    if (fail) return untreated("a singular implicit system");
    for (int i = 1; i <= NS; i++)
      for (int j = 0; j < NV; j++)
        for (int k = 0; k <= Nr; k++) U[g.node(i, j, k)] = Y0[g.node(i, j, k)];
  }

  // Read-out: linear in V (V0 is a node), then in r, then in S.
  const int i0 = hout_cell(g.S, in.S), j0 = hout_cell(g.V, in.V0), k0 = hout_cell(g.r, in.y);
  const double wv = (in.V0 - g.V[j0]) / (g.V[j0 + 1] - g.V[j0]);
  const double wr = (in.y - g.r[k0]) / (g.r[k0 + 1] - g.r[k0]);
  double Z[2];
  for (int s = 0; s < 2; s++) {
    double zr[2];
    for (int t = 0; t < 2; t++) {
      const double u0 = U[g.node(i0 + s, j0, k0 + t)], u1 = U[g.node(i0 + s, j0 + 1, k0 + t)];
      zr[t] = u0 + wv * (u1 - u0);
    }
    Z[s] = zr[0] + wr * (zr[1] - zr[0]);
  }
  const double h = g.S[i0 + 1] - g.S[i0];
  const double p = Z[0] + (Z[1] - Z[0]) * (in.S - g.S[i0]) / h, dl = (Z[1] - Z[0]) / h;
  if (int err = quorvel_finite({p, dl})) return err;
  *price = p;
  *delta = dl;
  return QUORVEL_OK;
}

constexpr char kHelp[] = "fd_hout_heshw";

// The most time steps times nodes that price within about a minute (the
// defaults' 100 steps on 6171 nodes take about 0.4 s).
constexpr double kMostStepNodes = 1.2e8;

// The sizes that resolve the law of the log-price over T: its variance,
// that of the integrated variance (mean V of the variance over T) and of
// the integrated rate, gives sd. The spot grid's step one standard
// deviation above the strike is at most 0.8 S sd there (the grid is finest
// at the strike and coarsens away from it); a time step carries at most a
// standard deviation of 0.1 of the log-price and a fifth of the variance's
// and the rate's mean-reversion times. The steps times the nodes bound the
// time, the nodes and the drift's levels the memory.
int hout_size_check(const Heshw1dHoutSizes &sizes, const Heshw1dModelInputs &m, double K,
                    double T) {
  const long long N = sizes.N, NS = sizes.NS, NV = sizes.NV, Nr = sizes.Nr;
  const double V0 = m.V0, kappa_V = m.kappa_V, theta_V = m.theta_V, kappa_r = m.kappa_r,
               sigma_r = m.sigma_r;
  const double x = kappa_V * T;
  const double mean_V = std::fabs(x) < 1e-8 ? V0 : theta_V + (V0 - theta_V) * -std::expm1(-x) / x;
  const double y = kappa_r * T;
  // Variance of the integrated rate: sigma_r^2 (2 y - 3 + 4 e^-y - e^-2y)/(2 kappa_r^3).
  const double var_r = y < 1e-4 ? sigma_r * sigma_r * T * T * T / 3.0
                                : sigma_r * sigma_r *
                                      (2.0 * y - 3.0 + 4.0 * std::exp(-y) - std::exp(-2.0 * y)) /
                                      (2.0 * kappa_r * kappa_r * kappa_r);
  const double sd = std::sqrt(std::max(mean_V, 0.0) * T + var_r);
  char why[240];
  // The variance and rate lines: each at most 10^4 nodes, so that the spot
  // grid keeps nodes to share within the budget of steps times nodes.
  if (const int err = quorvel_count_range_check("FD_Hout", "SpaceStepNumber V", NV, 4, 10000,
                                                "(within the memory and about a minute)"))
    return err;
  if (const int err = quorvel_count_range_check("FD_Hout", "SpaceStepNumber r", Nr, 2, 10000,
                                                "(within the memory and about a minute)"))
    return err;
  if (sd > 0.0 && std::isfinite(sd)) {
    // Spot steps: the grid's step at S = K e^sd is c cosh(xi - a) dxi,
    // dxi = (xi_max - xi_min)/NS (make_hout_grids).
    const double S_left = std::exp(-T / 4.0) * K, c = K / 20.0;
    const double a = (K - S_left) / c;
    const double span = std::asinh((5.0 * K - K) / c) + a - std::asinh(-S_left / c);
    const double S1 = std::min(K * std::exp(sd), 5.0 * K);
    const double slope = std::sqrt(c * c + (S1 - K) * (S1 - K));
    const double NS_least = std::ceil(slope * span / (0.8 * S1 * sd));
    std::snprintf(
        why, sizeof why,
        "(the spot grid's step at one standard deviation %g of the log-price above "
        "the strike at most 0.8 of it; the %lld steps on all nodes within about a minute)",
        sd, N);
    const long long NS_most = static_cast<long long>(
        std::min(1e6, kMostStepNodes / (std::max(N, 1LL) * (NV + 1.0) * (Nr + 1.0)) - 1.0));
    if (const int err = quorvel_count_range_check("FD_Hout", "SpaceStepNumber S", NS,
                                                  std::max(2LL, static_cast<long long>(NS_least)),
                                                  NS_most, why))
      return err;
    const double dt_most =
        std::min({0.01 / std::max(mean_V, 1e-300), kappa_V > 0.0 ? 0.2 / kappa_V : HUGE_VAL,
                  kappa_r > 0.0 ? 0.2 / kappa_r : HUGE_VAL});
    const double N_least = std::max(1.0, std::ceil(T / dt_most - 1e-9));
    const double nodes = (NS + 1.0) * (NV + 1.0) * (Nr + 1.0);
    std::snprintf(why, sizeof why,
                  "(a step's standard deviation of the log-price at most 0.1 and a fifth of the "
                  "mean-reversion times; the steps times the %g nodes within about a minute)",
                  nodes);
    const long long N_most = static_cast<long long>(std::min(1e9, kMostStepNodes / nodes));
    if (const int err =
            quorvel_count_range_check("FD_Hout", "N steps time", N,
                                      static_cast<long long>(std::min(N_least, 1e18)), N_most, why))
      return err;
  }
  return 0;
}

}  // namespace

int Fd_Hout_HesHw(int american, NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                  const Heshw1dHoutSizes &sizes, double *price, double *delta) {
  const int curve_choice = m.curve_key, N = sizes.N, NS = sizes.NS, NV = sizes.NV, Nr = sizes.Nr;
  const char *curve_path = m.curve_path;
  const double S = m.S, q = m.q, y = m.y, kappa_r = m.kappa_r, sigma_r = m.sigma_r, V0 = m.V0,
               kappa_V = m.kappa_V, theta_V = m.theta_V, sigma_V = m.sigma_V, rho_Sr = m.rho_Sr,
               rho_SV = m.rho_SV, rho_rV = m.rho_rV;
  const double K = kStdPayoffStrike(payoff->Par);
  if (N < 1 || NS < 2 || NV < 4 || Nr < 2) {
    Fprintf(0,
            "FD_Hout: \"N steps time\" must be at least 1, \"SpaceStepNumber S\" and "
            "\"SpaceStepNumber r\" at least 2, \"SpaceStepNumber V\" at least 4\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(K > 0.0) || !(T > 0.0) || !std::isfinite(T))
    return untreated("the strike and the maturity must be positive");
  if (!(S > 0.0) || !(S < 5.0 * K)) return untreated("the spot must lie in (0, 5 Strike)");
  if (!(y > -0.5) || !(y < 0.5)) return untreated("the yield must lie in (-0.5, 0.5)");
  if (!(V0 > 0.0) || !std::isfinite(V0)) return untreated("\"Current Variance\" must be positive");
  for (double v : {q, kappa_r, sigma_r, kappa_V, theta_V, sigma_V, rho_Sr, rho_SV, rho_rV})
    if (!std::isfinite(v)) return untreated("the model parameters must be finite");
  if (kappa_r < 0.0 || sigma_r < 0.0 || sigma_V < 0.0)
    return untreated("the rate speed and the volatilities must not be negative");
  // The spot grid reaches 5 K: it holds the law of the log-spot while the
  // mean variance integrated over the maturity is at most kMaxTotalVariance
  // (a spread of 1.4 against ln 5 = 1.6); beyond, the boundary values
  // swamp the price.
  const double total_variance =
      kappa_V == 0.0 ? V0 * T : theta_V * T - (theta_V - V0) * std::expm1(-kappa_V * T) / -kappa_V;
  if (!(total_variance <= kMaxTotalVariance)) {
    Fprintf(0,
            "FD_Hout: the mean variance integrated over the maturity is %g (\"Current Variance\" "
            "%g, \"Long-Run Variance\" %g, \"Speed of Mean Reversion Variance\" %g, maturity %g); "
            "it must be at most %g, as the spot grid reaches 5 times the strike\n",
            total_variance, V0, theta_V, kappa_V, T, kMaxTotalVariance);
    return UNTREATED_CASE;
  }
  if (const int err = hout_size_check(sizes, m, K, T)) return err;

  AdiInputs in{NS,       NV,      Nr,      N,       payoff->Compute == Call ? 1 : -1,
               american, S,       V0,      y,       K,
               q,        T,       sigma_r, kappa_r, sigma_V,
               kappa_V,  theta_V, rho_SV,  rho_Sr,  rho_rV,
               {}};
  const std::size_t nodes = static_cast<std::size_t>(NS + 1) * (NV + 1) * (Nr + 1);
  // U, four stages, two operator sets of four stencils and sources.
  const std::size_t bytes =
      quorvel_bytes(static_cast<long long>(nodes), (5 + 8 * (kHoutPoints + 1)) * sizeof(double));

  std::vector<double> tm, Pm;
  long long E = 0;
  if (curve_choice == HESHW1D_FILE_CURVE) {
    // Checked before anything is read: the fine date grid has about 1000 N
    // dates a year up to the curve's last maturity, known only once read.
    if (quorvel_check_budget(bytes) != 0) return MEMORY_ALLOCATION_FAILURE;
    const int status = read_curve_points(curve_path, &tm, &Pm);
    if (status != QUORVEL_OK) return status;
    if (T > tm.back())
      Fprintf(0, "\nError : time bigger than the last time value entered in %s\n", curve_path);
    const double E_real = std::floor(1000.0 * N * tm.back());
    if (!(E_real >= 1.0)) return untreated("the curve's last maturity is too short");
    if (E_real > 1e9) return MEMORY_ALLOCATION_FAILURE;
    E = static_cast<long long>(E_real);
    if (quorvel_check_budget(quorvel_size_sum(bytes, quorvel_bytes(3 * (E + 1), sizeof(double)))) !=
        0)
      return MEMORY_ALLOCATION_FAILURE;
  } else if (quorvel_check_budget(bytes) != 0) {
    return MEMORY_ALLOCATION_FAILURE;
  }

  return quorvel_guard([&]() -> int {
    in.drift.assign(static_cast<std::size_t>(N) + 1, kappa_r * y);
    if (curve_choice == HESHW1D_FILE_CURVE) {
      const double tL = tm.back();
      std::vector<double> F(E + 1), D(E + 1), P(E + 1);
      for (long long e = 0; e <= E; e++) {
        P[e] = curve_file_price(tm, Pm, e == E ? tL : e * tL / E);
        if (!(P[e] > 0.0)) return untreated("the curve gives a price that is not positive");
      }
      for (long long e = 0; e < E; e++) F[e] = -(std::log(P[e + 1]) - std::log(P[e])) / (tL / E);
      F[E] = F[E - 1];
      for (long long e = 0; e < E; e++) D[e] = (F[e + 1] - F[e]) / (tL / E);
      D[E] = D[E - 1];
      long long e = 0;
      for (int mm = 0; mm <= N; mm++) {
        const double t = mm * T / N;
        while (e <= E && e * tL / E < t) e++;
        const long long em = e <= E ? e : E;
        in.drift[mm] = kappa_r * F[em] + D[em];
      }
    }
    return adi(in, price, delta);
  });
}

int CALC_HESHW1D_STD_FD_Hout(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Heshw1dModelInputs in = heshw1d_model_inputs(static_cast<const VAR *>(Mod));
  return Fd_Hout_HesHw(kStdExercise(opt), kStdPayoff(opt), in,
                       kStdMaturity(opt) - in.t0,
                       {.N = kFhTimeSteps(met->Par),
                        .NS = kFhNs(met->Par),
                        .NV = kFhNv(met->Par),
                        .Nr = kFhNr(met->Par)},
                       &kResPrice(met->Res), &kResDelta(met->Res));
}

PricingMethod HESHW1D_STD_FD_Hout = quorvel_method(
    "FD_Hout", kParams, CALC_HESHW1D_STD_FD_Hout, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
