// The model record MERHES1D and its parameters.
#include "mod/MERHES1D/merhes1d.h"

#include "common/error_msg.h"
#include "common/model_domain.h"

namespace {

// Storage for the parameters, one slot longer than their count. It starts zeroed, and
// MERHES1D_Init asks for the defaults of kMerhes1dParams.
VAR MertonHeston1dim[MERHES1D_NVAR + 1] = {};

}  // namespace

int merhes1d_check_inputs(const Merhes1dModelInputs &in) {
  // Written as a negated comparison so that a NaN, which fails every comparison, is refused along
  // with negative values; zero passes. The tests below follow the same pattern. kappa, theta and
  // sigma are not tested here: merhes_vol_inputs adds its own conditions on them.
  if (!(in.V0 >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.lambda >= 0.0)) {
    Fprintf(0, "\"Lambda\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.v >= 0.0)) {
    Fprintf(0, "\"Variance of Jumps\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.rho >= -1.0 && in.rho <= 1.0)) {
    Fprintf(0, "\"Rho\" must lie between -1 and 1\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// The help name is set only when quorvel_model_defaults returns nonzero; the return value is 0
// either way.
int MERHES1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kMerhes1dParams)) m->HelpDocName = "MERHES1D";
  return 0;
}

namespace {

// The variance process, the jumps and the correlation.
constexpr auto kBounds = kMerhes1dDomain;

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MERHES1D_model = {"MERHES1D",
                        "MertonHeston1dim",
                        MertonHeston1dim,
                        QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                        MERHES1D_Init,
                        0,
                        0,
                        nullptr};
