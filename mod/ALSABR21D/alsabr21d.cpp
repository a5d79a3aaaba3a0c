// The model record ALSABR21D and its parameters.
#include "mod/ALSABR21D/alsabr21d.h"

#include "common/record_builder.h"

namespace {

VAR alsabr21d[ALSABR21D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("z0", QUORVEL_POSITIVETYPE, 0.05),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("mu", QUORVEL_NEGATIVETYPE, -0.00005),
                  quorvel_real_var("eta", QUORVEL_POSITIVETYPE, 0.1),
                  quorvel_real_var("a1", QUORVEL_ABOVETWOTYPE, 3.0),
                  quorvel_real_var("a2", QUORVEL_POSITIVETYPE, 0.5),
                  quorvel_real_var("c1", QUORVEL_NONNEGTYPE, 1.5),
                  quorvel_real_var("c2", QUORVEL_NONNEGTYPE, 1.5)});
static_assert(kParams.n == ALSABR21D_NVAR);

}  // namespace

int ALSABR21D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model ALSABR21D_model = {"ALSABR21D",    "alsabr21d", alsabr21d, QUORVEL_MODEL_GEN_OPS,
                         ALSABR21D_Init, 0,           0,         nullptr};
