// The model record SCHWARTZ and its parameters.
#include "mod/SCHWARTZ/schwartz.h"

#include "common/record_builder.h"

namespace {

VAR schwartz[SCHWARTZ_NVAR + 1] = {};

}  // namespace

int SCHWARTZ_Init(Model *m) {
  quorvel_model_defaults(m, schwartz_model_params);
  return 0;
}

Model SCHWARTZ_model = {"SCHWARTZ",    "schwartz", schwartz, QUORVEL_MODEL_GEN_OPS,
                        SCHWARTZ_Init, 0,          0,        nullptr};
