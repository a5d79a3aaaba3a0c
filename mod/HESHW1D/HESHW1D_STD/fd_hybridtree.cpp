// European and American options by the hybrid tree: the variance and the
// Gaussian rate factor on their fitted binomial trees, the log-spot z on a
// grid of M intervals at every pair of tree nodes. One backward step takes,
// at the node pair, the expectation over the four successor pairs of the
// next step's values, each read at the log-spot moved by the parts of its
// increment that the variance and the rate drive; then one implicit
// finite-difference step for the rest of its dynamics, and a discount at the
// node's short rate.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_grid_step.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"

namespace {

enum FdHybridTreeParam { FD_HT_TIME_STEPS = 0, FD_HT_SPACE_STEPS = 1, FD_HT_NPAR = 2 };
enum FdHybridTreeResult { FD_HT_PRICE = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 50),
                  quorvel_int_var("N steps space", QUORVEL_INTEGERTYPE, 100)});
static_assert(kParams.n == FD_HT_NPAR);
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kFdHtPrice = quorvel_param<double>(kResults, FD_HT_PRICE, "Price");
constexpr auto kFdHtTimeSteps = quorvel_param<int>(kParams, FD_HT_TIME_STEPS, "N steps time");
constexpr auto kFdHtSpaceSteps = quorvel_param<int>(kParams, FD_HT_SPACE_STEPS, "N steps space");

// sqrt(ln 100000): the grid's half-width in standard deviations of a
// log-spot of volatility 0.5.
constexpr double kGridDeviations = 3.393070212207556;

constexpr char kHelp[] = "fd_hybridtree_heshw";

}  // namespace

int Fd_HybridTree_HesHw(int american, NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                        int N, int M, double *price) {
  const double S = m.S, q = m.q, y = m.y, kappa_r = m.kappa_r, V0 = m.V0, kappa_V = m.kappa_V,
               theta_V = m.theta_V, sigma_V = m.sigma_V, rho_Sr = m.rho_Sr, rho_SV = m.rho_SV;
  if (M < 2) {
    Fprintf(2, "FD_HybridTree: \"N steps space\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  // The two value arrays, sized before anything is built (N >= 1 is checked
  // with the trees).
  const long long width = N >= 1 ? static_cast<long long>(N) + 1 : 1;
  const std::size_t bytes =
      quorvel_size_sum(quorvel_size_product({2, width, width, static_cast<long long>(M) + 1,
                                             static_cast<long long>(sizeof(double))}),
                       hybrid_tree_bytes(N >= 1 ? N : 1));
  Heshw1dTrees trees;
  int status = heshw1d_hybrid_trees("FD_HybridTree", m, N, T, bytes, &trees);
  if (status != QUORVEL_OK) return status;
  // The variance tree's time steps and the log-spot grid against the law
  // (the rate tree's node pairs multiply the work by a further n).
  if (const int err = hes1d_hybrid_sizes_check(
          {.method = "FD_HybridTree",
           .time_param = "N steps time",
           .space_param = "N steps space",
           .n = N,
           .N = M,
           .length = 2.0 * (std::fabs((y - q - 0.25) * T) + 0.5 * std::sqrt(T) * kGridDeviations),
           .per_sd = kHybridGridStepsPerSd,
           .T = T,
           .V0 = V0,
           .kappa = kappa_V,
           .theta = theta_V,
           .sigma = sigma_V,
           .rho = rho_SV,
           .factors = 2,
           .kappa_step = 1.0}))
    return err;
  return quorvel_guard([&]() -> int {
    const HybridTree &rt = trees.rate;
    const Hes1dHybridTree &vt = trees.var;
    const double dt = T / N;
    const double b = rho_SV / sigma_V;

    // The log-spot grid, centred on ln S.
    const double L = std::fabs((y - q - 0.25) * T) + 0.5 * std::sqrt(T) * kGridDeviations;
    const double dx = 2.0 * L / M;
    const std::size_t rows = static_cast<std::size_t>(M) + 1,
                      width = static_cast<std::size_t>(N) + 1;
    std::vector<double> z(rows), pay(rows);
    for (int m = 0; m <= M; m++) {
      z[m] = std::log(S) - L + m * dx;
      pay[m] = payoff->Compute(payoff->Par, std::exp(z[m]));
    }

    // Values of the node pair (rate j, variance k): a column of M + 1
    // entries. P holds step n + 1, P1 step n.
    std::vector<double> P(width * width * rows), P1(width * width * rows);
    auto col = [&](std::vector<double> &A, int j, int k) {
      return A.data() + (static_cast<std::size_t>(j) * width + k) * rows;
    };
    for (int j = 0; j <= N; j++)
      for (int k = 0; k <= N; k++) std::memcpy(col(P, j, k), pay.data(), rows * sizeof(double));

    std::vector<double> u(rows), w(rows), work;
    for (int n = N - 1; n >= 0; n--) {
      for (int k = 0; k <= n; k++) {
        const double V = vt.var(n, k), sV = std::sqrt(V);
        const double pu_f = vt.p_up(n, k), pd_f = 1.0 - pu_f;
        const int kf[2] = {vt.k_up(n, k), vt.k_down(n, k)};
        const double pf[2] = {pu_f, pd_f};
        const double a = V * (1.0 - rho_SV * rho_SV - rho_Sr * rho_Sr) / 2.0;
        for (int j = 0; j <= n; j++) {
          const std::size_t id = HybridTree::at(n, j);
          const double Y = rt.y[id], r = rt.r[id];
          const double mu =
              r - q - V / 2.0 - b * kappa_V * (theta_V - V) + rho_Sr * kappa_r * sV * Y;
          const double diag = 1.0 + 2.0 * a * dt / (dx * dx);
          const double lower = -a * dt / (dx * dx) + mu * dt / (2.0 * dx);
          const double upper = -a * dt / (dx * dx) - mu * dt / (2.0 * dx);

          // Tree expectation over the four successor pairs.
          const int jy[2] = {j + rt.y_up[id], j + rt.y_down[id]};
          const double py[2] = {rt.pu_y[id], rt.pd_y[id]};
          for (int m = 1; m < M; m++) u[m] = 0.0;
          for (int iy = 0; iy < 2; iy++)
            for (int iv = 0; iv < 2; iv++) {
              const double weight = py[iy] * pf[iv];
              const int j1 = jy[iy], k1 = kf[iv];
              const double move =
                  b * (vt.var(n + 1, k1) - V) + rho_Sr * sV * (rt.y[HybridTree::at(n + 1, j1)] - Y);
              const double *next = col(P, j1, k1);
              int index = 0;
              for (int m = 1; m < M; m++)
                u[m] += weight * hybrid_grid_interpolate(next, z.data(), M, z[m] + move, &index);
            }

          hybrid_grid_implicit_step(lower, diag, upper, M, u.data(), w.data(), &work);
          const int last = M - 1;

          double *out = col(P1, j, k);
          const double disc = rt.discount[id];
          for (int m = 1; m <= last; m++) out[m] = disc * w[m];
          if (american != 0)
            for (int m = 1; m <= last; m++) out[m] = std::fmax(out[m], pay[m]);
          // The ends carry the values the step assumed there.
          out[0] = out[1];
          out[M] = out[last];
        }
      }
      std::swap(P, P1);
    }

    // Linear in the spot between the two grid points around S.
    const double *root = col(P, 0, 0);
    const double lnS = std::log(S);
    int m = 1;
    while (m < M && z[m] < lnS) m++;
    const double S0 = std::exp(z[m - 1]), S1 = std::exp(z[m]);
    const double v = root[m - 1] + (S - S0) * (root[m] - root[m - 1]) / (S1 - S0);
    if (!std::isfinite(v)) {
      Fprintf(0, "FD_HybridTree: the price read from the tree is %g, not a number\n", v);
      return COMPUTATION_FAILED;
    }
    *price = v;
    return QUORVEL_OK;
  });
}

int CALC_HESHW1D_STD_FD_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Heshw1dModelInputs in = heshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = kStdMaturity(opt) - in.t0;
  return Fd_HybridTree_HesHw(kStdExercise(opt), kStdPayoff(opt), in,
                             T, kFdHtTimeSteps(met->Par),
                             kFdHtSpaceSteps(met->Par),
                             &kFdHtPrice(met->Res));
}

PricingMethod HESHW1D_STD_FD_HybridTree =
    quorvel_method("FD_HybridTree", kParams, CALC_HESHW1D_STD_FD_HybridTree,
                   kResults, quorvel_chk_accepts<quorvel_call_put>,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
