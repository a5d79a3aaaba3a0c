// The pricing record CirPP1D_STDi: its method table in menu order (the
// closed forms, the trees, the finite differences) and the date check shared
// by the rate pricings.
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

// The bond options, the swaptions, the caps and floors; the zero-coupon
// bond is not compared with the current date.
int CirPP1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod,
                          RATE_CHK_BOND_OPTIONS | RATE_CHK_SWAPTIONS | RATE_CHK_CAPS_FLOORS);
}

PricingMethod *CirPP1D_STDi_methods[] = {&CirPP1D_STDi_CF_ZCBond,
                                         &CirPP1D_STDi_CF_ZCCallBondEuro,
                                         &CirPP1D_STDi_CF_ZCPutBondEuro,
                                         &CirPP1D_STDi_CF_Cap,
                                         &CirPP1D_STDi_CF_Floor,
                                         &CirPP1D_STDi_CF_PayerSwaption,
                                         &CirPP1D_STDi_CF_ReceiverSwaption,
                                         &CirPP1D_STDi_TR_CAPFLOOR,
                                         &CirPP1D_STDi_TR_SwaptionCIRpp1D,
                                         &CirPP1D_STDi_FD_GaussZBO,
                                         &CirPP1D_STDi_FD_GaussCIRppZCBond,
                                         nullptr};

DynamicTest *CirPP1D_STDi_tests[] = {nullptr};

Pricing CirPP1D_STDi_pricing = {"CirPP1D_STDi", CirPP1D_STDi_methods, CirPP1D_STDi_tests,
                                CirPP1D_STDi_ChkMix};
