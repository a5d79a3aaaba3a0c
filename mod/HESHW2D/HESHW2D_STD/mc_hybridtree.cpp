// European options by Monte Carlo along the hybrid tree: the variance and
// the Gaussian factors of the domestic and the foreign rate walk on their
// fitted binomial trees (one uniform draw each per step chooses the
// branch), and the log-spot takes an Euler step driven by those moves and by
// one independent normal draw. A path is discounted with the domestic short
// rates of the nodes it visits.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"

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

const char kMethod[] = "MC_HybridTree";

int refuse(const char *why) {
  Fprintf(2, "%s: %s\n", kMethod, why);
  return COMPUTATION_FAILED;
}

int HESHW2D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "mc_hybridtree_heshw2d";
  return 0;
}

}  // namespace

int Mc_HybridTree_HesHw2d(NumFunc_1 *payoff, int rd_choice, const char *rd_path, int rf_choice,
                          const char *rf_path, const KovaVect *speeds, double S0, double T,
                          double V0, double y_d, double y_f, double theta, double c,
                          const KovaVect *sigmas, const KovaVect *correlations, int N, long paths,
                          int generator, double *price, double *price_inf, double *price_sup) {
  if (paths < 2) {
    Fprintf(2, "%s: \"N Iterations\" must be at least 2\n", kMethod);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(c > 0.0 && c < 1.0))
    return refuse("\"Confidence Value\" must lie strictly between 0 and 1");
  Heshw2dFactors f;
  Heshw2dTrees trees;
  const int status =
      heshw2d_hybrid_trees(kMethod, rd_choice, rd_path, rf_choice, rf_path, N, S0, T, V0, y_d, y_f,
                           theta, speeds, sigmas, correlations, 0, &f, &trees);
  if (status != QUORVEL_OK) return status;
  const double z = kova_inv_cdfnor(1.0 - (1.0 - c) * 0.5);
  if (kova_rand_init(generator, N, paths) != 0)
    return refuse("the generator cannot be initialised");

  const HybridTree &dtree = trees.dom, &ftree = trees.fgn;
  const Hes1dHybridTree &vt = trees.var;
  const double dt = T / N, sdt = std::sqrt(dt);
  const double s = std::sqrt(1.0 - f.rho_SV * f.rho_SV - f.rho_Sd * f.rho_Sd - f.rho_Sf * f.rho_Sf);
  const double b = f.rho_SV / f.sigma_V;
  const double x0 = std::log(S0);
  double sum = 0.0, sum2 = 0.0;
  for (long path = 0; path < paths; path++) {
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
    const double v = std::exp(-R * dt) * payoff->Compute(payoff->Par, std::exp(X));
    sum += v;
    sum2 += v * v;
  }
  const double nn = static_cast<double>(paths);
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

int CALC_HESHW2D_STD_MC_HybridTree(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Heshw2dModelInputs in = heshw2d_model_inputs(mod);
  VAR *res = met->Res;
  return Mc_HybridTree_HesHw2d(
      opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1, in.rd_choice, in.rd_path, in.rf_choice, in.rf_path,
      mod[HESHW2D_SPEEDS].Vvalue.V_VECT, in.S0, opt[STD_MATURITY].Vvalue.V_DOUBLE - in.t0, in.V0,
      in.y_d, in.y_f, in.theta, met->Par[MC_HT_CONFIDENCE].Vvalue.V_DOUBLE,
      mod[HESHW2D_SIGMAS].Vvalue.V_VECT, mod[HESHW2D_CORRELATIONS].Vvalue.V_VECT,
      met->Par[MC_HT_TIME_STEPS].Vvalue.V_INT, met->Par[MC_HT_ITERATIONS].Vvalue.V_INT,
      met->Par[MC_HT_GENERATOR].Vvalue.V_INT, &res[MC_HT_PRICE].Vvalue.V_DOUBLE,
      &res[MC_HT_INF_PRICE].Vvalue.V_DOUBLE, &res[MC_HT_SUP_PRICE].Vvalue.V_DOUBLE);
}

int CHK_OPT_HESHW2D_STD_MC_HybridTree(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

PricingMethod HESHW2D_STD_MC_HybridTree =
    quorvel_method("MC_HybridTree", kParams, CALC_HESHW2D_STD_MC_HybridTree,
                   quorvel_list({quorvel_result("Price"), quorvel_result("Inf Price"),
                                 quorvel_result("Sup Price")}),
                   CHK_OPT_HESHW2D_STD_MC_HybridTree, CHK_ok, HESHW2D_STD_Init);
