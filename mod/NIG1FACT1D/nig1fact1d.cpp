// The model record NIG1FACT1D and its parameters.
#include "mod/NIG1FACT1D/nig1fact1d.h"

#include <cmath>

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR nig1fact1d[NIG1FACT1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Initial Forward Price", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("alpha", QUORVEL_POSITIVETYPE, 15.81),
                  quorvel_real_var("beta", QUORVEL_REALTYPE, -1.581),
                  quorvel_real_var("delta", QUORVEL_POSITIVETYPE, 15.57),
                  quorvel_real_var("mu", QUORVEL_POSITIVETYPE, 1.56),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.5747),
                  quorvel_real_var("lambda", QUORVEL_POSITIVETYPE, 3.0)});
static_assert(kParams.n == NIG1FACT1D_NVAR);

}  // namespace

int NIG1FACT1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The NIG law exists only for alpha > |beta|.
int nig_law(const VAR *params) {
  const double alpha = params[NIG1FACT1D_ALPHA].Vvalue.V_DOUBLE;
  const double beta = params[NIG1FACT1D_BETA].Vvalue.V_DOUBLE;
  if (alpha > std::fabs(beta)) return 0;
  const std::string range = "greater than |beta| (" + quorvel_domain_number(std::fabs(beta)) + ")";
  quorvel_domain_refuse(params[NIG1FACT1D_ALPHA].Vname, alpha, range.c_str());
  return 1;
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
