// The non-parametric model NONPAR1D: volatility products priced from market
// quotes alone, read from two data files named by the model's parameters:
//  - the implied-volatility table: a count n, then n lines "strike
//    implied-volatility-in-percent", strikes ascending;
//  - the option-price table: lines "strike call-price put-price", strikes
//    ascending, no count; a price of 0 marks a missing quote.
#ifndef QUORVEL_MOD_NONPAR1D_NONPAR1D_H
#define QUORVEL_MOD_NONPAR1D_NONPAR1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Nonpar1dParam {
  NONPAR1D_SPOT = 0,           // S0 of the swaps
  NONPAR1D_INDEX_SPOT = 1,     // S of the volatility index
  NONPAR1D_R = 2,              // percent
  NONPAR1D_IMPLIED_VOL = 3,    // file: implied-volatility table
  NONPAR1D_OPTION_PRICES = 4,  // file: option-price table
  NONPAR1D_NVAR = 5
};

extern Model NONPAR1D_model;

// Writes the defaults on first use and completes a missing path buffer on
// every call. Returns 0, or MEMORY_ALLOCATION_FAILURE when a path buffer
// cannot be allocated.
int NONPAR1D_Init(Model *m);

#endif
