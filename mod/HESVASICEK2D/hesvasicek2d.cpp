// The model record HESVASICEK2D and its parameters.
#include "mod/HESVASICEK2D/hesvasicek2d.h"

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Supplies the parameter storage, sample values and domain rules of a Heston model with two
// Gaussian rates, and ties them together in one model record. The record at the end is given the
// zeroed array below, while the initialiser writes to whatever array it reaches through
// ModelParams: sample values first, then constant vectors for those that are absent. The domain
// check works from constant tables of parameter positions, so those tables must change together
// with the enums in the header.
VAR hesvasicek2d[HESVASICEK2D_NVAR + 1] = {};

constexpr double kInitial[] = {0.2, 0.04, 0.03};
constexpr double kSpeeds[] = {2.0, 1.0, 1.0};
constexpr double kLevels[] = {0.2, 0.04, 0.03};
// With speed 2.0, level 0.2 and volatility 0.3, 2 kappa theta = 0.8 exceeds gamma squared = 0.09,
// so the default variance process stays above zero.
constexpr double kSigmas[] = {0.3, 0.3, 0.3};
constexpr double kCorrelations[HESVASICEK2D_NRHO] = {};

}  // namespace

int HESVASICEK2D_Init(Model *m) {
  VAR *p = m->ModelParams;
  // Results are ORed, so a failure does not stop the later vectors from being tried and one
  // message covers them all.
  int status = 0;
  if (quorvel_model_defaults(m, hesvasicek2d_model_params)) {
    status |= quorvel_vector_default(&p[HESVASICEK2D_INITIAL], 3, kInitial);
    status |= quorvel_vector_default(&p[HESVASICEK2D_SPEEDS], 3, kSpeeds);
    status |= quorvel_vector_default(&p[HESVASICEK2D_LEVELS], 3, kLevels);
    status |= quorvel_vector_default(&p[HESVASICEK2D_SIGMAS], 3, kSigmas);
    status |=
        quorvel_vector_default(&p[HESVASICEK2D_CORRELATIONS], HESVASICEK2D_NRHO, kCorrelations);
  }
  // A vector that went missing since is created again.
  status |= quorvel_vector_fill_default(&p[HESVASICEK2D_SIGMAS], 3, 0.03);
  status |= quorvel_vector_fill_default(&p[HESVASICEK2D_CORRELATIONS], HESVASICEK2D_NRHO, 0.0);
  status |= quorvel_vector_fill_default(&p[HESVASICEK2D_LEVELS], 3, 0.0);
  status |= quorvel_vector_fill_default(&p[HESVASICEK2D_INITIAL], 3, 0.05);
  status |= quorvel_vector_fill_default(&p[HESVASICEK2D_SPEEDS], 3, 2.0);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

namespace {

// The variance starts and reverts to a level not negative, speeds and volatilities are not
// negative; spot, variance, rate and dividend are correlated by a valid correlation matrix.
constexpr DomainBound kBounds[] = {
    domain_not_negative(HESVASICEK2D_INITIAL, 0), domain_not_negative(HESVASICEK2D_SPEEDS),
    domain_not_negative(HESVASICEK2D_LEVELS, 0), domain_not_negative(HESVASICEK2D_SIGMAS),
    domain_correlation(HESVASICEK2D_CORRELATIONS)};
// The six pairs are the upper triangle, row by row, of a 4 by 4 matrix ordered spot, variance, r,
// q. Swapping two entries would test a different matrix.
constexpr CorrelationBlock kBlocks[] = {{4,
                                         {{HESVASICEK2D_CORRELATIONS, HESVASICEK2D_RHO_SV},
                                          {HESVASICEK2D_CORRELATIONS, HESVASICEK2D_RHO_SR},
                                          {HESVASICEK2D_CORRELATIONS, HESVASICEK2D_RHO_SQ},
                                          {HESVASICEK2D_CORRELATIONS, HESVASICEK2D_RHO_VR},
                                          {HESVASICEK2D_CORRELATIONS, HESVASICEK2D_RHO_VQ},
                                          {HESVASICEK2D_CORRELATIONS, HESVASICEK2D_RHO_RQ}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HESVASICEK2D_model = {"HESVASICEK2D",
                            "hesvasicek2d",
                            hesvasicek2d,
                            QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                            HESVASICEK2D_Init,
                            0,
                            0,
                            nullptr};
