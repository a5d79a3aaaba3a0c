// The pricing record SG1D_STDi: its method table in menu order and the date
// check shared by the rate pricings.
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

int SG1D_STDi_ChkMix(Option *opt, Model *mod) { return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL); }

// Menu order: the closed forms, then the tree methods.
PricingMethod *SG1D_STDi_methods[] = {&SG1D_STDi_CF_ZCBondSG1D,
                                      &SG1D_STDi_CF_ZCPutBondEuroSG1D,
                                      &SG1D_STDi_CF_ZCCallBondEuroSG1D,
                                      &SG1D_STDi_CF_CapSG1D,
                                      &SG1D_STDi_CF_FloorSG1D,
                                      &SG1D_STDi_CF_PayerSwaptionSG1D,
                                      &SG1D_STDi_CF_ReceiverSwaptionSG1D,
                                      &SG1D_STDi_TR_ZCBondSG1D,
                                      &SG1D_STDi_TR_ZBOSG1D,
                                      &SG1D_STDi_TR_CapFloorSG1D,
                                      &SG1D_STDi_TR_SwaptionSG1D,
                                      &SG1D_STDi_TR_BermudianSwaptionSG1D,
                                      nullptr};

DynamicTest *SG1D_STDi_tests[] = {nullptr};

Pricing SG1D_STDi_pricing = {"SG1D_STDi", SG1D_STDi_methods, SG1D_STDi_tests, SG1D_STDi_ChkMix};
