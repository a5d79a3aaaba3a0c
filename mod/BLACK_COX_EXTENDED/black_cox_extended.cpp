// The model record BLACK_COX_EXTENDED, its parameters and its domain.
#include "mod/BLACK_COX_EXTENDED/black_cox_extended.h"

#include <string>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR black_cox_extended[BLACK_COX_EXTENDED_NVAR + 1] = {};

constexpr double kBarrier[] = {95.0, 85.0};
constexpr double kIntensities[] = {0.05, 0.2, 0.3};

// A firm value and levels above 0 (their logarithms are taken), a
// volatility above 0 (the levels are measured in its units), intensities not
// negative.
constexpr std::array<DomainBound, 4> kBounds = {
    domain_above(BLACK_COX_EXTENDED_SPOT, 0.0), domain_above(BLACK_COX_EXTENDED_VOLATILITY, 0.0),
    domain_above(BLACK_COX_EXTENDED_BARRIER, 0.0),
    domain_not_negative(BLACK_COX_EXTENDED_INTENSITIES)};

// One intensity per zone, one level fewer than intensities, levels
// decreasing strictly.
int relations(const VAR *params) {
  const KovaVect *levels = kBlackCoxExtBarrier(params);
  const KovaVect *intensities = kBlackCoxExtIntensities(params);
  const int nl = levels != nullptr ? levels->size : 0;
  const int ni = intensities != nullptr ? intensities->size : 0;
  int bad = 0;
  if (ni < 1) {
    quorvel_domain_refuse_text("Default intensities without entries", "at least one entry");
    return 1;  // reason printed by the callee (a count of refusals)
  }
  if (nl != ni - 1) {
    quorvel_domain_refuse_text(
        ("Barrier of " + std::to_string(nl) + " entries").c_str(),
        (std::to_string(ni - 1) + " entries (one fewer than Default intensities)").c_str());
    bad++;
  }
  for (int i = 1; i < nl; i++)
    if (!(levels->array[i] < levels->array[i - 1])) {
      quorvel_domain_refuse(params[BLACK_COX_EXTENDED_BARRIER].Vname, levels->array[i],
                            ("below the level before it, " +
                             quorvel_domain_number(levels->array[i - 1]) + " (highest first)")
                                .c_str());
      bad++;
    }
  return bad;
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, relations});
}

}  // namespace

int BLACK_COX_EXTENDED_Init(Model *m) {
  quorvel_model_defaults(m, black_cox_extended_model_params);
  int status = quorvel_vector_default(&m->ModelParams[BLACK_COX_EXTENDED_BARRIER], 2, kBarrier);
  status |=
      quorvel_vector_default(&m->ModelParams[BLACK_COX_EXTENDED_INTENSITIES], 3, kIntensities);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

Model BLACK_COX_EXTENDED_model = {"BLACK_COX_EXTENDED",
                                  "black_cox_extended",
                                  black_cox_extended,
                                  QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                  BLACK_COX_EXTENDED_Init,
                                  0,
                                  0,
                                  nullptr};
