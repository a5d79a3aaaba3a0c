// Homogeneous credit portfolio described by its size, rate and recovery.
#ifndef QUORVEL_MOD_DYNAMIC_DYNAMIC_H
#define QUORVEL_MOD_DYNAMIC_DYNAMIC_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum DynamicParam {
  DYNAMIC_COMPANIES = 0,
  DYNAMIC_INTEREST = 1,
  DYNAMIC_RECOVERY = 2,
  DYNAMIC_NVAR = 3
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList dynamic_model_params =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 125),
                  quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Recovery", QUORVEL_NONNEGTYPE, 0.4)});
static_assert(dynamic_model_params.n == DYNAMIC_NVAR);
inline constexpr auto kDynamicCompanies =
    quorvel_param<int>(dynamic_model_params, DYNAMIC_COMPANIES, "Number of Companies");
inline constexpr auto kDynamicInterest =
    quorvel_param<double>(dynamic_model_params, DYNAMIC_INTEREST, "Interest rate");
inline constexpr auto kDynamicRecovery =
    quorvel_param<double>(dynamic_model_params, DYNAMIC_RECOVERY, "Recovery");

extern Model DYNAMIC_model;
int DYNAMIC_Init(Model *m);

#endif
