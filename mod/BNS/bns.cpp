// The model record BNS and its parameters.
#include "mod/BNS/bns.h"

#include "common/record_builder.h"

namespace {

VAR bns[BNS_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.0433),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.5474),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, -4.675),
                  quorvel_real_var("Beta", QUORVEL_REALTYPE, 18.6075),
                  quorvel_real_var("Alpha", QUORVEL_REALTYPE, 0.6069)});
static_assert(kParams.n == BNS_NVAR);

}  // namespace

int BNS_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model BNS_model = {"BNS", "bns", bns, QUORVEL_MODEL_GEN_OPS, BNS_Init, 0, 0, nullptr};
