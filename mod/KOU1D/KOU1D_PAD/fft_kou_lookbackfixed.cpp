// European fixed-strike lookback call (on the maximum) and put (on the minimum) under the Kou
// model, observed at m equally spaced dates and corrected towards continuous monitoring, by the
// Fourier-Hilbert recursion.
#include "common/compute_guard.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_hilbert.h"

namespace {

// Prices fixed-strike lookbacks with a single run of the Hilbert recursion at the step count and
// truncation level set by the user. The truncation is checked first, then the recursion's price is
// stored; no delta is produced. The enumerators index kParams and must follow its order.
enum FftLookbackParam { FFT_STEPS = 0, FFT_TRUNCATION = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("N truncation level (a power of 2)", QUORVEL_COUNTTYPE, 512)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

// The help name is set only when quorvel_method_defaults returns true; the function itself reports
// success either way.
int KOU1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "ap_kou_lookbackfixed_fft";
  return 0;
}

int CALC_KOU1D_PAD_FFT_Kou_FixedLookback(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  double price = 0;
  const VAR &truncation = met->Par[FFT_TRUNCATION];
  // Refuses a level that is not a power of two before any pricing starts: 512 = 2^9 passes, 500
  // does not.
  if (const int err =
          quorvel_power_of_two_check(met->Name, truncation.Vname, truncation.Vvalue.V_LONG))
    return err;
  // On an error the code is passed on and the result slot keeps its earlier content.
  if (int err = kou1d_pad_hilbert_price(m, o, met->Par[FFT_STEPS].Vvalue.V_LONG,
                                        met->Par[FFT_TRUNCATION].Vvalue.V_LONG, &price))
    return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_KOU1D_PAD_FFT_Kou_FixedLookback(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

}  // namespace

PricingMethod KOU1D_PAD_FFT_Kou_FixedLookback =
    quorvel_method("FFT_Kou_LookbackFixed", kParams, CALC_KOU1D_PAD_FFT_Kou_FixedLookback, kResults,
                   CHK_OPT_KOU1D_PAD_FFT_Kou_FixedLookback, CHK_ok, KOU1D_PAD_Init);
