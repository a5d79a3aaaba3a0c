// The pricing record HullWhite2D_STDi: its method table in menu order and
// the date check shared by the rate pricings.
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

// Adds no rule of its own: the shared check runs with RATE_CHK_ALL and its result is returned
// unchanged.
int HullWhite2D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

// The header declares this array without a size, so the closing nullptr marks its end and a new
// method must go before it. The entries are addresses of records defined elsewhere, so the table
// does not depend on those records being initialized first.
PricingMethod *HullWhite2D_STDi_methods[] = {&HullWhite2D_STDi_TR_ZBOHW2D,
                                             &HullWhite2D_STDi_CF_ZCBONDHW2D,
                                             &HullWhite2D_STDi_CF_ZBCALLHW2D,
                                             &HullWhite2D_STDi_CF_ZBPUTHW2D,
                                             &HullWhite2D_STDi_CF_CAPHW2D,
                                             &HullWhite2D_STDi_CF_FLOORHW2D,
                                             &HullWhite2D_STDi_CF_EuropeanSwaption_HW2D,
                                             &HullWhite2D_STDi_TR_SWAPTIONHW2D,
                                             &HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D,
                                             &HullWhite2D_STDi_TR_CAPFLOORHW2D,
                                             &HullWhite2D_STDi_TR_ZCBONDHW2D,
                                             nullptr};

// No dynamic tests: the list holds only its terminator.
DynamicTest *HullWhite2D_STDi_tests[] = {nullptr};

// Filled by position: name, methods, tests, then the check.
Pricing HullWhite2D_STDi_pricing = {"HullWhite2D_STDi", HullWhite2D_STDi_methods,
                                    HullWhite2D_STDi_tests, HullWhite2D_STDi_ChkMix};
