// The N-dimensional Black-Scholes model record with default risk.
#include "mod/BSND_DEFAULT/bsnd_default.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/model_domain.h"
#include "common/run_status.h"

namespace {

VAR BlackScholesndim_default[BSND_DEFAULT_NVAR];

// The most assets: the pricings hold a correlation matrix of d^2 entries,
// and d^2 doubles of the default memory budget allow 23170.
int most_assets() {
  return static_cast<int>(std::sqrt(static_cast<double>(quorvel_memory_budget()) / sizeof(double)));
}

// Setter of "Model Size": a size from 1 to most_assets() resizes the
// per-asset vectors as in BSND; another is refused before anything is
// allocated for it, and the size of the vectors is kept.
void set_model_size(VAR *params) {
  const int n = kBsndSize(params);
  const int most = most_assets();
  if (n >= 1 && n <= most) {
    set_Model_Size(params);
    return;
  }
  const KovaVect *spot = kBsndSpot(params);
  const int kept = spot != nullptr && spot->size >= 1 ? spot->size : 1;
  Fprintf(0,
          "Bad value %d for Model Size: it must be an integer from 1 to %d (a correlation matrix "
          "of Model Size^2 entries within the memory budget); the value %d is kept\n",
          n, most, kept);
  kBsndSize(params) = kept;
  quorvel_run_status_fail();
}

// The basket parameters of BSND with this record's size setter.
constexpr QuorvelVarList with_size_setter(QuorvelVarList list) {
  list.v[BSND_DEFAULT_SIZE].Vsetter = set_model_size;
  return list;
}

// The model's list with this record's size setter.
constexpr QuorvelVarList kParams = with_size_setter(bsnd_default_params);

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
