// Zero-coupon bond on the tree: 1 at the maturity, rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

namespace {

// Indexes met->Par, so its value must match the position of the entry in kParams.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

// Works in times measured from the model date: with S = 6 and m.t = 1 the tree spans T = 5. Each
// helper returns 0 or an error code, and the first nonzero code ends the calculation.
int CALC_HullWhite1D_STDi_TR_ZCBondHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    const double T = in.S - m.t;
    int steps = 0;
    if (int err = hw1d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, T, &curve)) return err;
    Hw1dTree t(m.a, m.sigma);
    // The grid has to exist before hw1d_tree_build fits the tree to the curve; the node bounds
    // jmin and jmax are read only after that.
    if (int err = SetTimeGrid(&t.tree, steps, T)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    const int n = t.tree.N;
    // Nodes run from jmin to jmax inclusive, hence the + 1: bounds -3 and 3 give 7 values. The
    // cast makes this return an int like the others, as the lambda's deduced return type requires.
    if (kova_vect_resize(t.V, t.tree.jmax->array[n] - t.tree.jmin->array[n] + 1) != 0)
      return static_cast<int>(MEMORY_ALLOCATION_FAILURE);
    kova_vect_set_all(t.V, 1.0);
    if (int err = hw1d_tree_back(&t, n, 0)) return err;
    // Step 0 has a single node, so entry 0 is today's value.
    price = t.V->array[0];
    return quorvel_finite({price});
  });
}

// Follows strcmp: 0 accepts the option, any other value rejects it.
int CHK_OPT_HullWhite1D_STDi_TR_ZCBondHW1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod HullWhite1D_STDi_TR_ZCBondHW1D =
    quorvel_method("TR_HullWhite1d_ZCBond", kParams, CALC_HullWhite1D_STDi_TR_ZCBondHW1D, kResults,
                   CHK_OPT_HullWhite1D_STDi_TR_ZCBondHW1D, CHK_ok, Init);
