// The mixing check of the European pricings of the ALSABR models: the
// model's current date (its first parameter) must come before the option's
// maturity.
#ifndef QUORVEL_MOD_ALSABR_ALSABR_STD_CHKMIX_H
#define QUORVEL_MOD_ALSABR_ALSABR_STD_CHKMIX_H

#include "common/catalogue.h"

// 0 when the dates are consistent; 1 after "Current date greater than
// maturity!" (screen and results file) otherwise.
int alsabr_std_chkmix(Option *opt, Model *mod);

#endif
