// The pricing record SG1D_STDi: its method table in menu order and the date
// check shared by the rate pricings.
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"

#include "mod/rate_checks/rate_chkmix.h"

int SG1D_STDi_ChkMix(Option *opt, Model *mod) { return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL); }

// Menu order. The tree methods take their places after the closed forms.
PricingMethod *SG1D_STDi_methods[] = {&SG1D_STDi_CF_ZCBondSG1D,
                                      &SG1D_STDi_CF_ZCPutBondEuroSG1D,
                                      &SG1D_STDi_CF_ZCCallBondEuroSG1D,
                                      &SG1D_STDi_CF_CapSG1D,
                                      &SG1D_STDi_CF_FloorSG1D,
                                      &SG1D_STDi_CF_PayerSwaptionSG1D,
                                      &SG1D_STDi_CF_ReceiverSwaptionSG1D,
                                      nullptr};

DynamicTest *SG1D_STDi_tests[] = {nullptr};

Pricing SG1D_STDi_pricing = {"SG1D_STDi", SG1D_STDi_methods, SG1D_STDi_tests, SG1D_STDi_ChkMix};
