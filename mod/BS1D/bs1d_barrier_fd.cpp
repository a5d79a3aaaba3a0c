// Finite-difference set-up shared by the barrier schemes.
#include "mod/BS1D/bs1d_barrier_fd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/finite_difference/lcp_cryer.h"
#include "common/payoff.h"

Bs1dBarrierRows bs1d_barrier_theta_rows(double r, double q, double sigma, double h, double dt,
                                        double theta, bool raise) {
  const double mu = r - q - sigma * sigma / 2, a = sigma * sigma / 2;
  const double a_eff = raise && std::fabs(mu) * h > a ? a + std::fabs(mu) * h / 2 : a;
  const double alpha = a_eff / (h * h), beta = mu / (2 * h);
  Bs1dBarrierRows t;
  t.lo = theta * dt * (beta - alpha);
  t.di = 1 + theta * dt * (r + 2 * alpha);
  t.up = -theta * dt * (alpha + beta);
  t.elo = (1 - theta) * dt * (alpha - beta);
  t.edi = 1 - (1 - theta) * dt * (r + 2 * alpha);
  t.eup = (1 - theta) * dt * (alpha + beta);
  return t;
}

void bs1d_barrier_explicit_part(const Bs1dBarrierRows &t, const std::vector<double> &V, int n,
                                std::vector<double> &b) {
  for (int i = 1; i <= n - 1; i++) b[i - 1] = t.elo * V[i - 1] + t.edi * V[i] + t.eup * V[i + 1];
}

Bs1dBarrierElimination::Bs1dBarrierElimination(const Bs1dBarrierRows &t, int n_)
    : n(n_), dd(n_), y(n_) {
  dd[n - 1] = t.di;
  for (int i = n - 2; i >= 1; i--) dd[i] = t.di - t.up * t.lo / dd[i + 1];
}

void Bs1dBarrierElimination::solve(const Bs1dBarrierRows &t, std::vector<double> &b,
                                   std::vector<double> &V) {
  b[0] -= t.lo * V[0];
  b[n - 2] -= t.up * V[n];
  y[n - 1] = b[n - 2];
  for (int i = n - 2; i >= 1; i--) y[i] = b[i - 1] - t.up * y[i + 1] / dd[i + 1];
  V[1] = y[1] / dd[1];
  for (int i = 2; i <= n - 1; i++) V[i] = (y[i] - t.lo * V[i - 1]) / dd[i];
}

bool bs1d_barrier_psor_step(const Bs1dBarrierRows &t, const std::vector<double> &b,
                            const std::vector<double> &g, std::vector<double> &V, int n,
                            double omega, double eps, bool project, int max_sweeps) {
  int sweeps = 0;
  double err = 0, norm = 0;
  do {
    err = 0;
    norm = 0;
    for (int i = 1; i <= n - 1; i++) {
      const double y = (b[i - 1] - t.lo * V[i - 1] - t.up * V[i + 1]) / t.di;
      double v = V[i] + omega * (y - V[i]);
      if (project) v = std::max(g[i], v);
      err += (i + 1) * std::fabs(v - V[i]);
      norm += std::fabs(v);
      V[i] = v;
    }
    sweeps++;
  } while (err / std::max(1.0, norm) > eps && sweeps < max_sweeps);
  return err / std::max(1.0, norm) > eps;
}

Bs1dBarrierCryer::Bs1dBarrierCryer(int n_, const Bs1dBarrierRows &t, const std::vector<double> &o)
    : n(n_),
      a(n_ - 1, t.lo),
      d(n_ - 1, t.di),
      c(n_ - 1, t.up),
      Ao(n_ - 1),
      q(n_ - 1),
      x(n_ - 1, 0.0),
      z(n_ - 1, 0.0) {
  for (int i = 1; i <= n - 1; i++) {
    double v = t.di * o[i];
    if (i > 1) v += t.lo * o[i - 1];
    if (i < n - 1) v += t.up * o[i + 1];
    Ao[i - 1] = v;
  }
}

int Bs1dBarrierCryer::solve(const Bs1dBarrierRows &t, const std::vector<double> &b,
                            const std::vector<double> &o, std::vector<double> &V, bool first) {
  for (int i = 1; i <= n - 1; i++) q[i - 1] = Ao[i - 1] - b[i - 1];
  q[0] += t.lo * V[0];
  q[n - 2] += t.up * V[n];
  if (AlgCrayer(n, x.data(), first ? 0 : 1, a.data(), d.data(), c.data(), q.data(), z.data()) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  z = x;
  for (int i = 1; i <= n - 1; i++) V[i] = x[i - 1] + o[i];
  return 0;
}

double bs1d_knock_out_limit_value(NumFunc_1 *payoff, bool american, double level, double rebate) {
  if (!american) return rebate;
  return std::max(rebate, payoff->Compute(payoff->Par, level));
}

namespace {

// log(1.05): the relative error a size may leave in the first mode's decay.
constexpr double kDecayTolerance = 0.04879016416943205;
constexpr double kPerScale = 4;
// Above this exponent the knock-out's value is below e^-15 of its payoff's
// scale, which no relative tolerance reads: the rules stop growing there.
constexpr double kMostExponent = 15;

double scale_of(const Bs1dBarrierGridLaw &law) { return law.sigma * std::sqrt(law.tau); }

// Diffusion part of the first mode's decay over tau, sigma^2 pi^2 tau /
// (2 w^2), and its whole exponent (drift and discounting added).
double diffusion_exponent(const Bs1dBarrierGridLaw &law) {
  const double pi = 3.14159265358979323846;
  return std::min(kMostExponent,
                  law.sigma * law.sigma * pi * pi * law.tau / (2 * law.width * law.width));
}

double decay_exponent(const Bs1dBarrierGridLaw &law) {
  const double mu = law.r - law.q - law.sigma * law.sigma / 2;
  const double lambda_tau =
      diffusion_exponent(law) + (mu * mu / (2 * law.sigma * law.sigma) + law.r) * law.tau;
  return std::clamp(lambda_tau, 0.0, kMostExponent);
}

}  // namespace

long long bs1d_barrier_fd_min_intervals(const Bs1dBarrierGridLaw &law) {
  long long least = quorvel_grid_min_intervals(law.width, scale_of(law), kPerScale, 4);
  if (law.two_limits) {
    // The grid's first eigenvalue is low by (pi/J)^2/12 of it; the payoff's
    // projection on that mode costs about as much again, so the eigenvalue
    // is held to half the tolerance.
    const double pi = 3.14159265358979323846;
    const double j =
        std::ceil(pi * std::sqrt(diffusion_exponent(law) / (6 * kDecayTolerance)) - 1e-9);
    least = std::max(least, static_cast<long long>(j));
  }
  return least;
}

long long bs1d_barrier_fd_min_time_steps(const Bs1dBarrierGridLaw &law, double theta) {
  double least = 10;
  if (theta < 1) least = std::max(least, std::ceil(60 * scale_of(law) - 1e-9));
  if (law.decaying) {
    // Per step the theta scheme's log factor is -z + (2 theta - 1) z^2 / 2
    // - (1 - 3 theta + 3 theta^2) z^3 / 3 ..., z = lambda dt: over M steps
    // (2 theta - 1) (lambda tau)^2 / (2 M) and, at theta 1/2,
    // (lambda tau)^3 / (12 M^2).
    const double e = decay_exponent(law);
    least = std::max(least, std::ceil((2 * theta - 1) * e * e / (2 * kDecayTolerance) - 1e-9));
    least = std::max(least, std::ceil(std::sqrt(e * e * e / (12 * kDecayTolerance)) - 1e-9));
  }
  return static_cast<long long>(least);
}

int bs1d_barrier_fd_sizes_check(const char *method, const Bs1dBarrierGridLaw &law, int n_space,
                                int offset, int n_time, double theta) {
  long long least_steps = bs1d_barrier_fd_min_time_steps(law, theta);
  const long long least_space = bs1d_barrier_fd_min_intervals(law) - offset;
  const long long most_space = std::min<long long>(
      quorvel_count_within(QUORVEL_GRID_MAX_WORK, static_cast<double>(least_steps)) - offset,
      INT_MAX - 2);
  if (const int e =
          quorvel_grid_count_check(method, "SpaceStepNumber", n_space, least_space, most_space,
                                   kPerScale, "the law's sigma sqrt(T)", scale_of(law)))
    return e;
  // A decaying knock-out under theta < 1: the grid's stiffest modes, which
  // the jumps at the limits excite, are damped only when the time step is
  // no longer than the space step over sigma (more space steps want as
  // many more time steps; twice the space steps of a run within 1% at 100
  // time steps priced 12% low).
  if (law.decaying && theta < 1) {
    const double per_step = scale_of(law) * (static_cast<double>(n_space) + offset) / law.width;
    least_steps = std::max(least_steps, static_cast<long long>(std::ceil(per_step - 1e-9)));
  }
  char why[200];
  std::snprintf(why, sizeof why,
                "(fewer leave the steps across the payoff's kink, the jump at a limit or the "
                "decay between two limits over 5%% off; more would take over a minute)");
  return quorvel_count_range_check(
      method, "TimeStepNumber", n_time, least_steps,
      std::min<long long>(
          quorvel_count_within(QUORVEL_GRID_MAX_WORK, static_cast<double>(n_space) + offset + 1),
          INT_MAX),
      why);
}

long long bs1d_barrier_tree_min_steps(const Bs1dBarrierGridLaw &law) {
  long long least = 60;
  if (law.two_limits && law.decaying)
    least = std::max(least, bs1d_barrier_fd_min_time_steps(law, 1.0));
  return least;
}

int bs1d_barrier_tree_steps_check(const char *method, const Bs1dBarrierGridLaw &law, int steps) {
  if (!(law.sigma > 0 && law.tau > 0)) return 0;
  return quorvel_count_range_check(
      method, "StepNumber", steps, bs1d_barrier_tree_min_steps(law), INT_MAX - 1,
      "(fewer leave the limit's and the strike's places on the lattice, or between two limits "
      "the knock-out's decay, over 5% off)");
}
