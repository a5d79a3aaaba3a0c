// The pricing record HES1D_VOL: its method table in menu order, the
// compatibility check and the helpers its methods share.
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"

int HES1D_VOL_ChkMix(Option *opt, Model *mod) {
  static const char *const dated[] = {"VarianceSwap", "VolatilitySwap", "CallRealVarEuro",
                                      "PutRealVarEuro"};
  bool checked = false;
  for (const char *name : dated) checked = checked || std::strcmp(opt->Name, name) == 0;
  if (!checked) return 0;
  const Hes1dVolInputs in = hes1d_vol_inputs(opt->OptionParams, mod->ModelParams);
  if (date_past_maturity(0.0, in.T)) return 1;  // reason printed by the callee
  return 0;
}

double hes1d_vol_mean_variance(double V0, double kappa, double theta, double T) {
  const double x = kappa * T;
  const double c = x != 0 ? -std::expm1(-x) / x : 1.0;
  return c * (V0 - theta) + theta;
}

int hes1d_vol_finite(const char *method, std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) {
      Fprintf(0, "%s: the formula is not defined for these parameters\n", method);
      return UNTREATED_CASE;
    }
  return 0;
}

int hes1d_vol_mc_params(const PricingMethod *met, const char *method, long max_steps, long &N,
                        long &M, int &generator) {
  N = kHes1dVolMcIterations(met->Par);
  M = kHes1dVolMcSteps(met->Par);
  generator = kHes1dVolMcGenerator(met->Par);
  if (N < 1 || M < 2 || M > max_steps) {
    Fprintf(0, "%s: \"N iterations\" must be positive and \"TimeStepNumber\" between 2 and %ld\n",
            method, max_steps);
    return UNTREATED_CASE;
  }
  if (generator < 0 || generator > 13 || kova_rand_or_quasi(generator) != 0) {
    Fprintf(0, "%s needs a pseudo-random generator\n", method);
    return UNTREATED_CASE;
  }
  return 0;
}

// Menu order.
PricingMethod *HES1D_VOL_methods[] = {
    &HES1D_VOL_AP_HES_VS_ZHOU,         &HES1D_VOL_AP_HES_REALVAR,
    &HES1D_VOL_CF_HES_VARIANCESWAP,    &HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP,
    &HES1D_VOL_AP_HES_VARIANCESWAP,    &HES1D_VOL_AP_HES_VOLATILITYSWAP,
    &HES1D_VOL_AP_HES_VOLATILITYSWAP2, &HES1D_VOL_MC_Timer,
    &HES1D_VOL_MC_HES_VARIANCESWAP,    nullptr};

DynamicTest *HES1D_VOL_tests[] = {nullptr};

Pricing HES1D_VOL_pricing = {"HES1D_VOL", HES1D_VOL_methods, HES1D_VOL_tests, HES1D_VOL_ChkMix};
