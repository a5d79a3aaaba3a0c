// The pricing record LOCAL_VOL_CALLABLE: its method table in menu order and
// its mixing check.
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"

int LOCAL_VOL_CALLABLE_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *LOCAL_VOL_CALLABLE_methods[] = {&LOCAL_VOL_CALLABLE_MC_RIBSDE, nullptr};

DynamicTest *LOCAL_VOL_CALLABLE_tests[] = {nullptr};

Pricing LOCAL_VOL_CALLABLE_pricing = {"LOCAL_VOL_CALLABLE", LOCAL_VOL_CALLABLE_methods,
                                      LOCAL_VOL_CALLABLE_tests, LOCAL_VOL_CALLABLE_ChkMix};
