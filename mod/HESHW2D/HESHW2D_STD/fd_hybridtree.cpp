// European and American options by the hybrid tree: the variance and the
// Gaussian factors of the domestic and the foreign rate on their fitted
// binomial trees, the log-spot z on a grid of M intervals at every triple of
// tree nodes. One backward step takes, at the node triple, the expectation
// over the eight successor triples of the next step's values, each read at
// the log-spot moved by the parts of its increment that the variance and
// the two rates drive; then one implicit finite-difference step for the rest
// of its dynamics, and a discount at the node's domestic short rate.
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
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"

namespace {

enum FdHybridTreeParam { FD_HT_TIME_STEPS = 0, FD_HT_SPACE_STEPS = 1, FD_HT_NPAR = 2 };
enum FdHybridTreeResult { FD_HT_PRICE = 0 };

// 100 log-spot intervals: at 50 the grid step (0.078 at the defaults) puts
// the price 1.3 % low; the cost is linear in this count and of the fourth
// power in the time steps.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 30),
                  quorvel_int_var("N steps space", QUORVEL_INTEGERTYPE, 100)});
static_assert(kParams.n == FD_HT_NPAR);
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kFdHtPrice = quorvel_param<double>(kResults, FD_HT_PRICE, "Price");
constexpr auto kFdHtTimeSteps = quorvel_param<int>(kParams, FD_HT_TIME_STEPS, "N steps time");
constexpr auto kFdHtSpaceSteps = quorvel_param<int>(kParams, FD_HT_SPACE_STEPS, "N steps space");

// sqrt(ln 100000): the grid's half-width in standard deviations of a
// log-spot of volatility 0.5.
constexpr double kGridDeviations = 3.393070212207556;

const char kMethod[] = "FD_HybridTree";

constexpr char kHelp[] = "fd_hybridtree_heshw2d";

}  // namespace

int Fd_HybridTree_HesHw2d(int american, NumFunc_1 *payoff, const Heshw2dMethodInputs &m, int N,
                          int M, double *price) {
  const double S0 = m.S0, T = m.T, V0 = m.V0, y_d = m.y_d, y_f = m.y_f, theta = m.theta;
  if (M < 2) {
    Fprintf(2, "%s: \"N steps space\" must be at least 2\n", kMethod);
    return STEP_NUMBER_TOO_SMALL;
  }
  // The two value arrays, sized before anything is built (N >= 1 is checked
  // with the trees).
  const long long width = N >= 1 ? static_cast<long long>(N) + 1 : 1;
  const std::size_t bytes =
      quorvel_size_product({2, width, width, width, static_cast<long long>(M) + 1,
                            static_cast<long long>(sizeof(double))});
  Heshw2dFactors f;
  Heshw2dTrees trees;
  const int status = heshw2d_hybrid_trees(kMethod, m, N, bytes, &f, &trees);
  if (status != QUORVEL_OK) return status;
  // The variance tree's time steps and the log-spot grid against the law
  // (the two rate trees' node combinations multiply the work by n^2).
  if (const int err =
          hes1d_hybrid_sizes_check({.method = kMethod,
                                    .time_param = "N steps time",
                                    .space_param = "N steps space",
                                    .n = N,
                                    .N = M,
                                    .length = 2.0 * (std::fabs((y_d - y_f - 0.25) * T) +
                                                     0.5 * std::sqrt(T) * kGridDeviations),
                                    .per_sd = kHybridGridStepsPerSd,
                                    .T = T,
                                    .V0 = V0,
                                    .kappa = f.kappa_V,
                                    .theta = theta,
                                    .sigma = f.sigma_V,
                                    .rho = f.rho_SV,
                                    .factors = 3,
                                    .kappa_step = 1.0}))
    return err;
  return quorvel_guard([&]() -> int {
    const HybridTree &dt_tree = trees.dom, &ft = trees.fgn;
    const Hes1dHybridTree &vt = trees.var;
    const double dt = T / N;
    const double b = f.rho_SV / f.sigma_V;

    // The log-spot grid, centred on ln S0.
    const double L = std::fabs((y_d - y_f - 0.25) * T) + 0.5 * std::sqrt(T) * kGridDeviations;
    const double dx = 2.0 * L / M;
    const std::size_t rows = static_cast<std::size_t>(M) + 1, w = static_cast<std::size_t>(N) + 1;
    std::vector<double> z(rows), pay(rows);
    for (int m = 0; m <= M; m++) {
      z[m] = std::log(S0) - L + m * dx;
      pay[m] = payoff->Compute(payoff->Par, std::exp(z[m]));
    }

    // Values of the node triple (domestic i, variance k, foreign j): a
    // column of M + 1 entries. P holds step n + 1, P1 step n.
    std::vector<double> P(w * w * w * rows), P1(w * w * w * rows);
    auto col = [&](std::vector<double> &A, int i, int k, int j) {
      return A.data() + ((static_cast<std::size_t>(i) * w + k) * w + j) * rows;
    };
    for (int i = 0; i <= N; i++)
      for (int k = 0; k <= N; k++)
        for (int j = 0; j <= N; j++)
          std::memcpy(col(P, i, k, j), pay.data(), rows * sizeof(double));

    const double s2 = 1.0 - f.rho_SV * f.rho_SV - f.rho_Sd * f.rho_Sd - f.rho_Sf * f.rho_Sf;
    std::vector<double> u(rows), sol(rows), work;
    for (int n = N - 1; n >= 0; n--) {
      for (int i = 0; i <= n; i++) {
        const std::size_t id = HybridTree::at(n, i);
        const double Yd = dt_tree.y[id], r = dt_tree.r[id];
        const int is[2] = {i + dt_tree.y_up[id], i + dt_tree.y_down[id]};
        const double pi[2] = {dt_tree.pu_y[id], dt_tree.pd_y[id]};
        for (int k = 0; k <= n; k++) {
          const double V = vt.var(n, k), sV = std::sqrt(V);
          const int ks[2] = {vt.k_up(n, k), vt.k_down(n, k)};
          const double pk[2] = {vt.p_up(n, k), 1.0 - vt.p_up(n, k)};
          const double a = V * s2 / 2.0;
          for (int j = 0; j <= n; j++) {
            const std::size_t jd = HybridTree::at(n, j);
            const double Yf = ft.y[jd], rf = ft.r[jd];
            const int js[2] = {j + ft.y_up[jd], j + ft.y_down[jd]};
            const double pj[2] = {ft.pu_y[jd], ft.pd_y[jd]};
            const double mu = r - rf - V / 2.0 - b * f.kappa_V * (theta - V) +
                              f.rho_Sd * f.kappa_d * sV * Yd + f.rho_Sf * f.kappa_f * sV * Yf;
            const double diag = 1.0 + 2.0 * a * dt / (dx * dx);
            const double lower = -a * dt / (dx * dx) + mu * dt / (2.0 * dx);
            const double upper = -a * dt / (dx * dx) - mu * dt / (2.0 * dx);

            // Tree expectation over the eight successor triples.
            for (int m = 1; m < M; m++) u[m] = 0.0;
            for (int ci = 0; ci < 2; ci++)
              for (int ck = 0; ck < 2; ck++)
                for (int cj = 0; cj < 2; cj++) {
                  const double weight = pi[ci] * pk[ck] * pj[cj];
                  const int i1 = is[ci], k1 = ks[ck], j1 = js[cj];
                  const double move = b * (vt.var(n + 1, k1) - V) +
                                      f.rho_Sd * sV * (dt_tree.y[HybridTree::at(n + 1, i1)] - Yd) +
                                      f.rho_Sf * sV * (ft.y[HybridTree::at(n + 1, j1)] - Yf);
                  const double *next = col(P, i1, k1, j1);
                  int index = 0;
                  for (int m = 1; m < M; m++)
                    u[m] +=
                        weight * hybrid_grid_interpolate(next, z.data(), M, z[m] + move, &index);
                }

            hybrid_grid_implicit_step(lower, diag, upper, M, u.data(), sol.data(), &work);
            const int last = M - 1;
            double *out = col(P1, i, k, j);
            const double disc = dt_tree.discount[id];
            for (int m = 1; m <= last; m++) out[m] = disc * sol[m];
            if (american != 0)
              for (int m = 1; m <= last; m++) out[m] = std::fmax(out[m], pay[m]);
            // The ends carry the values the step assumed there.
            out[0] = out[1];
            out[M] = out[last];
          }
        }
      }
      std::swap(P, P1);
    }

    // Linear in the spot between the two grid points around S0.
    const double *root = col(P, 0, 0, 0);
    const double lnS = std::log(S0);
    int m = 1;
    while (m < M && z[m] < lnS) m++;
    const double Sa = std::exp(z[m - 1]), Sb = std::exp(z[m]);
    const double v = root[m - 1] + (S0 - Sa) * (root[m] - root[m - 1]) / (Sb - Sa);
    if (!std::isfinite(v)) {
      Fprintf(0, "FD_HybridTree: the price read from the tree is %g, not a number\n", v);
      return COMPUTATION_FAILED;
    }
    *price = v;
    return QUORVEL_OK;
  });
}

int CALC_HESHW2D_STD_FD_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Heshw2dModelInputs in = heshw2d_model_inputs(mod);
  return Fd_HybridTree_HesHw2d(
      kStdExercise(opt), kStdPayoff(opt),
      heshw2d_method_inputs(mod, in, kStdMaturity(opt) - in.t0),
      kFdHtTimeSteps(met->Par), kFdHtSpaceSteps(met->Par),
      &kFdHtPrice(met->Res));
}

PricingMethod HESHW2D_STD_FD_HybridTree =
    quorvel_method("FD_HybridTree", kParams, CALC_HESHW2D_STD_FD_HybridTree,
                   kResults, quorvel_chk_accepts<quorvel_call_put>,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
