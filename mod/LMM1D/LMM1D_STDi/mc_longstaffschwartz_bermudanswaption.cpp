// Bermudan payer and receiver swaptions by Longstaff-Schwartz regression:
// the rates are simulated over every period, and from the last exercise date
// back the deflated cash flow of each path is regressed on the forward swap
// rate and the rate fixed at the date; a path exercises where its deflated
// payoff is positive and exceeds the regressed continuation value.
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_basis.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

namespace {

// Estimates a Bermudan swaption price from the cash flow each simulated path earns under a
// regressed exercise rule. All periods are simulated first, then one array of cash flows, C, is
// set at the last exercise date and revised backwards to date m, and its mean gives the price. The
// loops share the state and the swaption in w, so a payoff needs both set for its date. The array
// behind C is also the regression target r.y, so each fit sees the decisions already made at later
// dates.
constexpr const QuorvelVarList &kParams = lmm1d_regression_params;

// The regression basis and its coefficients, released on scope exit.
struct Regression {
  KovaBasis *basis = nullptr;
  KovaVect *coef = nullptr;
  KovaMat *x = nullptr;
  KovaVect *y = nullptr;
  ~Regression() {
    kova_basis_free(&basis);
    kova_vect_free(&coef);
    kova_mat_free(&x);
    kova_vect_free(&y);
  }
};

}  // namespace

int CALC_LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption(void *Opt, void *Mod,
                                                          PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  const Lmm1dRegression reg = lmm1d_regression(met->Par);
  const long P = reg.P;
  const int gen = reg.gen, family = reg.family, dim = reg.dim, steps = reg.steps, spot = reg.spot;
  double *price = &kLmm1dPrice(met->Res);
  double *error = &kLmm1dErrorPrice(met->Res);
  *error = 0.0;
  if (int err = lmm_basis_dimension_check(met->Name, dim, P)) return err;
  return quorvel_guard([&]() -> int {
    if (dim < 1) {
      Fprintf(2, "Dimension Approximation must be at least 1!\n");
      return COMPUTATION_FAILED;
    }
    int n, m;
    if (int err = lmm1d_grid(in, LMM1D_TRUNCATE, &n, &m)) return err;
    const int N = n;
    Lmm1dWork w;
    // Builds the swaption for the last exercise date N - 1, which lets the first payoff loop run
    // without a set_swaption call.
    if (int err = w.build(in, n, N - 1, N)) return err;
    if (int status = lmm1d_rand_init(gen, in.nfactors, P)) return status;
    Regression r;
    r.basis = kova_basis_create(family, dim, 2);
    if (r.basis == nullptr) return MEMORY_ALLOCATION_FAILURE;
    const double num0 = Numeraire(0, w.L, spot);
    const int E = N - 1;  // simulated periods
    if (int err = lmm1d_simulate(w, E, gen, P, steps, 1, spot)) return err;

    quorvel_reserve(quorvel_bytes(4 * P, sizeof(double)));
    r.coef = kova_vect_create(r.basis->nb_func);
    r.x = kova_mat_create(static_cast<int>(P), 2);
    r.y = kova_vect_create(static_cast<int>(P));
    if (r.coef == nullptr || r.x == nullptr || r.y == nullptr) return MEMORY_ALLOCATION_FAILURE;
    double *C = r.y->array;
    for (long p = 0; p < P; p++) {
      w.load(lmm1d_row(static_cast<int>(p), E, E));
      C[p] = w.payoff(in, spot);
    }
    // With N = 5 and m = 2, C starts from date 4 and is revised at dates 3 and 2. No discounting
    // is applied between dates, because the payoffs are already deflated.
    for (int e = N - 2; e >= m; e--) {
      w.set_swaption(e, N);
      for (long p = 0; p < P; p++) {
        w.load(lmm1d_row(static_cast<int>(p), E, e));
        r.x->array[2 * p] = computeSwapRate(w.state, e, e, N);
        r.x->array[2 * p + 1] = w.state->rate->array[e];
      }
      if (kova_basis_fit_ls(r.basis, r.coef, r.x, r.y) != 0) {
        Fprintf(2, "The regression of the continuation values failed!\n");
        return COMPUTATION_FAILED;
      }
      // A second pass, because the fit needs the rows of all paths first; w.state holds the last
      // path by then, so each one is loaded again.
      for (long p = 0; p < P; p++) {
        w.load(lmm1d_row(static_cast<int>(p), E, e));
        const double Z = w.payoff(in, spot);
        // The regression only decides; a path that continues keeps its realised cash flow. With C
        // = 0.03 and Z = 0.04, a fitted 0.05 leaves C at 0.03, while a fitted 0.035 sets it to
        // 0.04.
        if (Z > 0.0 && Z > kova_basis_eval(r.basis, r.coef, &r.x->array[2 * p])) C[p] = Z;
      }
    }
    double sum = 0.0, sum2 = 0.0;
    for (long p = 0; p < P; p++) {
      sum += C[p];
      sum2 += C[p] * C[p];
    }
    *price = in.N * num0 * sum / static_cast<double>(P);
    *error = in.N * num0 * sample_mean_error(sum, sum2, static_cast<double>(P));
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption =
    quorvel_method("MC_LongstaffSchwartz_BermudanSwaption", kParams,
                   CALC_LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption, lmm1d_price_error_results,
                   quorvel_chk_accepts<lmm1d_chk_bermudan>, CHK_ok, quorvel_method_init<kParams>);
