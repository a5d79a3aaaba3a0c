// The dynamic credit model record.
#include "mod/DYNAMIC/dynamic.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Dynamic[DYNAMIC_NVAR];

}  // namespace

int DYNAMIC_Init(Model *m) {
  quorvel_model_defaults(m, dynamic_model_params);
  return 0;
}

namespace {

// A loss needs a recovery below 1: the loss levels are counted in units of
// (1 - R) / n.
constexpr std::array<DomainBound, 1> kBounds = {
    DomainBound{DYNAMIC_RECOVERY, QUORVEL_EVERY_ENTRY, 0.0, 1.0, false, true}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model DYNAMIC_model = {"DYNAMIC",    "Dynamic", Dynamic, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       DYNAMIC_Init, 0,         0,       nullptr};
