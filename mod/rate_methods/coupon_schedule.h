// The cash flows of a coupon bond, as the critical-rate searches of
// Jamshidian's decomposition read them.
#ifndef QUORVEL_MOD_RATE_METHODS_COUPON_SCHEDULE_H
#define QUORVEL_MOD_RATE_METHODS_COUPON_SCHEDULE_H

// n payment times and the amounts paid then (the last holding the principal
// too); the arrays belong to the caller.
struct RateCouponSchedule {
  const double *times;
  const double *coupons;
  int n;
};

#endif
