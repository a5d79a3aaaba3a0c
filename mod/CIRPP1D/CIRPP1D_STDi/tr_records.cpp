// The methods on the CIR++ tree, which takes the given steps a period with
// the dates of the product on its grid; the nominal multiplies the value:
//  - the cap or floor: each caplet is 1 + K delta times a put (floorlet: a
//    call) struck at 1 / (1 + K delta) on the bond paying at the end of its
//    period, exercised at its reset date;
//  - the European payer (receiver) swaption: a put (call) struck at 1 on the
//    coupon bond at the option maturity; coupons K delta on the dates
//    T0 + a delta before the contract maturity, 1 + K delta at the contract
//    maturity.
#include <cmath>
#include <vector>

#include "common/record_init.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_tree.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

// The whole reset periods in span, floor(span / delta), the period checked
// positive and the count at most 10^5.
int whole_periods(double span, double delta, double *periods) {
  if (!(delta > 0.0)) {
    Fprintf(2, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  *periods = std::floor(span / delta + 1e-9);
  if (!(*periods <= 1e5)) {
    Fprintf(2, "Too many reset periods (at most 100000)!\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// The tree of p steps a period of length delta, every one of dates a grid
// time, fitted to the curve zc.
int period_tree(const CirPP1dInputs &m, const std::vector<double> &dates, double delta, long p,
                const ZCMarketData *zc, CirPP1dTree *tree) {
  if (p < 1) return STEP_NUMBER_TOO_SMALL;
  std::vector<double> times;
  if (int err = cirpp1d_tree_grid(dates, delta / static_cast<double>(p), &times)) return err;
  return tree->build(m, times, zc);
}

int capfloor(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long p = kCirpp1dTreeStepsPerPeriod(met->Par);
  return rate_price(met, [&](double *price) -> int {
    *price = 0.0;
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, in.S, &curve)) return err;
    double periods = 0.0;
    if (int err = whole_periods(in.S - in.F, in.delta, &periods)) return err;
    if (periods < 1.0) return 0;
    if (int err = rate_tree_period_steps_check(
            met->Name, met->Par[CIRPP1D_TREE_STEPS_PER_PERIOD].Vname, p, in.delta, 0.0))
      return err;
    const int n = static_cast<int>(periods);
    // Every reset and payment date (and the current date) a grid time.
    std::vector<double> dates = {m.t};
    for (int i = 0; i <= n; i++) dates.push_back(in.F + i * in.delta);
    CirPP1dTree tree;
    if (int err = period_tree(m, dates, in.delta, p, &curve.zc, &tree)) return err;
    const double factor = 1.0 + in.X * in.delta;
    StdiPayoff payoff(Opt, 1.0 / factor);
    const int nt = tree.index_at_most(m.t);
    double sum = 0.0;
    std::vector<double> v;
    for (int i = 0; i < n; i++) {
      const double Ti = in.F + i * in.delta;
      const int nTi = tree.index_at_most(Ti), nTn = tree.index_at_most(Ti + in.delta);
      v.assign(tree.count[nTn], 1.0);
      tree.rollback(v, nTn, nTi);
      for (double &b : v) b = payoff(b);
      tree.rollback(v, nTi, nt);
      double value = 0.0;
      if (int err = tree.value_at(v, m.t, m.r, &value)) return err;
      sum += factor * value;
    }
    *price = in.N * sum;
    return 0;
  });
}

int swaption(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long p = kCirpp1dTreeStepsPerPeriod(met->Par);
  return rate_price(met, [&](double *price) -> int {
    *price = 0.0;
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, -1.0, &curve)) return err;
    double periods = 0.0;
    if (int err = whole_periods(in.S, in.delta, &periods)) return err;
    if (!(in.T > m.t) || !(in.S > in.T)) {
      Fprintf(2, "A swaption needs current date < option maturity < contract maturity!\n");
      return COMPUTATION_FAILED;
    }
    if (int err = rate_tree_period_steps_check(
            met->Name, met->Par[CIRPP1D_TREE_STEPS_PER_PERIOD].Vname, p, in.delta, in.T - m.t))
      return err;
    // The current date, the expiry and every payment date a grid time.
    std::vector<double> dates = {m.t, in.T, in.S};
    for (int a = 1; in.T + a * in.delta < in.S - 1e-9; a++) dates.push_back(in.T + a * in.delta);
    CirPP1dTree tree;
    if (int err = period_tree(m, dates, in.delta, p, &curve.zc, &tree)) return err;
    const int nT0 = tree.index_at_most(in.T), nt = tree.index_at_most(m.t);
    const double coupon = in.X * in.delta;
    // The coupon bond at the nodes of step nT0.
    std::vector<double> cb(tree.count[nT0], 0.0), v;
    auto add_bond = [&](double date, double amount) {
      const int n = tree.index_at_most(date);
      v.assign(tree.count[n], 1.0);
      tree.rollback(v, n, nT0);
      for (size_t l = 0; l < cb.size(); l++) cb[l] += amount * v[l];
    };
    add_bond(in.S, 1.0 + coupon);
    for (int a = 1; in.T + a * in.delta < in.S - 1e-9; a++) add_bond(in.T + a * in.delta, coupon);
    StdiPayoff payoff(Opt, 1.0);
    for (double &b : cb) b = payoff(b);
    tree.rollback(cb, nT0, nt);
    double value = 0.0;
    if (int err = tree.value_at(cb, m.t, m.r, &value)) return err;
    *price = in.N * value;
    return 0;
  });
}

}  // namespace

PricingMethod CirPP1D_STDi_TR_CAPFLOOR = quorvel_method(
    "TR_Cirpp1d_CAPFLOOR", CIRPP1D_TREE_PARAMS, capfloor, rate_price_result,
    rate_chk_option<RATE_OPT_CAPFLOOR>, CHK_ok, quorvel_method_init<CIRPP1D_TREE_PARAMS>);
PricingMethod CirPP1D_STDi_TR_SwaptionCIRpp1D = quorvel_method(
    "TR_CIRpp1d_Swaption", CIRPP1D_TREE_PARAMS, swaption, rate_price_result,
    rate_chk_option<RATE_OPT_SWAPTIONS>, CHK_ok, quorvel_method_init<CIRPP1D_TREE_PARAMS>);
