// European payer (receiver) swaption on the CIR++ tree: a put (call) struck
// at 1 on the coupon bond at the option maturity; coupons K delta on the
// dates T0 + a delta before the contract maturity, 1 + K delta at the
// contract maturity; the tree takes the given steps a period with these
// dates on its grid.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_tree.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_TR_SwaptionCIRpp1D(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long p = met->Par[CIRPP1D_TREE_STEPS_PER_PERIOD].Vvalue.V_LONG;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    price = 0.0;
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, -1.0, &curve)) return err;
    if (!(in.delta > 0.0)) {
      Fprintf(2, "Reset Period must be positive!\n");
      return COMPUTATION_FAILED;
    }
    const double periods = std::floor(in.S / in.delta + 1e-9);
    if (!(periods <= 1e5)) {
      Fprintf(2, "Too many reset periods (at most 100000)!\n");
      return COMPUTATION_FAILED;
    }
    if (!(in.T > m.t) || !(in.S > in.T)) {
      Fprintf(2, "A swaption needs current date < option maturity < contract maturity!\n");
      return COMPUTATION_FAILED;
    }
    if (p < 1) return STEP_NUMBER_TOO_SMALL;
    // p steps a period, the current date, the expiry and every payment date
    // a grid time.
    std::vector<double> dates = {m.t, in.T, in.S};
    for (int a = 1; in.T + a * in.delta < in.S - 1e-9; a++) dates.push_back(in.T + a * in.delta);
    std::vector<double> times;
    if (int err = cirpp1d_tree_grid(dates, in.delta / static_cast<double>(p), &times)) return err;
    CirPP1dTree tree;
    if (int err = tree.build(m, times, &curve.zc)) return err;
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
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_CirPP1D_STDi_TR_SwaptionCIRpp1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod CirPP1D_STDi_TR_SwaptionCIRpp1D =
    quorvel_method("TR_CIRpp1d_Swaption", CIRPP1D_TREE_PARAMS, CALC_CirPP1D_STDi_TR_SwaptionCIRpp1D,
                   kResults, CHK_OPT_CirPP1D_STDi_TR_SwaptionCIRpp1D, CHK_ok, CirPP1D_STDi_Init);
