// European options by Monte Carlo along the hybrid tree: the variance and
// the Gaussian factors of the domestic and the foreign rate walk on their
// fitted binomial trees (one uniform draw each per step chooses the
// branch), and the log-spot takes an Euler step driven by those moves and by
// one independent normal draw. A path is discounted with the domestic short
// rates of the nodes it visits.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"

namespace {

const char kMethod[] = "MC_HybridTree";

constexpr char kHelp[] = "mc_hybridtree_heshw2d";

constexpr auto kMcPrice = quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_PRICE, "Price");
constexpr auto kMcInfPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_INF_PRICE, "Inf Price");
constexpr auto kMcSupPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_SUP_PRICE, "Sup Price");

}  // namespace

int Mc_HybridTree_HesHw2d(NumFunc_1 *payoff, const Heshw2dMethodInputs &m,
                          const HybridTreeMcRun &run, double *price, double *price_inf,
                          double *price_sup) {
  const double S0 = m.S0, T = m.T, theta = m.theta, c = run.confidence;
  const int N = run.steps, generator = run.generator;
  const long paths = run.paths;
  if (int err = hybrid_tree_mc_check(kMethod, paths, c)) return err;
  // A step of a path draws the spot's normal and the three trees' moves.
  if (int err = quorvel_mc_work_check(kMethod, "N Iterations", paths, 2, "N steps time", N, 4.0))
    return err;
  Heshw2dFactors f;
  Heshw2dTrees trees;
  const int status = heshw2d_hybrid_trees(kMethod, m, N, 0, &f, &trees);
  if (status != QUORVEL_OK) return status;
  const HybridTree &dtree = trees.dom, &ftree = trees.fgn;
  const Hes1dHybridTree &vt = trees.var;
  const double dt = T / N, sdt = std::sqrt(dt);
  const double s = std::sqrt(1.0 - f.rho_SV * f.rho_SV - f.rho_Sd * f.rho_Sd - f.rho_Sf * f.rho_Sf);
  const double b = f.rho_SV / f.sigma_V;
  const double x0 = std::log(S0);
  const auto path = [&] {
    int i = 0, k = 0, j = 0;
    double Yd = 0.0, Yf = 0.0, V = vt.var(0, 0), X = x0, R = 0.0;
    for (int n = 0; n < N; n++) {
      // Draws in the order normal, variance, domestic, foreign.
      const double G = kova_rand_normal(generator) * sdt;
      const std::size_t id = HybridTree::at(n, i), jd = HybridTree::at(n, j);
      const double r = dtree.r[id], rf = ftree.r[jd];
      const int k1 = kova_rand_uni(generator) < vt.p_up(n, k) ? vt.k_up(n, k) : vt.k_down(n, k);
      const double V1 = vt.var(n + 1, k1);
      const int i1 =
          i + (kova_rand_uni(generator) < dtree.pu_y[id] ? dtree.y_up[id] : dtree.y_down[id]);
      const double Yd1 = dtree.y[HybridTree::at(n + 1, i1)];
      const int j1 =
          j + (kova_rand_uni(generator) < ftree.pu_y[jd] ? ftree.y_up[jd] : ftree.y_down[jd]);
      const double Yf1 = ftree.y[HybridTree::at(n + 1, j1)];
      const double sV = std::sqrt(V);
      const double mu = r - rf - V / 2.0 - b * f.kappa_V * (theta - V) +
                        f.rho_Sd * f.kappa_d * sV * Yd + f.rho_Sf * f.kappa_f * sV * Yf;
      X += mu * dt + sV * s * G + b * (V1 - V) + f.rho_Sd * sV * (Yd1 - Yd) +
           f.rho_Sf * sV * (Yf1 - Yf);
      R += r;
      V = V1;
      Yd = Yd1;
      Yf = Yf1;
      i = i1;
      k = k1;
      j = j1;
    }
    return std::exp(-R * dt) * payoff->Compute(payoff->Par, std::exp(X));
  };
  return hybrid_tree_mc(kMethod, {N, paths, generator, c}, path, price, price_inf, price_sup);
}

int CALC_HESHW2D_STD_MC_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Heshw2dModelInputs in = heshw2d_model_inputs(mod);
  const HybridTreeMcRun run = hybrid_tree_mc_run(met);
  VAR *res = met->Res;
  return Mc_HybridTree_HesHw2d(
      kStdPayoff(opt),
      heshw2d_method_inputs(mod, in, kStdMaturity(opt) - in.t0), run, &kMcPrice(res),
      &kMcInfPrice(res), &kMcSupPrice(res));
}

PricingMethod HESHW2D_STD_MC_HybridTree =
    quorvel_method("MC_HybridTree", kHybridTreeMcParams, CALC_HESHW2D_STD_MC_HybridTree,
                   kHybridTreeMcResults, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<kHybridTreeMcParams, kHelp>);
