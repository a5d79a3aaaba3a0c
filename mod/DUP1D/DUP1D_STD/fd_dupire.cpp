// "FD_Dupire": Crank-Nicolson for the backward pricing equation in
// x = log S on a grid that concentrates its nodes near log K. The sweep
// time tau runs from the payoff (tau = 0) to the pricing date (tau = T);
// the surface is read at the time elapsed since the pricing date, T - tau,
// as the Monte Carlo methods read it.
#include <cmath>
#include <cstdio>
#include <utility>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"

namespace {

enum Param { SPACE_STEP_NUMBER = 0, TIME_STEP_NUMBER, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Space StepNumber", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_int_var("Time StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "Space StepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "Time StepNumber");

// The fewest time steps, and the grid cells per standard deviation of the
// log-spot at the spot, that hold a vanilla price within 5 % (the error
// follows the cell in units of sigma sqrt(T) from maturities of 0.04 to 3).
constexpr long long kLeastTimeSteps = 5;
constexpr double kSpaceStepsPerSd = 4.0;

// The tridiagonal operator of one time level on the interior nodes
// k = 1 .. N - 1 (index k; entries 0 and N unused): sub multiplies u_(k-1),
// sup multiplies u_(k+1).
struct Operator {
  std::vector<double> sub, diag, sup;
  explicit Operator(int N) : sub(N + 1), diag(N + 1), sup(N + 1) {}
};

// The discrete form of -sigma^2/2 u_xx - (r - q - sigma^2/2) u_x + r u at
// the surface time t, u_x the mean of the forward and backward differences.
void buildOperator(Operator *op, double t, int N, int type, const std::vector<double> &x, double q,
                   double r) {
  for (int k = 1; k < N; k++) {
    const double hm = x[k] - x[k - 1], hp = x[k + 1] - x[k];
    const double s = quorvel_local_vol(type, t, std::exp(x[k]));
    const double s2 = s * s, a = (q - r + 0.5 * s2) / 2.0;
    op->sub[k] = -a / hm - s2 / (hm * (hm + hp));
    op->diag[k] = a * (1.0 / hm - 1.0 / hp) + s2 * (1.0 / hm + 1.0 / hp) / (hm + hp) + r;
    op->sup[k] = a / hp - s2 / (hp * (hm + hp));
  }
}

// Linear interpolation of u on the grid at z (extrapolation from the last
// cell right of the grid); z must not lie left of x_0.
double interpolate(const std::vector<double> &x, const std::vector<double> &u, double z) {
  const int N = static_cast<int>(x.size()) - 1;
  int i = 1;
  while (i < N && !(x[i] > z)) i++;
  return u[i] - (u[i] - u[i - 1]) * (x[i] - z) / (x[i] - x[i - 1]);
}

}  // namespace

std::vector<double> dupire_fd_grid(double K, int N) {
  const double L = std::log(10.0 * K), h = 2.0 * L / N, lk = std::log(K);
  // The stretching map of the uniform grid y_k = k h - L; infinite at the
  // right end y_N = L.
  auto phi = [&](int k) -> double {
    if (k >= N) return INFINITY;
    const double y = k * h - L;
    return lk + 0.5 * std::log((L + y) / (L - y));
  };
  std::vector<double> x(N + 1);
  int j = 1;
  double U = phi(1);
  while (j < N && U <= -L) U = phi(++j);
  if (j >= N) U = L;  // no image inside: the grid is uniform
  for (int k = 0; k < j; k++) x[k] = -L + k * (L + U) / j;
  while (j < N && U < L) {
    x[j] = U;
    j++;
    if (j < N) U = phi(j);
  }
  for (int m = 0; j + m <= N; m++) x[j + m] = x[j - 1] + (m + 1) * (L - x[j - 1]) / (N - j + 1);
  return x;
}

int dupire_fd(const Dup1dInputs &in, int N, int M, double *price, double *delta) {
  const double K = in.K, T = in.T, r = in.r, q = in.q;
  if (N < 3 || M < 1) {
    Fprintf(0, "FD_Dupire needs at least 3 space steps and 1 time step\n");
    return UNTREATED_CASE;
  }
  // Each time step evaluates the local volatility at every node and solves
  // the tridiagonal system: a node update's work a node. Crank-Nicolson's
  // first steps after the payoff's kink leave over 5 % of the call with
  // fewer than 5 steps, at short and long maturities alike.
  if (int err =
          quorvel_grid_steps_check("FD_Dupire", "Time StepNumber", M, kLeastTimeSteps, N + 1.0))
    return err;
  if (!(K > 0.1)) {
    Fprintf(0, "FD_Dupire needs a strike above 0.1\n");
    return UNTREATED_CASE;
  }
  const double L = std::log(10.0 * K);
  const double z = std::log(in.S0), dz = 0.00001;
  if (!(z - dz >= -L)) {
    Fprintf(0, "FD_Dupire: the spot lies left of the grid (at or below 1/(10 K))\n");
    return UNTREATED_CASE;
  }
  // The grid spans log S in [-L, L] with L = log(10 K): the log-spot's mean
  // at maturity, log S0 + (r - q - sigma^2/2) T, one standard deviation
  // sigma sqrt(T) around it (sigma the local volatility at the spot), must
  // lie inside, or the boundary values take over the price (a maturity of
  // 1e6 priced the put at -0.49).
  {
    const double sigma = quorvel_local_vol(in.type, 0.0, in.S0);
    const double mean = z + (r - q - 0.5 * sigma * sigma) * T, spread = sigma * std::sqrt(T);
    if (!(std::fabs(mean) + spread <= L)) {
      Fprintf(0,
              "FD_Dupire: at the maturity %g the log-spot's mean %g and spread %g leave the grid "
              "[-%g, %g] (log of 10 times the strike): shorten the maturity or bring the rates "
              "toward 0\n",
              T, mean, spread, L, L);
      return UNTREATED_CASE;
    }
  }
  // The cells at the spot, 2 cosh^2(log(S0/K)) / N wide (the stretching
  // puts 2/N at the strike), within a quarter of the log-spot's standard deviation
  // sigma sqrt(T) over the maturity (sigma the local volatility at the spot):
  // the put, the smaller value at positive rates, needs a quarter where the
  // call holds 5 % with half (16 cells over 3 years leave the put 17 % low).
  {
    const double sd = quorvel_local_vol(in.type, 0.0, in.S0) * std::sqrt(T);
    const double c = std::cosh(z - std::log(K));
    const long long least = quorvel_grid_min_intervals(2.0 * c * c, sd, kSpaceStepsPerSd, 3);
    if (int err = quorvel_grid_count_check(
            "FD_Dupire", "Space StepNumber", N, least,
            quorvel_count_within(QUORVEL_GRID_MAX_WORK, static_cast<double>(M)) - 1,
            kSpaceStepsPerSd, "the log-spot's standard deviation over the maturity", sd))
      return err;
  }
  return quorvel_guard([&] {
    quorvel_reserve(quorvel_bytes(11LL * (N + 1LL), sizeof(double)));
    const std::vector<double> x = dupire_fd_grid(K, N);
    std::vector<double> u(N + 1), rhs(N + 1), b(N + 1);
    for (int i = 1; i < N; i++) {
      const double s = std::exp(x[i]);
      u[i] = in.call ? std::fmax(s - K, 0.0) : std::fmax(K - s, 0.0);
    }
    u[0] = in.call ? 0.0 : K;
    u[N] = in.call ? 9.0 * K : 0.0;
    // Boundary values carried by the equations of nodes 1 (put) and N - 1
    // (call).
    auto g = [&](double t) {
      return in.call ? std::exp(L) * std::exp(-q * t) - K * std::exp(-r * t)
                     : K * std::exp(-r * t) - std::exp(-L) * std::exp(-q * t);
    };
    const double dt = T / M, hdt = 0.5 * dt;
    Operator old_op(N), new_op(N);
    buildOperator(&old_op, T, N, in.type, x, q, r);
    for (int j = 1; j <= M; j++) {
      const double t = j * dt, t_old = (j - 1) * dt;
      buildOperator(&new_op, T - t, N, in.type, x, q, r);
      for (int k = 1; k < N; k++) {
        rhs[k] = (1.0 - hdt * old_op.diag[k]) * u[k];
        if (k > 1) rhs[k] -= hdt * old_op.sub[k] * u[k - 1];
        if (k < N - 1) rhs[k] -= hdt * old_op.sup[k] * u[k + 1];
      }
      if (in.call)
        rhs[N - 1] -= hdt * (new_op.sup[N - 1] * g(t) + old_op.sup[N - 1] * g(t_old));
      else
        rhs[1] -= hdt * (new_op.sub[1] * g(t) + old_op.sub[1] * g(t_old));
      // (I + dt/2 A) u = rhs, eliminated from the last row upward and then
      // solved from the first row down.
      b[N - 1] = 1.0 + hdt * new_op.diag[N - 1];
      for (int k = N - 2; k >= 1; k--) {
        const double m = hdt * new_op.sup[k] / b[k + 1];
        b[k] = 1.0 + hdt * new_op.diag[k] - m * hdt * new_op.sub[k + 1];
        rhs[k] -= m * rhs[k + 1];
      }
      u[1] = rhs[1] / b[1];
      for (int k = 2; k < N; k++) u[k] = (rhs[k] - hdt * new_op.sub[k] * u[k - 1]) / b[k];
      if (in.call) {
        u[0] = 0.0;
        u[N] = std::exp(-q * t) * std::exp(L) - K * std::exp(-r * t);
      } else {
        u[0] = K * std::exp(-r * t);
        u[N] = 0.0;
      }
      std::swap(old_op, new_op);
    }
    *price = interpolate(x, u, z);
    *delta = (interpolate(x, u, z + dz) - interpolate(x, u, z - dz)) / (in.S0 * 2.0 * dz);
    return quorvel_finite({*price, *delta});
  });
}

int CALC_DUP1D_STD_FD_Implicit(void *Opt, void *Mod, PricingMethod *met) {
  const Dup1dInputs in = dup1d_inputs(Opt, Mod);
  double price = 0.0, delta = 0.0;
  const int err =
      dupire_fd(in, kSpaceStepNumber(met->Par), kTimeStepNumber(met->Par), &price, &delta);
  if (err != 0) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod DUP1D_STD_FD_Implicit = quorvel_method(
    "FD_Dupire", kParams, CALC_DUP1D_STD_FD_Implicit, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<kParams>);
