// The Fourier records the affine LIBOR models share: caps and floors (each
// caplet a one-period payer swaption, each floorlet a one-period receiver
// swaption) and payer and receiver swaptions over the tenor dates from the
// option maturity to the contract maturity, both by Fourier inversion in the
// factor of the model that Setup reads.
#ifndef QUORVEL_MOD_RATE_METHODS_LIBOR_AFFINE_RECORDS_H
#define QUORVEL_MOD_RATE_METHODS_LIBOR_AFFINE_RECORDS_H

#include "mod/rate_methods/libor_affine_pricing.h"
#include "mod/rate_methods/rate_records.h"

// The body of both records: the caps and floors when caps is set, else the
// swaptions.
template <LiborAffineSetup (*Setup)(const void *)>
int libaff_fourier_method(void *Opt, void *Mod, PricingMethod *met, bool caps) {
  return rate_price(met, [&](double *price) {
    const LiborAffineSetup m = Setup(Mod);
    return caps ? libaff_fourier_capfloor(m, Opt, price) : libaff_fourier_swaption(m, Opt, price);
  });
}

#endif
