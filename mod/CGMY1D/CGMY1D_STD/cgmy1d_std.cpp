// The pricing record CGMY1D_STD: its method table in menu order and the
// mixing check.
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "kova/kova_normal.h"

int CGMY1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kCgmy1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// The floating-point tests are negations of what must hold, so a NaN input fails them too. The
// first failed test prints its message and returns. Y = 0 is refused here, although
// cgmy_cosine_check accepts it.
int cgmy_mc_check(const Cgmy1dInputs &in, long samples, double confidence) {
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K();
  if (!(m.C > 0.0 && m.G > 0.0 && m.M > 1.0 && m.Y > 0.0 && m.Y < 2.0)) {
    Fprintf(0, "CGMY Monte Carlo needs C > 0, G > 0, M > 1 and 0 < Y < 2\n");
    return COMPUTATION_FAILED;
  }
  // The rates may have either sign, so they are only required to be finite.
  if (!(m.S > 0.0 && K > 0.0 && in.T > 0.0 && std::isfinite(m.r) && std::isfinite(m.q))) {
    Fprintf(0, "CGMY Monte Carlo needs a positive spot, strike and time to maturity\n");
    return COMPUTATION_FAILED;
  }
  if (samples < 2) {
    Fprintf(0, "CGMY Monte Carlo needs at least 2 samples\n");
    return COMPUTATION_FAILED;
  }
  // At confidence 1 the quantile in cgmy_mc_interval would be taken at 1, where it is infinite; at
  // 0 it would be taken at 0.5, giving an interval of zero width.
  if (!(confidence > 0.0 && confidence < 1.0)) {
    Fprintf(0, "The confidence value must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Price, delta and both standard errors must be filled in beforehand; only the four bounds are
// written.
void cgmy_mc_interval(CgmyMcResult *res, double confidence) {
  // Half of the excluded probability goes to each tail: confidence 0.95 gives 1 - 0.05/2 = 0.975
  // and z of about 1.96.
  const double z = kova_inv_cdfnor(1.0 - (1.0 - confidence) / 2.0);
  res->inf_price = res->price - z * res->price_error;
  res->sup_price = res->price + z * res->price_error;
  res->inf_delta = res->delta - z * res->delta_error;
  res->sup_delta = res->delta + z * res->delta_error;
}

// The standard errors have no result slot and reach the caller only through the bounds, so
// cgmy_mc_interval has to run first.
void cgmy_mc_write(const CgmyMcResult &res, PricingMethod *met) {
  kCgmyMcPrice(met->Res) = res.price;
  kCgmyMcDelta(met->Res) = res.delta;
  kCgmyMcInfPrice(met->Res) = res.inf_price;
  kCgmyMcSupPrice(met->Res) = res.sup_price;
  kCgmyMcInfDelta(met->Res) = res.inf_delta;
  kCgmyMcSupDelta(met->Res) = res.sup_delta;
}

// Menu order.
PricingMethod *CGMY1D_STD_methods[] = {&CGMY1D_STD_MC_TankovPoirot_CGMY,
                                       &CGMY1D_STD_MC_MadanYor_CGMY,
                                       &CGMY1D_STD_MC_TwoLevel_CGMY,
                                       &CGMY1D_STD_AP_Cosine_Euro,
                                       &CGMY1D_STD_AP_Cosine_Amer,
                                       &CGMY1D_STD_AP_PARFT,
                                       nullptr};

// No dynamic tests: the list holds just its null terminator.
DynamicTest *CGMY1D_STD_tests[] = {nullptr};

Pricing CGMY1D_STD_pricing = {"CGMY1D_STD", CGMY1D_STD_methods, CGMY1D_STD_tests,
                              CGMY1D_STD_ChkMix};
