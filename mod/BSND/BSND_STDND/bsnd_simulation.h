// Simulation kit of the N-dimensional Black-Scholes methods: Gaussian and
// Brownian-bridge draws over flat path arrays, the correlated log-normal
// transformation of Brownian values into asset prices, forward steps, the
// transition density, the normalisation of asset vectors by their mean and
// dispersion, and two European reference prices.
//
// A path array of N points of dimension d holds point i at entries i*d to
// i*d + d - 1. Every normal draw is one kova_rand_normal(gen), drawn in the
// order in which the entries are written.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_SIMULATION_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_SIMULATION_H

#include <memory>
#include <vector>

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// ---- Draws (no model state) --------------------------------------------------

// Every entry := sqrt(T) Z: Brownian values at time T.
void Init_Brownian_Bridge(double *values, int N, int d, int gen, double T);
// One backward bridge step from time t + h to time t: w := c w + sqrt(h c) Z
// with c = t/(t + h).
void Compute_Brownian_Bridge(double *values, int d, int N, int gen, double t, double h);
// Antithetic twins: points 2p and 2p + 1 take +Z and -Z of the same draw;
// the last point of an odd N takes its own draws.
void Init_Brownian_Bridge_A(double *values, int N, int d, int gen, double T);
void Compute_Brownian_Bridge_A(double *values, int d, int N, int gen, double t, double h);
// Every entry := s Z (s a standard deviation), and its antithetic twin.
void Compute_Brownian_Paths(double *values, int d, int N, int gen, double s);
void Compute_Brownian_Paths_A(double *values, int d, int N, int gen, double s);
// values[i] := Z for i < n.
void gauss_stock(double *values, int n, int gen);
// exp(-r t).
double Discount(double r, double t);
// Copies n doubles.
void Xcopy(const double *src, double *dst, int n);

// The d assets of an option on their geometric mean: spots S0, continuous
// dividend rates delta, volatilities sigma and the correlation matrix C
// (d x d, row by row).
struct BsndGeometricAssets {
  const KovaVect *S0;
  int d;
  const KovaVect *delta;
  const double *sigma, *C;
};
// Call (kind 1) or put (any other kind) of strike K on the geometric mean of
// the assets, from date t0 to maturity T at the rate r.
double European_call_put_geometric_mean(const BsndGeometricAssets &assets, int kind, double t0,
                                        double T, double K, double r);

// ---- Model state --------------------------------------------------------------

struct KovaMatDeleter {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
using KovaMatPtr = std::unique_ptr<KovaMat, KovaMatDeleter>;

// The covariance factor of one model and what is derived from it, for one
// pricing run. Every Init_BS rebuilds it from its arguments; the storage is
// released by End_BS or when the object goes out of scope.
class BsndSimulation {
 public:
  BsndSimulation() = default;
  BsndSimulation(const BsndSimulation &) = delete;
  BsndSimulation &operator=(const BsndSimulation &) = delete;
  ~BsndSimulation() { End_BS(); }

  // d assets with volatilities sigma, correlation matrix C (d x d row by row,
  // diagonal not read), continuous dividend rates delta and rate r: Sigma :=
  // the lower Cholesky factor L of the covariance. Returns 0,
  // MEMORY_ALLOCATION_FAILURE, or NON_DEFINITE_MATRIX when the covariance is
  // not positive definite (the state is then released).
  int Init_BS(int d, const double *sigma, const double *C, const double *delta, double r);
  void End_BS();
  // Inverse of L and the normalisation of the density for the step dt, used
  // by BS_TD. Needs Init_BS first (else COMPUTATION_FAILED).
  int BS_Transition_Allocation(int d, double dt);
  void BS_Transition_Liberation();

  // dst[i][j] = S0[j] exp((L W[i])[j] - AuxBS[j] t) for N points.
  void Backward_Path(double *dst, const double *W, const double *S0, int N, int d, double t) const;
  void BS_Forward_Path(double *dst, const double *W, const double *S0, int N, int d,
                       double t) const;
  // One point: dst[j] = S0[j] exp((L z)[j] - AuxBS[j] t).
  void BlackScholes_Transformation(double *dst, const double *z, int d, const double *S0,
                                   double t) const;
  // Aux_Stock := sqdt Z, then dst[j] = src[j] exp((L Aux_Stock)[j] - AuxBS[j] dt).
  void BS_Forward_Step(double *dst, const double *src, int d, int gen, double dt, double sqdt);
  // Point start := x0, then points start + 1 .. start + count - 1 by forward
  // steps from the previous point.
  void ForwardPath(double *path, const double *x0, int start, int count, int d, int gen, double dt,
                   double sqdt);
  // Transition density from x to y in time dt (the step given to
  // BS_Transition_Allocation); -1 when a coordinate of y is 0.
  double BS_TD(const double *x, const double *y, int d, double dt);
  // Mean of the assets at horizon t and the inverse of the lower Cholesky
  // factor of their dispersion matrix. Returns 0, or NON_DEFINITE_MATRIX.
  int Compute_Inv_Sqrt_BS_Dispersion(int d, const KovaVect *S0, const KovaVect *delta, double t,
                                     double r);
  // out[i] := Inv_Sqrt_BS_Dispersion (paths[i] - Vector_BS_Mean).
  void NormalisedPaths(const double *paths, double *out, int N, int d);
  // Mean over the assets of the one-asset calls of strike K from t0 to T.
  double European_call_price_average(const KovaVect *S0, int d, const KovaVect *delta, double t0,
                                     double T, double K, double r) const;
  // out := L theta.
  void InitThetasigma(const double *theta, double *out, int d) const;
  // Entry j of every point times exp(thetasigma[j] t).
  static void ThetaDriftedPaths(double *paths, const double *thetasigma, int N, int d, double t);
  // The d x d factor L row by row into out.
  void RMsigma(double *out, int d) const;

  // The state, readable by the methods and their tests.
  const KovaMat *sigma_factor() const { return Sigma.get(); }
  const std::vector<double> &aux_bs() const { return AuxBS; }
  const std::vector<double> &vdsc() const { return VDSC; }
  const std::vector<double> &aux_dbs() const { return AuxDBS; }
  const std::vector<double> &mean() const { return Vector_BS_Mean; }
  const KovaMat *inv_sqrt_dispersion() const { return Inv_Sqrt_BS_Dispersion.get(); }
  double det_inv_sigma() const { return DetInvSigma; }
  double norm_bs_td() const { return Norm_BS_TD; }

 private:
  // (L z)[j] for j < d, lower triangle only.
  double lower(int j, const double *z) const;

  int dim = 0;
  KovaMatPtr Sigma;
  std::vector<double> VDSC, AuxBS, Aux_Stock, Vector_BS_Mean, AuxDBS;
  KovaMatPtr Inv_Sqrt_BS_Dispersion;
  std::vector<double> Aux_BS_TD_1, Aux_BS_TD_2;
  KovaMatPtr InvSigma;
  double DetInvSigma = 1.0;
  double Norm_BS_TD = 0.0;
};

#endif
