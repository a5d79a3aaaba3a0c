// The pricing BMSPECTRALY_NEGATIVE1D_STD: standard options under the
// spectrally negative jump model. Its method table is empty.
#ifndef QUORVEL_MOD_BMSPECTRALY_NEGATIVE1D_BMSPECTRALY_NEGATIVE1D_STD_BMSPECTRALY_NEGATIVE1D_STD_H
#define QUORVEL_MOD_BMSPECTRALY_NEGATIVE1D_BMSPECTRALY_NEGATIVE1D_STD_BMSPECTRALY_NEGATIVE1D_STD_H

#include "common/catalogue.h"
#include "mod/BMSPECTRALY_NEGATIVE1D/bmspectraly_negative1d.h"

extern Pricing BMSPECTRALY_NEGATIVE1D_STD_pricing;
extern PricingMethod *BMSPECTRALY_NEGATIVE1D_STD_methods[];
extern DynamicTest *BMSPECTRALY_NEGATIVE1D_STD_tests[];

// 1 after a message when the current date is not before maturity, else 0.
int BMSPECTRALY_NEGATIVE1D_STD_ChkMix(Option *opt, Model *mod);

#endif
