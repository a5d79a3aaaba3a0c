// European call or put on a zero-coupon bond by the eigenfunction expansion
// of order "TimeStepNumber"; the model is time-homogeneous, so the option
// and bond maturities enter as times from the current date, and the nominal
// is not applied.

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/QTSM2D/QTSM2D_STDi/qtsm2d_stdi.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

// Turns the option and model records into the arguments of qtsm2d::Price and stores either its
// call or its put as the single result. Dates become times from the current date on the way in.
enum Param { ORDER = 0 };

// The default 30 sums the blocks of degree 0 to 30; qtsm2d::Price refuses an order below 1.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_INTEGERTYPE, 30)});
constexpr auto kOrder = quorvel_param<int>(kParams, ORDER, "TimeStepNumber");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

constexpr char kHelp[] = "AP_EigenfunctionExpansion_ZBO";

}  // namespace

int CALC_QTSM2D_STDi_AP_QTSM2D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = kResultPrice(met->Res);
  // Set before the first step that can fail, so an error from the model inputs or the expansion
  // leaves 0, not an earlier price.
  price = 0.0;
  Qtsm2dInputs m;
  if (int err = qtsm2d_model_inputs(Mod, &m)) return err;
  const double t0 = kQtsm2dCurrentDate(Mod);
  // The expansion can throw std::bad_alloc, hence the guard.
  return quorvel_guard([&] {
    using qtsm2d::Mat2;
    using qtsm2d::Vec2;
    const Mat2 Sigma = {{{m.Sigma[0][0], m.Sigma[0][1]}, {m.Sigma[1][0], m.Sigma[1][1]}}};
    const Mat2 Gamma = {{{m.Gamma[0][0], m.Gamma[0][1]}, {m.Gamma[1][0], m.Gamma[1][1]}}};
    const Mat2 K = {{{m.K[0][0], m.K[0][1]}, {m.K[1][0], m.K[1][1]}}};
    double call = 0.0, put = 0.0;
    // Positional: Sigma, K and Gamma share a type, so a swap would still compile.
    const qtsm2d::ExpansionModel model{Vec2{{m.theta[0], m.theta[1]}}, Sigma, K,
                                       Vec2{{m.d[0], m.d[1]}},         Gamma, m.d0,
                                       Vec2{{m.y[0], m.y[1]}}};
    // With t0 = 1, T = 2 and S = 6 the expansion gets 1 and 5; the option must expire before the
    // bond.
    if (int err = qtsm2d::Price(kOrder(met->Par), model, in.T - t0, in.S - t0, in.K, &call, &put))
      return err;
    const NumFunc_1 *payoff = kStdiPayoff(opt);
    // A payoff other than Call selects the put.
    price = payoff->Compute == Call ? call : put;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts QTSM2D_STDi_AP_QTSM2D_accepts =
    quorvel_accepts({"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro"});

PricingMethod QTSM2D_STDi_AP_QTSM2D =
    quorvel_method("AP_EigenfunctionExpansion_ZBO", kParams, CALC_QTSM2D_STDi_AP_QTSM2D, kResults,
                   quorvel_chk_accepts<QTSM2D_STDi_AP_QTSM2D_accepts>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
