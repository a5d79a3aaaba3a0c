// European options by Monte Carlo along the hybrid tree: the variance and
// the Gaussian rate factor walk on their fitted binomial trees (one uniform
// draw each per step chooses the branch), and the log-spot takes an Euler
// step driven by those moves and by one independent normal draw. A path is
// discounted with the short rates of the rate nodes it visits.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"

namespace {

enum McHybridTreeParam {
  MC_HT_TIME_STEPS = 0,
  MC_HT_ITERATIONS = 1,
  MC_HT_GENERATOR = 2,
  MC_HT_CONFIDENCE = 3,
  MC_HT_NPAR = 4
};
enum McHybridTreeResult { MC_HT_PRICE = 0, MC_HT_INF_PRICE = 1, MC_HT_SUP_PRICE = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 300),
                  quorvel_int_var("N Iterations", QUORVEL_INTEGERTYPE, 100000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == MC_HT_NPAR);

int refuse(const char *why) {
  Fprintf(2, "MC_HybridTree: %s\n", why);
  return COMPUTATION_FAILED;
}

int HESHW1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "mc_hybridtree_heshw";
  return 0;
}

}  // namespace

int Mc_HybridTree_HesHw(NumFunc_1 *payoff, int curve_choice, const char *curve_path, int N, long n,
                        int generator, double S, double T, double q, double y, double kappa_r,
                        double sigma_r, double V0, double kappa_V, double theta_V, double sigma_V,
                        double rho_Sr, double rho_SV, double rho_rV, double c, double *price,
                        double *price_inf, double *price_sup) {
  if (n < 2) {
    Fprintf(2, "MC_HybridTree: \"N Iterations\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(c > 0.0 && c < 1.0))
    return refuse("\"Confidence Value\" must lie strictly between 0 and 1");
  Heshw1dTrees trees;
  const int status =
      heshw1d_hybrid_trees("MC_HybridTree", curve_choice, curve_path, N, S, T, y, kappa_r, sigma_r,
                           V0, kappa_V, theta_V, sigma_V, rho_Sr, rho_SV, rho_rV, 0, &trees);
  if (status != QUORVEL_OK) return status;
  const double z = kova_inv_cdfnor(1.0 - (1.0 - c) * 0.5);
  if (kova_rand_init(generator, N, n) != 0) return refuse("the generator cannot be initialised");

  const HybridTree &rt = trees.rate;
  const Hes1dHybridTree &vt = trees.var;
  const double dt = T / N, sdt = std::sqrt(dt);
  const double s_perp = std::sqrt(1.0 - rho_SV * rho_SV - rho_Sr * rho_Sr);
  const double b = rho_SV / sigma_V;
  const double x0 = std::log(S);
  double sum = 0.0, sum2 = 0.0;
  for (long path = 0; path < n; path++) {
    int j = 0, k = 0;
    double Y = 0.0, V = vt.var(0, 0), X = x0, R = 0.0;
    for (int i = 0; i < N; i++) {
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
    const double v = std::exp(-R * dt) * payoff->Compute(payoff->Par, std::exp(X));
    sum += v;
    sum2 += v * v;
  }
  const double nn = static_cast<double>(n);
  const double mean = sum / nn;
  // Rounding can leave a tiny negative variance when every path pays alike.
  const double var = std::fmax(sum2 / nn - mean * mean, 0.0);
  const double h = z * std::sqrt(var) / std::sqrt(nn - 1.0);
  if (quorvel_finite({mean, h}) != QUORVEL_OK) return refuse("the estimate is not finite");
  *price = mean;
  *price_inf = mean - h;
  *price_sup = mean + h;
  return QUORVEL_OK;
}

int CALC_HESHW1D_STD_MC_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Heshw1dModelInputs in = heshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = opt[STD_MATURITY].Vvalue.V_DOUBLE - in.t0;
  VAR *res = met->Res;
  return Mc_HybridTree_HesHw(
      opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1, in.curve_key, in.curve_path,
      met->Par[MC_HT_TIME_STEPS].Vvalue.V_INT, met->Par[MC_HT_ITERATIONS].Vvalue.V_INT,
      met->Par[MC_HT_GENERATOR].Vvalue.V_INT, in.S, T, in.q, in.y, in.kappa_r, in.sigma_r, in.V0,
      in.kappa_V, in.theta_V, in.sigma_V, in.rho_Sr, in.rho_SV, in.rho_rV,
      met->Par[MC_HT_CONFIDENCE].Vvalue.V_DOUBLE, &res[MC_HT_PRICE].Vvalue.V_DOUBLE,
      &res[MC_HT_INF_PRICE].Vvalue.V_DOUBLE, &res[MC_HT_SUP_PRICE].Vvalue.V_DOUBLE);
}

int CHK_OPT_HESHW1D_STD_MC_HybridTree(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

PricingMethod HESHW1D_STD_MC_HybridTree =
    quorvel_method("MC_HybridTree", kParams, CALC_HESHW1D_STD_MC_HybridTree,
                   quorvel_list({quorvel_result("Price"), quorvel_result("Inf Price"),
                                 quorvel_result("Sup Price")}),
                   CHK_OPT_HESHW1D_STD_MC_HybridTree, CHK_ok, HESHW1D_STD_Init);
