// The model record CirPP2D and its parameters.
#include "mod/CIRPP2D/cirpp2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR CirPP2d[CIRPP2D_NVAR + 1] = {};

// The sources of the intensity curve; neither has a parameter of its own.
QuorvelEnumMember flatint_members[] = {
    {"to Initial Yields and Intensity in data/ directory", CIRPP2D_INTENSITY_FILE, 0, {}},
    {"to Initial Yields and Spread in data/ directory", CIRPP2D_CDS_QUOTES, 0, {}},
    {nullptr, 0, 0, {}}};

// The correlation of the two drivers lies in [-1, 1]; the starting values,
// speeds, means and volatilities are not negative by their types.
constexpr std::array<DomainBound, 1> kBounds = {domain_correlation(CIRPP2D_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

QuorvelEnum cirpp2d_calibration_choice = {sizeof(QuorvelEnumMember), flatint_members, "flatint"};

int CirPP2D_Init(Model *m) {
  quorvel_model_defaults(m, cirpp2d_model_params);
  return 0;
}

Model CirPP2D_model = {"CirPP2D",    "CirPlus2d", CirPP2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       CirPP2D_Init, 0,           0,       nullptr};
