// Credit-portfolio model whose default intensity follows a jumping factor.
#ifndef QUORVEL_MOD_SLI_SLI_H
#define QUORVEL_MOD_SLI_SLI_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum SliParam {
  SLI_COMPANIES = 0,
  SLI_INTEREST = 1,
  // The list below only types this as non-negative; the upper bound of 1 comes from the domain
  // check in sli.cpp, which refers to it by this position.
  SLI_RECOVERY = 2,
  SLI_INTENSITY = 3,
  SLI_Y0 = 4,
  SLI_Y_DRIFT = 5,
  SLI_Y_VOLATILITY = 6,
  SLI_Y_JUMP = 7,
  // Count of the entries above, so it stays last: it sizes the parameter array in sli.cpp.
  SLI_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList sli_model_params =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 125),
                  quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Recovery", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Intensity", QUORVEL_NONNEGTYPE, 2.5),
                  quorvel_real_var("Y0", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Y drift", QUORVEL_REALTYPE, 0.3),
                  quorvel_real_var("Y Volatility", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Y jump", QUORVEL_REALTYPE, 0.2)});
// Catches an entry added to the enum or the list alone, but not two entries swapped, since only
// the counts are compared.
static_assert(sli_model_params.n == SLI_NVAR);
// The one integer slot, matching the list's only int entry; the others read doubles.
inline constexpr auto kSliCompanies =
    quorvel_param<int>(sli_model_params, SLI_COMPANIES, "Number of Companies");
inline constexpr auto kSliInterest =
    quorvel_param<double>(sli_model_params, SLI_INTEREST, "Interest rate");
inline constexpr auto kSliRecovery =
    quorvel_param<double>(sli_model_params, SLI_RECOVERY, "Recovery");
inline constexpr auto kSliIntensity =
    quorvel_param<double>(sli_model_params, SLI_INTENSITY, "Intensity");
inline constexpr auto kSliY0 = quorvel_param<double>(sli_model_params, SLI_Y0, "Y0");
inline constexpr auto kSliYDrift = quorvel_param<double>(sli_model_params, SLI_Y_DRIFT, "Y drift");
// Listed as a plain real, so a negative value is ruled out by the model's domain check instead.
inline constexpr auto kSliYVolatility =
    quorvel_param<double>(sli_model_params, SLI_Y_VOLATILITY, "Y Volatility");
inline constexpr auto kSliYJump = quorvel_param<double>(sli_model_params, SLI_Y_JUMP, "Y jump");

extern Model SLI_model;
// Fills the parameters from the list's defaults and returns 0 in every case.
int SLI_Init(Model *m);

#endif
