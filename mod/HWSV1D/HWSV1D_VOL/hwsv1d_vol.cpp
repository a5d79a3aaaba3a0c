// The pricing record HW1D_VOL. The timer call has no fixed maturity: every
// pairing is accepted.
#include "mod/HWSV1D/HWSV1D_VOL/hwsv1d_vol.h"

int HW1D_VOL_ChkMix(Option *, Model *) { return 0; }

PricingMethod *HW1D_VOL_methods[] = {&HW1D_VOL_MC_Timer_HW, nullptr};

namespace {
DynamicTest *HW1D_VOL_tests[] = {nullptr};
}  // namespace

Pricing HW1D_VOL_pricing = {"HW1D_VOL", HW1D_VOL_methods, HW1D_VOL_tests, HW1D_VOL_ChkMix};
