// The model record HES1D_SLV and its parameters.
#include "mod/HES1D_SLV/hes1d_slv.h"

#include "common/model_domain.h"
#include "common/record_builder.h"
#include "mod/HES1D/hes1d.h"

namespace {

VAR Heston1dimSLV[HES1D_SLV_NVAR + 1] = {};

constexpr const QuorvelVarList &kParams = kHes1dSlvParams;

}  // namespace

int HES1D_SLV_Init(Model *m) {
  // The help name is set only when the defaults call returns nonzero; the function returns 0
  // either way.
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "HES1D_SLV";
  return 0;
}

namespace {

// The variance process ("Rho" carries its own range).
constexpr DomainBound kBounds[] = {domain_not_negative(HES1D_SLV_CURRENT_VARIANCE),
                                   domain_not_negative(HES1D_SLV_MEAN_REVERSION),
                                   domain_not_negative(HES1D_SLV_LONG_RUN_VARIANCE),
                                   domain_not_negative(HES1D_SLV_VOL_OF_VARIANCE)};

// Zero passes all four bounds, which is wider than what each method takes:
// MC_VDStoep_Grzelak_Oosterlee refuses a zero kappa, theta or sigma itself.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

// Ties the parameter array to its domain check and initialiser.
Model HES1D_SLV_model = {"HES1D_SLV",
                         "Heston1dimSLV",
                         Heston1dimSLV,
                         QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                         HES1D_SLV_Init,
                         0,
                         0,
                         nullptr};
