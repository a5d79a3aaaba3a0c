// The pricing record HESHW1D_STD: its method table in menu order, the mixing
// check and the trees its hybrid methods share.
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"

int HESHW1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = heshw1d_model_inputs(mod->ModelParams).t0;
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int heshw1d_hybrid_trees(const char *method, const Heshw1dModelInputs &m, int N, double T,
                         std::size_t extra_bytes, Heshw1dTrees *trees) {
  const int curve_key = m.curve_key;
  const char *curve_path = m.curve_path;
  const double S = m.S, y = m.y, kappa_r = m.kappa_r, sigma_r = m.sigma_r, V0 = m.V0,
               kappa_V = m.kappa_V, theta_V = m.theta_V, sigma_V = m.sigma_V, rho_Sr = m.rho_Sr,
               rho_SV = m.rho_SV, rho_rV = m.rho_rV;
  auto untreated = [method](const char *why) {
    Fprintf(2, "%s: %s\n", method, why);
    return UNTREATED_CASE;
  };
  // The scheme moves the log-spot by the parts of its increment driven by
  // the variance and the rate, and needs those two factors independent.
  if (rho_rV != 0.0) return untreated("\"Rho r V\" must be 0");
  if (!(rho_Sr * rho_Sr + rho_SV * rho_SV < 1.0))
    return untreated("\"Rho S r\"^2 + \"Rho S V\"^2 must be below 1");
  if (!(S > 0.0) || !std::isfinite(S)) return untreated("the spot must be positive");
  if (!(V0 >= 0.0) || !std::isfinite(V0)) return untreated("the variance must not be negative");
  if (!(sigma_V > 0.0) || !std::isfinite(sigma_V))
    return untreated("\"Volatility of Variance\" must be positive");
  if (!std::isfinite(kappa_V) || !std::isfinite(theta_V))
    return untreated("the variance parameters must be finite");
  if (N < 1) {
    Fprintf(2, "%s: \"N steps time\" must be at least 1\n", method);
    return STEP_NUMBER_TOO_SMALL;
  }
  // Everything the method will hold, checked before anything is read or built.
  const long long w = static_cast<long long>(N) + 1;
  const std::size_t var_tree =
      quorvel_size_product({w, w, static_cast<long long>(2 * sizeof(double) + 2 * sizeof(int))});
  if (quorvel_check_budget(
          quorvel_size_sum(quorvel_size_sum(hybrid_tree_bytes(N), var_tree), extra_bytes)) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  const int status =
      build_hybrid_tree(&trees->rate, N, T, kappa_r, sigma_r, curve_key, y, curve_path);
  if (status != QUORVEL_OK) return status;
  return quorvel_guard([&]() -> int {
    hes1d_hybrid_tree(N, T, V0, kappa_V, theta_V, sigma_V, &trees->var);
    return QUORVEL_OK;
  });
}

// Menu order.
PricingMethod *HESHW1D_STD_methods[] = {&HESHW1D_STD_FD_Hout, &HESHW1D_STD_FD_HybridTree,
                                        &HESHW1D_STD_MC_HybridTree,
                                        &HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D, nullptr};

DynamicTest *HESHW1D_STD_tests[] = {nullptr};

Pricing HESHW1D_STD_pricing = {"HESHW1D_STD", HESHW1D_STD_methods, HESHW1D_STD_tests,
                               HESHW1D_STD_ChkMix};
