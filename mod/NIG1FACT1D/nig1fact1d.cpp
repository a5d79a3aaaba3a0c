// The model record NIG1FACT1D and its parameters.
#include "mod/NIG1FACT1D/nig1fact1d.h"

#include <cmath>

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR nig1fact1d[NIG1FACT1D_NVAR + 1] = {};

}  // namespace

int NIG1FACT1D_Init(Model *m) {
  quorvel_model_defaults(m, nig1fact1d_model_params);
  return 0;
}

namespace {

// The NIG law exists only for alpha > |beta|.
int nig_law(const VAR *params) {
  const double alpha = kNig1fact1dAlpha(params);
  const double beta = kNig1fact1dBeta(params);
  if (alpha > std::fabs(beta)) return 0;
  const std::string range = "greater than |beta| (" + quorvel_domain_number(std::fabs(beta)) + ")";
  quorvel_domain_refuse(params[NIG1FACT1D_ALPHA].Vname, alpha, range.c_str());
  return 1;  // reason printed by the callee (a count of refusals)
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, {}, nig_law});
}

}  // namespace

Model NIG1FACT1D_model = {"NIG1FACT1D",
                          "nig1fact1d",
                          nig1fact1d,
                          QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                          NIG1FACT1D_Init,
                          0,
                          0,
                          nullptr};
