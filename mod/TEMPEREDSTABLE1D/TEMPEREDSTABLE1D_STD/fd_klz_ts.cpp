// American and European puts by the implicit finite-difference scheme with
// fixed-point iteration and transform convolutions of klz_put.h: one body
// serves both records, the exercise a template flag.
#include "common/defaults_once.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/klz_put.h"

namespace {

enum Param { SPACE_STEP = 0, ACCURACY = 1, NPAR };
// The two records label the accuracy differently.
constexpr QuorvelVarList klz_params(const char *accuracy) {
  return quorvel_list({quorvel_real_var("SpaceStep", QUORVEL_UNITRANGETYPE, 0.002),
                       quorvel_real_var(accuracy, QUORVEL_UNITRANGETYPE, 0.0001)});
}
constexpr QuorvelVarList kAmerParams = klz_params("Accuracy: ");
constexpr QuorvelVarList kEuroParams = klz_params("Accuracy ");
static_assert(kAmerParams.n == NPAR && kEuroParams.n == NPAR);
constexpr auto kSpaceStep = quorvel_param<double>(kAmerParams, SPACE_STEP, "SpaceStep");
static_assert(quorvel_slot_fits<double>(kEuroParams.v, kEuroParams.n, SPACE_STEP, "SpaceStep"));
// The accuracy's label differs between the records: its slot carries none,
// and both lists are checked against it.
constexpr QuorvelParam<double> kAccuracy{ACCURACY, nullptr};
static_assert(quorvel_slot_fits<double>(kAmerParams.v, kAmerParams.n, ACCURACY, "Accuracy: "));
static_assert(quorvel_slot_fits<double>(kEuroParams.v, kEuroParams.n, ACCURACY, "Accuracy "));

template <bool Amer>
int CALC_TEMPEREDSTABLE1D_STD_FD_KLZ(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  double price = 0.0;
  const int status = quorvel_guard([&]() {
    return ts1d_klz_put(in, kSpaceStep(met->Par), kAccuracy(met->Par), Amer, &price, met->Name);
  });
  if (status != 0) return status;
  kResPrice(met->Res) = price;
  return 0;
}

template <bool Amer>
constexpr QuorvelAccepts TEMPEREDSTABLE1D_STD_FD_KLZ_accepts = quorvel_accepts({Amer ? "PutAmer"
                                                                                     : "PutEuro"});

}  // namespace

PricingMethod TEMPEREDSTABLE1D_STD_FD_KLZ =
    quorvel_method("FD_KLZ", kAmerParams, CALC_TEMPEREDSTABLE1D_STD_FD_KLZ<true>,
                   quorvel_list({quorvel_result("Price")}),
                   quorvel_chk_accepts<TEMPEREDSTABLE1D_STD_FD_KLZ_accepts<true>>, CHK_ok,
                   jump_method_init_once<kAmerParams>);
PricingMethod TEMPEREDSTABLE1D_STD_FD_KLZ_EPUT =
    quorvel_method("FD_KLZ_EPUT", kEuroParams, CALC_TEMPEREDSTABLE1D_STD_FD_KLZ<false>,
                   quorvel_list({quorvel_result("Price")}),
                   quorvel_chk_accepts<TEMPEREDSTABLE1D_STD_FD_KLZ_accepts<false>>, CHK_ok,
                   jump_method_init_once<kEuroParams>);
