// The model record MER2D and its parameters.
#include "mod/MER2D/mer2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Merton2dim[MER2D_NVAR + 1] = {};

// The labels of the two correlations are the ones batch files use, spelling
// and trailing blank included.

}  // namespace

int MER2D_Init(Model *m) {
  if (quorvel_model_defaults(m, mer2d_model_params)) m->HelpDocName = "MER2D";
  return 0;
}

namespace {

// The jump intensity and the spreads of both jump sizes are not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(MER2D_LAMBDA),
                                   domain_not_negative(MER2D_JUMP_STDDEV1),
                                   domain_not_negative(MER2D_JUMP_STDDEV2)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MER2D_model = {
    "MER2D", "Merton2dim", Merton2dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain), MER2D_Init, 0,
    0,       nullptr};
