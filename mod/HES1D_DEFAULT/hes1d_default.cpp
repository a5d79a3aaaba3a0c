// The model record HES1D_DEFAULT and its parameters.
#include "mod/HES1D_DEFAULT/hes1d_default.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Heston1dim_default[HES1D_DEFAULT_NVAR + 1] = {};

constexpr const QuorvelVarList &kParams = kHes1dDefaultParams;

}  // namespace

int HES1D_DEFAULT_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "HES1D_DEFAULT";
  return 0;
}

namespace {

// The variance process ("Rho" carries its own range) and a recovery rate, a fraction.
constexpr auto kBounds =
    domain_join(kHes1dVarianceDomain,
                std::array<DomainBound, 1>{domain_between(HES1D_DEFAULT_RECOVERY, 0.0, 1.0)});

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HES1D_DEFAULT_model = {"HES1D_DEFAULT",
                             "Heston1dim_default",
                             Heston1dim_default,
                             QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                             HES1D_DEFAULT_Init,
                             0,
                             0,
                             nullptr};
