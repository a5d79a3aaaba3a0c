// Monte Carlo of two assets whose instantaneous covariance X is a 2 x 2
// Wishart process with alpha degrees of freedom, drift matrix b and
// volatility matrix Q:
//   dX = (alpha Q^T Q + b X + X b^T) dt + sqrt(X) dW Q + Q^T dW^T sqrt(X),
//   d log S_i = (r - q_i - X_ii/2) dt + (sqrt(X) dZ)_i,
// X(0) = X0, Z independent of W. Matrices are stored row by row.
//
// Two path schemes move (X, S) over one step, and one driver averages a
// payoff of the prices and of the integrated correlation of X over the paths:
// - operator splitting (exact or second-order weak elementary steps) on the
//   state Y = Q^-T X Q^-1, a Wishart process of volatility I;
// - random-order splitting of a Gaussian factor with floor(alpha) rows for X
//   and log-Euler steps of the prices with X frozen.
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_WISHART_MC_H
#define QUORVEL_COMMON_MATH_MC_PATHS_WISHART_MC_H

#include <functional>

// The model's inputs as the schemes use them (rates as continuous rates).
struct WishartModel {
  double S0[2] = {0, 0};
  double r = 0;
  double q[2] = {0, 0};
  double alpha = 0;
  double b[4] = {0, 0, 0, 0};
  double X0[4] = {0, 0, 0, 0};
  double Q[4] = {0, 0, 0, 0};
};

// One step of (state, S) and the covariance X a state stands for.
class WishartPathScheme {
 public:
  virtual ~WishartPathScheme() = default;
  // The state at time 0.
  virtual void start(double state[4]) const = 0;
  // One time step of the state and of the two prices.
  virtual void step(double state[4], double S[2]) const = 0;
  // The covariance X of the log-prices held by a state.
  virtual void covariance(const double state[4], double X[4]) const = 0;
};

// Keys of the elementary steps of the splitting scheme.
enum WishartSplittingStep { WISHART_EXACT_STEP = 1, WISHART_WEAK_STEP = 2 };

// Threshold of the weak elementary step for the degree nu over the step h:
// 0 when nu >= 1, else (sqrt((1 - nu) h/2) + sqrt(3h))^2 + (1 - nu) h/2.
double wishart_weak_threshold(double nu, double h);

// Non-central chi-square of nu > 0 degrees of freedom and non-centrality
// lambda >= 0: (sqrt(lambda) + G)^2 + 2 Gamma((nu - 1)/2) when nu > 1, else
// the Poisson mixture 2 Gamma(nu/2 + P), P Poisson of mean lambda/2.
double wishart_ncchi2(double nu, double lambda, int gen);

// The splitting scheme on Y = Q^-T X Q^-1, which solves
// dY = (alpha I + B Y + Y B^T) dt + sqrt(Y) dW + dW^T sqrt(Y) with
// B = Q^-T b Q^T: per step a half step of the prices with Y frozen, a drift
// half step Y = E Y E^T (E = exp(B h/2)), an elementary Wishart step along
// each coordinate, a second drift half step, the prices' drift over the step
// on the trapezoidal integral of X = Q^T Y Q, and a second half step of the
// prices.
class WishartSplittingScheme : public WishartPathScheme {
 public:
  // Fixes the run's quantities for M steps over T. Returns 0, or
  // UNTREATED_CASE with a message when alpha < 1 (no Wishart process) or Q is
  // singular (X0 has no counterpart Y0).
  int setup(const WishartModel &m, double T, long M, int step_kind, int gen);
  void start(double state[4]) const override;
  void step(double state[4], double S[2]) const override;
  void covariance(const double state[4], double X[4]) const override;

  // One elementary Wishart step of the symmetric Y along coordinate j (0 or
  // 1) over the time h.
  void elementary_step(int j, double Y[4]) const;
  // Half step of the prices over tau with Y frozen: S_i *= exp(x_i) with
  // x = Q^T sqrt(Y) G sqrt(tau).
  void price_half_step(double S[2], const double Y[4], double tau) const;

  double h = 0, psi = 0;
  double alpha = 0;
  double mu[2] = {0, 0};   // log-price drifts r - q_i
  double E[4] = {};        // exp(psi B)
  double Q[4] = {};        // Q
  double QT[4] = {};       // Q^T
  double Y0[4] = {};       // Q^-T X0 Q^-1
  double K2_alpha = 0;     // weak-step threshold of the degree alpha
  double K2_alpha_m1 = 0;  // and of the degree alpha - 1
  int step_kind = WISHART_WEAK_STEP;
  int gen = 0;
};

// The factor scheme: X = W^T W with W an n x 2 Gaussian factor,
// n = floor(alpha), whose rows move as exact Ornstein-Uhlenbeck steps
// W' = W E + G R over half steps (E = exp(b^T h/2), R^T R the covariance of
// the half step), the constant (alpha - n) h Q^T Q added between the two half
// steps; the log-prices move by one Euler step with X frozen, before or after
// the covariance step as a uniform draw decides.
class WishartFactorScheme : public WishartPathScheme {
 public:
  // Fixes the run's quantities for M steps over T. Returns 0, UNTREATED_CASE
  // with a message when alpha < 2 (the factor holds the two rows of sqrt(X))
  // or alpha >= 1e6, or MEMORY_ALLOCATION_FAILURE.
  int setup(const WishartModel &m, double T, long M, int gen);
  void start(double state[4]) const override;
  void step(double state[4], double S[2]) const override;
  void covariance(const double state[4], double X[4]) const override;

  double h = 0;
  int n = 0;
  double E[4] = {}, R[4] = {}, F[4] = {};
  double X0[4] = {};
  double r = 0, q[2] = {0, 0};
  int gen = 0;
};

// Runs N paths of M steps of the scheme over T and averages
// payoff(S_T, A_T) exp(-r T), A being the sum over the steps of
// h X12 / sqrt(X11 X22), the correlation of the covariance at the end of each
// step. The generator gen is initialised first. out receives Price, Error
// Price, Inf Price and Sup Price at the confidence c. Returns 0 or an error
// index.
int wishart_mc(const WishartPathScheme &scheme, double r, double T, long N, long M, int gen,
               double c, const double S0[2],
               const std::function<double(const double *S, double A)> &payoff, double out[4]);

#endif
