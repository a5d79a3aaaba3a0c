// The model record ROUGHBERGOMI2D and its parameters.
#include "mod/ROUGHBERGOMI2D/roughbergomi2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR roughbergomi2d[ROUGHBERGOMI2D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Forward Variance Rate", QUORVEL_NONNEGTYPE, 0.07),
                  quorvel_real_var("Vol of Vol", QUORVEL_NONNEGTYPE, 2.2),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, -0.9),
                  quorvel_real_var("Hurst parameter", QUORVEL_PLUSMINUSONETYPE, 0.07)});
static_assert(kParams.n == ROUGHBERGOMI2D_NVAR);

}  // namespace

int ROUGHBERGOMI2D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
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
