// Base classes of the importance-sampling models: common keys, storage,
// factor correlations, Gaussian draws and drift shifts; the model factory.
#include "common/math/mc_framework/mc_model.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_model_util.h"
#include "common/memory_budget.h"
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "kova/kova_text_io.h"

// ---- Helpers shared by the model sources -----------------------------------

bool mc_read_size(const Param &P, int &d) {
  // A false return leaves the caller to stop at once, since d is not usable then. Only a negative
  // d is refused here; d = 0 goes on to the constructors.
  if (!P.extract("option size", d)) return false;
  if (d < 0) {
    std::cout << "option size out of range: " << d << std::endl;
    P.fail(COMPUTATION_FAILED);
    return false;
  }
  return true;
}

// The counts are numbers of doubles, not bytes. They are added up and put to the budget as one
// request, so a model is accepted or refused as a whole before its matrices are created.
bool mc_check_storage(const Param &P, std::initializer_list<long long> counts) {
  std::size_t total = 0;
  for (long long c : counts) {
    // Every matrix and vector holds at most INT_MAX entries.
    if (c > std::numeric_limits<int>::max()) {
      std::cout << "Monte Carlo storage too large" << std::endl;
      P.fail(MEMORY_ALLOCATION_FAILURE);
      return false;
    }
    total = quorvel_size_sum(total, quorvel_bytes(c, sizeof(double)));
  }
  const int status = quorvel_check_budget(total);
  if (status != 0) {
    P.fail(status);
    return false;
  }
  return true;
}

// ---- BaseModel ---------------------------------------------------------------

BaseModel::BaseModel(const Param &P) {
  // A plain return leaves the object constructed with later members still null, so the destructor
  // still runs over them. Callers learn of the failure only from the error flag in P.
  if (!mc_read_size(P, size)) return;
  nFactors = size;
  GenericConstructor(P);
}

BaseModel::~BaseModel() {
  kova_mat_free(&cholCov);
  kova_mat_free(&pathMatrix);
  kova_mat_free(&G);
  kova_mat_free(&Gshift);
  kova_vect_free(&spot);
  kova_vect_free(&divid);
  kova_vect_free(&factorWork);
  kova_mat_free(&workMat);
}

// size and nFactors must be set before the call, because vector lengths, storage and the
// correlation matrix all depend on them.
bool BaseModel::GenericConstructor(const Param &P) {
  nTimeSteps = 1;
  rho = 1.0;
  if (!P.extract("maturity", maturity)) return false;
  P.extract("timestep number", nTimeSteps, true);
  // An optional read also returns false when the key is just absent, so the error flag, not the
  // return value, tells a bad entry from a missing one.
  if (P.error() != 0) return false;
  if (nTimeSteps < 1) {
    std::cout << "timestep number out of range: " << nTimeSteps << std::endl;
    P.fail(COMPUTATION_FAILED);
    return false;
  }
  if (!P.extract("spot", spot, size)) return false;
  if (!P.extract("interest rate", r)) return false;
  if (!P.extract("dividend rate", divid, size, true)) {
    if (P.error() != 0) return false;
    // Missing dividends become zeros. A failed creation is caught by the null test on divid
    // further down.
    divid = kova_vect_create_from_zero(size);
  }
  const bool has_rho = P.extract("correlation", rho, true);
  if (P.error() != 0) return false;
  // With one asset no entry of the correlation matrix uses rho, so the default of 1 does no harm.
  // With two or more it would make the matrix singular.
  if (!has_rho && size != 1) {
    perror("correlation is missing");
    P.fail(COMPUTATION_FAILED);
    return false;
  }

  // The products are formed in long long because they can pass the int range: 100000 steps with
  // 50000 factors give 5000000000 entries. The three N * D counts stand for G, Gshift and the
  // product held in workMat.
  const long long N = nTimeSteps, D = nFactors;
  if (!mc_check_storage(P, {D * D, (N + 1) * size, N * D, N * D, N * D, D})) return false;
  sqrtNTimeSteps = std::sqrt(static_cast<double>(nTimeSteps));
  dt = maturity / nTimeSteps;
  sqrt_dt = std::sqrt(dt);
  cholCov = kova_mat_create(nFactors, nFactors);
  pathMatrix = kova_mat_create(nTimeSteps + 1, size);
  G = kova_mat_create(nTimeSteps, nFactors);
  Gshift = kova_mat_create(nTimeSteps, nFactors);
  if (divid == nullptr || cholCov == nullptr || pathMatrix == nullptr || G == nullptr ||
      Gshift == nullptr) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return false;
  }
  // A virtual call during construction reaches the version of the class whose constructor is
  // running. StocVolModel therefore calls GenericConstructor from its own constructor to get its
  // 2d x 2d matrix. cholCov must exist by now, since it is filled and factored in place.
  if (computeCovChol() != 0) {
    perror("Correlation matrix is not positive definite");
    P.fail(NON_DEFINITE_MATRIX);
    return false;
  }
  factorWork = kova_vect_create(nFactors);
  workMat = kova_mat_new();
  if (factorWork == nullptr || workMat == nullptr) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return false;
  }
  return true;
}

// One common correlation is positive definite only for rho between -1/(d-1) and 1. With d = 3 and
// rho = -0.6 the smallest eigenvalue is 1 + 2 * (-0.6) = -0.2, so the factorization fails.
int BaseModel::computeCovChol() {
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j) kova_mat_set(cholCov, i, j, i == j ? 1.0 : rho);
  return kova_mat_chol(cholCov);
}

void BaseModel::drawGaussians(KovaRng *rng) {
  if (rng->rand_or_quasi == KOVA_QMC) {
    // One quasi-random point per step.
    kova_mat_rng_normal(G, nTimeSteps, nFactors, rng);
  } else {
    // Pseudo-random entries are independent of each other, so the matrix can be filled as one flat
    // array without regard to rows.
    kova_rng_normal_fill(G->array, static_cast<long>(G->mn), rng);
  }
}

// G is left untouched, so the same draws can be shifted again with another theta. The step form
// gives the Brownian motion a drift of theta per unit time: with dt = 0.25 and theta_x = 0.4 each
// draw moves by 0.2, and the increment, scaled by sqrt(dt) = 0.5, moves by 0.1 = theta_x * dt.
void BaseModel::shiftDraws(const KovaVect *theta, bool full) {
  const int N = nTimeSteps, D = nFactors;
  const double *g = G->array;
  double *gs = Gshift->array;
  if (theta == nullptr) {
    for (int e = 0; e < N * D; ++e) gs[e] = g[e];
  } else if (full) {
    for (int e = 0; e < N * D; ++e) gs[e] = g[e] + theta->array[e];
  } else {
    for (int k = 0; k < N; ++k)
      for (int x = 0; x < D; ++x) gs[k * D + x] = g[k * D + x] + sqrt_dt * theta->array[x];
  }
}

// The order is fixed: path() reads only Gshift, so the draws must be made and copied there first.
void BaseModel::path(KovaRng *rng) {
  drawGaussians(rng);
  shiftDraws(nullptr, false);
  path();
}

void BaseModel::path(KovaRng *rng, const KovaVect *theta) {
  drawGaussians(rng);
  shiftDraws(theta, false);
  path();
}

void BaseModel::pathFull(KovaRng *rng, const KovaVect *theta) {
  drawGaussians(rng);
  shiftDraws(theta, true);
  path();
}

// No generator is involved, so two calls with different theta compare paths on common random
// numbers. In a jump model the jumps of the last draw are kept as well.
void BaseModel::path(const KovaVect *theta) {
  shiftDraws(theta, false);
  path();
}

void BaseModel::pathFull(const KovaVect *theta) {
  shiftDraws(theta, true);
  path();
}

// Row 0 is scaled too, while the spot vector keeps its value. With h = 0.01 a column starting at
// 100 starts at 101.
void BaseModel::shiftPath(int j, double h) {
  for (int k = 0; k < pathMatrix->m; ++k) *kova_mat_lget(pathMatrix, k, j) *= 1.0 + h;
}

// Pass the same j and h as to shiftPath. The division restores the column up to rounding, and h =
// -1 would divide by zero.
void BaseModel::unshiftPath(int j, double h) {
  for (int k = 0; k < pathMatrix->m; ++k) *kova_mat_lget(pathMatrix, k, j) /= 1.0 + h;
}

void BaseModel::print() const {
  std::cout << " interest rate : " << r << std::endl;
  // cout is flushed before each vector and stdout at the end, to keep the text of the two streams
  // in order.
  std::cout << " dividend rate : " << std::flush;
  kova_vect_print_asrow(divid);
  if (size > 1) std::cout << " correlation " << rho << std::endl;
  std::cout << " Number of nTimeStepss : " << nTimeSteps << std::endl;
  std::cout << " Spot : " << std::flush;
  kova_vect_print_asrow(spot);
  std::fflush(stdout);
}

// ---- StocVolModel ----------------------------------------------------------

StocVolModel::StocVolModel(const Param &P) {
  // The default base constructor runs here, because BaseModel(P) would fix one factor per asset.
  // rhoSV must also be read before GenericConstructor, which calls computeCovChol.
  if (!mc_read_size(P, size)) return;
  if (!P.extract("initial volatility", initialVol, size)) return;
  if (!P.extract("volatility of volatility", volOfVol, size)) return;
  if (!P.extract("asset vol correlation", rhoSV)) return;
  nFactors = 2 * size;
  if (!GenericConstructor(P)) return;
  currentVol = kova_vect_create(size);
  if (currentVol == nullptr) P.fail(MEMORY_ALLOCATION_FAILURE);
}

StocVolModel::~StocVolModel() {
  kova_vect_free(&initialVol);
  kova_vect_free(&volOfVol);
  kova_vect_free(&currentVol);
}

// The volatility factor of asset i sits at index d + i, the place where the path methods look for
// it in y. With rho = 0.5 and rhoSV = -0.4, an asset has correlation -0.4 with its own volatility
// factor and -0.2 with that of another asset.
int StocVolModel::computeCovChol() {
  const int d = size;
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) {
      if (i == j) {
        kova_mat_set(cholCov, i, i, 1.0);
        kova_mat_set(cholCov, d + i, d + i, 1.0);
        kova_mat_set(cholCov, i, d + i, rhoSV);
        kova_mat_set(cholCov, d + i, i, rhoSV);
      } else {
        kova_mat_set(cholCov, i, j, rho);
        kova_mat_set(cholCov, d + i, d + j, rhoSV * rhoSV);
        kova_mat_set(cholCov, i, d + j, rho * rhoSV);
        kova_mat_set(cholCov, d + j, i, rho * rhoSV);
      }
    }
  }
  return kova_mat_chol(cholCov);
}

// ---- Factory -------------------------------------------------------------------

BaseModel *instantiate_model(const Param &P) {
  std::string type;
  if (!P.extract("model type", type)) return nullptr;
  BaseModel *model = nullptr;
  if (type == "bs") {
    model = new BlackScholesModel(P);
  } else if (type == "local_vol") {
    model = new DupireModel(P);
  } else if (type == "merton") {
    model = new MertonModel(P);
  } else if (type == "kou") {
    model = new KouModel(P);
  } else if (type == "bns") {
    model = new BNSModel(P);
  } else if (type == "sabr") {
    model = new SABRModel(P);
  } else if (type == "heston") {
    model = new HestonModel(P);
  } else {
    std::cout << "BaseModel " << type << " unknow. Abort." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return nullptr;
  }
  // Constructors return no status, so the flag is read afterwards. It belongs to the whole store:
  // an error already raised on P before this call also gets the new model deleted.
  if (P.error() != 0) {
    delete model;
    return nullptr;
  }
  return model;
}
