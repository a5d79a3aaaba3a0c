// European and American options by the hybrid tree: the short rate on the
// calibrated Hull-White lattice, the equity on a finite-difference grid in
// X = log S - rho sigma y, the part of the log-price driven by the rate
// factor y removed. Each backward step takes, at every lattice node, the
// lattice expectation of the next level's values on the whole grid, then
// one fully implicit step in X with the drift of that node, and discounts
// with the node's rate.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_grid_step.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BSHW1D/BSHW1D_STD/bshw1d_std.h"

namespace {

enum FdHybridTreeParam { FD_HT_TIME_STEPS = 0, FD_HT_SPACE_STEPS = 1, FD_HT_NPAR = 2 };
enum FdHybridTreeResult { FD_HT_PRICE = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("N steps space", QUORVEL_INTEGERTYPE, 100)});
static_assert(kParams.n == FD_HT_NPAR);
constexpr auto kFdHtTimeSteps = quorvel_param<int>(kParams, FD_HT_TIME_STEPS, "N steps time");
constexpr auto kFdHtSpaceSteps = quorvel_param<int>(kParams, FD_HT_SPACE_STEPS, "N steps space");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultFdHtPrice = quorvel_param<double>(kResults, FD_HT_PRICE, "Price");

// Half-width of the grid in standard deviations of the log-price.
constexpr double kGridDeviations = 3.393070212207556;

// Variance of int_0^T y dt for the factor dy = -a y dt + dW from y = 0.
double integrated_factor_variance(double a, double T) {
  if (a * T < 1e-6) return T * T * T / 3;
  const double e1 = -std::expm1(-a * T), e2 = -std::expm1(-2 * a * T);
  return (T - 2 * e1 / a + e2 / (2 * a)) / (a * a);
}

int refuse(const char *why) {
  Fprintf(2, "FD_HybridTree: %s\n", why);
  return COMPUTATION_FAILED;
}

constexpr char kHelp[] = "fd_hybridtree_bshw";

}  // namespace

int Fd_HybridTree_BsHw(int american, NumFunc_1 *p, const BshwHybridModel &m, int N, int M, double T,
                       double *ptprice) {
  const int curve_key = m.curve_key;
  const char *curve_path = m.curve_path;
  const double S0 = m.S0, q = m.q, sigma = m.sigma, r0 = m.r0, a = m.a, sigma_r = m.sigma_r;
  const double rho = m.rho;
  if (M < 2) return refuse("\"N steps space\" must be at least 2");
  if (!(sigma > 0.0) || !std::isfinite(sigma)) return refuse("the volatility must be positive");
  if (!(S0 > 0.0) || !std::isfinite(S0)) return refuse("the spot must be positive");
  if (N < 1) return refuse("\"N steps time\" must be at least 1");
  // The standard deviation of X_T, in which the rates take part:
  // sigma^2 (1 - rho^2) T + (sigma_r + a rho sigma)^2 int_0^T B(t)^2 dt,
  // B(t) = (1 - exp(-a (T - t)))/a. The grid's half-width counts it.
  const double sd =
      std::sqrt(sigma * sigma * (1 - rho * rho) * T +
                std::pow(sigma_r + a * rho * sigma, 2) * integrated_factor_variance(a, T));
  const double L = std::fabs((r0 - q - sigma * sigma / 2) * T) +
                   kGridDeviations * std::fmax(sd, sigma * std::sqrt(T));
  // The rate lattice's levels against the rate's law, the grid's step against
  // the log-spot's; (N + 1)^2 (M + 1) node updates within about a minute.
  const long long N_most = static_cast<long long>(
      std::sqrt(QUORVEL_GRID_MAX_WORK / (static_cast<double>(M) + 1.0)) - 1.0);
  if (const int err = quorvel_count_range_check(
          "FD_HybridTree", "N steps time", N, hybrid_rate_tree_least_steps(T, a, sigma_r), N_most,
          "(the rate lattice's step within its mean-reversion time and a rate variance of 0.02; "
          "N^2 times the space steps within about a minute)"))
    return err;
  const double nodes = (static_cast<double>(N) + 1.0) * (static_cast<double>(N) + 1.0);
  if (const int err =
          hybrid_grid_space_check("FD_HybridTree", "N steps space", M, 2 * L, sd,
                                  quorvel_count_within(QUORVEL_GRID_MAX_WORK, nodes) - 1))
    return err;
  return quorvel_guard([&]() -> int {
    const long long cols = static_cast<long long>(N) + 1, rows = static_cast<long long>(M) + 1;
    quorvel_reserve(quorvel_size_sum(
        hybrid_tree_bytes(N),
        quorvel_size_product({2 * cols + 6, rows, static_cast<long long>(sizeof(double))})));
    HybridTree t;
    const int status = build_hybrid_tree(&t, N, T, a, sigma_r, curve_key, r0, curve_path);
    if (status != QUORVEL_OK) return status;
    const double dt = t.dt, s2 = sigma * sigma, rs = rho * sigma;

    // The grid: its point floor(M/2) is log S0, the root's own log-price
    // (y = 0 there), so the price is read at the spot itself.
    const double dx = 2 * L / M;
    const double x_min = std::log(S0) - (M / 2) * dx;
    std::vector<double> x(rows);
    for (int i = 0; i <= M; i++) x[i] = x_min + i * dx;

    // Values by node: column j of a level holds the grid values at node j.
    std::vector<double> P_old(cols * rows), P_new(cols * rows);
    auto col = [&](std::vector<double> &P, int j) { return P.data() + j * rows; };
    for (int j = 0; j <= N; j++) {
      const double yj = t.y[HybridTree::at(N, j)];
      double *v = col(P_old, j);
      for (int i = 0; i <= M; i++) v[i] = p->Compute(p->Par, std::exp(x[i] + rs * yj));
    }

    const double D = (1 - rho * rho) * (s2 / 2) * dt / (dx * dx);
    std::vector<double> lower(rows), diag(rows), upper(rows), E(rows), dred(rows), rhs(rows),
        sol(rows);
    for (int n = N - 1; n >= 0; n--) {
      for (int j = 0; j <= n; j++) {
        const std::size_t id = HybridTree::at(n, j);
        const double yj = t.y[id];
        const double mu = t.r[id] - q - s2 / 2 + a * rs * yj;
        const double C = mu * dt / (2 * dx);
        for (int i = 1; i < M; i++) {
          lower[i] = -D + C;
          diag[i] = 1 + 2 * D;
          upper[i] = -D - C;
        }
        // Zero gradient at both ends: V_0 = V_1 and V_M = V_(M-1).
        diag[1] += lower[1];
        diag[M - 1] += upper[M - 1];

        const double pu = t.pu_y[id], pd = t.pd_y[id];
        const double *up = col(P_old, j + t.y_up[id]), *down = col(P_old, j + t.y_down[id]);
        for (int i = 1; i < M; i++) E[i] = pd * down[i] + pu * up[i];

        // Elimination from the last row upward, substitution downward.
        dred[M - 1] = diag[M - 1];
        rhs[M - 1] = E[M - 1];
        for (int i = M - 2; i >= 1; i--) {
          const double f = upper[i] / dred[i + 1];
          dred[i] = diag[i] - f * lower[i + 1];
          rhs[i] = E[i] - f * rhs[i + 1];
        }
        sol[1] = rhs[1] / dred[1];
        for (int i = 2; i < M; i++) sol[i] = (rhs[i] - lower[i] * sol[i - 1]) / dred[i];

        double *out = col(P_new, j);
        const double disc = t.discount[id];
        for (int i = 1; i < M; i++) out[i] = disc * sol[i];
        if (american != 0)
          for (int i = 1; i < M; i++)
            out[i] = std::fmax(out[i], p->Compute(p->Par, std::exp(x[i] + rs * yj)));
      }
      for (int j = 0; j <= n; j++) std::memcpy(col(P_old, j), col(P_new, j), rows * sizeof(double));
    }
    *ptprice = P_new[M / 2];
    return quorvel_finite({*ptprice});
  });
}

int CALC_BSHW1D_STD_FD_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bshw1dModelInputs m = bshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = kStdMaturity(opt) - m.t0;
  const double q = std::log(1.0 + m.q_percent / 100.0);
  const BshwHybridModel hm{m.curve_key, m.curve_path, m.S0,      q,    m.sigma,
                           m.r0,        m.a,          m.sigma_r, m.rho};
  return Fd_HybridTree_BsHw(kStdExercise(opt), kStdPayoff(opt), hm, kFdHtTimeSteps(met->Par),
                            kFdHtSpaceSteps(met->Par), T, &kResultFdHtPrice(met->Res));
}

PricingMethod BSHW1D_STD_FD_HybridTree = quorvel_method(
    "FD_HybridTree", kParams, CALC_BSHW1D_STD_FD_HybridTree, kResults,
    quorvel_chk_accepts<quorvel_call_put>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
