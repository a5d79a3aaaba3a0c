// The model record SCHWARTZTROLLE and its parameters.
#include "mod/SCHWARTZTROLLE/schwartztrolle.h"

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Builds the model record from static parameter storage, an initialiser and a domain check.
// Initialisation writes the default vectors on the first fill, then on every call recreates
// missing ones with flat fallback values. The domain check is handed to the record separately, so
// initialising does not itself validate values.
VAR Schwartztrolle[SCHWARTZTROLLE_NVAR + 1] = {};

constexpr double kV0[ST_NPAIR] = {0.1, 0.1};
constexpr double kEta[ST_NPAIR] = {1.2, 1.0};
// k3 and k4 are negative here, and the domain bounds below put no sign condition on this vector.
constexpr double kK[ST_NK] = {6.7965, 0.896, -0.0522, -5.4153};
constexpr double kSigma[ST_NSIGMA] = {0.2085, 0.0704, 8.735, 1.9223};
// The first three entries belong to the first factor and the last three to the second. The first
// block is valid: 1 - 0.8067 - 0.0072 = 0.186, a positive determinant.
constexpr double kRho[ST_NRHO] = {-0.8914, -0.039, -0.1031, -0.127, -0.1312, -0.0};
constexpr double kAlpha[ST_NPAIR] = {0.3156, 0.0518};
constexpr double kGamma[ST_NPAIR] = {1.6446, 0.5473};

// Tests the pointer before the size, so a missing vector gives false. A vector longer than n
// passes.
bool holds(const VAR *p, QuorvelParam<KovaVect *> slot, int n) {
  const KovaVect *v = slot(p);
  return v != nullptr && v->size >= n;
}

}  // namespace

int SCHWARTZTROLLE_Init(Model *m) {
  VAR *p = m->ModelParams;
  int status = 0;
  if (quorvel_model_defaults(m, schwartztrolle_model_params)) {
    // The statuses are joined with |=, which does not short-circuit: each vector is attempted even
    // after an earlier one fails.
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_V0], ST_NPAIR, kV0);
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_ETA], ST_NPAIR, kEta);
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_K], ST_NK, kK);
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_SIGMA], ST_NSIGMA, kSigma);
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_RHO], ST_NRHO, kRho);
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_ALPHA], ST_NPAIR, kAlpha);
    status |= quorvel_vector_default(&p[SCHWARTZTROLLE_GAMMA], ST_NPAIR, kGamma);
  }
  // A vector that went missing since is created again with a fallback value.
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_SIGMA], ST_NSIGMA, 0.2);
  // With all three correlations of a block at -0.5 the determinant is 1 - 0.75 - 0.25 = 0, the
  // limit of a valid matrix; a lower common value would be invalid.
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_RHO], ST_NRHO, -0.5);
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_ETA], ST_NPAIR, 1.0);
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_V0], ST_NPAIR, 0.1);
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_K], ST_NK, 1.0);
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_ALPHA], ST_NPAIR, 0.15);
  status |= quorvel_vector_fill_default(&p[SCHWARTZTROLLE_GAMMA], ST_NPAIR, 1.0);
  // Joined codes can mix bits, so only zero or nonzero has meaning here and one fixed code is
  // returned.
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

bool schwartztrolle_vectors_complete(const VAR *p) {
  return holds(p, kSchwartztrolleV0, ST_NPAIR) && holds(p, kSchwartztrolleEta, ST_NPAIR) &&
         holds(p, kSchwartztrolleK, ST_NK) && holds(p, kSchwartztrolleSigma, ST_NSIGMA) &&
         holds(p, kSchwartztrolleRho, ST_NRHO) && holds(p, kSchwartztrolleAlpha, ST_NPAIR) &&
         holds(p, kSchwartztrolleGamma, ST_NPAIR);
}

namespace {

// The initial variances, the volatilities (of the futures and of the
// variances) and the variances' weights in the exponent are not negative;
// the correlations of the first factor's three drivers (1, 3, 5) and of the
// second's (2, 4, 6) form valid correlation matrices.
constexpr DomainBound kBounds[] = {
    domain_not_negative(SCHWARTZTROLLE_V0), domain_not_negative(SCHWARTZTROLLE_SIGMA),
    domain_not_negative(SCHWARTZTROLLE_ETA), domain_correlation(SCHWARTZTROLLE_RHO)};
// Bounds on single entries are not enough: three correlations of -0.9 each lie within [-1, 1], yet
// give 1 - 2.43 - 1.458 < 0. The parameters hold no correlation between the two factors, hence two
// separate blocks.
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{SCHWARTZTROLLE_RHO, ST_RHO13},
                                          {SCHWARTZTROLLE_RHO, ST_RHO15},
                                          {SCHWARTZTROLLE_RHO, ST_RHO35}}},
                                        {3,
                                         {{SCHWARTZTROLLE_RHO, ST_RHO24},
                                          {SCHWARTZTROLLE_RHO, ST_RHO26},
                                          {SCHWARTZTROLLE_RHO, ST_RHO46}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model SCHWARTZTROLLE_model = {"SCHWARTZTROLLE",
                              "Schwartztrolle",
                              Schwartztrolle,
                              QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                              SCHWARTZTROLLE_Init,
                              0,
                              0,
                              nullptr};
