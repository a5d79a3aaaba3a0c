// The model record MERHES1D_DEFAULT and its parameters.
#include "mod/MERHES1D_DEFAULT/merhes1d_default.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Merheston1dim_default[MERHES1D_DEFAULT_NVAR + 1] = {};

// The Bates list must come first: it keeps positions 0 to 11, so the kMerhes1d binders fit this
// model's array too. The default intensity then falls at 12 and the recovery rate at 13.
constexpr QuorvelVarList kParams = quorvel_join(
    kMerhes1dParams, quorvel_list({quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                                   quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4)}));
// 12 + 2 = 14 entries; a parameter added to the list but not to the enum, or the reverse, stops
// the build.
static_assert(kParams.n == MERHES1D_DEFAULT_NVAR);

}  // namespace

int MERHES1D_DEFAULT_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "MERHES1D_DEFAULT";
  return 0;
}

namespace {

// The Bates model's domain and a recovery rate, a fraction.
constexpr auto kBounds =
    domain_join(kMerhes1dDomain,
                std::array<DomainBound, 1>{domain_between(MERHES1D_DEFAULT_RECOVERY, 0.0, 1.0)});

// Supplies the bounds to chk_model_domain. Of the two added parameters only the recovery rate has
// an entry in kBounds; the intensity has just its declared type in kParams.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MERHES1D_DEFAULT_model = {"MERHES1D_DEFAULT",
                                "Merheston1dim_default",
                                Merheston1dim_default,
                                QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                MERHES1D_DEFAULT_Init,
                                0,
                                0,
                                nullptr};
