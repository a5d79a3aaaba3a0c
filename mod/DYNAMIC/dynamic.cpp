// The dynamic credit model record.
#include "mod/DYNAMIC/dynamic.h"

#include "common/record_builder.h"

namespace {

VAR Dynamic[DYNAMIC_NVAR];

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 125),
                  quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Recovery", QUORVEL_NONNEGTYPE, 0.4)});
static_assert(kParams.n == DYNAMIC_NVAR);

}  // namespace

int DYNAMIC_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model DYNAMIC_model = {"DYNAMIC",    "Dynamic", Dynamic, QUORVEL_MODEL_GEN_OPS,
                       DYNAMIC_Init, 0,         0,       nullptr};
