// The extended first-passage credit model: the firm value is a geometric
// Brownian motion, barrier levels moving exponentially in time cut the
// value axis into zones, and default arrives with a constant intensity that
// depends on the zone the firm value is in.
#ifndef QUORVEL_MOD_BLACK_COX_EXTENDED_BLACK_COX_EXTENDED_H
#define QUORVEL_MOD_BLACK_COX_EXTENDED_BLACK_COX_EXTENDED_H

#include "common/catalogue.h"
#include "common/param_binder.h"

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

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList black_cox_extended_model_params =
    quorvel_list({quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Volatility", QUORVEL_REALTYPE, 0.2),
                  quorvel_storage_var("Barrier", QUORVEL_VECTORTYPE),
                  quorvel_real_var("Barrier decrease", QUORVEL_REALTYPE, 0.1, QUORVEL_FIXED),
                  quorvel_storage_var("Default intensities", QUORVEL_VECTORTYPE)});
static_assert(black_cox_extended_model_params.n == BLACK_COX_EXTENDED_NVAR);
inline constexpr auto kBlackCoxExtSpot =
    quorvel_param<double>(black_cox_extended_model_params, BLACK_COX_EXTENDED_SPOT, "Spot");
inline constexpr auto kBlackCoxExtInterest = quorvel_param<double>(
    black_cox_extended_model_params, BLACK_COX_EXTENDED_INTEREST, "Annual Interest Rate");
inline constexpr auto kBlackCoxExtVolatility = quorvel_param<double>(
    black_cox_extended_model_params, BLACK_COX_EXTENDED_VOLATILITY, "Volatility");
inline constexpr auto kBlackCoxExtBarrier = quorvel_param<KovaVect *>(
    black_cox_extended_model_params, BLACK_COX_EXTENDED_BARRIER, "Barrier");
inline constexpr auto kBlackCoxExtDecrease = quorvel_param<double>(
    black_cox_extended_model_params, BLACK_COX_EXTENDED_DECREASE, "Barrier decrease");
inline constexpr auto kBlackCoxExtIntensities = quorvel_param<KovaVect *>(
    black_cox_extended_model_params, BLACK_COX_EXTENDED_INTENSITIES, "Default intensities");

extern Model BLACK_COX_EXTENDED_model;

// Fills the parameters on first use; at every call creates the "Barrier"
// and "Default intensities" vectors when missing. Returns 0, or
// MEMORY_ALLOCATION_FAILURE (after its message) when a vector cannot be
// created.
int BLACK_COX_EXTENDED_Init(Model *m);

#endif
