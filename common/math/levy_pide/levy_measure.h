// Levy measures of five exponential Levy models of the log-price (Variance
// Gamma, normal inverse Gaussian, two-sided tempered stable, Merton Gaussian
// jumps, Kou double-exponential jumps), each built for one space step dx of
// a uniform log-price grid.
//
// A measure precomputes what the PIDE pricers read: the jump mass of every
// grid cell k, [(k - 0.5) dx, (k + 0.5) dx], for k = kmin..kmax (weights,
// index k - kmin); the intensity and the compensator of the jumps treated as
// jumps; the variance rate handed to the diffusion operator (the small jumps
// inside (-eps, eps) for the infinite-activity measures, the Brownian part
// for Merton and Kou); and the mean and variance rates that size the grid.
// cf is the characteristic function of the martingale log-return.
//
// Bad parameters do not end the process: the constructor writes "Error: "
// and the message on the standard error stream and leaves status at
// COMPUTATION_FAILED (weights absent); callers test status before use. A
// measure is immutable after construction and is not copied.
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_LEVY_MEASURE_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_LEVY_MEASURE_H

#include <limits>
#include <memory>
#include <vector>

#include "kova/kova_complex.h"

class Levy_measure {
 public:
  // Levy density at x (0 inside the small-jump zone).
  virtual double nu(double x) const = 0;
  // Mass of the measure over the part of [a, b] outside the small-jump
  // zone. NIG, TS and Kou require a < b: otherwise they write "Error: " and
  // their message and return NaN.
  virtual double integrated_nu(double a, double b) const = 0;
  // E[exp(i u X_t)] = exp(t psi(u)) at a complex argument u.
  virtual dcomplex cf(double t, const dcomplex &u) const = 0;
  virtual ~Levy_measure() = default;

  Levy_measure(const Levy_measure &) = delete;
  Levy_measure &operator=(const Levy_measure &) = delete;

  double omega = 0.0;           // drift correction: psi(-i) = 0
  double jump_intensity = 0.0;  // lambda: mass over [xlo, xhi] less the small-jump zone
  double jump_drift = 0.0;      // alpha: integral of (e^y - 1) over the same set
  double diff_var = 0.0;        // variance rate handed to the diffusion operator
  double mean_rate = 0.0;       // mean of X_1
  double var_rate = 0.0;        // variance rate of X
  // Size of a typical jump: the jumps' second moment over their first
  // absolute moment (integrals of y^2 and |y| against the measure).
  // Infinite when the first absolute moment diverges (infinitely many
  // small jumps of infinite variation) or there are no jumps: the law's
  // standard deviation is then the only scale of the grid.
  double jump_scale = std::numeric_limits<double>::infinity();
  std::unique_ptr<std::vector<double>> weights;  // cell k at index k - kmin
  int kmin = 0;
  int kmax = 0;
  int status = 0;  // 0, or COMPUTATION_FAILED after a refused parameter

 protected:
  Levy_measure() = default;
  // Writes "Error: " and text on the standard error stream and marks the
  // measure refused.
  void refuse(const char *text);
  // Sets kmin and kmax from their real bounds; refuses a range that is not
  // finite or whose table does not fit the memory budget.
  bool set_range(double klo, double khi);
  // Allocates the zero table for kmin..kmax.
  void alloc_weights();
};

class VG_measure : public Levy_measure {
 public:
  VG_measure(double theta, double sigma, double kappa, double dx);
  double nu(double x) const override;
  double integrated_nu(double a, double b) const override;
  dcomplex cf(double t, const dcomplex &u) const override;

  double dx;
  double theta, sigma, kappa;
  double tilt;   // A = theta/sigma^2
  double decay;  // B = sqrt(theta^2 + 2 sigma^2/kappa)/sigma^2
  double eps;
};

// The jumps below eps = (m - 0.5) dx are replaced by a diffusion of their
// variance. By default m = ceil(1/sqrt(dx) + 0.5), which keeps the jump
// intensity low; small_jump_cells > 0 sets m instead. A knock-out needs a
// narrow zone: near the barrier the diffusion that stands for the small
// jumps misprices by about the zone's width, and the default zone (about
// sqrt(dx)) converges slowly and prices the option high.
class NIG_measure : public Levy_measure {
 public:
  NIG_measure(double theta, double sigma, double kappa, double dx, int small_jump_cells = 0);
  double nu(double x) const override;
  double integrated_nu(double a, double b) const override;
  dcomplex cf(double t, const dcomplex &u) const override;
  // x^2 nu(x) without the small-jump cut (C/B at x = 0).
  double nu_x2(double x) const;

  double dx;
  double theta, sigma, kappa;
  double tilt;   // A = theta/sigma^2
  double decay;  // B = sqrt(theta^2 + sigma^2/kappa)/sigma^2
  double scale;  // C = sqrt(theta^2 + sigma^2/kappa)/(pi sigma sqrt(kappa))
  double eps;
};

// Tempered stable: a side with alpha < 1 (finite variation) keeps every
// jump outside the centre cell as a jump, adds no diffusion, and takes as
// its part of jump_drift the compensator sum_k w_k (e^(k dx) - 1) of its
// cells plus the centre cell's integral of e^y - 1 - y; a side with alpha
// >= 1 replaces its jumps below eps by a diffusion as above.
class TS_measure : public Levy_measure {
 public:
  TS_measure(double alphap, double alpham, double lambdap, double lambdam, double cp, double cm,
             double dx);
  double nu(double x) const override;
  double integrated_nu(double a, double b) const override;
  dcomplex cf(double t, const dcomplex &u) const override;

  double dx;
  double alphap, alpham, lambdap, lambdam, cp, cm;
  double epsp, epsm;

 private:
  dcomplex psi_jumps(const dcomplex &u) const;
};

class Merton_measure : public Levy_measure {
 public:
  Merton_measure(double mu, double delta, double lambda, double sigma, double dx);
  double nu(double x) const override;
  double integrated_nu(double a, double b) const override;
  dcomplex cf(double t, const dcomplex &u) const override;

  double dx;
  double jump_mean;  // mu
  double jump_std;   // delta
  double lambda;
};

class Kou_measure : public Levy_measure {
 public:
  Kou_measure(double lambda, double lambdap, double lambdam, double p, double sigma, double dx);
  double nu(double x) const override;
  double integrated_nu(double a, double b) const override;
  dcomplex cf(double t, const dcomplex &u) const override;

  double dx;
  double lambda, lambdap, lambdam, p;
};

// Function objects of the Romberg integrator.
struct Ref_Levy_measure {
  const Levy_measure &m;
  double operator()(double x) const { return m.nu(x); }
};
struct NIG_nu_x2 {
  const NIG_measure &m;
  double operator()(double x) const { return m.nu_x2(x); }
};
struct Levy_nu_expx {
  const Levy_measure &m;
  double operator()(double x) const;
};

// Romberg integration of f over [a, b]: trapezoid stages extrapolated to a
// zero step over the last five stages, accepted at relative accuracy 1e-8.
// A non-finite stage or no convergence within the stage cap writes "Error: "
// and "Too many steps in routine qromb" (or the non-finite value notice) and
// returns NaN.
template <class F>
double qromb(const F &f, double a, double b);

#endif
