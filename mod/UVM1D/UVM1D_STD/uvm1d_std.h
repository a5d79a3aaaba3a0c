// The pricing UVM1D_STD: the European butterfly under the uncertain
// volatility model by a Fourier-cosine expansion.
#ifndef QUORVEL_MOD_UVM1D_UVM1D_STD_UVM1D_STD_H
#define QUORVEL_MOD_UVM1D_UVM1D_STD_UVM1D_STD_H

#include "common/catalogue.h"
#include "mod/UVM1D/uvm1d.h"

extern Pricing UVM1D_STD_pricing;
extern PricingMethod *UVM1D_STD_methods[];
extern DynamicTest *UVM1D_STD_tests[];

// Accepts every option and model (returns 0).
int UVM1D_STD_ChkMix(Option *opt, Model *mod);

// The butterfly's market: spot S0, strikes K1 and K2, maturity T, rates r
// and q, volatility band [sigma_min, sigma_max].
struct Uvm1dButterflyInputs {
  double S0, K1, K2, T, r, q, sigma_min, sigma_max;
};

// The lower price of the butterfly (S - K1)+ - 2 (S - Km)+ + (S - K2)+,
// Km = (K1 + K2)/2, maturing in T, over every volatility path in
// [sigma_min, sigma_max]: L steps of T/L rolled back through N cosine terms
// on a range of ln S around the spot wide enough for the upper bound. At each
// step the log-price axis is cut, where the continuation values under the two
// bounds cross (searched every 0.01 at most), into regions that each take the
// bound giving the lower value. r and q are continuous rates.
// Returns 0; UNTREATED_CASE with a message when S0 or T is not positive or
// the band is not 0 <= sigma_min <= sigma_max; MEMORY_ALLOCATION_FAILURE
// when the storage is over the budget.
int uvm1d_cosine_butterfly(const Uvm1dButterflyInputs &in, int L, int N, double *price);

// The method records, in menu order.
extern PricingMethod UVM1D_STD_AP_UVMFOURIERCOSINE;

#endif
