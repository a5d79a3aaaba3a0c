// The pricing record HW1D_VOL. The timer call has no fixed maturity: every
// pairing is accepted.
#include "mod/HWSV1D/HWSV1D_VOL/hwsv1d_vol.h"

int HWSV1D_VOL_ChkMix(Option *, Model *) { return 0; }

PricingMethod *HWSV1D_VOL_methods[] = {&HWSV1D_VOL_MC_Timer_HW, nullptr};

namespace {
DynamicTest *HWSV1D_VOL_tests[] = {nullptr};
}  // namespace

Pricing HWSV1D_VOL_pricing = {"HW1D_VOL", HWSV1D_VOL_methods, HWSV1D_VOL_tests, HWSV1D_VOL_ChkMix};
