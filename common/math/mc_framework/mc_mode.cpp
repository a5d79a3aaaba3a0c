// Path modes: construction, paths, likelihood weights and their gradients,
// importance-sampling variables and the multilevel payoff difference.
#include "common/math/mc_framework/mc_mode.h"

#include <cmath>
#include <iostream>

#include "common/error_msg.h"

namespace {

// Takes raw pointers so that a draw matrix can be read as one flat row-by-row vector; n = 0 gives
// 0.
double dot(const double *x, const double *y, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

// Model and option of a mode from the store; on failure both are null and
// the store's error flag is up. A throwing factory leaves nothing behind.
void build_pair(const Param &P, BaseModel *&model, BaseOption *&option) {
  // Cleared before the first early return, so callers can test the pointers whatever happens.
  model = nullptr;
  option = nullptr;
  if (P.error() != 0) return;
  model = instantiate_model(P);
  if (model == nullptr) return;
  try {
    option = instantiate_option(P);
  } catch (...) {
    // A constructor that throws does not get its own destructor run, so the mode could not release
    // this model; it has to be deleted here before rethrowing.
    delete model;
    model = nullptr;
    throw;
  }
  // The model is dropped with the missing option, so the pair is either complete or null and
  // callers need to test only the model.
  if (option == nullptr) {
    delete model;
    model = nullptr;
  }
}

// Gives a second, non-owning view of the mode's model. A null model returns silently because the
// store's error was raised when it failed to build; only a failed cast reports here.
JumpModel *as_jump_model(const Param &P, BaseModel *model) {
  if (model == nullptr) return nullptr;
  JumpModel *jm = dynamic_cast<JumpModel *>(model);
  if (jm == nullptr) {
    std::cout << "Cannot convert BaseModel to JumpModel" << std::endl;
    P.fail(COMPUTATION_FAILED);
  }
  return jm;
}

// The coarse pair of a multilevel mode: the store copied with "timestep
// number" = N / M. Errors of the copy are raised on P as well.
bool build_coarse(const Param &P, int &M, BaseModel *&coarseModel, BaseOption *&coarseOption) {
  int N = 0;
  if (!P.extract("timestep number level one", M)) return false;
  if (!P.extract("timestep number", N)) return false;
  // Checked before the division below, which M = 0 would break.
  if (M < 1) {
    std::cout << "timestep number level one out of range: " << M << std::endl;
    P.fail(COMPUTATION_FAILED);
    return false;
  }
  // Working on a copy leaves the fine step number in P untouched. With N = 12 and M = 4 the coarse
  // model gets 3 steps.
  Param coarse(P);
  coarse.set("timestep number", N / M);
  build_pair(coarse, coarseModel, coarseOption);
  // The copy has its own error flag, so a coarse failure would stay unnoticed by the owner of P
  // without this transfer.
  if (coarse.error() != 0) P.fail(coarse.error());
  return coarseModel != nullptr;
}

// Fine payoff minus coarse payoff; the coarse shifted draws are the sums of M
// consecutive fine rows over sqrt(M).
double multilevel_payoff(const BaseModel *fine, BaseOption *fineOption, int M, BaseModel *coarse,
                         BaseOption *coarseOption) {
  const double pFine = fineOption->payoff(fine->pathMatrix);
  const int D = fine->nFactors, Nc = coarse->nTimeSteps;
  // A sum of M independent unit-variance draws has variance M, and this factor brings it back to
  // 1. For M = 4, draws 0.5, 1.5, -1 and 1 sum to 2 and give a coarse draw of 1.
  const double scale = 1.0 / std::sqrt(static_cast<double>(M));
  const double *g = fine->Gshift->array;
  double *gc = coarse->Gshift->array;
  for (int i = 0; i < Nc; ++i) {
    for (int x = 0; x < D; ++x) {
      double s = 0.0;
      for (int k = i * M; k < (i + 1) * M; ++k) s += g[static_cast<long>(k) * D + x];
      gc[static_cast<long>(i) * D + x] = s * scale;
    }
  }
  // Runs on the draws just written, so it must follow the loop. Every payoff evaluation thus
  // overwrites the coarse model's shifted draws and path.
  coarse->path();
  return pFine - coarseOption->payoff(coarse->pathMatrix);
}

void print_mode(const char *name, const BaseModel *model, const BaseOption *option,
                bool withModel) {
  std::cout << name << std::endl;
  if (withModel) {
    model->print();
    option->print();
  }
  std::cout << "**** Monte Carlo Characteristics ****" << std::endl;
  std::cout << " Number of timesteps " << model->nTimeSteps << std::endl;
}

}  // namespace

// ---- Full ------------------------------------------------------------------------

MonteCarloModeFull::MonteCarloModeFull(const Param &P) {
  build_pair(P, model, option);
  // Left at 0 when the build failed. 12 steps with 2 factors give 24 drift entries.
  if (model != nullptr) dimension = model->nTimeSteps * model->nFactors;
}

MonteCarloModeFull::~MonteCarloModeFull() {
  delete model;
  delete option;
}

double MonteCarloModeFull::payoff() const { return option->payoff(model->pathMatrix); }

// The overloads with a generator take new draws; those without one rebuild the path from the draws
// the model already holds, which lets a search replay a path under another drift.
void MonteCarloModeFull::path(KovaRng *rng) { model->path(rng); }
void MonteCarloModeFull::path(KovaRng *rng, const KovaVect *theta) { model->pathFull(rng, theta); }
void MonteCarloModeFull::path(const KovaVect *theta) { model->pathFull(theta); }
void MonteCarloModeFull::path() { model->path(); }

// The flag says whether G already contains the drift; both forms give the same weight for the same
// path. With raw draw 1 and theta 0.5: a = 0.5, b = 0.125, weight exp(-0.625). The shifted draw
// 1.5 has a = 0.75, and exp(0.125 - 0.75) is the same number.
double MonteCarloModeFull::gaussianWeight(const KovaMat *G, const KovaVect *theta, bool shifted) {
  const double a = dot(G->array, theta->array, G->mn);
  const double b = dot(theta->array, theta->array, theta->size) / 2;
  return shifted ? std::exp(b - a) : std::exp(-a - b);
}

void MonteCarloModeFull::gaussianGradWeight(KovaVect *grad, const KovaMat *G,
                                            const KovaVect *theta) {
  kova_vect_resize(grad, G->mn);
  // The exponential is the square of the unshifted weight, so G must hold the raw draws here.
  const double f = -std::exp(-2 * dot(G->array, theta->array, G->mn) -
                             dot(theta->array, theta->array, theta->size));
  for (int e = 0; e < G->mn; ++e) grad->array[e] = f * G->array[e];
}

KovaVect *MonteCarloModeFull::getGaussianIsVariable(const KovaMat *G) const {
  return kova_vect_create_from_ptr(G->mn, G->array);
}

void MonteCarloModeFull::print(bool withModel) const {
  print_mode(" Full mode", model, option, withModel);
}

// ---- Reduced ---------------------------------------------------------------------

MonteCarloModeReduced::MonteCarloModeReduced(const Param &P) {
  build_pair(P, model, option);
  // With no model there is no factor count to size the buffer; colSums stays null.
  if (model == nullptr) return;
  dimension = model->nFactors;
  colSums = kova_vect_create(dimension);
  if (colSums == nullptr) P.fail(MEMORY_ALLOCATION_FAILURE);
}

MonteCarloModeReduced::~MonteCarloModeReduced() {
  kova_vect_free(&colSums);
  delete model;
  delete option;
}

double MonteCarloModeReduced::payoff() const { return option->payoff(model->pathMatrix); }

void MonteCarloModeReduced::path(KovaRng *rng) { model->path(rng); }
void MonteCarloModeReduced::path(KovaRng *rng, const KovaVect *theta) { model->path(rng, theta); }
void MonteCarloModeReduced::path(const KovaVect *theta) { model->path(theta); }
void MonteCarloModeReduced::path() { model->path(); }

// Fills a buffer owned by the mode, which the weight and the gradient both overwrite, so its
// contents last only until the next such call and two threads must not share one mode. It is
// zeroed because it still holds the previous sums.
void MonteCarloModeReduced::columnSums(const KovaMat *G) {
  kova_vect_resize(colSums, G->n);
  double *s = colSums->array;
  for (int j = 0; j < G->n; ++j) s[j] = 0.0;
  for (int k = 0; k < G->m; ++k) {
    const double *row = G->array + static_cast<long>(k) * G->n;
    for (int j = 0; j < G->n; ++j) s[j] += row[j];
  }
}

double MonteCarloModeReduced::gaussianWeight(const KovaMat *G, const KovaVect *theta,
                                             bool shifted) {
  columnSums(G);
  const double T = model->maturity;
  // Every step shifts factor j by the same amount, so the scalar product over all draws collapses
  // to the column sums, and the N squared shifts add up to T|theta|². With N = 4, T = 1, s = 2 and
  // theta = 1: a = 0.5·2 = 1, b = 0.5, unshifted weight exp(-1.5).
  const double a = model->sqrt_dt * dot(colSums->array, theta->array, colSums->size);
  const double b = T * dot(theta->array, theta->array, theta->size) / 2;
  return shifted ? std::exp(b - a) : std::exp(-a - b);
}

void MonteCarloModeReduced::gaussianGradWeight(KovaVect *grad, const KovaMat *G,
                                               const KovaVect *theta) {
  columnSums(G);
  const double T = model->maturity, sqrtT = std::sqrt(T);
  const int D = colSums->size;
  kova_vect_resize(grad, D);
  // u aliases the output: it first holds the normalised sums, which the exponent needs unscaled,
  // so f must be complete before the last loop multiplies them.
  double *u = grad->array;
  for (int j = 0; j < D; ++j) u[j] = colSums->array[j] / model->sqrtNTimeSteps;
  const double f = -std::exp(-2 * sqrtT * dot(u, theta->array, D) -
                             T * dot(theta->array, theta->array, theta->size)) /
                   sqrtT;
  for (int j = 0; j < D; ++j) u[j] *= f;
}

// Allocates its own vector instead of using colSums, since optimisers keep one per path. Returns
// null if the allocation fails. With N = 4, a column sum of 3 becomes 1.5.
KovaVect *MonteCarloModeReduced::getGaussianIsVariable(const KovaMat *G) const {
  KovaVect *u = kova_vect_create_from_zero(G->n);
  if (u == nullptr) return nullptr;
  for (int k = 0; k < G->m; ++k)
    for (int j = 0; j < G->n; ++j) u->array[j] += G->array[static_cast<long>(k) * G->n + j];
  for (int j = 0; j < G->n; ++j) u->array[j] /= model->sqrtNTimeSteps;
  return u;
}

void MonteCarloModeReduced::print(bool withModel) const {
  print_mode(" Reduced mode", model, option, withModel);
}

// ---- Jump modes ------------------------------------------------------------------

MonteCarloJumpModeFull::MonteCarloJumpModeFull(const Param &P) : MonteCarloModeFull(P) {
  // The base constructor has already built the model and still owns it, so a failed cast needs no
  // cleanup here.
  jumpModel = as_jump_model(P, model);
}

void MonteCarloJumpModeFull::pathMu(KovaRng *rng, const KovaVect *mu) {
  jumpModel->pathMuFull(rng, mu);
}

void MonteCarloJumpModeFull::pathMuTheta(KovaRng *rng, const KovaVect *theta, const KovaVect *mu) {
  jumpModel->pathMuThetaFull(rng, theta, mu);
}

// Each factor is the ratio of two Poisson probabilities of the same count, in which the factorials
// cancel. Entries of mu must be positive, as they divide. For lambda 0.1, mu 0.2 and one jump:
// exp(0.1)·0.5, about 0.553; with no jump only the exponential remains.
double MonteCarloJumpModeFull::poissonWeight(const KovaVect *lambda, const KovaVect *mu,
                                             const KovaMat *counts) const {
  double w = 1.0;
  for (int k = 0; k < counts->mn; ++k) {
    const double l = lambda->array[k], m = mu->array[k];
    w *= std::exp(m - l) * std::pow(l / m, counts->array[k]);
  }
  return w;
}

KovaVect *MonteCarloJumpModeFull::getPoissonIsVariable(const KovaMat *counts) const {
  return kova_vect_create_from_ptr(counts->mn, counts->array);
}

MonteCarloJumpModeReduced::MonteCarloJumpModeReduced(const Param &P) : MonteCarloModeReduced(P) {
  jumpModel = as_jump_model(P, model);
  // The buffer length comes from the jump model, so nothing is allocated without one.
  if (jumpModel == nullptr) return;
  countSums = kova_vect_create(jumpModel->nPoisson);
  if (countSums == nullptr) P.fail(MEMORY_ALLOCATION_FAILURE);
}

MonteCarloJumpModeReduced::~MonteCarloJumpModeReduced() { kova_vect_free(&countSums); }

void MonteCarloJumpModeReduced::pathMu(KovaRng *rng, const KovaVect *mu) {
  jumpModel->pathMu(rng, mu);
}

void MonteCarloJumpModeReduced::pathMuTheta(KovaRng *rng, const KovaVect *theta,
                                            const KovaVect *mu) {
  jumpModel->pathMuTheta(rng, theta, mu);
}

// Intensities do not vary by step here, so the total count per component is enough and the
// exponent covers the whole maturity. With T = 2, lambda 1, mu 2 and 3 jumps: 0.5³·exp(2), about
// 0.92. Entries of mu must be non-zero.
double MonteCarloJumpModeReduced::poissonWeight(const KovaVect *lambda, const KovaVect *mu,
                                                const KovaMat *counts) {
  const int P = counts->n;
  kova_vect_resize(countSums, P);
  double *n = countSums->array;
  for (int i = 0; i < P; ++i) n[i] = 0.0;
  for (int k = 0; k < counts->m; ++k)
    for (int i = 0; i < P; ++i) n[i] += counts->array[static_cast<long>(k) * P + i];
  const double T = model->maturity;
  double w = 1.0;
  for (int i = 0; i < P; ++i) {
    const double l = lambda->array[i], m = mu->array[i];
    w *= std::pow(l / m, n[i]) * std::exp((m - l) * T);
  }
  return w;
}

KovaVect *MonteCarloJumpModeReduced::getPoissonIsVariable(const KovaMat *counts) const {
  const int P = counts->n;
  KovaVect *n = kova_vect_create_from_zero(P);
  if (n == nullptr) return nullptr;
  for (int k = 0; k < counts->m; ++k)
    for (int i = 0; i < P; ++i) n->array[i] += counts->array[static_cast<long>(k) * P + i];
  return n;
}

// ---- Multilevel modes ------------------------------------------------------------

MonteCarloModeFullMultiLevel::MonteCarloModeFullMultiLevel(const Param &P) : MonteCarloModeFull(P) {
  if (model == nullptr) return;
  // The returned flag can be ignored because a failure leaves the coarse pointers null, which
  // valid() tests.
  build_coarse(P, levelRatio, coarseModel, coarseOption);
}

MonteCarloModeFullMultiLevel::~MonteCarloModeFullMultiLevel() {
  // Only the coarse pair is released here; the base destructor then frees the fine one.
  delete coarseModel;
  delete coarseOption;
}

double MonteCarloModeFullMultiLevel::payoff() const {
  return multilevel_payoff(model, option, levelRatio, coarseModel, coarseOption);
}

MonteCarloModeReducedMultiLevel::MonteCarloModeReducedMultiLevel(const Param &P)
    : MonteCarloModeReduced(P) {
  if (model == nullptr) return;
  build_coarse(P, levelRatio, coarseModel, coarseOption);
}

MonteCarloModeReducedMultiLevel::~MonteCarloModeReducedMultiLevel() {
  delete coarseModel;
  delete coarseOption;
}

// The fine shifts pass into the coarse draws with the right size: M shifts of sqrt(dt)·theta over
// sqrt(M) give sqrt(M·dt)·theta. For dt = 0.25 and M = 4, that is 4·0.5/2 = 1 times theta, the
// shift of a step of length 1.
double MonteCarloModeReducedMultiLevel::payoff() const {
  return multilevel_payoff(model, option, levelRatio, coarseModel, coarseOption);
}
