// Bermudan payer and receiver swaptions by a primal-dual method without
// nested simulations: the martingale of the dual bound is a stochastic
// integral of the Brownian factors whose integrands are regressed, with the
// continuation values, in the primal pass. The dual pass integrates them on
// a finer time grid than the regression pass uses. The price is the midpoint
// of the lower bound and the dual upper bound.
#include <algorithm>
#include <climits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

namespace {

enum Param { PRIMAL = 0, DUAL, GENERATOR, BASIS, DIMENSION, STEPS, MEASURE, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations Primal", QUORVEL_COUNTTYPE, 50000),
                  quorvel_long_var("N iterations Dual", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Nbr discretisation step per periode", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Martingale Measure", &QuorvelEnumAfd, 0)});
static_assert(kParams.n == NPAR);
constexpr auto kPrimal = quorvel_param<long>(kParams, PRIMAL, "N iterations Primal");
constexpr auto kDual = quorvel_param<long>(kParams, DUAL, "N iterations Dual");
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDimension = quorvel_param<int>(kParams, DIMENSION, "Dimension Approximation");
constexpr auto kSteps = quorvel_param<int>(kParams, STEPS, "Nbr discretisation step per periode");
constexpr auto kMeasure = quorvel_param<int>(kParams, MEASURE, "Martingale Measure");

struct DualWork {
  KovaBasis *basis = nullptr;
  KovaMat *draws = nullptr;
  ~DualWork() {
    kova_basis_free(&basis);
    kova_mat_free(&draws);
  }
};

}  // namespace

int CALC_LMM1D_STDi_MC_Schoenmakers_BermudanSwaption(void *Opt, void *Mod, PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  const long P = kPrimal(met->Par);
  const long Q = kDual(met->Par);
  const int gen = kGenerator(met->Par);
  const int family = kBasis(met->Par);
  const int dim = kDimension(met->Par);
  const int s = kSteps(met->Par);
  const int spot = kMeasure(met->Par);
  double *price = &kLmm1dPrice(met->Res);
  double *error = &kLmm1dErrorPrice(met->Res);
  *error = 0.0;
  if (int err = lmm_basis_dimension_check(met->Name, dim, P)) return err;
  return quorvel_guard([&]() -> int {
    if (dim < 1 || s < 1) {
      Fprintf(2, "Dimension Approximation and the sub-steps per period must be at least 1!\n");
      return COMPUTATION_FAILED;
    }
    // Without dual paths the gap is an average of nothing.
    if (Q < 1 || Q > INT_MAX) {
      Fprintf(2, "N iterations Dual must lie between 1 and %d!\n", INT_MAX);
      return COMPUTATION_FAILED;
    }
    PrimalDualGrid g;
    if (int err = primal_dual_grid(in, &g)) return err;
    const int m = g.m, N = g.N, F = in.nfactors, periods = N - 1;
    Lmm1dWork w;
    if (int err = w.build(in, g.n, m, N)) return err;
    if (int status = lmm1d_rand_init(gen, F, P)) return status;
    DualWork d;
    d.basis = kova_basis_create(family, dim, F);
    if (d.basis == nullptr) return MEMORY_ALLOCATION_FAILURE;
    const double num0 = Numeraire(0, w.L, spot);
    PrimalDualFit fit;
    // The regression pass runs with about half the sub-steps of the dual.
    if (int err = primal_dual_fit(w, in, g, d.basis, {gen, P, s / 2 + 1, spot}, true, &fit))
      return err;

    d.draws = kova_mat_new();
    if (d.draws == nullptr) return MEMORY_ALLOCATION_FAILURE;
    const int r = Sim_Libor_Glasserman(
        0, periods, w.L, w.V,
        {.gen = gen, .npaths = static_cast<int>(Q), .nsteps = s, .save_all = 1, .draw_mode = 2},
        w.paths, d.draws, spot);
    if (int err = lmm1d_sim_status(r)) return err;
    const KovaBasis *B = d.basis;
    std::vector<double> phi(B->nb_func);
    double gaps = 0.0, gaps2 = 0.0;
    for (long q = 0; q < Q; q++) {
      const int row0 = static_cast<int>(q);
      // W after sub-step j (from 1) of period k (from 1).
      auto W = [&](int k, int j) {
        return d.draws->array + ((q * periods + k - 1) * s + j - 1) * F;
      };
      w.set_swaption(m, N);
      w.load(lmm1d_row(row0, periods, m));
      const double Z0 = w.payoff(in, spot);
      double M = std::max(Z0, basis_value(B, fit.beta_row(m), W(m, s)));
      double D = Z0 - M;
      for (int e = m; e <= N - 2; e++) {
        // The period from T_e to T_(e+1) is period e + 1 of the simulation.
        for (int j = 1; j <= s; j++) {
          const double *w0 = j == 1 ? W(e, s) : W(e + 1, j - 1);
          const double *w1 = W(e + 1, j);
          // The basis at w0 once for the integrands of every factor.
          for (int i = 0; i < B->nb_func; i++) phi[i] = kova_basis_i(B, w0, i);
          for (int f = 0; f < F; f++) {
            const double *gamma = fit.gamma_row(e, f);
            double integrand = 0.0;
            for (int i = 0; i < B->nb_func; i++) integrand += gamma[i] * phi[i];
            M += integrand * (w1[f] - w0[f]);
          }
        }
        w.set_swaption(e + 1, N);
        w.load(lmm1d_row(row0, periods, e + 1));
        D = std::max(D, w.payoff(in, spot) - M);
      }
      gaps += D;
      gaps2 += D * D;
    }
    const double G = gaps / static_cast<double>(Q);
    *price = in.N * num0 * (fit.lower + G / 2.0);
    // The fitting paths and the outer paths are independent draws.
    const double gap_error = sample_mean_error(gaps, gaps2, static_cast<double>(Q));
    *error =
        in.N * num0 * std::sqrt(fit.lower_error * fit.lower_error + 0.25 * gap_error * gap_error);
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_STDi_MC_Schoenmakers_BermudanSwaption =
    quorvel_method("MC_Schoenmakers_BermudanSwaption", kParams,
                   CALC_LMM1D_STDi_MC_Schoenmakers_BermudanSwaption, lmm1d_price_error_results,
                   quorvel_chk_accepts<lmm1d_chk_bermudan>, CHK_ok, quorvel_method_init<kParams>);
