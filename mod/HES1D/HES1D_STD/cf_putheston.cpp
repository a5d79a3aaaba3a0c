// European put by Heston's formula, over the same integration ranges as the
// call.
#include <cmath>

#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Turns the two probabilities from the shared Heston integration into a put price and delta
// through their complements, with the CALC function passing model inputs in and result slots out.
int CFPutHeston(double *ptprice, double *ptdelta, double S, double K, double T, double r,
                double divid, double v, double kappa, double theta, double sigma, double rho) {
  // NaN start values carry through to price and delta if a probability is left unset.
  double P1 = NAN, P2 = NAN;
  // With S = K = 100, zero rates, P1 = 0.6 and P2 = 0.5, the price is 50 - 40 = 10 and the delta
  // -0.4.
  const int err =
      hes1d_heston_probabilities(S, K, T, r, divid, v, kappa, theta, sigma, rho, &P1, &P2);
  *ptprice = K * std::exp(-r * T) * (1.0 - P2) - S * std::exp(-divid * T) * (1.0 - P1);
  *ptdelta = -std::exp(-divid * T) * (1.0 - P1);
  // The integration's error code takes precedence over the finiteness check; both outputs are
  // already written by then.
  if (err) return err;
  return quorvel_finite({*ptprice, *ptdelta});
}

namespace {

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

}  // namespace

int CALC_HES1D_STD_CF_PutHeston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  // A nonzero code returns before either result slot is written.
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  return CFPutHeston(&met->Res[RES_PRICE].Vvalue.V_DOUBLE, &met->Res[RES_DELTA].Vvalue.V_DOUBLE,
                     in.S, in.K(), in.T, in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho);
}

int CHK_OPT_HES1D_STD_CF_PutHeston(Option *opt, Model *) { return hes1d_std_put_euro_only(opt); }

PricingMethod HES1D_STD_CF_PutHeston =
    quorvel_method("CF_Put_Heston", quorvel_no_params, CALC_HES1D_STD_CF_PutHeston,
                   quorvel_price_delta, CHK_OPT_HES1D_STD_CF_PutHeston, CHK_ok, HES1D_STD_Init);
