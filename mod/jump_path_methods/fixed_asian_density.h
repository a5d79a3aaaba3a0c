// The fixed-strike Asian methods of the jump models that price the call by
// the density recursion of the Levy-model kit on a quadrature grid and the
// put by parity: their parameters, their option check and the driver they
// share. Each model supplies only the call of its own kit.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_FIXED_ASIAN_DENSITY_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_FIXED_ASIAN_DENSITY_H

#include <functional>

#include "common/catalogue.h"
#include "common/math/levy/discrete_asian.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

enum FixedAsianDensityParam { FIXED_ASIAN_DENSITY_DATES = 0, FIXED_ASIAN_DENSITY_POINTS = 1 };

inline constexpr QuorvelVarList kFixedAsianDensityParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 52),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 5000)});
inline constexpr auto kFixedAsianDensityDates = quorvel_param<int>(
    kFixedAsianDensityParams, FIXED_ASIAN_DENSITY_DATES, "Nb.of Monitoring Dates");
inline constexpr auto kFixedAsianDensityPoints = quorvel_param<int>(
    kFixedAsianDensityParams, FIXED_ASIAN_DENSITY_POINTS, "Nb.of Integration Points ");

// 0 for "AsianCallFixedEuro" and "AsianPutFixedEuro", else 1.
int fixed_asian_density_accepts(Option *opt, Model *);

// The model's kit: the call of the run (discrete_asian.h) on the average of
// the price today and at the run's dates, the price growing and discounted
// at r - q; writes the delta and the kit's status through the run, and
// returns the call.
using FixedAsianDensityKit = std::function<double(const DiscreteAsianRun &run)>;

// Prices the option Opt seen at t0 with the spot, interest r and dividend q
// by the kit and writes "Price" and "Delta" of met. law_check, when given,
// is run once the averaging season is known and refuses a law the kit
// cannot take (its error index). Returns 0 or an error index.
int fixed_asian_density_price(void *Opt, PricingMethod *met, double t0, double spot, double r,
                              double q, const std::function<int()> &law_check,
                              const FixedAsianDensityKit &kit);

#endif
