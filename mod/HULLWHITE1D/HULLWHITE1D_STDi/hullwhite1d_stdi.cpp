// The pricing record HullWhite1D_STDi: its method table in menu order (the
// closed forms, then the trees) and the date check shared by the rate
// pricings.
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

// Assembles the pricing of this model and product family: a date check delegated to the shared
// rate code with the RATE_CHK_ALL setting, a method table, a test table and the record that joins
// them. The record refers to the tables by address, so a method becomes part of this pricing by
// being listed in the table.
int HullWhite1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

// The order is the menu order, and the closing nullptr marks the end, so new entries go before it.
PricingMethod *HullWhite1D_STDi_methods[] = {&HullWhite1D_STDi_CF_ZCBondHW1D,
                                             &HullWhite1D_STDi_CF_ZCCallBondEuroHW1D,
                                             &HullWhite1D_STDi_CF_ZCPutBondEuroHW1D,
                                             &HullWhite1D_STDi_CF_CapHW1D,
                                             &HullWhite1D_STDi_CF_FloorHW1D,
                                             &HullWhite1D_STDi_CF_PayerSwaptionHW1D,
                                             &HullWhite1D_STDi_CF_ReceiverSwaptionHW1D,
                                             &HullWhite1D_STDi_TR_ZCBondHW1D,
                                             &HullWhite1D_STDi_TR_ZBOHW1D,
                                             &HullWhite1D_STDi_TR_SwaptionHW1D,
                                             &HullWhite1D_STDi_TR_CapFloorHW1D,
                                             &HullWhite1D_STDi_TR_BermudianSwaptionHW1D,
                                             nullptr};

// Holds the end marker alone: this pricing has no dynamic tests.
DynamicTest *HullWhite1D_STDi_tests[] = {nullptr};

Pricing HullWhite1D_STDi_pricing = {"HullWhite1D_STDi", HullWhite1D_STDi_methods,
                                    HullWhite1D_STDi_tests, HullWhite1D_STDi_ChkMix};
