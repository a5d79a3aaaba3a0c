// The model record HHW4D and its parameters.
#include "mod/HHW4D/hhw4d.h"

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Keeps the parameters of the four-factor model, gives them defaults and turns them into the
// inputs of the characteristic-function kit. The initialiser fills the vectors through
// ModelParams; a pricing then tests their lengths and only afterwards asks for the kit inputs,
// which are read without further checks. The domain check uses separate constant tables of bounds
// and correlation positions.
VAR HHW4d[HHW4D_NVAR + 1] = {};

constexpr double kRates[] = {0.02, 0.05};
constexpr double kInitial[] = {1.35, 0.1};
constexpr double kSpeeds[] = {0.5, 0.01, 0.05};
// With kappa 0.5, the listed default theta 0.1 and gamma 0.3, 2 kappa theta = 0.1 is just above
// gamma squared = 0.09, so a slightly larger gamma lets the variance reach zero.
constexpr double kSigmas[] = {0.3, 0.007, 0.012};
constexpr double kCorrelations[HHW4D_NRHO] = {-0.4, -0.15, -0.15, 0.3, 0.3, 0.25};

// The null test must come first, since the size is read through the pointer. Longer vectors pass.
bool holds(const KovaVect *v, int n) { return v != nullptr && v->size >= n; }

}  // namespace

int HHW4D_Init(Model *m) {
  VAR *p = m->ModelParams;
  int status = 0;
  if (quorvel_model_defaults(m, hhw4d_model_params)) {
    status |= quorvel_vector_default(&p[HHW4D_RATES], 2, kRates);
    status |= quorvel_vector_default(&p[HHW4D_INITIAL], 2, kInitial);
    status |= quorvel_vector_default(&p[HHW4D_SPEEDS], 3, kSpeeds);
    status |= quorvel_vector_default(&p[HHW4D_SIGMAS], 3, kSigmas);
    status |= quorvel_vector_default(&p[HHW4D_CORRELATIONS], HHW4D_NRHO, kCorrelations);
  }
  // A vector that went missing since is created again.
  status |= quorvel_vector_fill_default(&p[HHW4D_SIGMAS], 3, 0.02);
  // A common correlation of 0.02 is a valid matrix: its eigenvalues are 1 + 3 * 0.02 = 1.06 and
  // 0.98.
  status |= quorvel_vector_fill_default(&p[HHW4D_CORRELATIONS], HHW4D_NRHO, 0.02);
  status |= quorvel_vector_fill_default(&p[HHW4D_INITIAL], 2, 0.0);
  status |= quorvel_vector_fill_default(&p[HHW4D_RATES], 2, 0.0);
  // Both pricings refuse zero speeds with UNTREATED_CASE, so a vector filled with this value needs
  // real speeds before it can give a price.
  status |= quorvel_vector_fill_default(&p[HHW4D_SPEEDS], 3, 0.0);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

bool hhw4d_vectors_complete(const VAR *p) {
  return holds(kHhw4dRates(p), 2) && holds(kHhw4dInitial(p), 2) && holds(kHhw4dSpeeds(p), 3) &&
         holds(kHhw4dSigmas(p), 3) && holds(kHhw4dCorrelations(p), HHW4D_NRHO);
}

// Requires hhw4d_vectors_complete to have returned true, because the arrays are indexed directly.
// The two initial rates and the exchange rate are not copied; the pricings read those they need
// from the vectors themselves.
HestonHwRiccatiParams hhw4d_kit_inputs(const VAR *p) {
  const double *ini = kHhw4dInitial(p)->array;
  const double *speeds = kHhw4dSpeeds(p)->array;
  const double *sigmas = kHhw4dSigmas(p)->array;
  const double *rho = kHhw4dCorrelations(p)->array;
  HestonHwRiccatiParams m;
  // The variance is the second initial entry: with the defaults {1.35, 0.1}, V0 is 0.1.
  m.V0 = ini[HHW4D_V0];
  m.kappa = speeds[HHW4D_VARIANCE];
  // Theta is a scalar parameter of its own, not an entry of the speeds vector.
  m.theta = kHhw4dMeanReversion(p);
  m.gamma = sigmas[HHW4D_VARIANCE];
  m.lambda_d = speeds[HHW4D_FIRST_RATE];
  m.eta_d = sigmas[HHW4D_FIRST_RATE];
  m.lambda_f = speeds[HHW4D_SECOND_RATE];
  m.eta_f = sigmas[HHW4D_SECOND_RATE];
  m.rho12 = rho[HHW4D_RHO12];
  m.rho13 = rho[HHW4D_RHO13];
  m.rho14 = rho[HHW4D_RHO14];
  m.rho23 = rho[HHW4D_RHO23];
  m.rho24 = rho[HHW4D_RHO24];
  m.rho34 = rho[HHW4D_RHO34];
  return m;
}

namespace {

// The long-run variance, the initial exchange rate and variance, the speeds and volatilities are
// not negative; the four drivers are correlated by a valid correlation matrix.
constexpr DomainBound kBounds[] = {
    domain_not_negative(HHW4D_MEAN_REVERSION), domain_not_negative(HHW4D_INITIAL),
    domain_not_negative(HHW4D_SPEEDS), domain_not_negative(HHW4D_SIGMAS),
    domain_correlation(HHW4D_CORRELATIONS)};
constexpr CorrelationBlock kBlocks[] = {{4,
                                         {{HHW4D_CORRELATIONS, HHW4D_RHO12},
                                          {HHW4D_CORRELATIONS, HHW4D_RHO13},
                                          {HHW4D_CORRELATIONS, HHW4D_RHO14},
                                          {HHW4D_CORRELATIONS, HHW4D_RHO23},
                                          {HHW4D_CORRELATIONS, HHW4D_RHO24},
                                          {HHW4D_CORRELATIONS, HHW4D_RHO34}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HHW4D_model = {"HHW4D",    "HHW4d", HHW4d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     HHW4D_Init, 0,       0,     nullptr};
