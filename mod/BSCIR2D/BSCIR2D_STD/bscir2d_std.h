// The pricing BSCIR2D_STD: the standard one-asset options under the
// Black-Scholes model with CIR rates.
#ifndef QUORVEL_MOD_BSCIR2D_BSCIR2D_STD_BSCIR2D_STD_H
#define QUORVEL_MOD_BSCIR2D_BSCIR2D_STD_BSCIR2D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/BSCIR2D/bscir2d.h"
#include "opt/STD/STD.h"

extern Pricing BSCIR2D_STD_pricing;
extern PricingMethod *BSCIR2D_STD_methods[];
extern DynamicTest *BSCIR2D_STD_tests[];
// Refuses a current date at or after the option's maturity.
int BSCIR2D_STD_ChkMix(Option *opt, Model *mod);

// Price of an STD option by the hybrid equity-rate lattice of N steps over
// the time to maturity T: payoff f, exercise flag american (1 American).
// Returns 0, COMPUTATION_FAILED, or MEMORY_ALLOCATION_FAILURE when the
// working storage is over the budget. The model must be admissible.
int bscir2d_acz_price(const Bscir2dInputs &m, NumFunc_1 *f, double T, int american, int N,
                      double *price);

// The method records, in menu order.
extern PricingMethod BSCIR2D_STD_TR_acz;

#endif
