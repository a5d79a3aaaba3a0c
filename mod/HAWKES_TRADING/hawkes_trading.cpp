// The model record HAWKES_TRADING and its parameters.
#include "mod/HAWKES_TRADING/hawkes_trading.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Hawkes_Trading[HAWKES_TRADING_NVAR + 1] = {};

// The trader's own permanent share must leave a transient part: the
// optimal trade divides by 1 - eps.
constexpr DomainBound kBounds[] = {domain_below(HAWKES_TRADING_EPS, 1.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, nullptr});
}

}  // namespace

int HAWKES_TRADING_Init(Model *m) {
  if (quorvel_model_defaults(m, hawkes_trading_model_params)) m->HelpDocName = "HAWKES_TRADING";
  return 0;
}

Model HAWKES_TRADING_model = {"HAWKES_TRADING",
                              "Hawkes_Trading",
                              Hawkes_Trading,
                              QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                              HAWKES_TRADING_Init,
                              0,
                              0,
                              nullptr};
