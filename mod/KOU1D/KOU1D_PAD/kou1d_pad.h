// The pricing KOU1D_PAD: European Asian and lookback options under the Kou
// model, and what its methods share.
#ifndef QUORVEL_MOD_KOU1D_KOU1D_PAD_KOU1D_PAD_H
#define QUORVEL_MOD_KOU1D_KOU1D_PAD_KOU1D_PAD_H

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/KOU1D/kou1d.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/PAD/PAD.h"

extern Pricing KOU1D_PAD_pricing;
extern PricingMethod *KOU1D_PAD_methods[];
extern DynamicTest *KOU1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum.
int KOU1D_PAD_ChkMix(Option *opt, Model *mod);

// The jump compensator zeta = p eta1/(eta1 - 1) + q eta2/(eta2 + 1) - 1.
inline double kou1d_pad_zeta(const Kou1dModelInputs &m) {
  return m.p * m.eta1 / (m.eta1 - 1) + (1 - m.p) * m.eta2 / (m.eta2 + 1) - 1;
}

// The lookback Monte Carlo of the Kou model, fixed or floating strike: the
// double-exponential log-jumps drawn by inversion from one uniform each.
int kou1d_pad_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed);

// The method records, in menu order.
extern PricingMethod KOU1D_PAD_AP_Kou_Fixed;
extern PricingMethod KOU1D_PAD_MC_Kou_Fixed;
extern PricingMethod KOU1D_PAD_AP_Kou_Floating;
extern PricingMethod KOU1D_PAD_MC_Kou_Floating;
extern PricingMethod KOU1D_PAD_AP_Asian_FMMKOU;
extern PricingMethod KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU;
extern PricingMethod KOU1D_PAD_MC_FixedAsian_IS;
extern PricingMethod KOU1D_PAD_FFT_Kou_FixedLookback;
extern PricingMethod KOU1D_PAD_FFT_Kou_FloatingLookback;
extern PricingMethod KOU1D_PAD_AP_WH_KOU_Lookback;

#endif
