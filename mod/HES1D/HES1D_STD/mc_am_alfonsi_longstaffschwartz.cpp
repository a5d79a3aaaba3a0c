// American options by the Longstaff-Schwartz regression on Alfonsi paths:
// a lower bound from a Bermudan right on an even grid of exercise dates. Going
// backward, the discounted cash flows of the paths that are in the money are
// regressed on the spot and the variance (scaled by S0 and V0), and a path
// exercises where its discounted payoff beats the fitted continuation.
#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

namespace {

enum Param {
  N_SIMULATIONS = 0,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  BASIS,
  DIMENSION_APPROXIMATION,
  CIR_ORDER,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 20),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == NPAR);

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int price(const Hes1dInputs &in, const Hes1dAmSettings &s, double *out) {
  const int N = s.dates;
  const long M = s.paths;
  const int init = kova_rand_init(s.generator, N * s.steps, M);
  if (init != 0) return init;
  // Two path matrices, the cash flows, the design matrix and the targets.
  if (const int e = quorvel_check_budget(quorvel_size_product({N + 5LL, M, 8LL}))) return e;

  Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), X(kova_mat_create(static_cast<int>(M), 2));
  Hes1dVectPtr C(kova_vect_create(static_cast<int>(M))), Y(kova_vect_create(static_cast<int>(M)));
  Hes1dVectPtr coef(kova_vect_create(s.dims)), centre(kova_vect_create(2)),
      width(kova_vect_create(2));
  Hes1dBasisPtr basis(kova_basis_create(s.basis, s.dims, 2));
  if (!S || !V || !X || !C || !Y || !coef || !centre || !width || !basis)
    return MEMORY_ALLOCATION_FAILURE;
  if (const int st = hes1d_am_simulate(S.get(), V.get(), in, in.S, in.V0, in.T, M, N, s)) return st;

  // The regressors are S/S0 and V/V0.
  width->array[0] = in.S;
  width->array[1] = hes1d_am_variance_scale(in);
  kova_basis_set_reduced(basis.get(), centre.get(), width.get());

  NumFunc_1 *p = in.payoff;
  const double dt = in.T / (N - 1);
  const double disc_step = std::exp(-in.r * dt);
  double D = std::exp(-in.r * in.T);
  double *cf = C->array;
  for (long j = 0; j < M; j++) cf[j] = hes1d_am_payoff(p, kova_mat_get(S.get(), N - 1, j)) * D;

  double pt[2];
  for (int k = N - 2; k >= 1; k--) {
    D /= disc_step;
    // The in-the-money paths of the date form the regression set.
    int n = 0;
    for (long j = 0; j < M; j++) {
      const double Sk = kova_mat_get(S.get(), k, j);
      if (hes1d_am_payoff(p, Sk) * D > 0.0) {
        kova_mat_set(X.get(), n, 0, Sk);
        kova_mat_set(X.get(), n, 1, kova_mat_get(V.get(), k, j));
        Y->array[n] = cf[j];
        n++;
      }
    }
    // No path in the money: no candidate for exercise at this date.
    if (n == 0) continue;
    const KovaVect targets = kova_vect_wrap_subvect(Y.get(), 0, n);
    if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), &targets) != 0) {
      Fprintf(0, "The regression of the continuation values failed\n");
      return COMPUTATION_FAILED;
    }
    for (long j = 0; j < M; j++) {
      pt[0] = kova_mat_get(S.get(), k, j);
      const double h = hes1d_am_payoff(p, pt[0]) * D;
      if (!(h > 0.0)) continue;
      pt[1] = kova_mat_get(V.get(), k, j);
      if (h > kova_basis_eval(basis.get(), coef.get(), pt)) cf[j] = h;
    }
  }

  double sum = 0.0;
  for (long j = 0; j < M; j++) sum += cf[j];
  const double value = std::fmax(hes1d_am_payoff(p, in.S), sum / M);
  if (const int e = quorvel_finite({value})) return e;
  *out = value;
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dAmSettings s;
  s.dates = hes1d_am_clamp_dates(met, N_EXERCISE_DATES);
  s.paths = met->Par[N_SIMULATIONS].Vvalue.V_LONG;
  s.steps = met->Par[N_STEPS_PER_PERIOD].Vvalue.V_INT;
  s.generator = met->Par[RANDOM_GENERATOR].Vvalue.V_INT;
  s.basis = met->Par[BASIS].Vvalue.V_INT;
  s.dims = met->Par[DIMENSION_APPROXIMATION].Vvalue.V_INT;
  s.order = met->Par[CIR_ORDER].Vvalue.V_INT;
  if (const int err = hes1d_am_check(in, s, true)) return err;
  return quorvel_guard([&] { return price(in, s, &met->Res[RES_PRICE].Vvalue.V_DOUBLE); });
}

int CHK_OPT_HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz(Option *opt, Model *) {
  return opt->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1 ? 0 : 1;
}

PricingMethod HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz = quorvel_method(
    "MC_AM_Alfonsi_LongstaffSchwartz", kParams, CALC_HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz,
    quorvel_list({quorvel_result("Price")}), CHK_OPT_HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz,
    CHK_ok, HES1D_STD_Init);
