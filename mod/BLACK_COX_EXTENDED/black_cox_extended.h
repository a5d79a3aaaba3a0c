// The extended first-passage credit model: the firm value is a geometric
// Brownian motion, barrier levels moving exponentially in time cut the
// value axis into zones, and default arrives with a constant intensity that
// depends on the zone the firm value is in.
#ifndef QUORVEL_MOD_BLACK_COX_EXTENDED_BLACK_COX_EXTENDED_H
#define QUORVEL_MOD_BLACK_COX_EXTENDED_BLACK_COX_EXTENDED_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum BlackCoxExtendedParam {
  BLACK_COX_EXTENDED_SPOT = 0,
  BLACK_COX_EXTENDED_INTEREST = 1,  // per cent a year; r = ln(1 + R/100)
  BLACK_COX_EXTENDED_VOLATILITY = 2,
  BLACK_COX_EXTENDED_BARRIER = 3,      // the n - 1 levels, highest first
  BLACK_COX_EXTENDED_DECREASE = 4,     // b: the levels move as L e^{b t}
  BLACK_COX_EXTENDED_INTENSITIES = 5,  // one per zone, zone 0 above the highest level
  BLACK_COX_EXTENDED_NVAR = 6
};

extern Model BLACK_COX_EXTENDED_model;

// Fills the parameters on first use; at every call creates the "Barrier"
// and "Default intensities" vectors when missing. Returns 0, or
// MEMORY_ALLOCATION_FAILURE (after its message) when a vector cannot be
// created.
int BLACK_COX_EXTENDED_Init(Model *m);

#endif
