// Bermudan payer (put) or receiver (call) swaption on the squared-Gaussian
// tree, exercisable at T, T + delta, ..., S - delta into the rest of the
// swap: the coupon bond and the option are rolled back together from the
// contract maturity, exercise tested at each date.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

// Raises each option value below the payoff of its node's bond value to it.
void exercise(Sg1dTree *t, const NumFunc_1 &unit) {
  for (int j = 0; j < t->V->size; j++) {
    const double value = evaluate(unit, t->B->array[j]);
    if (t->V->array[j] < value) t->V->array[j] = value;
  }
}

// m exercise dates T, ..., T + (m - 1) delta (from today), the swap ending at
// the tree's final date; nominal 1.
int bermudan_tree(Sg1dTree *t, const NumFunc_1 &unit, double T, double S, double delta, int m,
                  double X, double *price) {
  int k = sg1d_tree_step(t, S - delta);
  if (int err = sg1d_tree_fill(t, t->B, t->tree.N, 1.0 + X * delta)) return err;
  if (int err = sg1d_tree_back(t, t->B, t->tree.N, k)) return err;
  if (kova_vect_resize(t->V, t->B->size) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < t->B->size; j++) t->V->array[j] = evaluate(unit, t->B->array[j]);
  for (int i = m - 2; i >= 0; i--) {
    const double date = T + i * delta;
    const int pay = sg1d_tree_step(t, date + delta), ks = sg1d_tree_step(t, date);
    // The coupon paid at the next date.
    for (int j = 0; j < t->B->size; j++) t->B->array[j] += X * delta;
    if (int err = sg1d_tree_back(t, t->V, k, pay)) return err;
    if (int err = sg1d_tree_back(t, t->B, k, pay)) return err;
    if (int err = sg1d_tree_back(t, t->V, pay, ks)) return err;
    if (int err = sg1d_tree_back(t, t->B, pay, ks)) return err;
    exercise(t, unit);
    k = ks;
  }
  if (int err = sg1d_tree_back(t, t->V, k, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

}  // namespace

int CALC_SG1D_STDi_TR_BermudianSwaptionSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    const double T = in.T - m.t, S = in.S - m.t;
    int dates = 0;
    if (int err = rate_period_count(S - T + 0.1 * in.delta, in.delta, &dates)) return err;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, S, &curve)) return err;
    if (dates < 1) return 0;  // no exercise date
    Sg1dTree t(m.a, m.sigma);
    // The swap ends at T + dates delta, which is S when S - T is a whole
    // number of periods.
    const double last = T + dates * in.delta;
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, T, last, in.delta)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = bermudan_tree(&t, unit.f, T, last, in.delta, dates, in.X, &value)) return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_SG1D_STDi_TR_BermudianSwaptionSG1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerBermudanSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverBermudanSwaption") == 0
             ? 0
             : 1;
}

PricingMethod SG1D_STDi_TR_BermudianSwaptionSG1D = quorvel_method(
    "TR_SquareGaussian1d_BermudanSwaption", kParams, CALC_SG1D_STDi_TR_BermudianSwaptionSG1D,
    kResults, CHK_OPT_SG1D_STDi_TR_BermudianSwaptionSG1D, CHK_ok, Init);
