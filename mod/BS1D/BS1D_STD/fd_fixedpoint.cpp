// Crank-Nicolson in the spot price on [0, 5K] with the early-exercise
// boundary tracked as a node index, moved one node at a time until it stays.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

constexpr QuorvelVarList kParams = bs1d_fd_steps_params(1000, 1000);
constexpr auto kBs1dFdSpaceSteps =
    quorvel_param<int>(kParams, BS1D_FD_SPACE_STEPS, "SpaceStepNumber");
constexpr auto kBs1dFdTimeSteps = quorvel_param<int>(kParams, BS1D_FD_TIME_STEPS, "TimeStepNumber");

// Price intervals per standard deviation S sigma sqrt(T) of the spot: a
// quarter of it prices within 2% at volatilities 0.1 to 0.4 and maturities
// 0.25 to 3 (half of it is 6% off).
constexpr double kPerScale = 4;
// Time steps: below 20 the Crank-Nicolson steps across the kink of the
// payoff leave errors of 4% (10 steps) to 20% (2), whatever the scale.
constexpr long long kMinTimeSteps = 20;
// Node-steps of a run within about a minute (each step solves the system
// a few times; the defaults take 1e6).
constexpr double kMaxNodeSteps = 1e9;

int fixed_point(const Bs1dInputs &in, int n, int M, double *price, double *delta) {
  const double K = in.K();
  const double k = in.T / n, dS = 5.0 * K / M;
  const double m_real = std::floor(in.S / dS);
  // The cubic read-out uses nodes m-1 .. m+2 of the grid.
  if (!(m_real >= 1.0 && m_real + 2.0 <= M)) return OPTION_IRRELEVANT_TO_THIS_METHOD;
  const int m = static_cast<int>(m_real);
  const double c = 0.25 * in.sigma * in.sigma, rho = 0.25 * (in.r - in.q - in.sigma * in.sigma);
  std::vector<double> A(M + 1), B(M + 1), C(M + 1), Ap(M + 1), Bp(M + 1), Cp(M + 1);
  for (int j = 0; j <= M; j++) {
    const double jm = j - 0.5, jp = j + 0.5;
    A[j] = c * jm * jm - rho * jm;
    B[j] = -c * jp * jp - c * jm * jm - rho - 1.0 / k - 0.5 * in.r;
    C[j] = c * jp * jp + rho * jp;
    Ap[j] = -c * jm * jm + rho * jm;
    Bp[j] = c * jp * jp + c * jm * jm + rho - 1.0 / k + 0.5 * in.r;
    Cp[j] = -c * jp * jp - rho * jp;
  }
  std::vector<double> V(M + 1), Vo(M + 1), psi(M + 1), rhs(M + 1), d(M + 1);
  for (int j = 0; j <= M; j++) psi[j] = V[j] = in.f(j * dS);
  int i = static_cast<int>(std::floor(K / dS));
  if (i > M - 2) i = M - 2;
  if (i < 0) i = 0;
  // A boundary that keeps moving is stopped after a sweep across the grid
  // in both directions.
  const int cap = 2 * M + 10;
  for (int step = 0; step < n; step++) {
    Vo = V;
    int solves = 0;
    for (;;) {
      if (++solves > cap) {
        Fprintf(0, "FD_FixedPoint: exercise boundary still moving after %d solves\n", cap);
        return COMPUTATION_FAILED;
      }
      // Continuation nodes i+1 .. M-1; node i holds its payoff, node M its
      // value (kept fixed on both levels).
      for (int j = i + 1; j <= M - 1; j++)
        rhs[j] = Ap[j] * Vo[j - 1] + Bp[j] * Vo[j] + Cp[j] * Vo[j + 1];
      rhs[i + 1] -= A[i + 1] * psi[i];
      rhs[M - 1] -= C[M - 1] * Vo[M];
      d[i + 1] = B[i + 1];
      for (int j = i + 2; j <= M - 1; j++) {
        const double f = A[j] / d[j - 1];
        d[j] = B[j] - f * C[j - 1];
        rhs[j] -= f * rhs[j - 1];
      }
      V[M - 1] = rhs[M - 1] / d[M - 1];
      for (int j = M - 2; j >= i + 1; j--) V[j] = (rhs[j] - C[j] * V[j + 1]) / d[j];
      for (int j = 0; j <= i; j++) V[j] = psi[j];
      if (i + 1 < M - 1 && V[i + 1] < psi[i + 1] - 1e-10) {
        i++;
        continue;
      }
      if (i > 1) {
        const double res = (A[i] * V[i - 1] + B[i] * V[i] + C[i] * V[i + 1]) -
                           (Ap[i] * Vo[i - 1] + Bp[i] * Vo[i] + Cp[i] * Vo[i + 1]);
        if (res > 1e-10) {
          i--;
          continue;
        }
      }
      break;
    }
  }
  // Cubic Lagrange polynomial through nodes m-1 .. m+2, and its derivative.
  const double x = in.S / dS;
  double p = 0.0, dp = 0.0;
  for (int a = m - 1; a <= m + 2; a++) {
    double w = 1.0, dw = 0.0;
    for (int b = m - 1; b <= m + 2; b++) {
      if (b == a) continue;
      // Product rule for the derivative of prod (x - b)/(a - b).
      dw = dw * (x - b) / (a - b) + w / (a - b);
      w *= (x - b) / (a - b);
    }
    p += w * V[a];
    dp += dw * V[a];
  }
  *price = p;
  *delta = dp / dS;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_FixedPoint(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  // The first parameter counts time steps, the second price intervals.
  const int n = kBs1dFdSpaceSteps(met->Par), M = kBs1dFdTimeSteps(met->Par);
  if (!(in.K() > 0.0)) return OPTION_IRRELEVANT_TO_THIS_METHOD;
  const char *name = "FD_FixedPoint";
  // The price intervals against their range (the time steps at their
  // least), then the time steps against what the minute leaves for them.
  if (int e = quorvel_grid_sizes_check(
          name,
          {"TimeStepNumber", M, 5.0 * in.K(), in.S * in.sigma * std::sqrt(in.T),
           "the spot's S sigma sqrt(T)", kPerScale, 4, INT_MAX, "SpaceStepNumber", n, kMinTimeSteps,
           "time steps (fewer leave the Crank-Nicolson oscillations at the strike; more "
           "would take over a minute with these price intervals)",
           kMaxNodeSteps}))
    return e;
  // Eleven arrays over the M + 1 price nodes.
  if (const int e = bs1d_fd_budget(M + 1LL, 11)) return e;
  return quorvel_guard(
      [&] { return fixed_point(in, n, M, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_FixedPoint = quorvel_method(
    "FD_FixedPoint", kParams, CALC_BS1D_STD_FD_FixedPoint, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_fdiff, quorvel_method_init<kParams>);
