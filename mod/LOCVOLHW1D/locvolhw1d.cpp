// The model record LOCVOLHW1D and its parameters.
#include "mod/LOCVOLHW1D/locvolhw1d.h"

#include "common/record_builder.h"

namespace {

VAR locvolhw1d[LOCVOLHW1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("csi", QUORVEL_NONNEGTYPE, 0.007),
                  quorvel_real_var("kappa", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("v", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("beta", QUORVEL_NONNEGTYPE, 0.8),
                  quorvel_real_var("rho", QUORVEL_PLUSMINUSONETYPE, 0.15),
                  quorvel_real_var("Forward rate", QUORVEL_NONNEGTYPE, 0.02)});
static_assert(kParams.n == LOCVOLHW1D_NVAR);

int LOCVOLHW1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

}  // namespace

Model LOCVOLHW1D_model = {
    "LOCVOLHW1D", "locvolhw1d", locvolhw1d, QUORVEL_MODEL_GEN_OPS, LOCVOLHW1D_Init, 0, 0, nullptr};
