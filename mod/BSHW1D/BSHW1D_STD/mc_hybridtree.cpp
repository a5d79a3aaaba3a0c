// European options by Monte Carlo along the hybrid tree: the short rate
// walks on the calibrated Hull-White lattice (one uniform draw per step
// chooses the branch); the log-price takes the rate factor's correlated part
// exactly along the walk and an independent Gaussian for the rest. A path is
// discounted with the lattice rates it visits.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BSHW1D/BSHW1D_STD/bshw1d_std.h"

namespace {

constexpr auto kHybridTreeMcPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_PRICE, "Price");
constexpr auto kHybridTreeMcInfPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_INF_PRICE, "Inf Price");
constexpr auto kHybridTreeMcSupPrice =
    quorvel_param<double>(kHybridTreeMcResults, HYBRID_MC_SUP_PRICE, "Sup Price");

const char kMethod[] = "MC_HybridTree";

constexpr char kHelp[] = "mc_hybridtree_bshw";

}  // namespace

int Mc_HybridTree_BsHw(NumFunc_1 *p, const BshwHybridModel &m, double T, const HybridTreeMcRun &run,
                       double *ptprice, double *ptinf, double *ptsup) {
  const int curve_key = m.curve_key;
  const char *curve_path = m.curve_path;
  const int N = run.steps, gen = run.generator;
  const long n = run.paths;
  const double c = run.confidence;
  const double S0 = m.S0, q = m.q, r0 = m.r0, a = m.a, sigma_r = m.sigma_r, sigma = m.sigma;
  const double rho = m.rho;
  if (int err = hybrid_tree_mc_check(kMethod, n, c)) return err;
  if (!(S0 > 0.0) || !std::isfinite(S0)) {
    Fprintf(2, "%s: the spot must be positive\n", kMethod);
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    HybridTree t;
    const int status = build_hybrid_tree(&t, N, T, a, sigma_r, curve_key, r0, curve_path);
    if (status != QUORVEL_OK) return status;
    const double dt = t.dt, sdt = std::sqrt(dt);
    const double v = sigma * std::sqrt(1 - rho * rho), rs = rho * sigma,
                 half_s2 = sigma * sigma / 2;
    const double x0 = std::log(S0);
    // The draws of one path: a normal for the equity and a uniform for the
    // branch at each step, drawn in blocks of the path's length.
    std::vector<double> G(N), U(N);
    const auto path = [&] {
      kova_rand_normal_fill(G.data(), N, gen);
      kova_rand_uni_fill(U.data(), N, gen);
      double X = x0, y_prev = 0.0, R = 0.0;
      int j = 0;
      for (int k = 0; k < N; k++) {
        const double shock = G[k] * sdt * v;
        const std::size_t id = HybridTree::at(k, j);
        const double r_k = t.r[id];
        j += U[k] < t.pu_y[id] ? t.y_up[id] : t.y_down[id];
        const double y_next = t.y[HybridTree::at(k + 1, j)];
        R += r_k;
        X += rs * (y_next - y_prev) + (a * rs * y_prev + r_k - q - half_s2) * dt + shock;
        y_prev = y_next;
      }
      return std::exp(-R * dt) * p->Compute(p->Par, std::exp(X));
    };
    return hybrid_tree_mc(kMethod, {N, n, gen, c}, path, ptprice, ptinf, ptsup);
  });
}

int CALC_BSHW1D_STD_MC_HybridTree_BSHW(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bshw1dModelInputs m = bshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = kStdMaturity(opt) - m.t0;
  // The same continuous dividend rate as the other methods of the model.
  const double q = std::log(1.0 + m.q_percent / 100.0);
  const HybridTreeMcRun run = hybrid_tree_mc_run(met);
  const BshwHybridModel hm{m.curve_key, m.curve_path, m.S0,      q,    m.sigma,
                           m.r0,        m.a,          m.sigma_r, m.rho};
  return Mc_HybridTree_BsHw(kStdPayoff(opt), hm, T, run, &kHybridTreeMcPrice(met->Res),
                            &kHybridTreeMcInfPrice(met->Res), &kHybridTreeMcSupPrice(met->Res));
}

PricingMethod BSHW1D_STD_MC_HybridTree_BSHW =
    quorvel_method("MC_HybridTree", kHybridTreeMcParams, CALC_BSHW1D_STD_MC_HybridTree_BSHW,
                   kHybridTreeMcResults, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<kHybridTreeMcParams, kHelp>);
