// The pricing record HullWhite1DGeneralized_STDi: its method table in menu
// order, the date check, and the set-up, swaption solver and tree its
// methods share.
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"

#include <cmath>
#include <vector>

#include "mod/rate_methods/rate_chkmix.h"

namespace {

// Newton's method for the swaptions' critical rate.
constexpr double kNewtonTolerance = 1e-4;
// An update that meets the tolerance on the eleventh pass still counts as settled.
constexpr int kNewtonMaxUpdates = 11;
// Dates closer than this (per year of date) to a grid date are on it.
constexpr double kDateRounding = 1e-9;

// Computes (1 - exp(-a x)) / a, the sensitivity of a bond's log price to the short rate. For a =
// 0.1 and x = 1 it is about 0.952. Using expm1 keeps the digits that 1 - exp would lose when a x
// is small.
double decay(double a, double x) { return -std::expm1(-a * x) / a; }

// The coupon bond against par on every node of step k: n coupons K delta on
// t_k + i delta and the principal on the last date; 0 without a payment.
int coupon_bond(Hw1dgTree *t, const ZCMarketData *curve, KovaVect *V, StdiPayoff &unit, int k,
                int n, double delta, double K) {
  const double tk = hw1dg_step_time(t, k);
  return hw1dg_tree_fill(t, V, k, [&](double r) {
    // Returns before the payoff is applied: a put at par on a bond worth 0 would otherwise pay the
    // full par where no swap is left.
    if (n < 1) return 0.0;
    double cb = 0.0;
    for (int i = 1; i <= n; i++)
      cb += K * delta * DiscountFactor(curve, t->model, tk, tk + i * delta, r);
    cb += DiscountFactor(curve, t->model, tk, tk + n * delta, r);
    return unit(cb);
  });
}

// Counts whole periods, with a margin of 0.2 of a period for dates that fall slightly short. A
// span of 4.95 with delta 0.5 gives floor(10.1) = 10, while 4.8 gives floor(9.8) = 9. A negative
// span gives 0.
int period_count(double span, double delta, int *n) {
  const double periods = std::floor(span / delta + 0.2);
  // Written as negated comparisons so that NaN is rejected too. The upper limit also keeps the
  // later cast to int in range.
  if (!(delta > 0.0) || !(periods <= 1e5)) {
    Fprintf(2, "Reset Period must be positive, with at most 100000 periods!\n");
    return COMPUTATION_FAILED;
  }
  *n = periods > 0 ? static_cast<int>(periods) : 0;
  return 0;
}

}  // namespace

int HullWhite1DGeneralized_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

double hw1dg_current_date(const void *Mod) { return kHw1dgCurrentDate(Mod); }

// The order matters: the calibration reads both the discount curve and the caplet data, so it
// comes last. A failing step returns its code at once and leaves the model uncalibrated.
int hw1dg_setup(const void *Mod, double horizon, bool test_horizon, Hw1dgSetup *s) {
  VAR *mod = static_cast<VAR *>(const_cast<void *>(Mod));
  if (int err = rate_model_curve(&mod[HW1DG_INITIAL_YIELD_CURVE], HW1DG_FLAT_CURVE,
                                 HW1DG_FILE_CURVE, horizon, test_horizon, &s->curve))
    return err;
  if (int err = ReadCapletMarketData(&s->caplets, kHw1dgCapletCurve(mod))) return err;
  return hw1dg_calibrate_volatility(&s->model, &s->curve.zc, &s->caplets, kHw1dgSpeed(mod));
}

double hw1dg_initial_rate(const ZCMarketData *zc) { return rate_curve_short_rate(zc); }

double hw1dg_capfloor(const Hw1dgSetup *s, bool floor, double T1, int n, double delta, double K) {
  double sum = 0.0;
  // Caplet i resets at u and pays at u + delta. With T1 = 1, delta = 0.5 and n = 3 the resets are
  // 1, 1.5 and 2, and the last payment is at 2.5. For n = 0 the sum is 0.
  for (int i = 0; i < n; i++) {
    const double u = T1 + i * delta;
    const double sigma = hw1dg_fwd_zc_average_vol(&s->model, u, u + delta);
    sum += floor ? hw1dg_floorlet_price(&s->curve.zc, sigma, K, delta, u)
                 : hw1dg_caplet_price(&s->curve.zc, sigma, K, delta, u);
  }
  return sum;
}

// Finds the short rate at T0 at which the coupon bond is worth exactly 1, then prices one option
// per payment, struck at that payment's bond price at this rate. All the bond prices fall as the
// rate rises, so the options end in the money together and their weighted sum equals the option on
// the whole bond.
int hw1dg_swaption(const Hw1dgSetup *s, bool payer, double T0, int n, double delta, double K,
                   double *price) {
  *price = 0.0;
  if (n < 1) return 0;  // no swap
  const ZCMarketData *zc = &s->curve.zc;
  const ModelHW1dG *model = &s->model;
  const double c = K * delta;
  // Index 0 is unused, so that B[j] belongs to payment j.
  std::vector<double> B(n + 1);
  for (int j = 1; j <= n; j++) B[j] = decay(model->a, j * delta);
  double r = hw1dg_initial_rate(zc);
  bool settled = false;
  for (int update = 0; update < kNewtonMaxUpdates && !settled; update++) {
    // F is the coupon bond less par and dF its derivative in r, as each bond price P changes by
    // -B[j] P. For K = 0.04, delta = 0.5 and n = 2 the weights are 0.02 and 1.02, the last one
    // carrying the principal.
    double F = -1.0, dF = 0.0;
    for (int j = 1; j <= n; j++) {
      const double w = (j == n ? 1.0 + c : c);
      const double P = DiscountFactor(zc, model, T0, T0 + j * delta, r);
      F += w * P;
      dF -= w * B[j] * P;
    }
    const double step = F / dF;
    r -= step;
    settled = std::fabs(step) <= kNewtonTolerance;
    // A rate that is no longer finite cannot recover; settled is still false here, so the error
    // below is reported.
    if (!std::isfinite(r)) break;
  }
  if (!settled) {
    Fprintf(2, "Newton's method for the swaption's critical rate did not settle in %d updates!\n",
            kNewtonMaxUpdates);
    return COMPUTATION_FAILED;
  }
  double sum = 0.0;
  for (int j = 1; j <= n; j++) {
    const double X = DiscountFactor(zc, model, T0, T0 + j * delta, r);
    const double opt = payer ? hw1dg_zc_put_price(zc, model, X, T0, T0 + j * delta)
                             : hw1dg_zc_call_price(zc, model, X, T0, T0 + j * delta);
    sum += (j == n ? 1.0 + c : c) * opt;
  }
  *price = sum;
  return 0;
}

// The vectors start with one entry as placeholders; hw1dg_tree_fill resizes V or Z to the nodes of
// the step it fills. The grid must be set beforehand.
int hw1dg_tree_build(Hw1dgTree *t, const ZCMarketData *zc) {
  if (int err = SetTreeHW1dG(&t->tree, t->model, zc)) return err;
  t->V = kova_vect_create(1);
  t->Z = kova_vect_create(1);
  t->work = kova_vect_create(1);
  if (t->V == nullptr || t->Z == nullptr || t->work == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

// Every rollback on this tree uses the same scratch vector t->work, so v must be a different
// vector.
int hw1dg_tree_back(Hw1dgTree *t, KovaVect *v, int n, int m) {
  return BackwardIterationHW1dG(&t->tree, t->model, t->work, v, n, m);
}

// Looks slightly before the date, so that a grid date a rounding error too early still matches.
// For date 5 the search starts at 5 - 5e-9, and a grid date of 4.999999999999 is found instead of
// the next step.
int hw1dg_tree_step(const Hw1dgTree *t, double date) {
  return IndexTimeHW1dG(&t->tree, date - kDateRounding * std::fmax(1.0, std::fabs(date)));
}

double hw1dg_step_time(const Hw1dgTree *t, int k) { return t->tree.t->array[k]; }

// Node j is a signed index around the centre alpha[k], not an array position; its value is stored
// at j - jmin. The spacing dx depends on the step that leads to k, so the root, which has none,
// uses 0.
double hw1dg_node_rate(const Hw1dgTree *t, int k, int j) {
  const double *time = t->tree.t->array;
  const double dx =
      k == 0 ? 0.0
             : SpaceStepHW1dG(time[k] - time[k - 1], Current_VolatilityHW1dG(t->model, time[k]));
  return j * dx + t->tree.alpha->array[k];
}

// The grid must end at T0: the periods are counted from T0, but coupon_bond dates the payments
// from the last grid step.
int Swaption_InitialPayoffHW1dG(Hw1dgTree *t, const ZCMarketData *curve, KovaVect *V,
                                StdiPayoff &unit, double delta, double T0, double T, double K) {
  int n = 0;
  if (int err = period_count(T - T0, delta, &n)) return err;
  return coupon_bond(t, curve, V, unit, t->tree.N, n, delta, K);
}

int tr_hw1dg_swaption(Hw1dgTree *t, const ZCMarketData *curve, StdiPayoff &unit, double delta,
                      double T0, double T, double K, double *price) {
  *price = 0.0;
  if (int err = Swaption_InitialPayoffHW1dG(t, curve, t->V, unit, delta, T0, T, K)) return err;
  if (int err = hw1dg_tree_back(t, t->V, t->tree.N, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

int ZCBond_InitialPayoffHW1dG(Hw1dgTree *t, KovaVect *V) {
  return hw1dg_tree_fill(t, V, t->tree.N, [](double) { return 1.0; });
}

// Has no error code to return, so NaN carries a failure to the caller; tr_zcbond1d turns it into
// COMPUTATION_FAILED.
double tr_hw1dg_zcbond(Hw1dgTree *t) {
  if (ZCBond_InitialPayoffHW1dG(t, t->V) != 0 || hw1dg_tree_back(t, t->V, t->tree.N, 0) != 0)
    return std::nan("");
  return t->V->array[0];
}

int tr_zcbond1d(int curve_key, char *curve_path, int caplet_key, int steps, double *price,
                double flat, double a, double T) {
  *price = 0.0;
  Hw1dgSetup s;
  if (int err = rate_curve(curve_key, flat, curve_path, T, false, &s.curve)) return err;
  if (int err = ReadCapletMarketData(&s.caplets, caplet_key)) return err;
  if (int err = hw1dg_calibrate_volatility(&s.model, &s.curve.zc, &s.caplets, a)) return err;
  // Declared after s because the tree keeps a pointer to s.model; destruction in reverse order
  // then releases the tree first.
  Hw1dgTree t(&s.model);
  // This grid function signals failure by a negative value, so the usual test for nonzero is not
  // used.
  if (SetTimeGridHW1dG(&t.tree, steps, 0.0, T) < 0) {
    Fprintf(2, "No time grid of %d steps up to %g!\n", steps, T);
    return COMPUTATION_FAILED;
  }
  if (int err = hw1dg_tree_build(&t, &s.curve.zc)) return err;
  *price = tr_hw1dg_zcbond(&t);
  return std::isfinite(*price) ? 0 : static_cast<int>(COMPUTATION_FAILED);
}

// Counts the payments left after step k: with T = 5, delta = 1 and t_k = 3 there are 2, on dates 4
// and 5.
int BermudianSwaption_InitialPayoffHW1D(int k, Hw1dgTree *t, const ZCMarketData *curve, KovaVect *V,
                                        StdiPayoff &unit, double delta, double T, double K) {
  int n = 0;
  if (int err = period_count(T - hw1dg_step_time(t, k), delta, &n)) return err;
  return coupon_bond(t, curve, V, unit, k, n, delta, K);
}

// The closing nullptr marks the end of the table, so new records go before it.
PricingMethod *HullWhite1DGeneralized_STDi_methods[] = {
    &HullWhite1DGeneralized_STDi_CF_ZCCallBondEuroHW1DG,
    &HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG,
    &HullWhite1DGeneralized_STDi_CF_CapHW1dG,
    &HullWhite1DGeneralized_STDi_CF_FloorHW1dG,
    &HullWhite1DGeneralized_STDi_CF_PayerSwaptionHW1dG,
    &HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG,
    &HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG,
    &HullWhite1DGeneralized_STDi_TR_ZBOHW1DG,
    &HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG,
    &HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG,
    &HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG,
    nullptr};

DynamicTest *HullWhite1DGeneralized_STDi_tests[] = {nullptr};

Pricing HullWhite1DGeneralized_STDi_pricing = {
    "HullWhite1DGeneralized_STDi", HullWhite1DGeneralized_STDi_methods,
    HullWhite1DGeneralized_STDi_tests, HullWhite1DGeneralized_STDi_ChkMix};
