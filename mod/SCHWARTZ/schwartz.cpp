// The model record SCHWARTZ and its parameters.
#include "mod/SCHWARTZ/schwartz.h"

#include "common/record_builder.h"

namespace {

VAR schwartz[SCHWARTZ_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 4.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Sigma Delta", QUORVEL_NONNEGTYPE, 0.0556),
                  quorvel_real_var("Sigma S", QUORVEL_NONNEGTYPE, 0.374),
                  quorvel_real_var("Alpha", QUORVEL_NONNEGTYPE, 1.829),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.882)});
static_assert(kParams.n == SCHWARTZ_NVAR);

}  // namespace

int SCHWARTZ_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model SCHWARTZ_model = {"SCHWARTZ",    "schwartz", schwartz, QUORVEL_MODEL_GEN_OPS,
                        SCHWARTZ_Init, 0,          0,        nullptr};
