// Bermudan payer and receiver swaptions by the primal-dual method with
// nested simulations: a regression pass on the Brownian factors gives an
// exercise policy and its lower bound; along fresh outer paths the martingale
// of that policy is built, the conditional expectations it needs at the dates
// where the policy exercises being estimated by inner simulations over one
// period from the outer state; the mean largest excess of the payoff over the
// martingale is the duality gap. The price is the midpoint of the bounds.
#include <algorithm>
#include <climits>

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

// Estimates a lower bound and a duality gap for a Bermudan swaption and prices it as the lower
// bound plus half the gap. The coefficients that primal_dual_fit leaves in fit drive the outer
// loop, which walks each path from date m to N - 1 and carries payoff Z, continuation C, value V,
// martingale M and running excess D between dates. The swaption and state inside w are shared
// scratch, so both must be set for a date before its payoff is taken. Generator and basis have to
// be ready before the fit.
enum Param { PRIMAL = 0, DUAL, INNER, GENERATOR, BASIS, DIMENSION, STEPS, MEASURE, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations Primal", QUORVEL_COUNTTYPE, 50000),
                  quorvel_long_var("N iterations Dual", QUORVEL_COUNTTYPE, 500),
                  quorvel_long_var("N iterations Dual internal", QUORVEL_COUNTTYPE, 500),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Nbr discretisation step per periode", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("Martingale Measure", &QuorvelEnumAfd, 0)});
static_assert(kParams.n == NPAR);
constexpr auto kPrimal = quorvel_param<long>(kParams, PRIMAL, "N iterations Primal");
constexpr auto kDual = quorvel_param<long>(kParams, DUAL, "N iterations Dual");
constexpr auto kInner = quorvel_param<long>(kParams, INNER, "N iterations Dual internal");
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDimension = quorvel_param<int>(kParams, DIMENSION, "Dimension Approximation");
constexpr auto kSteps = quorvel_param<int>(kParams, STEPS, "Nbr discretisation step per periode");
constexpr auto kMeasure = quorvel_param<int>(kParams, MEASURE, "Martingale Measure");

// Owned records of the dual pass.
struct DualWork {
  // Null from the start, because the destructor runs on every return, including one taken when
  // only some of the records exist. A copy of the struct would free the same records twice.
  KovaBasis *basis = nullptr;
  KovaMat *draws = nullptr, *inner_paths = nullptr, *inner_draws = nullptr;
  Libor *inner = nullptr;
  ~DualWork() {
    kova_basis_free(&basis);
    kova_mat_free(&draws);
    kova_mat_free(&inner_paths);
    kova_mat_free(&inner_draws);
    freeLibor(&inner);
  }
};

}  // namespace

int CALC_LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption(void *Opt, void *Mod, PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  const long P = kPrimal(met->Par);
  const long Q = kDual(met->Par);
  const long R = kInner(met->Par);
  const int gen = kGenerator(met->Par);
  const int family = kBasis(met->Par);
  const int dim = kDimension(met->Par);
  const int steps = kSteps(met->Par);
  const int spot = kMeasure(met->Par);
  double *price = &kLmm1dPrice(met->Res);
  double *error = &kLmm1dErrorPrice(met->Res);
  *error = 0.0;
  if (int err = lmm_basis_dimension_check(met->Name, dim, P)) return err;
  return quorvel_guard([&]() -> int {
    if (dim < 1 || steps < 1) {
      Fprintf(2, "Dimension Approximation and the sub-steps per period must be at least 1!\n");
      return COMPUTATION_FAILED;
    }
    // Without outer paths the gap is an average of nothing; without inner
    // paths the expectations are.
    if (Q < 1 || Q > INT_MAX || R < 1 || R > INT_MAX) {
      Fprintf(2, "N iterations Dual and N iterations Dual internal must lie between 1 and %d!\n",
              INT_MAX);
      return COMPUTATION_FAILED;
    }
    PrimalDualGrid g;
    if (int err = primal_dual_grid(in, &g)) return err;
    // The outer paths stop at T_(N-1), the last exercise date. With m = 2 and N = 5 there are 4
    // periods, the exercise dates are 2, 3 and 4, and the loop over e takes 2 and 3, each step
    // looking one date ahead.
    const int m = g.m, N = g.N, F = in.nfactors, periods = N - 1;
    Lmm1dWork w;
    if (int err = w.build(in, g.n, m, N)) return err;
    if (int status = lmm1d_rand_init(gen, F, P)) return status;
    DualWork d;
    d.basis = kova_basis_create(family, dim, F);
    if (d.basis == nullptr) return MEMORY_ALLOCATION_FAILURE;
    const double num0 = Numeraire(0, w.L, spot);
    PrimalDualFit fit;
    if (int err = primal_dual_fit(w, in, g, d.basis, {gen, P, steps, spot}, false, &fit)) return err;

    d.draws = kova_mat_new();
    d.inner_paths = kova_mat_new();
    d.inner_draws = kova_mat_new();
    if (d.draws == nullptr || d.inner_paths == nullptr || d.inner_draws == nullptr ||
        mallocLibor(&d.inner, g.n, in.delta, in.L0) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    // save_all = 1 keeps a row for each period date, which lmm1d_row then picks, and draw_mode = 1
    // leaves one vector of F Brownian values per period, the layout that W below indexes.
    if (int err = lmm1d_sim_status(Sim_Libor_Glasserman(0, periods, w.L, w.V,
                                                        {.gen = gen,
                                                         .npaths = static_cast<int>(Q),
                                                         .nsteps = steps,
                                                         .save_all = 1,
                                                         .draw_mode = 1},
                                                        w.paths, d.draws, spot)))
      return err;
    const KovaBasis *B = d.basis;
    std::vector<double> x(F);
    double gaps = 0.0, gaps2 = 0.0;
    for (long q = 0; q < Q; q++) {
      const int row0 = static_cast<int>(q);
      // Brownian values of path q at T_k, with k counted from 1. With periods = 4 and F = 2, path
      // 1 at k = 3 starts at entry (4 + 3 - 1) * 2 = 12.
      auto W = [&](int k) { return d.draws->array + (q * periods + k - 1) * F; };
      // The deflated payoff of the outer path at T_e.
      auto Z_at = [&](int e) {
        w.set_swaption(e, N);
        w.load(lmm1d_row(row0, periods, e));
        return w.payoff(in, spot);
      };
      double Z = Z_at(m);
      double C = basis_value(B, fit.beta_row(m), W(m));
      double V = std::max(Z, C);
      // M starts at max(Z, C), so the first excess is 0 when Z is at least C and negative
      // otherwise: Z = 2 and C = 3 give M = 3 and D = -1.
      double M = V;
      double D = Z - M;
      for (int e = m; e <= N - 2; e++) {
        const bool last = e == N - 2;
        // On a tie the path continues. A regressed C below zero counts as exercise even at a zero
        // payoff, and inner paths are then run.
        const bool exercise = Z > C;
        double X = 0.0;
        if (exercise) {
          // R inner paths over one period from the outer state at T_e; the
          // continuation value of T_(e+1) is read at W(T_e) plus the inner
          // increment.
          w.load(lmm1d_row(row0, periods, e));
          // Runs once per exercised date of each outer path, so the cost can reach Q * R inner
          // paths per date, 250000 with the defaults. save_all = 0 leaves one row per path, the
          // state at T_(e+1).
          if (int err = lmm1d_sim_status(Sim_Libor_Glasserman(e, e + 1, w.state, w.V,
                                                              {.gen = gen,
                                                               .npaths = static_cast<int>(R),
                                                               .nsteps = steps,
                                                               .save_all = 0,
                                                               .draw_mode = 1},
                                                              d.inner_paths, d.inner_draws, spot)))
            return err;
          w.set_swaption(e + 1, N);
          const double *We = W(e);
          for (long r = 0; r < R; r++) {
            const double *row = d.inner_paths->array + r * d.inner_paths->n;
            for (int k = 0; k < g.n; k++) d.inner->rate->array[k] = row[k];
            const double Zr = Swaption_Payoff_Discounted(d.inner, w.S, in.payoff, spot);
            // T_(N-1) is the last chance to exercise, so there the payoff alone is the value and
            // no regression row is read.
            if (last) {
              X += Zr;
            } else {
              for (int f = 0; f < F; f++) x[f] = We[f] + d.inner_draws->array[r * F + f];
              X += std::max(Zr, basis_value(B, fit.beta_row(e + 1), x.data()));
            }
          }
          X /= static_cast<double>(R);
        }
        const double Z1 = Z_at(e + 1);
        const double C1 = last ? 0.0 : basis_value(B, fit.beta_row(e + 1), W(e + 1));
        const double V1 = last ? Z1 : std::max(Z1, C1);
        // M grows by the new value less its expectation one date earlier. Without exercise V
        // equals C, the regressed expectation; with exercise V is the payoff, so the inner mean X
        // takes its place. With M = V = 5, X = 4 and V1 = 4.5, M moves to 5.5, and a payoff of 4.5
        // then gives an excess of -1.
        M += V1 - (exercise ? X : V);
        D = std::max(D, Z1 - M);
        Z = Z1;
        C = C1;
        V = V1;
      }
      gaps += D;
      gaps2 += D * D;
    }
    // The price takes half the gap, so the gap's variance enters the error with weight 1/4: a
    // lower_error of 0.003 and a gap_error of 0.008 give sqrt(0.000009 + 0.000016) = 0.005 before
    // scaling.
    const double G = gaps / static_cast<double>(Q);
    *price = in.N * num0 * (fit.lower + G / 2.0);
    // The fitting paths and the outer paths are independent draws.
    const double gap_error = sample_mean_error(gaps, gaps2, static_cast<double>(Q));
    *error =
        in.N * num0 * std::sqrt(fit.lower_error * fit.lower_error + 0.25 * gap_error * gap_error);
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption =
    quorvel_method("MC_AndersenBroadie_BermudanSwaption", kParams,
                   CALC_LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption, lmm1d_price_error_results,
                   quorvel_chk_accepts<lmm1d_chk_bermudan>, CHK_ok, quorvel_method_init<kParams>);
