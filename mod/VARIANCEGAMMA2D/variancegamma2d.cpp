// The model record VARIANCEGAMMA2D and its parameters.
#include "mod/VARIANCEGAMMA2D/variancegamma2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR variancegamma2d[VG2D_NVAR + 1] = {};

}  // namespace

int VARIANCEGAMMA2D_Init(Model *m) {
  quorvel_model_defaults(m, variancegamma2d_model_params);
  return 0;
}

namespace {

// The gamma rates are positive, and a+ above 1 so that the asset price has
// a mean (E[e^(G+)] = (1 - 1/a+)^(-shape)).
constexpr DomainBound kBounds[] = {domain_above(VG2D_A_PLUS, 1.0), domain_above(VG2D_A_MINUS, 0.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model VARIANCEGAMMA2D_model = {"VARIANCEGAMMA2D",
                               "variancegamma2d",
                               variancegamma2d,
                               QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                               VARIANCEGAMMA2D_Init,
                               0,
                               0,
                               nullptr};
