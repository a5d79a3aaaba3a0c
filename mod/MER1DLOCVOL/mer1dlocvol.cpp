// The model record MER1DLOCVOL and its parameters.
#include "mod/MER1DLOCVOL/mer1dlocvol.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Merton1dimLocVol[MER1DLOCVOL_NVAR + 1] = {};

}  // namespace

int MER1DLOCVOL_Init(Model *m) {
  if (quorvel_model_defaults(m, mer1dlocvol_model_params)) m->HelpDocName = "MER1DLOCVOL";
  return 0;
}

namespace {

// The jump intensity, the jump variance and the local volatility level are not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(MER1DLOCVOL_LAMBDA),
                                   domain_not_negative(MER1DLOCVOL_JUMP_VARIANCE),
                                   domain_not_negative(MER1DLOCVOL_VEGA)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MER1DLOCVOL_model = {"MER1DLOCVOL",
                           "Merton1dimLocVol",
                           Merton1dimLocVol,
                           QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                           MER1DLOCVOL_Init,
                           0,
                           0,
                           nullptr};
