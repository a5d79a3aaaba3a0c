// The model record UVM1D and its parameters.
#include "mod/UVM1D/uvm1d.h"

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// The single store behind UVM1D_model: whatever uses that record works on these same values.
VAR uvm1d[UVM1D_NVAR + 1] = {};

}  // namespace

int UVM1D_Init(Model *m) {
  quorvel_model_defaults(m, uvm1d_model_params);
  return 0;
}

int uvm1d_check_band(const char *method, double sigma_min, double sigma_max) {
  if (sigma_min >= 0.0 && sigma_min <= sigma_max) return QUORVEL_OK;
  Fprintf(0, "%s: \"Sigma Min\" must not be negative nor above \"Sigma Max\"\n", method);
  return UNTREATED_CASE;
}

namespace {

// "Sigma Max" needs no entry here: ordered() keeps it at or above "Sigma Min", which this bound
// keeps from going negative.
constexpr DomainBound kBounds[] = {domain_not_negative(UVM1D_SIGMA_MIN)};

int ordered(const VAR *params) {
  return quorvel_domain_not_below(params, UVM1D_SIGMA_MAX, UVM1D_SIGMA_MIN);
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, ordered});
}

}  // namespace

Model UVM1D_model = {"UVM1D",    "uvm1d", uvm1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     UVM1D_Init, 0,       0,     nullptr};
