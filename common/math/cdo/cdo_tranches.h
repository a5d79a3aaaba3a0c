// The attachment points of the tranches of a CDO option, as the tranche
// pricers read them.
#ifndef QUORVEL_COMMON_MATH_CDO_CDO_TRANCHES_H
#define QUORVEL_COMMON_MATH_CDO_CDO_TRANCHES_H

#include "kova/kova_vector.h"

// 0 when tranches holds at least two attachment points, increasing
// strictly, within [0, 1]. Otherwise prints on the screen a line that names
// the method and the fault, and returns COMPUTATION_FAILED: no tranche (or
// a tranche of zero width) has a price.
int cdo_tranches_check(const char *method, const KovaVect *tranches);

// *dates := trunc(per_year T), the coupon dates of a tranche of maturity T,
// when it is at least 1 and at most max_dates; otherwise prints on the screen
// a line that names the method and returns COMPUTATION_FAILED (no coupon
// date leaves no premium leg to divide by; too many would take hours).
int cdo_coupon_dates(const char *method, int per_year, double T, double max_dates, int *dates);

// The elementary steps a tranche pricing may take (some tens of seconds);
// 0 when work is within them, else COMPUTATION_FAILED after a line naming
// the method and the work.
constexpr double CDO_MAX_WORK = 2e10;
int cdo_check_work(const char *method, double work);

// The initial tranche-price result: when *prices is null, a vector of one
// zero per tranche of the attachment points (none when they are missing).
void cdo_tranche_prices_init(KovaVect **prices, const KovaVect *tranches);

// Sizes the vector result *prices to n entries (created when null); 0, or
// MEMORY_ALLOCATION_FAILURE.
int cdo_tranche_prices_resize(KovaVect **prices, int n);

#endif
