// American options on Alfonsi paths by Longstaff-Schwartz from a cloud of
// initial spots. A short pre-simulation spreads the starting spots around
// S0; after the backward regression down to date 0, one more regression of
// the path values on the starting spots gives a function of the initial spot
// whose value at S0 is the price and whose slope there is the delta. The
// standard error of the price is that of a mean of the residuals of this
// last regression (their spread over sqrt(paths)): the fitted value at S0,
// the centre of the cloud, carries about the noise of a mean.
//
// Values are carried discounted to time 0 and divided by S0.
#include <climits>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

namespace {

// 30 exercise dates by default: on 20 the Bermudan right lies 1.6 % below
// the American put at the model's defaults; on more dates the in-sample
// exercise decisions of the cloud's paths lift the estimate above it.
constexpr QuorvelVarList kParams = hes1d_am_ls_params(50000, 30, &QuorvelEnumMCRNGs);

// Relative step of the slope of the exercise value.
constexpr double kExerciseSlopeStep = 1e-6;

// The horizon of the pre-simulation that spreads the initial spots.
constexpr double kCloudHorizon = 0.1;

struct PriceDelta {
  double price = 0.0, delta = 0.0, error = 0.0;
};

enum MlsmResult { MLSM_ERROR_PRICE = RES_PRICE_DELTA_N, MLSM_NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultMlsmErrorPrice =
    quorvel_param<double>(kResults, MLSM_ERROR_PRICE, "Error Price");

int price(const Hes1dInputs &in, const Hes1dAmSettings &s, PriceDelta *out) {
  const int N = s.dates;
  const long M = s.paths;
  const int Mi = static_cast<int>(M);
  const int init = kova_rand_init(s.generator, N * s.steps, M);
  if (init != 0) return init;
  // Two path matrices, the cloud, the cash flows, the design and targets.
  if (const int e = quorvel_check_budget(quorvel_size_product({2LL * N + 6LL, M, 8LL}))) return e;

  Hes1dMatPtr S(kova_mat_create(N, Mi)), V(kova_mat_create(N, Mi));
  Hes1dMatPtr cS(kova_mat_new()), cV(kova_mat_new()), pS(kova_mat_new()), pV(kova_mat_new());
  Hes1dMatPtr X(kova_mat_create(Mi, 2));
  Hes1dVectPtr C(kova_vect_create(Mi)), Y(kova_vect_create(Mi)), coef(kova_vect_create(s.dims));
  Hes1dBasisPtr basis(kova_basis_create(s.basis, s.dims, 2));
  if (!S || !V || !cS || !cV || !pS || !pV || !X || !C || !Y || !coef || !basis)
    return MEMORY_ALLOCATION_FAILURE;

  // The cloud: the spots after a short simulation started at the spot
  // discounted over its horizon, two steps in one period.
  Hes1dAmSettings cloud = s;
  cloud.steps = 2;
  if (const int st =
          hes1d_am_simulate(cS.get(), cV.get(), in, in.S * std::exp(-kCloudHorizon * in.r), in.V0,
                            kCloudHorizon, M, 2, cloud))
    return st;
  // One path per starting spot.
  for (int j = 0; j < Mi; j++) {
    if (const int st = hes1d_am_simulate(pS.get(), pV.get(), in, kova_mat_get(cS.get(), 1, j),
                                         in.V0, in.T, 1, N, s))
      return st;
    for (int k = 0; k < N; k++) {
      kova_mat_set(S.get(), k, j, kova_mat_get(pS.get(), k, 0));
      kova_mat_set(V.get(), k, j, kova_mat_get(pV.get(), k, 0));
    }
  }

  NumFunc_1 *p = in.payoff;
  const double S0 = in.S, VS = hes1d_am_variance_scale(in);
  const double dt = in.T / (N - 1);
  const double disc_step = std::exp(-in.r * dt);
  double D = std::exp(-in.r * in.T);
  double *cf = C->array;
  for (int j = 0; j < Mi; j++) cf[j] = hes1d_am_payoff(p, kova_mat_get(S.get(), N - 1, j)) * D / S0;

  // Backward induction down to date 0 included, on the in-the-money paths.
  double pt[2];
  for (int k = N - 2; k >= 0; k--) {
    D /= disc_step;
    int n = 0;
    for (int j = 0; j < Mi; j++) {
      const double Sk = kova_mat_get(S.get(), k, j);
      if (hes1d_am_payoff(p, Sk) * D / S0 > 0.0) {
        kova_mat_set(X.get(), n, 0, Sk / S0);
        kova_mat_set(X.get(), n, 1, kova_mat_get(V.get(), k, j) / VS);
        Y->array[n] = cf[j];
        n++;
      }
    }
    if (n == 0) continue;
    const KovaVect targets = kova_vect_wrap_subvect(Y.get(), 0, n);
    if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), &targets) != 0) {
      Fprintf(0, "The regression of the continuation values failed\n");
      return COMPUTATION_FAILED;
    }
    for (int j = 0; j < Mi; j++) {
      const double Sk = kova_mat_get(S.get(), k, j);
      const double h = hes1d_am_payoff(p, Sk) * D / S0;
      if (!(h > 0.0)) continue;
      pt[0] = Sk / S0;
      pt[1] = kova_mat_get(V.get(), k, j) / VS;
      if (h > kova_basis_eval(basis.get(), coef.get(), pt)) cf[j] = h;
    }
  }

  // Final regression of every path value on its starting point (s_j/S0,
  // V0/VS); the second regressor is the same for every path, which the
  // minimum-norm least-squares solution absorbs.
  for (int j = 0; j < Mi; j++) {
    kova_mat_set(X.get(), j, 0, kova_mat_get(S.get(), 0, j) / S0);
    kova_mat_set(X.get(), j, 1, in.V0 / VS);
  }
  if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), C.get()) != 0) {
    Fprintf(0, "The regression on the initial spots failed\n");
    return COMPUTATION_FAILED;
  }
  pt[0] = 1.0;
  pt[1] = in.V0 / VS;
  double value = S0 * kova_basis_eval(basis.get(), coef.get(), pt);
  double delta = kova_basis_eval_D(basis.get(), coef.get(), pt, 0);
  SampleMoments residuals;
  for (int j = 0; j < Mi; j++) {
    const double x[2] = {kova_mat_get(X.get(), j, 0), kova_mat_get(X.get(), j, 1)};
    residuals.add(cf[j] - kova_basis_eval(basis.get(), coef.get(), x));
  }
  double error = S0 * residuals.error();
  // The regression smooths the value across the exercise boundary; an
  // American option is worth at least its exercise value today, and where
  // that value wins it is the option's value near the spot (its slope there
  // on the side of higher spots: 0 for a digital at its strike).
  const double exercise = hes1d_am_payoff(p, S0);
  if (exercise >= value) {
    value = exercise;
    error = 0.0;
    const double h = kExerciseSlopeStep * S0;
    delta = (hes1d_am_payoff(p, S0 + h) - exercise) / h;
  }
  if (const int e = quorvel_finite({value, delta, error})) return e;
  out->price = value;
  out->delta = delta;
  out->error = error;
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_AM_Alfonsi_MLSM(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const Hes1dAmSettings s = hes1d_am_read_settings(met, kHes1dAmLsPositions);
  if (const int err = hes1d_am_check(in, s, true)) return err;
  PriceDelta pd;
  if (const int st = quorvel_guard([&] { return price(in, s, &pd); })) return st;
  kResultPrice(met->Res) = pd.price;
  kResultDelta(met->Res) = pd.delta;
  kResultMlsmErrorPrice(met->Res) = pd.error;
  return 0;
}

static constexpr QuorvelAccepts HES1D_STD_MC_AM_Alfonsi_MLSM_accepts =
    quorvel_accepts_exercise(STD_EXERCISE, 1);

PricingMethod HES1D_STD_MC_AM_Alfonsi_MLSM =
    quorvel_method("MC_AM_Alfonsi_MLSM", kParams, CALC_HES1D_STD_MC_AM_Alfonsi_MLSM, kResults,
                   quorvel_chk_accepts<HES1D_STD_MC_AM_Alfonsi_MLSM_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
