// Factor-copula model of a portfolio of reference names (CDO tranches).
#ifndef QUORVEL_MOD_COPULA_COPULA_H
#define QUORVEL_MOD_COPULA_COPULA_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum CopulaParam {
  COPULA_COMPANIES = 0,
  COPULA_INTEREST = 1,
  COPULA_COPULA = 2,          // enumeration CopulaType
  COPULA_INTENSITY_TYPE = 3,  // enumeration IntensityType
  COPULA_RECOVERY_TYPE = 4,   // enumeration RecoveryType
  COPULA_NVAR = 5
};

// Position, among a member's extra parameters, of the one parameter each
// member of the three enumerations carries (the copula's parameter vector,
// the intensity file or value, the recovery value or bounds).
enum CopulaMemberParam { COPULA_MEMBER_PARAM = 0 };

// The three enumerations (their members carry the parameters above).
extern QuorvelEnum copula_copula_types;
extern QuorvelEnum copula_intensity_types;
extern QuorvelEnum copula_recovery_types;

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList copula_model_params = quorvel_list(
    {quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 100),
     quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_enum_var("Copula", &copula_copula_types, 1, QUORVEL_FIXED),
     quorvel_enum_var("Homogeneous Intensity", &copula_intensity_types, 1, QUORVEL_FIXED),
     quorvel_enum_var("Recovery type", &copula_recovery_types, 1, QUORVEL_FIXED)});
static_assert(copula_model_params.n == COPULA_NVAR);
inline constexpr auto kCopulaCompanies =
    quorvel_param<int>(copula_model_params, COPULA_COMPANIES, "Number of Companies");
inline constexpr auto kCopulaInterest =
    quorvel_param<double>(copula_model_params, COPULA_INTEREST, "Interest rate");
inline constexpr auto kCopulaCopula = quorvel_param<int>(copula_model_params, COPULA_COPULA, "Copula");
inline constexpr auto kCopulaIntensityType =
    quorvel_param<int>(copula_model_params, COPULA_INTENSITY_TYPE, "Homogeneous Intensity");
inline constexpr auto kCopulaRecoveryType =
    quorvel_param<int>(copula_model_params, COPULA_RECOVERY_TYPE, "Recovery type");

extern Model COPULA_model;

// Fills the parameters on first use; at every call re-creates the uniform
// recovery vector and the intensity file name when missing. Returns 0, 1
// when a vector cannot be created, 2 when the file-name buffer cannot be
// allocated.
int COPULA_Init(Model *m);

#endif
