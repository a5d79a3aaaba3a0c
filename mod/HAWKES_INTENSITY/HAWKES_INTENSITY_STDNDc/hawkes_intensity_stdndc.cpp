// The pricing record HAWKES_INTENSITY_STDNDc and its method table.
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"

// Registers one pricing method and no tests, with a mix check that returns 0 without reading its
// arguments.
int HAWKES_INTENSITY_STDNDc_ChkMix(Option *, Model *) { return 0; }

// The null entry ends the table, so new methods go before it.
PricingMethod *HAWKES_INTENSITY_STDNDc_methods[] = {&HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg,
                                                    nullptr};

DynamicTest *HAWKES_INTENSITY_STDNDc_tests[] = {nullptr};

Pricing HAWKES_INTENSITY_STDNDc_pricing = {
    "HAWKES_INTENSITY_STDNDc", HAWKES_INTENSITY_STDNDc_methods, HAWKES_INTENSITY_STDNDc_tests,
    HAWKES_INTENSITY_STDNDc_ChkMix};
