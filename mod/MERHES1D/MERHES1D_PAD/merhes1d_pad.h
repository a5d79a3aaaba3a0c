// The pricing MERHES1D_PAD: path-dependent options under the Bates model.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_PAD_MERHES1D_PAD_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_PAD_MERHES1D_PAD_H

#include "common/catalogue.h"
#include "mod/MERHES1D/merhes1d.h"
#include "opt/PAD/PAD.h"

// The maturity of the PAD options these methods price, a date. The family
// gives no slot for it: its cliquets keep a count of years there instead.
inline constexpr QuorvelParam<double> kMerhes1dPadMaturity{PAD_MATURITY, "Maturity"};

extern Pricing MERHES1D_PAD_pricing;
extern PricingMethod *MERHES1D_PAD_methods[];
extern DynamicTest *MERHES1D_PAD_tests[];

// Counts, each after its message: the current date not before maturity; a
// running minimum (path kind 0) recorded above the spot; a running maximum
// (kind 1) recorded below the spot. Averages (kind 2) get the date rule
// only.
int MERHES1D_PAD_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod MERHES1D_PAD_MC_AsianAlfonsi_Bates;
extern PricingMethod MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates;
extern PricingMethod MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates;

#endif
