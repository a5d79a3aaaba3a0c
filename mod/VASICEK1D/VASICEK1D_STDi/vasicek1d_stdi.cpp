// The pricing record Vasicek1D_STDi: its method table in menu order and the
// date check shared by the rate pricings.
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

// Gathers the Vasicek rate methods into one pricing record: a null-terminated table of closed
// forms and finite-difference methods, an empty test table and the date check. The check holds no
// rule of its own; it passes option and model to the routine shared by the rate pricings and
// returns its code unchanged.
int Vasicek1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

// Menu order: the closed forms, then the finite-difference methods.
PricingMethod *Vasicek1D_STDi_methods[] = {&Vasicek1D_STDi_CF_ZCBond,
                                           &Vasicek1D_STDi_CF_ZCPutBondEuro,
                                           &Vasicek1D_STDi_CF_ZCCallBondEuro,
                                           &Vasicek1D_STDi_CF_Cap,
                                           &Vasicek1D_STDi_CF_Floor,
                                           &Vasicek1D_STDi_CF_PayerSwaption,
                                           &Vasicek1D_STDi_CF_ReceiverSwaption,
                                           &Vasicek1D_STDi_FD_ZCBond,
                                           &Vasicek1D_STDi_FD_ZBO,
                                           &Vasicek1D_STDi_FD_CAPFLOOR,
                                           &Vasicek1D_STDi_FD_SWAPTION,
                                           &Vasicek1D_STDi_FD_GaussZCBond,
                                           &Vasicek1D_STDi_FD_GaussZBO,
                                           &Vasicek1D_STDi_FD_GaussCAPFLOOR,
                                           &Vasicek1D_STDi_FD_GaussSWAPTION,
                                           nullptr};

// Only the terminator: a walk up to the null entry ends at once.
DynamicTest *Vasicek1D_STDi_tests[] = {nullptr};

// The fields are filled by position. Both tables are held by pointer, so a method added above
// needs no change here.
Pricing Vasicek1D_STDi_pricing = {"Vasicek1D_STDi", Vasicek1D_STDi_methods, Vasicek1D_STDi_tests,
                                  Vasicek1D_STDi_ChkMix};
