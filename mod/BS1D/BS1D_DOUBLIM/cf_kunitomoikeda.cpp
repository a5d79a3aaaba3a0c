// European double knock-out and knock-in calls and puts by the Kunitomo-Ikeda
// series: a knock-out is the series, a knock-in the vanilla price minus the
// knock-out series (in-out parity). Delta by a central difference over
// relative spot shifts of 1e-5. One body serves the four records.
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"

namespace {

// The option's value at spot s.
template <bool Call, bool In>
double value_at(const Bs1dDoublimInputs &in, double s) {
  double out = 0, delta = 0;
  Bs1dDoublimInputs at = in;
  at.S = s;
  if (Call)
    BS1D_DOUBLIM_CallOut_KunitomoIkeda_91_lib(at, &out, &delta);
  else
    BS1D_DOUBLIM_PutOut_KunitomoIkeda_91_lib(at, &out, &delta);
  if (!In) return out;
  double vanilla = 0;
  if (Call)
    kova_cf_call_bs(s, in.K(), in.T, in.r, in.q, in.sigma, &vanilla, &delta);
  else
    kova_cf_put_bs(s, in.K(), in.T, in.r, in.q, in.sigma, &vanilla, &delta);
  return vanilla - out;
}

template <bool Call, bool In>
int CALC_BS1D_DOUBLIM_CF_KunitomoIkeda(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const double h = 1e-5 * in.S;
  kResPrice(met->Res) = value_at<Call, In>(in, in.S);
  kResDelta(met->Res) =
      (value_at<Call, In>(in, 1.00001 * in.S) - value_at<Call, In>(in, 0.99999 * in.S)) / (2 * h);
  return 0;
}

constexpr const char *kOption[2][2] = {{"DoublePutOutEuro", "DoublePutInEuro"},
                                       {"DoubleCallOutEuro", "DoubleCallInEuro"}};

template <bool Call, bool In>
constexpr QuorvelAccepts BS1D_DOUBLIM_CF_KunitomoIkeda_accepts =
    quorvel_accepts_also(quorvel_accepts({kOption[Call][In]}), bs1d_doublim_closed_form_flags);

template <bool Call, bool In>
constexpr PricingMethod kunitomo_ikeda(const char *name) {
  return quorvel_method(name, quorvel_no_params, CALC_BS1D_DOUBLIM_CF_KunitomoIkeda<Call, In>,
                        quorvel_price_delta,
                        quorvel_chk_accepts<BS1D_DOUBLIM_CF_KunitomoIkeda_accepts<Call, In>>,
                        CHK_ok, quorvel_method_init<quorvel_no_params>);
}

}  // namespace

PricingMethod BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda =
    kunitomo_ikeda<true, false>("CF_CallOut_KunitomoIkeda");
PricingMethod BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda =
    kunitomo_ikeda<false, false>("CF_PutOut_KunitomoIkeda");
PricingMethod BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda =
    kunitomo_ikeda<true, true>("CF_CallIn_KunitomoIkeda");
PricingMethod BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda =
    kunitomo_ikeda<false, true>("CF_PutIn_KunitomoIkeda");
