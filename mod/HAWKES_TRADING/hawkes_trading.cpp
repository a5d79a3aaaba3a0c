// The model record HAWKES_TRADING and its parameters.
#include "mod/HAWKES_TRADING/hawkes_trading.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Hawkes_Trading[HAWKES_TRADING_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Initial Speed", QUORVEL_POSITIVETYPE, 70.0),
                  quorvel_real_var("Baseline Intensity", QUORVEL_POSITIVETYPE, 0.1),
                  quorvel_real_var("Average Trade", QUORVEL_NONNEGTYPE, 700.0),
                  quorvel_real_var("Average Speed", QUORVEL_POSITIVETYPE, 20.0),
                  quorvel_real_var("Cross Excitation", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Self Excitation", QUORVEL_NONNEGTYPE, 20.0),
                  quorvel_real_var("Permanent Impact (others)", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Initial Balance", QUORVEL_REALTYPE, -0.005),
                  quorvel_real_var("Initial Price", QUORVEL_NONNEGTYPE, 40.0),
                  quorvel_real_var("Initial Buy Intensity", QUORVEL_POSITIVETYPE, 100.0),
                  quorvel_real_var("Initial Sell Intensity", QUORVEL_POSITIVETYPE, 110.0),
                  quorvel_real_var("Permanent Impact (self)", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Average Liquidity", QUORVEL_POSITIVETYPE, 200000.0)});
static_assert(kParams.n == HAWKES_TRADING_NVAR);

// The trader's own permanent share must leave a transient part: the
// optimal trade divides by 1 - eps.
constexpr DomainBound kBounds[] = {domain_below(HAWKES_TRADING_EPS, 1.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, nullptr});
}

}  // namespace

int HAWKES_TRADING_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "HAWKES_TRADING";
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
