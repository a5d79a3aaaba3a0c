// The model record GUYON2D and its parameters.
#include "mod/GUYON2D/guyon2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Builds the GUYON2D model record from a zeroed parameter array, an initialiser for the defaults
// and a domain check.
VAR Guyon2dim[GUYON2D_NVAR + 1] = {};

}  // namespace

int GUYON2D_Init(Model *m) {
  if (quorvel_model_defaults(m, guyon2d_model_params)) m->HelpDocName = "GUYON2D";
  return 0;
}

namespace {

// The monitoring count must be at least 1: 0 is out of domain, the default 12 is inside.
constexpr DomainBound kBounds[] = {domain_at_least(GUYON2D_FREQUENCY, 1.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model GUYON2D_model = {"GUYON2D",    "Guyon2dim", Guyon2dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       GUYON2D_Init, 0,           0,         nullptr};
