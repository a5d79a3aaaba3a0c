// The Hawkes-intensity credit model record.
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Hawkes_Intensity[HAWKES_INTENSITY_NVAR];

// The starting intensity, the rate of mean reversion, the level it reverts
// to and the intensity's jump per unit of loss are not negative.
constexpr std::array<DomainBound, 4> kBounds = {
    domain_not_negative(HAWKES_INTENSITY_LAMBDA_0),
    domain_not_negative(HAWKES_INTENSITY_LONG_RUN_VARIANCE),
    domain_not_negative(HAWKES_INTENSITY_MEAN_REVERSION),
    domain_not_negative(HAWKES_INTENSITY_LOSS_IMPACT)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

int HAWKES_INTENSITY_Init(Model *m) {
  quorvel_model_defaults(m, hawkes_intensity_model_params);
  return 0;
}

Model HAWKES_INTENSITY_model = {"HAWKES_INTENSITY",
                                "Hawkes_Intensity",
                                Hawkes_Intensity,
                                QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                HAWKES_INTENSITY_Init,
                                0,
                                0,
                                nullptr};
