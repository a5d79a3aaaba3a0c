// Models without jumps: Black-Scholes, local volatility, Heston and SABR.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_model.h"
#include "common/math/mc_framework/mc_model_util.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_text_io.h"

// Turns the shifted Gaussian draws into asset paths for four models without jumps. Each
// constructor lets its base read the common keys and create the storage, then reads its own
// parameters. Each path() copies the spot into row 0 and fills the later rows in time order,
// reading Gshift and drawing nothing itself, so the draws must be in place before the call.
// Black-Scholes correlates all steps in one matrix product, while the others correlate one row at
// a time into factorWork. Heston and SABR also carry a volatility state in currentVol from step to
// step.
static void print_row(const char *label, const KovaVect *v) {
  std::cout << label << std::flush;
  kova_vect_print_asrow(v);
  std::fflush(stdout);
}

// ---- Black-Scholes ---------------------------------------------------------

BlackScholesModel::BlackScholesModel(const Param &P) : BaseModel(P) {
  // After a failed base construction size and the storage may be unset, so nothing more is read.
  if (P.error() != 0) return;
  P.extract("volatility", sigma, size);
}

BlackScholesModel::~BlackScholesModel() { kova_vect_free(&sigma); }

// Exact log-normal steps; the correlated increments of all steps come from
// one product W = L·G'^T (column k: step k + 1).
void BlackScholesModel::path() {
  const int d = size, N = nTimeSteps;
  double *S = pathMatrix->array;
  for (int i = 0; i < d; ++i) S[i] = spot->array[i];
  // Without assets there is nothing to multiply, and the product is skipped.
  if (d == 0) return;
  kova_mat_dgemm('N', 'T', 1.0, cholCov, Gshift, 0.0, workMat);
  const double *W = workMat->array;
  for (int i = 0; i < d; ++i) {
    const double s = sigma->array[i];
    const double vol = s * sqrt_dt;
    // The -s * s / 2 term offsets the convexity of the exponential, so the mean of the asset grows
    // at r minus the dividend rate. With r = 0.05, no dividend, s = 0.2 and dt = 0.25, mu is 0.03
    // * 0.25 = 0.0075.
    const double mu = (r - divid->array[i] - 0.5 * s * s) * dt;
    // W has one row of N increments per asset, so row i starts at i * N and the inner loop reads
    // it contiguously.
    const double *w = W + static_cast<long>(i) * N;
    for (int k = 0; k < N; ++k) S[(k + 1) * d + i] = S[k * d + i] * std::exp(vol * w[k] + mu);
  }
}

void BlackScholesModel::print() const {
  std::cout << "**** BS Model Characteristics ****" << std::endl;
  print_row(" volatility : ", sigma);
  BaseModel::print();
}

// ---- Local volatility ----------------------------------------------------

DupireModel::DupireModel(const Param &P) : BaseModel(P) {}

double DupireModel::sigma(double, double, double x, int) const { return 0.2 * x; }

// Euler steps on the asset values.
void DupireModel::path() {
  const int d = size, N = nTimeSteps;
  double *S = pathMatrix->array;
  double *y = factorWork->array;
  for (int i = 0; i < d; ++i) S[i] = spot->array[i];
  for (int k = 1; k <= N; ++k) {
    // Row k - 1 of the draws drives the step that ends at row k.
    mc_lower_mult(y, cholCov, Gshift->array + static_cast<long>(k - 1) * nFactors);
    // Euler takes its coefficients at the start of the step, for the time as for the asset value.
    const double t = (k - 1) * dt;
    for (int i = 0; i < d; ++i) {
      const double s = S[(k - 1) * d + i];
      // sigma is already an amount, so it is not multiplied by s again. With s = 100, r minus
      // dividend 0.05, dt = 0.01 and y = 1 the step gives 100.05 + 20 * 0.1 = 102.05.
      S[k * d + i] =
          s * (1.0 + (r - divid->array[i]) * dt) + sigma(t, spot->array[i], s, i) * sqrt_dt * y[i];
    }
  }
}

void DupireModel::print() const {
  std::cout << "**** Local Volatility Model Characteristics ****" << std::endl;
  BaseModel::print();
}

// ---- Heston -------------------------------------------------------------------

HestonModel::HestonModel(const Param &P) : StocVolModel(P) {
  if (P.error() != 0) return;
  if (!P.extract("reverting rate", kappa, size)) return;
  P.extract("long run variance", theta, size);
}

HestonModel::~HestonModel() {
  kova_vect_free(&kappa);
  kova_vect_free(&theta);
}

// Euler steps with full truncation: the coefficients use max(V, 0), the
// variance update adds to the untruncated V.
void HestonModel::path() {
  const int d = size, N = nTimeSteps;
  double *S = pathMatrix->array;
  double *V = currentVol->array;
  double *y = factorWork->array;
  for (int i = 0; i < d; ++i) {
    S[i] = spot->array[i];
    // currentVol still holds the end state of the previous path, so it must be reset here.
    V[i] = initialVol->array[i];
  }
  for (int k = 1; k <= N; ++k) {
    mc_lower_mult(y, cholCov, Gshift->array + static_cast<long>(k - 1) * nFactors);
    for (int i = 0; i < d; ++i) {
      // With V = -0.01, kappa = 2, theta = 0.04 and dt = 0.01, v and the noise are 0 and V moves
      // by 0.0008 to -0.0092: mean reversion alone brings it back.
      const double v = std::max(V[i], 0.0);
      const double sv = std::sqrt(v) * sqrt_dt;
      const double s = S[(k - 1) * d + i];
      S[k * d + i] = s * (1.0 + (r - divid->array[i]) * dt) + s * sv * y[i];
      // V changes only after the asset step, which must see the variance at the start of the step.
      // The noise comes from the second half of y.
      V[i] += kappa->array[i] * (theta->array[i] - v) * dt + volOfVol->array[i] * sv * y[d + i];
    }
  }
}

void HestonModel::print() const {
  std::cout << std::endl << "**** Heston Model Characteristics ****" << std::endl;
  print_row(" initial volatility ", initialVol);
  print_row(" volatility of volatility ", volOfVol);
  print_row(" reverting rate ", kappa);
  print_row(" long run variance ", theta);
  std::cout << " asset vol correlation " << rhoSV << std::endl;
  BaseModel::print();
}

// ---- SABR --------------------------------------------------------------------

SABRModel::SABRModel(const Param &P) : StocVolModel(P) {
  if (P.error() != 0) return;
  P.extract("sabr exponent", beta, size);
}

SABRModel::~SABRModel() { kova_vect_free(&beta); }

// Euler steps; the volatility moves log-normally by Euler as well.
void SABRModel::path() {
  const int d = size, N = nTimeSteps;
  double *S = pathMatrix->array;
  double *sig = currentVol->array;
  double *y = factorWork->array;
  for (int i = 0; i < d; ++i) {
    S[i] = spot->array[i];
    sig[i] = initialVol->array[i];
  }
  for (int k = 1; k <= N; ++k) {
    mc_lower_mult(y, cholCov, Gshift->array + static_cast<long>(k - 1) * nFactors);
    for (int i = 0; i < d; ++i) {
      const double s = S[(k - 1) * d + i];
      // beta sets how the noise scales with the asset: 1 makes it proportional, 0 independent of
      // the level. With s = 100, beta = 0.5 and sig = 2 the amount is 10 * 2 = 20 before sqrt(dt).
      S[k * d + i] = s * (1.0 + (r - divid->array[i]) * dt) +
                     std::pow(s, beta->array[i]) * sig[i] * sqrt_dt * y[i];
      // Updated after the asset for the same reason as in Heston. The factor has mean 1, so the
      // volatility has no drift.
      sig[i] *= 1.0 + volOfVol->array[i] * sqrt_dt * y[d + i];
    }
  }
}

void SABRModel::print() const {
  std::cout << std::endl << "**** SABR Model Characteristics ****" << std::endl;
  print_row(" initial volatility ", initialVol);
  print_row(" volatility of volatility ", volOfVol);
  print_row(" exponent ", beta);
  std::cout << " asset vol correlation " << rhoSV << std::endl;
  BaseModel::print();
}
