// The FX call by the Fourier-cosine expansion (512 terms on a range ten
// times the spread of the second and fourth cumulants each side of the
// log-moneyness of the forward plus the first cumulants) of the approximate
// characteristic function of the Heston model with a domestic and a foreign Hull-White rate fitted
// to flat curves; the strike is given as a moneyness of the forward. The put is summed and the call
// follows by parity, which the characteristic function satisfies exactly.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HHW4D/HHW4D_STDx/hhw4d_stdx.h"

namespace {

constexpr int kTerms = 512;
// Least half-width of the truncation range, for a nearly deterministic
// log-moneyness.
constexpr double kMinHalfWidth = 0.1;

enum Result { PRICE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "ap_grzlek";

}  // namespace

int hhw4d_fx_call(const VAR *model, double delta, double T, double *price) {
  if (!hhw4d_vectors_complete(model)) {
    Fprintf(0, "The model's vectors are shorter than their entries\n");
    return UNTREATED_CASE;
  }
  const double *rates = kHhw4dRates(model)->array;
  const double *ini = kHhw4dInitial(model)->array;
  HestonHwRiccatiParams m = hhw4d_kit_inputs(model);
  // The kit divides by kappa, gamma and the rates' mean reversions.
  if (m.kappa == 0.0 || m.gamma == 0.0 || m.lambda_d == 0.0 || m.lambda_f == 0.0) {
    Fprintf(0, "The speeds of mean reversion and the volatility of the variance must not be 0\n");
    return UNTREATED_CASE;
  }
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(m.V0, m.kappa, m.theta, m.gamma);
  if (int err = heston_hw_curve_check("AP_HHW4D", "Mean Reversion", m, E)) return err;

  const double Pd = std::exp(-rates[HHW4D_DOMESTIC] * T), Pf = std::exp(-rates[HHW4D_FOREIGN] * T);
  const double F0 = ini[HHW4D_XI0] * Pf / Pd;
  const double X = -0.1 * delta * std::sqrt(T), K = F0 * std::exp(-X);
  m.T = T;
  m.phase = X;
  double a = 0.0, b = 0.0;
  heston_hw_cosine_range(m, E, kMinHalfWidth, &a, &b);
  const double value = Pd * (heston_hw_cosine_put(m, E, K, a, b, kTerms) + F0 - K);
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_HHW4D_STDx_AP_HHW4D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdxPayoff(opt);
  return hhw4d_fx_call(mod, kStdxPayoffDeltaN(payoff->Par),
                       kStdxMaturity(opt) - kHhw4dCurrentDate(mod), &kResultPrice(met->Res));
}

namespace {

static constexpr QuorvelAccepts HHW4D_STDx_AP_HHW4D_accepts = quorvel_accepts({"CallFX"});

}  // namespace

PricingMethod HHW4D_STDx_AP_HHW4D =
    quorvel_method("AP_HHW4D", quorvel_no_params, CALC_HHW4D_STDx_AP_HHW4D, kResults,
                   quorvel_chk_accepts<HHW4D_STDx_AP_HHW4D_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
