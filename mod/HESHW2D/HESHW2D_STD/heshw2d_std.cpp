// The pricing record HESHW2D_STD: its method table in menu order, the mixing
// check and the curve prices its methods share.
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"

#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/memory_budget.h"

// The pricing methods take maturity minus t0 as their T, so an accepted pair gives them a strictly
// positive time to divide into steps. A return of 1 refuses the pair, 0 accepts it.
int HESHW2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = heshw2d_model_inputs(mod->ModelParams).t0;
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// The flat choice never touches path, and the file choice hands y on to the reader along with it.
// With y = 0.04 and T = 1 the flat price is exp(-0.04), about 0.9608.
int heshw2d_zero_coupon(const char *method, int choice, double y, const char *path, double T,
                        double *P) {
  if (choice == HESHW2D_FLAT_CURVE) {
    *P = std::exp(-y * T);
  } else {
    // The curve sampled at 0, T and 2T; the price at T is the one used.
    std::vector<double> Pc;
    // A failed read returns before Pc[1] is touched, which leaves *P as the caller had it.
    const int status = read_initial_yield(HESHW2D_FILE_CURVE, y, path, T, T, 1, &Pc);
    if (status != QUORVEL_OK) return status;
    *P = Pc[1];
  }
  // Written as a negated comparison so that a NaN fails it too. A flat price can also underflow: y
  // = 8 and T = 100 give exp(-800), which is 0 in a double. *P already holds the refused value, so
  // callers must go by the status.
  if (!(*P > 0.0) || !std::isfinite(*P)) {
    Fprintf(2, "%s: the zero-coupon price at maturity is not a positive number\n", method);
    return COMPUTATION_FAILED;
  }
  return QUORVEL_OK;
}

// All checks come before the first assignment, so *f is untouched on an error.
int heshw2d_read_factors(const char *method, const KovaVect *speeds, const KovaVect *sigmas,
                         const KovaVect *correlations, Heshw2dFactors *f) {
  auto untreated = [method](const char *why) {
    Fprintf(2, "%s: %s\n", method, why);
    return UNTREATED_CASE;
  };
  // The null tests must stay ahead of the size tests, which dereference the vectors. Longer
  // vectors pass, and their extra entries are ignored.
  if (speeds == nullptr || sigmas == nullptr || correlations == nullptr ||
      speeds->size < HESHW2D_NFACTOR || sigmas->size < HESHW2D_NFACTOR ||
      correlations->size < HESHW2D_NCORRELATION)
    return untreated("the speed and sigma vectors need 3 entries, the correlations 6");
  const double *rho = correlations->array;
  // The tree schemes move the log-spot by the parts of its increment driven
  // by the three tree factors, and need those factors independent; the
  // Fourier method's characteristic function is written for them alone too.
  if (rho[HESHW2D_RHO_VD] != 0.0 || rho[HESHW2D_RHO_VF] != 0.0 || rho[HESHW2D_RHO_DF] != 0.0)
    return untreated("\"rhovr\", \"rhovrf\" and \"rhorrf\" must be 0");
  f->rho_SV = rho[HESHW2D_RHO_SV];
  f->rho_Sd = rho[HESHW2D_RHO_SD];
  f->rho_Sf = rho[HESHW2D_RHO_SF];
  f->kappa_V = speeds->array[HESHW2D_VARIANCE];
  f->kappa_d = speeds->array[HESHW2D_DOMESTIC];
  f->kappa_f = speeds->array[HESHW2D_FOREIGN];
  f->sigma_V = sigmas->array[HESHW2D_VARIANCE];
  f->sigma_d = sigmas->array[HESHW2D_DOMESTIC];
  f->sigma_f = sigmas->array[HESHW2D_FOREIGN];
  return QUORVEL_OK;
}

// Only pointers to the vectors and curve paths are carried over, so the result must not outlive
// the model record's own storage.
Heshw2dMethodInputs heshw2d_method_inputs(const VAR *mod, const Heshw2dModelInputs &in, double T) {
  return {.rd_choice = in.rd_choice,
          .rd_path = in.rd_path,
          .rf_choice = in.rf_choice,
          .rf_path = in.rf_path,
          .S0 = in.S0,
          .T = T,
          .V0 = in.V0,
          .y_d = in.y_d,
          .y_f = in.y_f,
          .theta = in.theta,
          .speeds = kHeshw2dSpeeds(mod),
          .sigmas = kHeshw2dSigmas(mod),
          .correlations = kHeshw2dCorrelations(mod)};
}

// Cheap checks run first, then the memory budget, then the three builds. An error can leave *f
// filled and *trees partly built, so neither may be used unless the status is QUORVEL_OK.
int heshw2d_hybrid_trees(const char *method, const Heshw2dMethodInputs &m, int N,
                         std::size_t extra_bytes, Heshw2dFactors *f, Heshw2dTrees *trees) {
  const int rd_choice = m.rd_choice, rf_choice = m.rf_choice;
  const char *rd_path = m.rd_path;
  const char *rf_path = m.rf_path;
  const double S0 = m.S0, T = m.T, V0 = m.V0, y_d = m.y_d, y_f = m.y_f, theta = m.theta;
  const KovaVect *speeds = m.speeds;
  const KovaVect *sigmas = m.sigmas;
  const KovaVect *correlations = m.correlations;
  auto untreated = [method](const char *why) {
    Fprintf(2, "%s: %s\n", method, why);
    return UNTREATED_CASE;
  };
  if (int err = heshw2d_read_factors(method, speeds, sigmas, correlations, f)) return err;
  // The callers scale the log-spot's independent part by 1 minus this sum. Three correlations of
  // -0.5 give 0.75 and leave 0.25; three of -0.6 give 1.08 and are refused, as is a NaN.
  if (!(f->rho_SV * f->rho_SV + f->rho_Sd * f->rho_Sd + f->rho_Sf * f->rho_Sf < 1.0))
    return untreated("\"rhoSv\"^2 + \"rhoSr\"^2 + \"rhoSrf\"^2 must be below 1");
  // The methods start from ln S0.
  if (!(S0 > 0.0) || !std::isfinite(S0)) return untreated("the spot must be positive");
  // Zero is allowed here, as the methods only take the square root of the variance and never
  // divide by it.
  if (!(V0 >= 0.0) || !std::isfinite(V0)) return untreated("v0 must not be negative");
  // The methods divide rho_SV by sigma_V to turn variance moves into log-spot moves.
  if (!(f->sigma_V > 0.0) || !std::isfinite(f->sigma_V))
    return untreated("the volatility of variance must be positive");
  if (!std::isfinite(f->kappa_V) || !std::isfinite(theta))
    return untreated("the variance parameters must be finite");
  if (N < 1) {
    Fprintf(2, "%s: \"N steps time\" must be at least 1\n", method);
    return STEP_NUMBER_TOO_SMALL;
  }
  // Everything the method will hold, checked before anything is read or built.
  const long long w = static_cast<long long>(N) + 1;
  // Counts a full square of nodes, each with two doubles and two ints. For N = 30 that is 31 * 31
  // = 961 nodes, or 23064 bytes at 8 and 4 bytes apiece.
  const std::size_t var_tree =
      quorvel_size_product({w, w, static_cast<long long>(2 * sizeof(double) + 2 * sizeof(int))});
  const std::size_t rates = quorvel_size_sum(hybrid_tree_bytes(N), hybrid_tree_bytes(N));
  // extra_bytes can dominate: the finite-difference method's two value arrays take 2 * 31^3 * 101
  // * 8 = 48142256 bytes at N = 30 and M = 100.
  if (quorvel_check_budget(quorvel_size_sum(quorvel_size_sum(rates, var_tree), extra_bytes)) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  int status =
      build_hybrid_tree(&trees->dom, N, T, f->kappa_d, f->sigma_d, rd_choice, y_d, rd_path);
  if (status != QUORVEL_OK) return status;
  // Uses the same N and T as the domestic tree, because the methods step through all the trees
  // with one time index.
  status = build_hybrid_tree(&trees->fgn, N, T, f->kappa_f, f->sigma_f, rf_choice, y_f, rf_path);
  if (status != QUORVEL_OK) return status;
  return quorvel_guard([&]() -> int {
    hes1d_hybrid_tree(N, T, V0, f->kappa_V, theta, f->sigma_V, &trees->var);
    return QUORVEL_OK;
  });
}

// Menu order.
PricingMethod *HESHW2D_STD_methods[] = {&HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D,
                                        &HESHW2D_STD_FD_HybridTree, &HESHW2D_STD_MC_HybridTree,
                                        nullptr};

// Holds only the null terminator, so the pricing offers no dynamic tests.
DynamicTest *HESHW2D_STD_tests[] = {nullptr};

Pricing HESHW2D_STD_pricing = {"HESHW2D_STD", HESHW2D_STD_methods, HESHW2D_STD_tests,
                               HESHW2D_STD_ChkMix};
