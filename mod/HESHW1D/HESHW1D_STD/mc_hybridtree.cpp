// European options by Monte Carlo along the hybrid tree: the variance and
// the Gaussian rate factor walk on their fitted binomial trees (one uniform
// draw each per step chooses the branch), and the log-spot takes an Euler
// step driven by those moves and by one independent normal draw. A path is
// discounted with the short rates of the rate nodes it visits.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"

namespace {

const char kMethod[] = "MC_HybridTree";

constexpr auto kMcPrice = quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_PRICE, "Price");
constexpr auto kMcInfPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_INF_PRICE, "Inf Price");
constexpr auto kMcSupPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_SUP_PRICE, "Sup Price");

constexpr char kHelp[] = "mc_hybridtree_heshw";

}  // namespace

int Mc_HybridTree_HesHw(NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                        const HybridTreeMcRun &run, double *price, double *price_inf,
                        double *price_sup) {
  const double S = m.S, q = m.q, kappa_r = m.kappa_r, kappa_V = m.kappa_V, theta_V = m.theta_V,
               sigma_V = m.sigma_V, rho_Sr = m.rho_Sr, rho_SV = m.rho_SV, c = run.confidence;
  const int N = run.steps, generator = run.generator;
  const long n = run.paths;
  if (int err = hybrid_tree_mc_check(kMethod, n, c)) return err;
  Heshw1dTrees trees;
  const int status = heshw1d_hybrid_trees(kMethod, m, N, T, 0, &trees);
  if (status != QUORVEL_OK) return status;
  const HybridTree &rt = trees.rate;
  const Hes1dHybridTree &vt = trees.var;
  const double dt = T / N, sdt = std::sqrt(dt);
  const double s_perp = std::sqrt(1.0 - rho_SV * rho_SV - rho_Sr * rho_Sr);
  const double b = rho_SV / sigma_V;
  const double x0 = std::log(S);
  const auto path = [&] {
    int j = 0, k = 0;
    double Y = 0.0, V = vt.var(0, 0), X = x0, R = 0.0;
    for (int i = 0; i < N; i++) {
      // Draws in the order normal, variance, rate.
      const double eps = kova_rand_normal(generator) * sdt;
      const std::size_t id = HybridTree::at(i, j);
      const double r_i = rt.r[id];
      const int k1 = kova_rand_uni(generator) < vt.p_up(i, k) ? vt.k_up(i, k) : vt.k_down(i, k);
      const double V1 = vt.var(i + 1, k1);
      const int j1 = j + (kova_rand_uni(generator) < rt.pu_y[id] ? rt.y_up[id] : rt.y_down[id]);
      const double Y1 = rt.y[HybridTree::at(i + 1, j1)];
      const double sV = std::sqrt(V);
      X += rho_Sr * sV * (Y1 - Y) + b * (V1 - V) +
           (r_i - q - V / 2.0 - kappa_V * b * (theta_V - V) + rho_Sr * kappa_r * sV * Y) * dt +
           s_perp * sV * eps;
      R += r_i;
      V = V1;
      Y = Y1;
      k = k1;
      j = j1;
    }
    return std::exp(-R * dt) * payoff->Compute(payoff->Par, std::exp(X));
  };
  return hybrid_tree_mc(kMethod, {N, n, generator, c}, path, price, price_inf, price_sup);
}

int CALC_HESHW1D_STD_MC_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Heshw1dModelInputs in = heshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = kStdMaturity(opt) - in.t0;
  const HybridTreeMcRun run = hybrid_tree_mc_run(met);
  VAR *res = met->Res;
  return Mc_HybridTree_HesHw(kStdPayoff(opt), in, T, run, &kMcPrice(res), &kMcInfPrice(res),
                             &kMcSupPrice(res));
}

PricingMethod HESHW1D_STD_MC_HybridTree =
    quorvel_method("MC_HybridTree", kHybridTreeMcParams, CALC_HESHW1D_STD_MC_HybridTree,
                   kHybridTreeMcResults, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<kHybridTreeMcParams, kHelp>);
