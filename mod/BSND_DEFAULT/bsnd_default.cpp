// The N-dimensional Black-Scholes model record with default risk.
#include "mod/BSND_DEFAULT/bsnd_default.h"

#include "common/model_domain.h"

namespace {

VAR BlackScholesndim_default[BSND_DEFAULT_NVAR];

// The basket parameters of BSND, then the default risk.
constexpr QuorvelVarList kParams = quorvel_join(
    bsnd_params, quorvel_list({quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                               quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4)}));
static_assert(kParams.n == BSND_DEFAULT_NVAR);

}  // namespace

int BSND_DEFAULT_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) bsnd_asset_vectors(m->ModelParams);
  return 0;
}

int BSND_DEFAULT_Check(int user, Planning *p, Model *m) { return bsnd_check_sizes(user, p, m); }

namespace {

// The basket's domain and a recovery rate, a fraction.
constexpr auto kBounds = domain_join(
    kBsndDomain, std::array<DomainBound, 1>{domain_between(BSND_DEFAULT_RECOVERY, 0.0, 1.0)});

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, bsnd_domain_relations});
}

}  // namespace

Model BSND_DEFAULT_model = {"BSND_DEFAULT",
                            "BlackScholesndim_default",
                            BlackScholesndim_default,
                            QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                            BSND_DEFAULT_Init,
                            0,
                            0,
                            nullptr};
