// European or American option on a zero-coupon bond. The European option
// (or one exercise date) works on the six dates T, T + (S - T) / 5, ..., S;
// the American one on the dates k T / (n_ex - 1) up to the last one not
// beyond S, where the bond then matures, exercisable at the first n_ex of
// them, today included (a Bermudan approximation). At an exercise date the form f = 1 / P
// gives the exercise value f (p - X)^+ for a call, f (X - p)^+ otherwise, in
// units of the bond; the tree rolls it back and the root value times the
// bond price today is the price (no nominal).
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

enum Param { STEPS = 0, FORM_POINTS = 1, EXERCISE_DATES = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 140),
                  quorvel_int_var("Parameter for the discretization of the functional forms ",
                                  QUORVEL_INTEGERTYPE, 1000),
                  quorvel_int_var("Number of exercise dates : only in the American case",
                                  QUORVEL_INTEGERTYPE, 10)});
constexpr auto kSteps = quorvel_param<long>(kParams, STEPS, "TimeStepNumber");
constexpr auto kFormPoints = quorvel_param<int>(
    kParams, FORM_POINTS, "Parameter for the discretization of the functional forms ");
constexpr auto kExerciseDates = quorvel_param<int>(
    kParams, EXERCISE_DATES, "Number of exercise dates : only in the American case");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

int price_zbo(const void *Opt, const void *Mod, long steps, int Mp, int n_ex, double *price) {
  *price = 0.0;
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hk1dInputs md = hk1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdiPayoff(opt);
  const double X = kStdiPayoffStrike(payoff->Par);
  const double T = kStdiOptionMaturity(opt);
  const double S = kStdiContractMaturity(opt);
  const bool european = kStdiExercise(opt) == 0 || n_ex == 1;
  if (int err = hk1d_check_inputs(md.t0, steps, Mp, 1)) return err;
  if (!european && n_ex < 1) {
    Fprintf(2, "The American case needs at least one exercise date!\n");
    return COMPUTATION_FAILED;
  }
  if (!(T > 0.0) || !(S > T)) {
    Fprintf(2, "The dates must satisfy 0 < option maturity < bond maturity!\n");
    return COMPUTATION_FAILED;
  }
  HkFormInputs in;
  int nex = 1;
  if (european) {
    const double d = (S - T) / 5.0;
    in.D.resize(6);
    for (int k = 0; k <= 5; k++) in.D[k] = T + k * d;
    in.D[5] = S;
  } else {
    const double d = T / (n_ex - 1);
    // Dates within rounding of a whole multiple of the period count.
    const double mm = std::floor(S / d * (1.0 + 1e-12) + 1e-9);
    if (!(mm <= 100000.0)) {
      Fprintf(2, "Too many dates (at most 100000)!\n");
      return COMPUTATION_FAILED;
    }
    const int m = static_cast<int>(mm);
    if (m < n_ex) {
      Fprintf(2, "The bond must mature after the last exercise date by a whole period!\n");
      return COMPUTATION_FAILED;
    }
    in.D.resize(m + 1);
    for (int k = 0; k <= m; k++) in.D[k] = k * d;
    in.D[n_ex - 1] = T;
    nex = n_ex;
  }
  const int m = static_cast<int>(in.D.size()) - 1;
  if (int err = hk1d_check_inputs(md.t0, steps, Mp, m + nex)) return err;
  const double terms = hk1d_smoothing_terms(m, Mp, steps, 0);
  if (!(terms <= kHk1dMaxSmoothingTerms)) {
    // m is about (n_ex - 1) S / T: the most exercise dates whose forms fit.
    const double per_date = static_cast<double>(m) / std::max(nex - 1, 1);
    const double fit = std::floor(kHk1dMaxSmoothingTerms / ((Mp + 1.0) * (Mp + 1.0)) / per_date);
    Fprintf(2,
            "TR_HK1d_ZBO: %d exercise dates make %d dates of functional forms of %d points "
            "(%.3g smoothing terms), more than the %.3g this method evaluates in about a minute: "
            "\"Number of exercise dates : only in the American case\" at most %.0f with these "
            "forms\n",
            nex, m, Mp, terms, kHk1dMaxSmoothingTerms, fit + 1.0);
    return COMPUTATION_FAILED;
  }
  in.a = md.a;
  in.sigma = md.sigma;
  in.s = md.sigma;
  in.Mp = Mp;
  in.bond_option = true;
  in.delta.resize(m);
  for (int k = 0; k < m; k++) in.delta[k] = in.D[k + 1] - in.D[k];
  Hk1dCurve curve;
  if (int err = hk1d_curve(Mod, in.D[m], &curve)) return err;
  in.P.resize(m + 1);
  for (int k = 0; k <= m; k++) in.P[k] = BondPrice(&curve.zc, in.D[k]);
  HkForms forms;
  if (int err = hk1d_checked_forms(in, &forms, "TR_HK1d_ZBO")) return err;

  HKTree tree;
  SetTimegrid(&tree, static_cast<int>(steps), T);
  for (int j = 0; j + 1 < nex; j++) AddTime(&tree, in.D[j]);
  if (SetHKtree(&tree, in.a, in.s) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  if (initPayoff1(&tree, T) < 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  const bool call = payoff->Compute == Call;
  for (int j = 0; j < nex; j++) {
    const int k = indiceTime(&tree, in.D[j]);
    std::vector<double> &pay = tree.payoff[k];
    for (int i = 0; i < tree.count[k]; i++) {
      // At date 0 the driver is known and the form is the constant 1 / P(0, D_m).
      const double f =
          in.D[j] == 0.0 ? in.P[j] / in.P[m] : InterpolDiscreteFct(&forms.F[j], tree.x[k][i]);
      double value = 0.0;
      if (f > 0.0 && std::isfinite(f)) {
        const double p = 1.0 / f;
        if (call && p > X) value = f * (p - X);
        if (!call && p < X) value = f * (X - p);
      }
      pay[i] = value;
    }
  }
  if (Computepayoff1(&tree, T) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  *price = in.P[m] * OPTION(&tree);
  DeletePayoff1(&tree, T);
  DeleteTree(&tree);
  return 0;
}

}  // namespace

int CALC_HK1D_STDi_TR_ZBO(void *Opt, void *Mod, PricingMethod *met) {
  double &price = kResultPrice(met->Res);
  return quorvel_guard([&] {
    double value = 0.0;
    if (int err = price_zbo(Opt, Mod, kSteps(met->Par), kFormPoints(met->Par),
                            kExerciseDates(met->Par), &value))
      return err;
    price = value;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts HK1D_STDi_TR_ZBO_accepts =
    quorvel_accepts({"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro", "ZeroCouponCallBondAmer",
                     "ZeroCouponPutBondAmer"});

PricingMethod HK1D_STDi_TR_ZBO = quorvel_method(
    "TR_HK1d_ZBO", kParams, CALC_HK1D_STDi_TR_ZBO, kResults,
    quorvel_chk_accepts<HK1D_STDi_TR_ZBO_accepts>, CHK_ok, quorvel_method_init<kParams>);
