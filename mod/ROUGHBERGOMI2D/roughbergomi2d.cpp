// The model record ROUGHBERGOMI2D and its parameters.
#include "mod/ROUGHBERGOMI2D/roughbergomi2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR roughbergomi2d[ROUGHBERGOMI2D_NVAR + 1] = {};

}  // namespace

int ROUGHBERGOMI2D_Init(Model *m) {
  quorvel_model_defaults(m, roughbergomi2d_model_params);
  return 0;
}

namespace {

// A fractional Brownian motion has its Hurst index in (0, 1).
constexpr DomainBound kBounds[] = {domain_open(ROUGHBERGOMI2D_HURST, 0.0, 1.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model ROUGHBERGOMI2D_model = {"ROUGHBERGOMI2D",
                              "roughbergomi2d",
                              roughbergomi2d,
                              QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                              ROUGHBERGOMI2D_Init,
                              0,
                              0,
                              nullptr};
