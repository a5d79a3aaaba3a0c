// The American digital ("DigitAmer": the rebate paid when the price first
// reaches the strike from below) as a first-touch digital with an upper
// barrier at the strike, by the fast Wiener-Hopf pricer of the tempered
// stable Levy exponent.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});

// The defaults are written on the first initialisation in the process only.
bool g_defaults_written = false;

int Init(PricingMethod *met, Option *) {
  if (!g_defaults_written) {
    g_defaults_written = true;
    met->init = 0;
    quorvel_method_defaults(met, kParams);
  }
  met->init = 1;
  return 0;
}

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  const Ts1dModelInputs &m = in.m;
  const Ts1dExponent e = ts1d_exponent(m);
  const double mu = e.drift(m.r, m.d);
  const double omega = e.damping_up();
  const double L = met->Par[TS_WH_SCALE].Vvalue.V_DOUBLE, K = in.K();
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const int status = quorvel_guard([&] {
    return fastwienerhopf(1, 0, 1, 2, met->Par[TS_WH_STEPS].Vvalue.V_INT, price, mu,
                          e.killing(m.r, omega), omega, m.S, -m.lambda_plus, m.lambda_minus,
                          m.alpha_plus, m.alpha_minus, e.g_plus, e.g_minus, m.r, m.d, in.T,
                          met->Par[TS_WH_STEP].Vvalue.V_DOUBLE, K, K, in.rebate(), L, delta);
  });
  if (status != 0) return status;
  // At or above the strike the rebate is paid at once; far below it the
  // grid does not reach the spot.
  if (m.S < K && m.S <= 1.2 * K / std::exp2(L)) {
    Fprintf(2, "Spot is out of range. Increase scale parameter\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_finite({*price, *delta});
}

int CHK_OPT_TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital(Option *opt, Model *) {
  return ts1d_std_accept(opt, {"DigitAmer"});
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital = quorvel_method(
    "AP_FastWHAmer_Digital", kParams, CALC_TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital,
    quorvel_price_delta, CHK_OPT_TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital, CHK_split, Init);
