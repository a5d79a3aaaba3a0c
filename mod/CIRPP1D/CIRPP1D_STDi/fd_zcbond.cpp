// Zero-coupon bond by finite differences in the CIR factor: the unit
// payment solved back from the maturity to the current date.
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_fd.h"

namespace {

// The factor grid of the bond spans [0, 1], the top two nodes equal.
constexpr double kFactorBound = 1.0;

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

}  // namespace

// The grid carries only the CIR factor's part of the discounting; the curve's shift is
// deterministic, so it leaves the expectation and multiplies the grid value once at the end.
int CALC_CirPP1D_STDi_FD_GaussCIRppZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const int M = kCirpp1dFdSpaceSteps(met->Par);
  const int N = kCirpp1dFdTimeSteps(met->Par);
  if (int err = cirpp1d_fd_steps_check(met, M, N)) return err;
  const double Theta = kCirpp1dFdTheta(met->Par);
  // A reference into the method's results: an error return before the assignment below leaves the
  // stored price untouched.
  double &price = kResultPrice(met->Res);
  return quorvel_guard([&]() -> int {
    CirPP1dCurve curve;
    // Tested before the curve is built, so a bond already matured at the current date gets no
    // grid.
    if (int err = cirpp1d_check_bond_date(m, in.S)) return err;
    if (int err = cirpp1d_curve(Mod, in.S, &curve)) return err;
    const ZCMarketData *zc = &curve.zc;
    CirPP1dFdGrid g;
    // Passing m.t makes the current date a grid time, so no interpolation in time is needed.
    if (int err = g.build(m, M, N, in.S, kFactorBound, Theta, false, 1, {m.t})) return err;
    const int nt = g.index_at_most(m.t);
    std::vector<double> W(M, 1.0);
    // Each step takes W from time n to n - 1, so W ends at row nt; with N = 4 and nt = 1 it runs
    // for n = 4, 3, 2.
    for (int n = g.N; n > nt; n--) g.step(W.data(), n);
    double w = 0.0;
    if (int err = g.value_at(W.data(), cirpp1d_fd_factor(zc, m), &w)) return err;
    // The shift integral must start at the time of the row W holds, or part of the discounting
    // would be lost or counted twice.
    price = std::exp(-cirpp1d_fd_shift_integral(zc, m, cirpp1d_fd_start(m), g.time(nt), in.S)) * w;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts CirPP1D_STDi_FD_GaussCIRppZCBond_accepts =
    quorvel_accepts({"ZeroCouponBond"});

// The accessors used above index this same parameter list, so its order must match the
// CirPP1dFdParam values.
PricingMethod CirPP1D_STDi_FD_GaussCIRppZCBond =
    quorvel_method("FD_Cirpp1d_ZCBond", CIRPP1D_FD_PARAMS, CALC_CirPP1D_STDi_FD_GaussCIRppZCBond,
                   kResults, quorvel_chk_accepts<CirPP1D_STDi_FD_GaussCIRppZCBond_accepts>, CHK_ok,
                   quorvel_method_init<CIRPP1D_FD_PARAMS>);
