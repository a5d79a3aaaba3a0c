// Bounds of the STDi interest-rate products: the zero-coupon bond, bond
// options, caps, floors, caplets and swaptions are never worth less than 0.
// A zero-coupon bond is worth at most its notional where the short rate
// cannot turn negative: the square-root model from a non-negative current
// rate. Other models' rates (Gaussian, shifted, fitted to a curve) may turn
// negative, so no upper bound is claimed under them.
#include <cstring>

#include "common/price_bounds.h"
#include "opt/STDi/STDi.h"
#include "opt/family_bounds.h"

void STDi_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  b->at_least(0, "the least a non-negative payoff can be worth");
  if (o != &STDi_ZeroCouponBond) return;
  const double nominal = o->OptionParams[STDI_NOMINAL_VALUE].Vvalue.V_DOUBLE;
  b->input("Nominal Value", nominal, true);
  double r0 = 0;
  if (std::strcmp(m->ID, "Cir1D") == 0 && quorvel_model_real(m, "Current Rate", &r0, b) && r0 >= 0)
    b->at_most(nominal,
               "the most a zero-coupon bond can be worth where rates cannot turn negative (its "
               "notional)");
}
