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
  if (quorvel_model_defaults(m, lmm_heston1d_model_params)) m->HelpDocName = "LMM_HESTON1D";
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
