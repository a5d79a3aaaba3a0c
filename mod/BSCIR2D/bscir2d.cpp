// The model record BSCIR2D and the checks its methods share.
#include "mod/BSCIR2D/bscir2d.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bscir2d[BSCIR2D_NVAR + 1] = {};

// "Correlation" carries no range rule: the methods refuse |rho| > 1.

}  // namespace

int BSCIR2D_Init(Model *m) {
  quorvel_model_defaults(m, bscir2d_model_params);
  return 0;
}

namespace {

// The equity volatility is not negative; spot and rate are correlated.
constexpr DomainBound kBounds[] = {domain_not_negative(BSCIR2D_VOLATILITY),
                                   domain_correlation(BSCIR2D_CORRELATION)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model BSCIR2D_model = {"BSCIR2D",    "bscir2d", bscir2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       BSCIR2D_Init, 0,         0,       nullptr};

int bscir2d_admissible(const Bscir2dInputs &m) {
  // The square-root condition bears on the rate volatility omega; the equity
  // volatility plays no part in it.
  if (m.omega * m.omega > 2.0 * m.kappa * m.theta) {
    Fprintf(0, "UNTREATED CASE\n\n\n");
    return 1;
  }
  if (!(m.sigma > 0) || !(m.omega > 0) || !(m.S0 > 0) || !(std::fabs(m.rho) <= 1.0)) {
    Fprintf(0,
            "Volatility, Volatility of Interest Rate and Spot must be positive and "
            "|Correlation| at most 1\n");
    return 1;
  }
  return 0;
}
