// American puts by the implicit finite-difference scheme with fixed-point
// iteration and transform convolutions of klz_put.h.
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/klz_put.h"

namespace {

// These values index met->Par, so their order must follow kParams; the assertion below checks only
// the count.
enum Param { SPACE_STEP = 0, ACCURACY = 1, NPAR };
// Halving SpaceStep costs roughly four times the work, while a smaller Accuracy widens the jump
// truncation and tightens the quadrature and iteration tolerances.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("SpaceStep", QUORVEL_UNITRANGETYPE, 0.002),
                  quorvel_real_var("Accuracy: ", QUORVEL_UNITRANGETYPE, 0.0001)});
static_assert(kParams.n == NPAR);

// The defaults are written on the first initialisation in the process only.
bool g_defaults_written = false;

// Later calls skip the defaults, so parameter values changed since the first one survive; init
// ends at 1 either way.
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

int CALC_TEMPEREDSTABLE1D_STD_FD_KLZ(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  double price = 0.0;
  const int status = quorvel_guard([&]() {
    // The flag true turns on early exercise; the method name is left to its default, FD_KLZ, under
    // which a too fine step is refused.
    return ts1d_klz_put(in, met->Par[SPACE_STEP].Vvalue.V_DOUBLE,
                        met->Par[ACCURACY].Vvalue.V_DOUBLE, true, &price);
  });
  // A failed run returns before Res is written, so the earlier price stays there.
  if (status != 0) return status;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_TEMPEREDSTABLE1D_STD_FD_KLZ(Option *opt, Model *) {
  return ts1d_std_accept(opt, {"PutAmer"});
}

PricingMethod TEMPEREDSTABLE1D_STD_FD_KLZ = quorvel_method(
    "FD_KLZ", kParams, CALC_TEMPEREDSTABLE1D_STD_FD_KLZ, quorvel_list({quorvel_result("Price")}),
    CHK_OPT_TEMPEREDSTABLE1D_STD_FD_KLZ, CHK_ok, Init);
