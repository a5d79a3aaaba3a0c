// The model record LMM_HESTON1D, its parameters and their domain.
#include "mod/LMM_HESTON1D/lmm_heston1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

QuorvelEnumMember nbfacthes_members[] = {
    {"1:Flat Volatility", LMM_HESTON1D_ONE_FACTOR, 0, {}},
    {"2:Second Volatility factor: 1./sqrt(0.04+0.00075*t) * (0.01 - 0.05*exp(-0.1*(T-t)))",
     LMM_HESTON1D_TWO_FACTORS,
     0,
     {}},
    {nullptr, 0, 0, {}},
};

VAR LMM_HESTON1d[LMM_HESTON1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_enum_var("Number of Factors", &nbfacthes, LMM_HESTON1D_ONE_FACTOR),
     quorvel_real_var("Flat Initial Libor Rates", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Flat Volatility Libor Rates ", QUORVEL_NONNEGTYPE, 0.2),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.6),
     quorvel_real_var("Rho 1", QUORVEL_REALTYPE, 0.5),
     quorvel_real_var("Rho 2: Only in the Second Factor Case", QUORVEL_REALTYPE, 0.2)});
static_assert(kParams.n == LMM_HESTON1D_NVAR);

// The variance process (V0, theta and the vol-of-vol not negative, a
// positive speed since the swap-measure drift divides by it) and the two
// correlations.
constexpr std::array<DomainBound, 6> kBounds = {domain_not_negative(LMM_HESTON1D_CURRENT_VARIANCE),
                                                domain_above(LMM_HESTON1D_MEAN_REVERSION, 0.0),
                                                domain_not_negative(LMM_HESTON1D_LONG_RUN_VARIANCE),
                                                domain_not_negative(LMM_HESTON1D_VOL_OF_VOL),
                                                domain_correlation(LMM_HESTON1D_RHO1),
                                                domain_correlation(LMM_HESTON1D_RHO2)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

QuorvelEnum nbfacthes = {sizeof(QuorvelEnumMember), nbfacthes_members, "nbfacthes"};

int LMM_HESTON1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "LMM_HESTON1D";
  return 0;
}

Model LMM_HESTON1D_model = {"LMM_HESTON1D",
                            "LMM_HESTON1d",
                            LMM_HESTON1d,
                            QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                            LMM_HESTON1D_Init,
                            0,
                            0,
                            nullptr};
