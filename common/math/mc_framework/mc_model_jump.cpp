// Jump models: the common jump machinery, Merton, Kou and BNS.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_model.h"
#include "common/math/mc_framework/mc_model_util.h"
#include "kova/kova_rand.h"
#include "kova/kova_text_io.h"

// Simulates asset paths that combine Gaussian moves with Poisson jumps. A path starts with the
// Gaussian draws and their shift; then the model's pathMu_aux or pathMuFull_aux hands its
// intensities to drawJumps, which stores a count and a jump effect per step and component and ends
// by calling path(). That last call reads only stored draws. Merton and Kou share a path in which
// jump effects multiply the asset, while BNS adds them to a variance and to the log-price. The
// constructors compute the drift once from the model's own intensities.
static void print_row(const char *label, const KovaVect *v) {
  std::cout << label << std::flush;
  kova_vect_print_asrow(v);
  std::fflush(stdout);
}

// ---- JumpModel -----------------------------------------------------------------

JumpModel::JumpModel(const Param &P) {
  if (!mc_read_size(P, size)) return;
  nFactors = size;
  if (!GenericConstructor(P)) return;
  const int d = size;
  // The default is one component per asset, kept when the key is absent.
  nPoisson = d;
  P.extract("poisson size", nPoisson, true);
  if (P.error() != 0) return;
  const int m = nPoisson;
  // For d = 3 the choices are 1, 3 and 4. For d = 1 only m = 1 passes: a second component would
  // have an index but no path would apply it, as hasCommonComponent needs more than one asset.
  const bool allowed = m == 1 || (d >= 2 && (m == d || m == d + 1)) || (d == 0 && m == 0);
  if (!allowed) {
    std::cout << "poissonMat size is wrong" << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  if (!P.extract("volatility", sigma, d)) return;
  if (!P.extract("jump intensity", lambda, m)) return;
  // The product is taken in long long and checked against the int range first, which makes the
  // cast for lambdaStep below lossless.
  const long long Nm = static_cast<long long>(nTimeSteps) * m;
  if (!mc_check_storage(P, {Nm, Nm, Nm, d})) return;
  jumpFactors = kova_mat_create_from_zero(nTimeSteps, m);
  jumpCounts = kova_mat_create_from_zero(nTimeSteps, m);
  lambdaStep = kova_vect_create(static_cast<int>(Nm));
  drift = kova_vect_create_from_zero(d);
  if (jumpFactors == nullptr || jumpCounts == nullptr || lambdaStep == nullptr ||
      drift == nullptr) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return;
  }
  // Needs lambda and dt, so it comes after GenericConstructor and the intensity read.
  fillLambdaStep();
}

JumpModel::~JumpModel() {
  kova_vect_free(&sigma);
  kova_vect_free(&lambda);
  kova_vect_free(&lambdaStep);
  kova_vect_free(&drift);
  kova_mat_free(&jumpFactors);
  kova_mat_free(&jumpCounts);
}

// The layout is the one pathMuFull_aux expects, so passing lambdaStep there gives the same Poisson
// means as passing lambda to pathMu_aux. An intensity of 2 with dt = 0.25 is stored as 0.5 for
// every step.
void JumpModel::fillLambdaStep() {
  const int m = nPoisson;
  for (int k = 0; k < nTimeSteps; ++k)
    for (int j = 0; j < m; ++j) lambdaStep->array[k * m + j] = lambda->array[j] * dt;
}

// The base version would go straight to path() and reuse the old jumps, so this override draws new
// ones in between. The Gaussians are drawn before the jumps, which fixes how the generator's
// stream is consumed.
void JumpModel::path(KovaRng *rng) {
  drawGaussians(rng);
  shiftDraws(nullptr, false);
  pathMu_aux(rng, lambda);
}

void JumpModel::path(KovaRng *rng, const KovaVect *theta) {
  drawGaussians(rng);
  shiftDraws(theta, false);
  pathMu_aux(rng, lambda);
}

void JumpModel::pathFull(KovaRng *rng, const KovaVect *theta) {
  drawGaussians(rng);
  shiftDraws(theta, true);
  pathMu_aux(rng, lambda);
}

// mu replaces lambda only in the sampling of the counts. The drift keeps the compensator built
// from the model's own intensities, so a path under mu is one of the same model under a changed
// measure and has to be weighted accordingly.
void JumpModel::pathMu(KovaRng *rng, const KovaVect *mu) {
  drawGaussians(rng);
  shiftDraws(nullptr, false);
  pathMu_aux(rng, mu);
}

// theta has D entries, the same for every step, and mu has m entries per unit time.
void JumpModel::pathMuTheta(KovaRng *rng, const KovaVect *theta, const KovaVect *mu) {
  drawGaussians(rng);
  shiftDraws(theta, false);
  pathMu_aux(rng, mu);
}

// mu holds N * m Poisson means that already include the step length; they are not multiplied by dt
// again.
void JumpModel::pathMuFull(KovaRng *rng, const KovaVect *mu) {
  drawGaussians(rng);
  shiftDraws(nullptr, false);
  pathMuFull_aux(rng, mu);
}

// Both arguments vary by step here: theta is N x D and mu N x m, each stored row by row.
void JumpModel::pathMuThetaFull(KovaRng *rng, const KovaVect *theta, const KovaVect *mu) {
  drawGaussians(rng);
  shiftDraws(theta, true);
  pathMuFull_aux(rng, mu);
}

// Order of the draws: per step, per component, the count then its sizes. A
// Poisson mean that is not a number (or too large for a count) gives a NaN
// count and factor, so that the payoff shows it instead of a silent 0.
template <class Mean, class Factor>
void JumpModel::drawJumps(KovaRng *rng, Mean mean, Factor factor) {
  const int m = nPoisson;
  for (int k = 0; k < nTimeSteps; ++k) {
    for (int j = 0; j < m; ++j) {
      const long n = kova_rng_poisson(mean(k, j), rng);
      if (n < 0) {
        // A NaN factor makes the asset NaN from this step to the end of the path, because each row
        // is computed from the one before.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        jumpCounts->array[k * m + j] = nan;
        jumpFactors->array[k * m + j] = nan;
      } else {
        jumpCounts->array[k * m + j] = static_cast<double>(n);
        // factor is called for n = 0 as well and must then return the neutral value of its path():
        // 1 where effects multiply, 0 where they add.
        jumpFactors->array[k * m + j] = factor(n, j, rng);
      }
    }
  }
  // This call is virtual, so BNS reaches its own path() from the shared loop.
  path();
}

// S(k, i) = S(k-1, i) · J(k-1, c(i)) [· J(k-1, d)] · exp(sigma_i sqrt(dt) y_i + drift_i dt).
void JumpModel::path() {
  const int d = size, m = nPoisson, N = nTimeSteps;
  const bool common = hasCommonComponent();
  double *S = pathMatrix->array;
  double *y = factorWork->array;
  const double *J = jumpFactors->array;
  for (int i = 0; i < d; ++i) S[i] = spot->array[i];
  for (int k = 1; k <= N; ++k) {
    mc_lower_mult(y, cholCov, Gshift->array + static_cast<long>(k - 1) * nFactors);
    // Row k - 1 holds the jumps of the step ending at row k, the same offset as for the draws.
    const double *Jk = J + static_cast<long>(k - 1) * m;
    for (int i = 0; i < d; ++i) {
      double s = S[(k - 1) * d + i] * Jk[component(i)] *
                 std::exp(sigma->array[i] * sqrt_dt * y[i] + drift->array[i] * dt);
      // The common component has index d, after those of the assets. With s = 100, an own factor
      // of 0.9, a common factor of 1.1 and an exponential of 1, the new value is 99.
      if (common) s *= Jk[d];
      S[k * d + i] = s;
    }
  }
}

void JumpModel::print() const {
  std::cout << " poisson size : " << nPoisson << std::endl;
  print_row(" sigma : ", sigma);
  print_row(" lambda : ", lambda);
  BaseModel::print();
}

// ---- Merton ------------------------------------------------------------------

MertonModel::MertonModel(const Param &P) : JumpModel(P) {
  if (P.error() != 0) return;
  if (!P.extract("log jump mean", jumpMean, nPoisson)) return;
  if (!P.extract("log jump variance", jumpVar, nPoisson)) return;
  const double *a = jumpMean->array, *v = jumpVar->array, *l = lambda->array;
  for (int i = 0; i < size; ++i) {
    const int c = component(i);
    const double s = sigma->array[i];
    // exp(a + v / 2) is the mean of one log-normal multiplier. Subtracting its excess over 1 times
    // the intensity cancels the average growth due to jumps. With a = 0, v = 0.02 and an intensity
    // of 2, about 0.0201 comes off the drift.
    drift->array[i] = r - (std::exp(a[c] + v[c] / 2) - 1) * l[c] - divid->array[i] - s * s / 2;
    if (hasCommonComponent()) drift->array[i] -= (std::exp(a[size] + v[size] / 2) - 1) * l[size];
  }
}

MertonModel::~MertonModel() {
  kova_vect_free(&jumpVar);
  kova_vect_free(&jumpMean);
}

// The product of n log-normal multipliers: one log-normal of log-mean n·a
// and log-variance n·v.
double MertonModel::jumpFactor(long n, int j, KovaRng *rng) const {
  // Without a jump the multiplier is 1 and no random number is consumed.
  if (n == 0) return 1.0;
  const double nn = static_cast<double>(n);
  return kova_rng_lognormal(nn * jumpMean->array[j], nn * jumpVar->array[j], rng);
}

void MertonModel::pathMu_aux(KovaRng *rng, const KovaVect *mu) {
  // The means are the same in every step, so the step index is ignored and the intensity is scaled
  // by dt here.
  drawJumps(
      rng, [&](int, int j) { return mu->array[j] * dt; },
      [this](long n, int j, KovaRng *g) { return jumpFactor(n, j, g); });
}

void MertonModel::pathMuFull_aux(KovaRng *rng, const KovaVect *mu) {
  const int m = nPoisson;
  drawJumps(
      rng, [&](int k, int j) { return mu->array[k * m + j]; },
      [this](long n, int j, KovaRng *g) { return jumpFactor(n, j, g); });
}

void MertonModel::print() const {
  std::cout << "**** Merton Model Characteristics ****" << std::endl;
  print_row(" mean : ", jumpMean);
  print_row(" alpha : ", jumpVar);
  JumpModel::print();
}

// ---- Kou ------------------------------------------------------------------------

KouModel::KouModel(const Param &P) : JumpModel(P) {
  if (P.error() != 0) return;
  if (!P.extract("lambda_p", lambdaPlus, nPoisson)) return;
  if (!P.extract("lambda_m", lambdaMinus, nPoisson)) return;
  if (!P.extract("positive jump probability", probPlus, nPoisson)) return;
  const double *lp = lambdaPlus->array, *lm = lambdaMinus->array, *p = probPlus->array;
  const double *l = lambda->array;
  // Compensator of component c: lambda_c (E[exp X] - 1).
  auto comp_rate = [&](int c) {
    // The formula needs an upward rate above 1, since the mean of exp X is infinite otherwise.
    // With p = 0.4, rates 5 up and 4 down and an intensity of 3, the mean is 0.4 * 1.25 + 0.6 *
    // 0.8 = 0.98, so the result is 3 * (-0.02) = -0.06 and the drift rises by 0.06.
    return l[c] * (p[c] * lp[c] / (lp[c] - 1) + (1 - p[c]) * lm[c] / (lm[c] + 1) - 1);
  };
  for (int i = 0; i < size; ++i) {
    const double s = sigma->array[i];
    drift->array[i] = r - divid->array[i] - s * s / 2 - comp_rate(component(i));
    if (hasCommonComponent()) drift->array[i] -= comp_rate(size);
  }
}

KouModel::~KouModel() {
  kova_vect_free(&lambdaPlus);
  kova_vect_free(&lambdaMinus);
  kova_vect_free(&probPlus);
}

double KouModel::jumpFactor(long n, int j, KovaRng *rng) const {
  double f = 1.0;
  // Every jump takes its own double-exponential draw, so the work and the use of the generator
  // grow with n. For n = 0 the product stays 1.
  for (long q = 0; q < n; ++q)
    f *= std::exp(
        kova_rng_dblexp(lambdaPlus->array[j], lambdaMinus->array[j], probPlus->array[j], rng));
  return f;
}

void KouModel::pathMu_aux(KovaRng *rng, const KovaVect *mu) {
  drawJumps(
      rng, [&](int, int j) { return mu->array[j] * dt; },
      [this](long n, int j, KovaRng *g) { return jumpFactor(n, j, g); });
}

void KouModel::pathMuFull_aux(KovaRng *rng, const KovaVect *mu) {
  const int m = nPoisson;
  // mu is indexed by step and component and used as it stands, as a mean for the step.
  drawJumps(
      rng, [&](int k, int j) { return mu->array[k * m + j]; },
      [this](long n, int j, KovaRng *g) { return jumpFactor(n, j, g); });
}

void KouModel::print() const {
  std::cout << "**** KouModel Model Characteristics ****" << std::endl;
  print_row(" lambda_plus : ", lambdaPlus);
  print_row(" lambda_minus : ", lambdaMinus);
  print_row(" proba of positive jumps : ", probPlus);
  JumpModel::print();
}

// ---- BNS ---------------------------------------------------------------------------

// kappa and the leverage are used per asset and, for the intensities and the
// common component, per component: they are read with max(m, d) entries, so
// that one component driving several assets still has a value per asset.
BNSModel::BNSModel(const Param &P) : JumpModel(P) {
  if (P.error() != 0) return;
  const int d = size, m = nPoisson;
  const int n = m > d ? m : d;
  if (!P.extract("kappa", kappa, n)) return;
  if (!P.extract("jump size parameter", b, m)) return;
  if (!P.extract("leverage parameter", rhoJ, n)) return;
  variance = kova_vect_create(d);
  if (variance == nullptr) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return;
  }
  // Intensities per unit of kappa-time.
  for (int j = 0; j < m; ++j) lambda->array[j] *= kappa->array[j];
  // The base constructor filled lambdaStep from the unscaled intensities, so it has to be rebuilt.
  fillLambdaStep();
  const double *l = lambda->array, *bb = b->array, *rj = rhoJ->array;
  for (int i = 0; i < d; ++i) {
    const int c = component(i);
    // For an exponential jump Z of rate b, E[exp(rho Z)] - 1 = rho / (b - rho), which needs rho
    // below b. With b = 20, rho = -5 and an intensity of 0.5 the term is 0.5 * (-0.2) = -0.1, so
    // the drift rises by 0.1. The half-variance term is left to path(), because the variance
    // changes along the path.
    drift->array[i] = r - divid->array[i] - l[c] * rj[i] / (bb[c] - rj[i]);
    if (hasCommonComponent()) drift->array[i] -= l[d] * rj[d] / (bb[d] - rj[d]);
  }
}

BNSModel::~BNSModel() {
  kova_vect_free(&b);
  kova_vect_free(&kappa);
  kova_vect_free(&rhoJ);
  kova_vect_free(&variance);
}

// The sum of n exponential variance jumps of rate b_j.
double BNSModel::jumpFactor(long n, int j, KovaRng *rng) const {
  // Variance jumps add up, so the sum starts at 0, which is also the result for n = 0.
  double f = 0.0;
  for (long q = 0; q < n; ++q) f += kova_rng_exp(b->array[j], rng);
  return f;
}

void BNSModel::pathMu_aux(KovaRng *rng, const KovaVect *mu) {
  drawJumps(
      rng, [&](int, int j) { return mu->array[j] * dt; },
      [this](long n, int j, KovaRng *g) { return jumpFactor(n, j, g); });
}

void BNSModel::pathMuFull_aux(KovaRng *rng, const KovaVect *mu) {
  const int m = nPoisson;
  drawJumps(
      rng, [&](int k, int j) { return mu->array[k * m + j]; },
      [this](long n, int j, KovaRng *g) { return jumpFactor(n, j, g); });
}

// The variance of asset i moves by its component's jumps and mean reversion;
// the asset's own shifted draw drives it (the Cholesky factor is not applied:
// the assets' Brownian motions are independent in this model).
void BNSModel::path() {
  const int d = size, m = nPoisson, N = nTimeSteps;
  const bool common = hasCommonComponent();
  double *S = pathMatrix->array;
  double *V = variance->array;
  const double *J = jumpFactors->array;
  for (int i = 0; i < d; ++i) {
    S[i] = spot->array[i];
    // sigma holds initial variances in this model, so no square is taken. The reset is needed
    // because V keeps the end state of the last path.
    V[i] = sigma->array[i];
  }
  for (int k = 1; k <= N; ++k) {
    const double *Jk = J + static_cast<long>(k - 1) * m;
    const double *g = Gshift->array + static_cast<long>(k - 1) * nFactors;
    for (int i = 0; i < d; ++i) {
      const double Jc = Jk[component(i)];
      // The variance becomes V * (1 - kappa * dt) plus the jumps, which are not negative, so it
      // stays at or above 0 as long as kappa * dt is at most 1. With V = 0.04, kappa = 2, dt = 0.1
      // and a jump of 0.01 it goes to 0.042.
      double var_inc = Jc - kappa->array[i] * V[i] * dt;
      // The same jump that raises the variance enters the log-price with weight rhoJ, which ties
      // the two together: a negative weight makes the asset fall when its variance jumps.
      double log_ret = rhoJ->array[i] * Jc + std::sqrt(V[i]) * sqrt_dt * g[i] +
                       (drift->array[i] - V[i] / 2) * dt;
      if (common) {
        log_ret += rhoJ->array[i] * Jk[d];
        var_inc += Jk[d];
      }
      S[k * d + i] = S[(k - 1) * d + i] * std::exp(log_ret);
      // The variance moves last, so the log-return above uses its value at the start of the step.
      V[i] += var_inc;
    }
  }
}

void BNSModel::print() const {
  std::cout << "**** BNSModel Model Characteristics ****" << std::endl;
  print_row(" jump size parameter : ", b);
  print_row(" kappa : ", kappa);
  print_row(" leverage parameter : ", rhoJ);
  JumpModel::print();
}
