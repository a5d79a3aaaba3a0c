// The model record WISHART2D and its parameters.
#include "mod/WISHART2D/wishart2d.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "common/size_limits.h"

namespace {

VAR WISHART2d[WISHART2D_NVAR + 1] = {};

constexpr double kSpot[2] = {100, 100};
constexpr double kDividend[2] = {0, 0};
constexpr double kB[4] = {0, 0, 0, 0};
constexpr double kX0[4] = {0.02, 0.02, 0.02, 0.03};
constexpr double kQ[4] = {0.02, 0.02, 0.02, 0.03};

// Fallbacks of a vector parameter that went missing after the first use.
constexpr struct {
  int position, n;
  double value;
} kFallbacks[] = {{WISHART2D_SPOT, 2, 100.0},
                  {WISHART2D_DIVIDEND, 2, 0.0},
                  {WISHART2D_X0, 4, 0.02},
                  {WISHART2D_B, 4, 0.0},
                  {WISHART2D_Q, 4, 0.0}};

}  // namespace

int WISHART2D_Init(Model *m) {
  VAR *p = m->ModelParams;
  int status = 0;
  if (quorvel_model_defaults(m, wishart2d_model_params)) {
    status |= quorvel_vector_default(&p[WISHART2D_SPOT], 2, kSpot);
    status |= quorvel_vector_default(&p[WISHART2D_DIVIDEND], 2, kDividend);
    status |= quorvel_vector_default(&p[WISHART2D_B], 4, kB);
    status |= quorvel_vector_default(&p[WISHART2D_X0], 4, kX0);
    status |= quorvel_vector_default(&p[WISHART2D_Q], 4, kQ);
  }
  for (const auto &f : kFallbacks)
    status |= quorvel_vector_fill_default(&p[f.position], f.n, f.value);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

int wishart2d_inputs(const VAR *mod, Wishart2dInputs *in) {
  const struct {
    QuorvelParam<KovaVect *> slot;
    int n;
    double *to;
  } vectors[] = {{kWishart2dSpot, 2, in->S0},
                 {kWishart2dDividend, 2, in->q},
                 {kWishart2dB, 4, in->b},
                 {kWishart2dX0, 4, in->X0},
                 {kWishart2dQ, 4, in->Q}};
  for (const auto &v : vectors) {
    const KovaVect *x = v.slot(mod);
    if (x == nullptr || x->size != v.n) {
      Fprintf(0, "%s needs %d entries\n", mod[v.slot.pos].Vname, v.n);
      return COMPUTATION_FAILED;
    }
    for (int i = 0; i < v.n; i++) v.to[i] = x->array[i];
  }
  in->t0 = kWishart2dCurrentDate(mod);
  in->r = std::log(1.0 + kWishart2dInterest(mod) / 100.0);
  in->alpha = kWishart2dAlpha(mod);
  return QUORVEL_OK;
}

int wishart2d_splitting_price(const Wishart2dInputs &in, double T, PricingMethod *met,
                              const std::function<double(const double *S, double A)> &payoff) {
  const VAR *par = met->Par;
  const long N = kWishart2dSplitIterations(par);
  const long M = kWishart2dSplitSteps(par);
  const int gen = kWishart2dSplitGenerator(par);
  // A step of a path moves the covariance matrix and the two spots: some
  // draws, a matrix square root and exponentials. Two paths at least for a
  // standard error.
  if (int err = quorvel_mc_work_check(met->Name, "N iterations", N, 2, "TimeStepNumber", M, 8.0))
    return err;
  WishartSplittingScheme scheme;
  if (int err = scheme.setup(in, T, M, kWishart2dSplitScheme(par), gen)) return err;
  double out[WISHART2D_RES_N];
  if (int err = wishart_mc(scheme, in.r, T, N, M, gen,
                           kWishart2dSplitConfidence(par), in.S0, payoff, out))
    return err;
  wishart2d_write_results(met->Res, out);
  return 0;
}

namespace {

// The Wishart process lives on symmetric positive semi-definite matrices of
// order 2 and needs at least 1 (the order less one) degree of freedom.
constexpr DomainBound kBounds[] = {domain_at_least(WISHART2D_ALPHA, 1.0)};

int initial_matrix(const VAR *params) {
  const KovaVect *x = kWishart2dX0(params);
  if (x == nullptr || x->size != 4) return 0;
  const double *a = x->array;
  if (a[1] == a[2] && quorvel_positive_semidefinite(a, 2)) return 0;
  quorvel_domain_refuse_text(params[WISHART2D_X0].Vname,
                             "a symmetric positive semi-definite matrix (row by row)");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, initial_matrix});
}

}  // namespace

Model WISHART2D_model = {
    "WISHART2D",    "WISHART2d", WISHART2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
    WISHART2D_Init, 0,           0,         nullptr};
