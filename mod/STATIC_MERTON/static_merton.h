// The static one-factor Merton model of a loan portfolio: borrower k
// defaults when sqrt(rho) Y + sqrt(1 - rho) eps_k falls below the threshold
// Phi^-1(p), with Y the common factor and eps_k idiosyncratic, all standard
// normal and independent.
#ifndef QUORVEL_MOD_STATIC_MERTON_STATIC_MERTON_H
#define QUORVEL_MOD_STATIC_MERTON_STATIC_MERTON_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum StaticMertonParam { STATIC_MERTON_CORRELATION = 0, STATIC_MERTON_NVAR = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList static_merton_model_params = quorvel_list(
    {quorvel_real_var("Positive Correlation between Borrowers", QUORVEL_UNITRANGETYPE, 0.15)});
static_assert(static_merton_model_params.n == STATIC_MERTON_NVAR);
inline constexpr auto kStaticMertonCorrelation =
    quorvel_param<double>(static_merton_model_params, STATIC_MERTON_CORRELATION,
                          "Positive Correlation between Borrowers");

extern Model STATIC_MERTON_model;
int STATIC_MERTON_Init(Model *m);

#endif
