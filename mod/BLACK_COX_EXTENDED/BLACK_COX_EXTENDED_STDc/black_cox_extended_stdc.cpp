// The pricing record BLACK_COX_EXTENDED_STDc and its method table.
#include "mod/BLACK_COX_EXTENDED/BLACK_COX_EXTENDED_STDc/black_cox_extended_stdc.h"

// Registers the credit pricing: the record below joins a mixing check that accepts every option
// and model, a method table with one entry ahead of its closing null, and an empty test table.
int BLACK_COX_EXTENDED_STDc_ChkMix(Option *, Model *) { return 0; }

PricingMethod *BLACK_COX_EXTENDED_STDc_methods[] = {&BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure,
                                                    nullptr};

DynamicTest *BLACK_COX_EXTENDED_STDc_tests[] = {nullptr};

Pricing BLACK_COX_EXTENDED_STDc_pricing = {
    "BLACK_COX_EXTENDED_STDc", BLACK_COX_EXTENDED_STDc_methods, BLACK_COX_EXTENDED_STDc_tests,
    BLACK_COX_EXTENDED_STDc_ChkMix};
