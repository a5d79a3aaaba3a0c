// Cap or floor on the CIR++ tree: each caplet is 1 + K delta times a put
// (floorlet: a call) struck at 1 / (1 + K delta) on the bond paying at the
// end of its period, exercised at its reset date; the tree takes the given
// steps a period with every reset and payment date on its grid. The
// nominal multiplies the sum.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_tree.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_TR_CAPFLOOR(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long p = met->Par[CIRPP1D_TREE_STEPS_PER_PERIOD].Vvalue.V_LONG;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    price = 0.0;
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, in.S, &curve)) return err;
    if (!(in.delta > 0.0)) {
      Fprintf(2, "Reset Period must be positive!\n");
      return COMPUTATION_FAILED;
    }
    const double periods = std::floor((in.S - in.F) / in.delta + 1e-9);
    if (!(periods <= 1e5)) {
      Fprintf(2, "Too many reset periods (at most 100000)!\n");
      return COMPUTATION_FAILED;
    }
    if (periods < 1.0) return 0;
    const int n = static_cast<int>(periods);
    if (p < 1) return STEP_NUMBER_TOO_SMALL;
    // p steps a period, every reset and payment date (and the current date)
    // a grid time.
    std::vector<double> dates = {m.t};
    for (int i = 0; i <= n; i++) dates.push_back(in.F + i * in.delta);
    std::vector<double> times;
    if (int err = cirpp1d_tree_grid(dates, in.delta / static_cast<double>(p), &times)) return err;
    CirPP1dTree tree;
    if (int err = tree.build(m, times, &curve.zc)) return err;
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
    price = in.N * sum;
    return quorvel_finite({price});
  });
}

int CHK_OPT_CirPP1D_STDi_TR_CAPFLOOR(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod CirPP1D_STDi_TR_CAPFLOOR =
    quorvel_method("TR_Cirpp1d_CAPFLOOR", CIRPP1D_TREE_PARAMS, CALC_CirPP1D_STDi_TR_CAPFLOOR,
                   kResults, CHK_OPT_CirPP1D_STDi_TR_CAPFLOOR, CHK_ok, CirPP1D_STDi_Init);
