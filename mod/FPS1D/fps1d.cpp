// The model record FPS1D and its parameters.
#include "mod/FPS1D/fps1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR FPS1dim[FPS1D_NVAR + 1] = {};

}  // namespace

int FPS1D_Init(Model *m) {
  if (quorvel_model_defaults(m, fps1d_model_params)) m->HelpDocName = "FPS1D";
  return 0;
}

namespace {

// The factor reverts (or stays), its long-run deviation is not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(FPS1D_ALPHA), domain_not_negative(FPS1D_NU),
                                   domain_correlation(FPS1D_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model FPS1D_model = {"FPS1D",    "FPS1dim", FPS1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     FPS1D_Init, 0,         0,       nullptr};
