// The model record HES1D and its parameters.
#include "mod/HES1D/hes1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Heston1dim[HES1D_NVAR + 1] = {};

// The last five parameters carry no range rule: the methods that cannot
// handle a value refuse it themselves.
constexpr const QuorvelVarList &kParams = kHes1dParams;

}  // namespace

int HES1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "HES1D";
  return 0;
}

namespace {

// The variance process and the spot-variance correlation.
constexpr auto kBounds =
    domain_join(kHes1dVarianceDomain, std::array<DomainBound, 1>{domain_correlation(HES1D_RHO)});

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HES1D_model = {
    "HES1D", "Heston1dim", Heston1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain), HES1D_Init, 0,
    0,       nullptr};
