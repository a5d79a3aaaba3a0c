// The "sli" credit-portfolio model record.
#include "mod/SLI/sli.h"

#include "common/record_builder.h"

namespace {

VAR sli[SLI_NVAR];

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 125),
                  quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Recovery", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Intensity", QUORVEL_NONNEGTYPE, 2.5),
                  quorvel_real_var("Y0", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Y drift", QUORVEL_REALTYPE, 0.3),
                  quorvel_real_var("Y Volatility", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Y jump", QUORVEL_REALTYPE, 0.2)});
static_assert(kParams.n == SLI_NVAR);

}  // namespace

int SLI_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model SLI_model = {"SLI", "sli", sli, QUORVEL_MODEL_GEN_OPS, SLI_Init, 0, 0, nullptr};
