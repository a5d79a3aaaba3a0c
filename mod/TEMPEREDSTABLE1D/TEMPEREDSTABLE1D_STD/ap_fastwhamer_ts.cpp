// American calls and puts by the fast Wiener-Hopf pricer of the tempered
// stable Levy exponent.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

// The step is first order in time with an error that grows with the drift
// the grid moves with (the compensator of skewed jumps, several units a
// year): 600 steps left a skewed put 6 % high, 12000 keep it within 0.3 %;
// a spacing of 0.01 let the values ring from node to node there, and a
// reach of 2 ln 2 left the prices depending on how far the grid's power
// of two happened to extend it (a put 1.6 % low at a spacing of 0.0015).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 3.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.002),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 12000)});

// The defaults are written on the first initialisation in the process only;
// afterwards the parameters keep the values last stored in them.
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

int CALC_TEMPEREDSTABLE1D_STD_AP_fastwhamer(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  const Ts1dModelInputs &m = in.m;
  const Ts1dExponent e = ts1d_exponent(m);
  const bool call = in.is_call();
  const double mu = e.drift(m.r, m.d);
  // The put's damping stays near 1: the damped tables then span a smaller
  // range over the grid, which a drift of several units a year widens.
  const double omega = call ? e.damping_up() : std::fmin(e.damping_down(), 1.25);
  const double L = met->Par[TS_WH_SCALE].Vvalue.V_DOUBLE, K = in.K();
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const int status = quorvel_guard([&] {
    return fastwienerhopfamerican(1, call ? 1 : 0, met->Par[TS_WH_STEPS].Vvalue.V_INT, price, delta,
                                  mu, e.killing(m.r, omega), omega, m.S, -m.lambda_plus,
                                  m.lambda_minus, m.alpha_plus, m.alpha_minus, e.g_plus, e.g_minus,
                                  m.r, m.d, in.T, met->Par[TS_WH_STEP].Vvalue.V_DOUBLE, K, L);
  });
  if (status != 0) return status;
  // Out of the grid on the side where the option is nearly worthless the
  // pricer leaves 0, which is no price of the option; the method fails
  // instead. Deep in the money the pricer's exercise value stands.
  const double range = std::exp2(L);
  if (call ? m.S <= 1.2 * K / range : m.S >= 0.8 * K * range) {
    Fprintf(2, "Spot is out of range. Increase scale parameter\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_finite({*price, *delta});
}

int CHK_OPT_TEMPEREDSTABLE1D_STD_AP_fastwhamer(Option *opt, Model *) {
  return ts1d_std_accept(opt, {"PutAmer", "CallAmer"});
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_fastwhamer = quorvel_method(
    "AP_FastWHAmer", kParams, CALC_TEMPEREDSTABLE1D_STD_AP_fastwhamer, quorvel_price_delta,
    CHK_OPT_TEMPEREDSTABLE1D_STD_AP_fastwhamer, CHK_split, Init);
