// The pricing record STATIC_MERTON_STDr and its consistency check.
#include "mod/STATIC_MERTON/STATIC_MERTON_STDr/static_merton_stdr.h"

int STATIC_MERTON_STDr_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *STATIC_MERTON_STDr_methods[] = {&STATIC_MERTON_STDr_AP_MASDEMONTORTIZ, nullptr};

DynamicTest *STATIC_MERTON_STDr_tests[] = {nullptr};

Pricing STATIC_MERTON_STDr_pricing = {"STATIC_MERTON_STDr", STATIC_MERTON_STDr_methods,
                                      STATIC_MERTON_STDr_tests, STATIC_MERTON_STDr_ChkMix};
