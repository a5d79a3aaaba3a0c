// The attachment points of the tranches of a CDO option.
#include "common/math/cdo/cdo_tranches.h"

#include <cmath>

#include "common/error_msg.h"

// Screens the inputs of a tranche pricing and sizes its result vector. Each check stops at its
// first fault, prints one line and returns COMPUTATION_FAILED. cdo_tranche_prices_init counts the
// tranches and leaves the allocation to cdo_tranche_prices_resize.
int cdo_tranches_check(const char *method, const KovaVect *tranches) {
  if (tranches == nullptr || tranches->size < 2) {
    Fprintf(0, "%s: \"Tranches\" needs at least two attachment points\n", method);
    return COMPUTATION_FAILED;
  }
  for (int i = 0; i < tranches->size; i++) {
    const double a = tranches->array[i];
    // Written as a negated range test so that a NaN point is refused too.
    if (!(a >= 0.0 && a <= 1.0)) {
      Fprintf(0, "%s: attachment point %g of \"Tranches\" is outside [0, 1]\n", method, a);
      return COMPUTATION_FAILED;
    }
    if (i > 0 && !(a > tranches->array[i - 1])) {
      Fprintf(0, "%s: the attachment points of \"Tranches\" must increase (%g then %g)\n", method,
              tranches->array[i - 1], a);
      return COMPUTATION_FAILED;
    }
  }
  return QUORVEL_OK;
}

int cdo_tranche_prices_resize(KovaVect **prices, int n) {
  if (*prices == nullptr) {
    *prices = kova_vect_create_from_zero(n);
    return *prices == nullptr ? MEMORY_ALLOCATION_FAILURE : QUORVEL_OK;
  }
  return kova_vect_resize(*prices, n) != 0 ? MEMORY_ALLOCATION_FAILURE : QUORVEL_OK;
}

int cdo_coupon_dates(const char *method, int per_year, double T, double max_dates, int *dates) {
  // Partial periods are dropped: 4 payments a year over 2.6 years give 10.4, hence 10 dates. The
  // count stays a double until both bounds are checked, so a huge or infinite value never reaches
  // the cast to int.
  const double d = std::trunc(per_year * T);
  if (!(d >= 1.0)) {
    Fprintf(0,
            "%s: no coupon date (Number of coupon payments per year x Maturity = %g is below 1)\n",
            method, per_year * T);
    return COMPUTATION_FAILED;
  }
  if (d > max_dates) {
    Fprintf(0, "%s: %g coupon dates are more than %g\n", method, d, max_dates);
    return COMPUTATION_FAILED;
  }
  *dates = static_cast<int>(d);
  return QUORVEL_OK;
}

void cdo_tranche_prices_init(KovaVect **prices, const KovaVect *tranches) {
  // An existing vector keeps its size and contents.
  if (*prices != nullptr) return;
  // Points 0, 0.03 and 0.06 bound two tranches, so the count is one less than the points.
  const int m = tranches != nullptr && tranches->size > 1 ? tranches->size - 1 : 0;
  cdo_tranche_prices_resize(prices, m);
}

int cdo_check_work(const char *method, double work) {
  // A NaN work fails this comparison and is refused.
  if (work <= CDO_MAX_WORK) return QUORVEL_OK;
  Fprintf(0,
          "%s: the pricing needs about %.2g elementary steps, more than the %.2g that keep it "
          "within a minute; fewer names, payment dates, subdivisions or simulations bring it "
          "down\n",
          method, work, CDO_MAX_WORK);
  return COMPUTATION_FAILED;
}
