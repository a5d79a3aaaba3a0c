// Simulation kit of the N-dimensional Black-Scholes methods.
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

#include <cmath>
#include <new>

#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

// ---- Draws -------------------------------------------------------------------

void Init_Brownian_Bridge(double *values, int N, int d, int gen, double T) {
  // The value at T has standard deviation sqrt(T). N and d change places in the inner call,
  // following the parameter order of Compute_Brownian_Paths.
  Compute_Brownian_Paths(values, d, N, gen, std::sqrt(T));
}

void Compute_Brownian_Bridge(double *values, int d, int N, int gen, double t, double h) {
  const double c = t / (t + h), s = std::sqrt(h * c);
  const long n = static_cast<long>(N) * d;
  for (long k = 0; k < n; k++) values[k] = c * values[k] + s * kova_rand_normal(gen);
}

namespace {

// Antithetic pairs of points: point 2p entry j := f(w, +Z), point 2p + 1
// entry j := f(w, -Z), one draw per coordinate and pair; an odd last point
// takes its own draws.
template <class F>
void antithetic(double *values, int d, int N, int gen, F f) {
  // With N = 5 there are 2 pairs, points 0 to 3, and point 4 is handled by the odd branch.
  const int pairs = N / 2;
  for (int p = 0; p < pairs; p++) {
    double *a = values + static_cast<long>(2 * p) * d;
    double *b = a + d;
    for (int j = 0; j < d; j++) {
      // Drawn once and used with both signs; a second call for b would break the pairing and
      // change the sequence of the generator.
      const double z = kova_rand_normal(gen);
      a[j] = f(a[j], z);
      b[j] = f(b[j], -z);
    }
  }
  if (N % 2 == 1) {
    double *a = values + static_cast<long>(N - 1) * d;
    for (int j = 0; j < d; j++) a[j] = f(a[j], kova_rand_normal(gen));
  }
}

}  // namespace

void Init_Brownian_Bridge_A(double *values, int N, int d, int gen, double T) {
  Compute_Brownian_Paths_A(values, d, N, gen, std::sqrt(T));
}

// If a pair holds w and -w, then c(-w) + s(-z) = -(c w + s z), so the mirror symmetry survives
// each step back. That requires paths started by Init_Brownian_Bridge_A with the same N and d.
void Compute_Brownian_Bridge_A(double *values, int d, int N, int gen, double t, double h) {
  const double c = t / (t + h), s = std::sqrt(h * c);
  antithetic(values, d, N, gen, [c, s](double w, double z) { return c * w + s * z; });
}

// s is a standard deviation, not a variance. Earlier contents of values are overwritten, so this
// starts paths and does not extend them.
void Compute_Brownian_Paths(double *values, int d, int N, int gen, double s) {
  const long n = static_cast<long>(N) * d;
  for (long k = 0; k < n; k++) values[k] = s * kova_rand_normal(gen);
}

// The lambda ignores the old value, so the result does not depend on what values held before.
void Compute_Brownian_Paths_A(double *values, int d, int N, int gen, double s) {
  antithetic(values, d, N, gen, [s](double, double z) { return s * z; });
}

void gauss_stock(double *values, int n, int gen) {
  for (int i = 0; i < n; i++) values[i] = kova_rand_normal(gen);
}

double Discount(double r, double t) { return std::exp(-r * t); }

void Xcopy(const double *src, double *dst, int n) {
  for (int i = 0; i < n; i++) dst[i] = src[i];
}

// The geometric mean of log-normal prices is itself log-normal, so a one-asset formula prices it.
// kind 1 is the call and any other value the put. T must exceed t0 and the volatility of the mean
// must be positive, because both enter the divisor v.
double European_call_put_geometric_mean(const BsndGeometricAssets &assets, int kind, double t0,
                                        double T, double K, double r) {
  const KovaVect *S0 = assets.S0, *delta = assets.delta;
  const int d = assets.d;
  const double *sigma = assets.sigma, *C = assets.C;
  double prod = 1.0, dsum = 0.0, s2 = 0.0, cov = 0.0;
  for (int i = 0; i < d; i++) {
    prod *= S0->array[i];
    dsum += delta->array[i];
    s2 += sigma[i] * sigma[i];
    // Takes 1 on the diagonal without reading C there. Two assets with volatility 0.2 and
    // correlation 0.5 give cov = 0.04 + 0.04 + 2 * 0.02 = 0.12, so sG = sqrt(0.12) / 2, about
    // 0.173.
    for (int j = 0; j < d; j++) cov += sigma[i] * (i == j ? 1.0 : C[i * d + j]) * sigma[j];
  }
  const double G0 = std::pow(prod, 1.0 / d);
  const double dbar = dsum / d, s2bar = s2 / d, sG = std::sqrt(cov) / d;
  // The drift subtracts the average of the single variances, not the variance of the mean; the two
  // differ unless the assets move as one.
  const double a = r - dbar - s2bar / 2.0, tau = T - t0;
  // The log of the geometric mean at maturity has mean log(G0) + a tau and
  // variance v^2: its expectation carries the convexity term v^2/2, and
  // Black's formula applies to that forward.
  const double v = sG * std::sqrt(tau);
  const double d1 = (std::log(G0 / K) + (sG * sG + a) * tau) / v, d2 = d1 - v;
  // F already contains the discount factor, through the -r in the exponent, so only the strike is
  // discounted below. Call minus put is then F - K exp(-r tau).
  const double F = G0 * std::exp((a + 0.5 * sG * sG - r) * tau);
  if (kind == 1) return F * cdf_nor(d1) - K * std::exp(-r * tau) * cdf_nor(d2);
  return K * std::exp(-r * tau) * cdf_nor(-d2) - F * cdf_nor(-d1);
}

// ---- Model state ---------------------------------------------------------------

int BsndSimulation::Init_BS(int d, const double *sigma, const double *C, const double *delta,
                            double r) {
  // Starts from an empty state, so the object can be set up again for another model. Each failure
  // below also ends in End_BS, which leaves dim at 0 and no half-built matrices.
  End_BS();
  try {
    Sigma.reset(kova_mat_create_from_zero(d, d));
    Inv_Sqrt_BS_Dispersion.reset(kova_mat_create_from_zero(d, d));
    if (Sigma == nullptr || Inv_Sqrt_BS_Dispersion == nullptr) {
      End_BS();
      return MEMORY_ALLOCATION_FAILURE;
    }
    // Sigma first receives the covariance of the log prices per unit of time; the factorisation
    // then replaces it by its lower factor L. From there on every method reads L, not the
    // covariance.
    for (int i = 0; i < d; i++)
      for (int j = 0; j < d; j++)
        kova_mat_set(Sigma.get(), i, j,
                     i == j ? sigma[i] * sigma[i] : sigma[i] * sigma[j] * C[i * d + j]);
    if (d > 0 && kova_mat_chol(Sigma.get()) != 0) {
      End_BS();
      return NON_DEFINITE_MATRIX;
    }
    // Keep the strict upper triangle at zero whatever the factorisation left.
    for (int i = 0; i < d; i++)
      for (int j = i + 1; j < d; j++) kova_mat_set(Sigma.get(), i, j, 0.0);
    // Set after the factorisation has succeeded; the methods that test d against dim rely on this.
    dim = d;
    VDSC.assign(d, 0.0);
    AuxBS.assign(d, 0.0);
    Aux_Stock.assign(d, 0.0);
    Vector_BS_Mean.assign(d, 0.0);
    AuxDBS.assign(static_cast<size_t>(d) * d, 0.0);
    for (int i = 0; i < d; i++) {
      double v = 0.0;
      for (int k = 0; k <= i; k++)
        v += kova_mat_get(Sigma.get(), i, k) * kova_mat_get(Sigma.get(), i, k);
      // The squares of row i of L add up to sigma_i^2, so this is half the variance rate.
      VDSC[i] = 0.5 * v;
      // The log drift with its sign reversed, hence subtracted wherever it is applied to prices.
      // Volatility 0.2, r = 0.05 and delta = 0.02 give 0.02 - 0.05 + 0.02 = -0.01, a log growth of
      // 0.01 a year.
      AuxBS[i] = VDSC[i] - r + delta[i];
      for (int j = 0; j < d; j++) {
        double c = 0.0;
        for (int k = 0; k < d; k++)
          c += kova_mat_get(Sigma.get(), i, k) * kova_mat_get(Sigma.get(), j, k);
        AuxDBS[static_cast<size_t>(i) * d + j] = 0.5 * c;
      }
    }
  } catch (const std::bad_alloc &) {
    End_BS();
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

// Releases the transition data too, because it derives from Sigma: after a new Init_BS,
// BS_Transition_Allocation must be called again before BS_TD.
void BsndSimulation::End_BS() {
  Sigma.reset();
  Inv_Sqrt_BS_Dispersion.reset();
  VDSC.clear();
  AuxBS.clear();
  Aux_Stock.clear();
  Vector_BS_Mean.clear();
  AuxDBS.clear();
  BS_Transition_Liberation();
  dim = 0;
}

// Prepares BS_TD and needs a successful Init_BS with the same d. The step dt goes into Norm_BS_TD,
// so another step length needs a new call.
int BsndSimulation::BS_Transition_Allocation(int d, double dt) {
  if (Sigma == nullptr || d != dim) {
    Fprintf(0, "The simulation's covariance is not set up for %d assets (it has %d)\n", d, dim);
    return COMPUTATION_FAILED;
  }
  try {
    Aux_BS_TD_1.assign(d, 0.0);
    Aux_BS_TD_2.assign(d, 0.0);
  } catch (const std::bad_alloc &) {
    return MEMORY_ALLOCATION_FAILURE;
  }
  InvSigma.reset(kova_mat_create_from_zero(d, d));
  if (InvSigma == nullptr) return MEMORY_ALLOCATION_FAILURE;
  if (d > 0) kova_mat_lower_inverse(InvSigma.get(), Sigma.get());
  // The determinant of a triangular matrix is the product of its diagonal, here one over the
  // square root of the determinant of the covariance.
  DetInvSigma = 1.0;
  for (int i = 0; i < d; i++) DetInvSigma *= kova_mat_get(InvSigma.get(), i, i);
  // The Gaussian factor (2 pi dt)^(-d/2), computed through the logarithm; dt must be positive.
  Norm_BS_TD = std::exp(std::log(dt * 6.283185307179586) * (-d * 0.5));
  return 0;
}

void BsndSimulation::BS_Transition_Liberation() {
  Aux_BS_TD_1.clear();
  Aux_BS_TD_2.clear();
  InvSigma.reset();
}

// Entry j of L z. It stops at k = j because L is zero above the diagonal. Rows are dim entries
// long whatever d the caller was given, so the path methods must be called with d equal to dim.
double BsndSimulation::lower(int j, const double *z) const {
  const double *row = Sigma->array + static_cast<long>(j) * dim;
  double s = 0.0;
  for (int k = 0; k <= j; k++) s += row[k] * z[k];
  return s;
}

// All N points belong to the same time t and start from the same spots; W holds their Brownian
// values at t, one row of d entries per point.
void BsndSimulation::Backward_Path(double *dst, const double *W, const double *S0, int N, int d,
                                   double t) const {
  for (int i = 0; i < N; i++)
    BlackScholes_Transformation(dst + static_cast<long>(i) * d, W + static_cast<long>(i) * d, d, S0,
                                t);
}

void BsndSimulation::BS_Forward_Path(double *dst, const double *W, const double *S0, int N, int d,
                                     double t) const {
  Backward_Path(dst, W, S0, N, d, t);
}

// z is a Brownian value at time t, with variance t per entry, not a standard normal vector. dst
// may be S0 itself, but not z: entry j reads z[0 .. j] after the earlier entries of dst have been
// written.
void BsndSimulation::BlackScholes_Transformation(double *dst, const double *z, int d,
                                                 const double *S0, double t) const {
  for (int j = 0; j < d; j++) dst[j] = S0[j] * std::exp(lower(j, z) - AuxBS[j] * t);
}

// The d draws are all made before the first price is written, because asset j mixes draws 0 to j.
// src and dst may be the same array. sqdt must be the square root of dt. The draws sit in the
// member Aux_Stock, so an object cannot serve two simulations at once.
void BsndSimulation::BS_Forward_Step(double *dst, const double *src, int d, int gen, double dt,
                                     double sqdt) {
  for (int k = 0; k < d; k++) Aux_Stock[k] = sqdt * kova_rand_normal(gen);
  for (int j = 0; j < d; j++)
    dst[j] = src[j] * std::exp(lower(j, Aux_Stock.data()) - AuxBS[j] * dt);
}

// count includes the starting point: start = 2 and count = 3 write x0 at point 2, then simulate
// points 3 and 4. Each step reads the point before it, so the order is fixed.
void BsndSimulation::ForwardPath(double *path, const double *x0, int start, int count, int d,
                                 int gen, double dt, double sqdt) {
  Xcopy(x0, path + static_cast<long>(start) * d, d);
  for (int i = start + 1; i < start + count; i++)
    BS_Forward_Step(path + static_cast<long>(i) * d, path + static_cast<long>(i - 1) * d, d, gen,
                    dt, sqdt);
}

// Density of moving from prices x to prices y in time dt. The log returns, freed of their drift,
// are multiplied by the inverse of L to become independent, and their squares give the exponent.
// Dividing by the product of y turns the density of log prices into one of prices. dt must be the
// value given to BS_Transition_Allocation.
double BsndSimulation::BS_TD(const double *x, const double *y, int d, double dt) {
  double P = 1.0;
  for (int j = 0; j < d; j++) {
    Aux_BS_TD_1[j] = std::log(y[j] / x[j]) + AuxBS[j] * dt;
    P *= y[j];
  }
  // A zero product has no density and would divide by 0; -1 cannot be mistaken for a density, and
  // callers must test for it.
  if (P == 0.0) return -1.0;
  double q = 0.0;
  for (int j = 0; j < d; j++) {
    const double *row = InvSigma->array + static_cast<long>(j) * d;
    double v = 0.0;
    for (int k = 0; k <= j; k++) v += row[k] * Aux_BS_TD_1[k];
    Aux_BS_TD_2[j] = v;
    q += v * v;
  }
  return Norm_BS_TD * DetInvSigma * std::exp(q / (dt * -2.0)) / P;
}

int BsndSimulation::Compute_Inv_Sqrt_BS_Dispersion(int d, const KovaVect *S0, const KovaVect *delta,
                                                   double t, double r) {
  if (Sigma == nullptr || d != dim) {
    Fprintf(0, "The simulation's covariance is not set up for %d assets (it has %d)\n", d, dim);
    return COMPUTATION_FAILED;
  }
  const double *s = S0->array, *q = delta->array;
  // The expected prices at t, growing at r - q. NormalisedPaths subtracts them, so they must
  // belong to the same date as its paths.
  for (int i = 0; i < d; i++) Vector_BS_Mean[i] = s[i] * std::exp(-(q[i] - r) * t);
  // Work matrices that free themselves on every return; the member matrix is replaced at the very
  // end, so a failure before that leaves its earlier contents.
  KovaMatPtr D(kova_mat_create_from_zero(d, d)), inv(kova_mat_create_from_zero(d, d));
  if (D == nullptr || inv == nullptr) return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++)
      kova_mat_set(D.get(), i, j,
                   s[i] * s[j] * std::exp(-(q[i] + q[j] - 2.0 * r) * t) *
                       std::expm1(AuxDBS[static_cast<size_t>(i) * d + j] * t));
  if (d > 0 && kova_mat_chol(D.get()) != 0) return NON_DEFINITE_MATRIX;
  for (int i = 0; i < d; i++)
    for (int j = i + 1; j < d; j++) kova_mat_set(D.get(), i, j, 0.0);
  if (d > 0) kova_mat_lower_inverse(inv.get(), D.get());
  kova_mat_clone(Inv_Sqrt_BS_Dispersion.get(), inv.get());
  return 0;
}

// Compute_Inv_Sqrt_BS_Dispersion must have run for the date of these paths. Each point is centred
// into Aux_Stock before any output is written, so out may be the same array as paths.
void BsndSimulation::NormalisedPaths(const double *paths, double *out, int N, int d) {
  const KovaMat *M = Inv_Sqrt_BS_Dispersion.get();
  for (int i = 0; i < N; i++) {
    const double *p = paths + static_cast<long>(i) * d;
    for (int j = 0; j < d; j++) Aux_Stock[j] = p[j] - Vector_BS_Mean[j];
    double *o = out + static_cast<long>(i) * d;
    for (int j = 0; j < d; j++) {
      double v = 0.0;
      for (int k = 0; k <= j; k++) v += kova_mat_get(M, j, k) * Aux_Stock[k];
      o[j] = v;
    }
  }
}

// The mean of d one-asset calls with the same strike, not a call on the average price;
// correlations play no part. Since 2 VDSC is the variance rate, s is volatility times sqrt(tau):
// 0.2 and tau = 0.25 give s = 0.1, and s^2 / (2 tau) = 0.02 is half the variance rate. tau, K and
// the volatilities must be positive.
double BsndSimulation::European_call_price_average(const KovaVect *S0, int d, const KovaVect *delta,
                                                   double t0, double T, double K, double r) const {
  const double tau = T - t0;
  double sum = 0.0;
  for (int i = 0; i < d; i++) {
    const double S = S0->array[i], q = delta->array[i];
    const double s = std::sqrt(2.0 * VDSC[i] * tau);
    const double d1 = (std::log(S / K) + (r - q + s * s / (2.0 * tau)) * tau) / s;
    sum += S * std::exp(-q * tau) * cdf_nor(d1) - K * std::exp(-r * tau) * cdf_nor(d1 - s);
  }
  return sum / d;
}

// Turns a drift of the Brownian motion into the drift it causes in each log price per unit of
// time, the form ThetaDriftedPaths expects.
void BsndSimulation::InitThetasigma(const double *theta, double *out, int d) const {
  for (int j = 0; j < d; j++) out[j] = lower(j, theta);
}

// Shifting the Brownian value by theta t multiplies price j by exp((L theta)_j t), so existing
// prices at time t can be moved without new draws. The change is made in place, and a second call
// would apply the drift twice.
void BsndSimulation::ThetaDriftedPaths(double *paths, const double *thetasigma, int N, int d,
                                       double t) {
  for (int i = 0; i < N; i++)
    for (int j = 0; j < d; j++) paths[static_cast<long>(i) * d + j] *= std::exp(thetasigma[j] * t);
}

// Copies the factor L row by row, zeros above the diagonal included, and not the covariance. out
// needs d * d entries.
void BsndSimulation::RMsigma(double *out, int d) const {
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++) out[i * d + j] = kova_mat_get(Sigma.get(), i, j);
}
