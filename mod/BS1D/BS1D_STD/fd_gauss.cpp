// Theta scheme on the log-price grid, solved by one tridiagonal
// factorisation; American options projected onto the payoff after each step.
#include <cmath>
#include <new>
#include <vector>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

// Parameter positions.
enum Param { SPACE_STEP_NUMBER = 0, TIME_STEP_NUMBER, THETA, BOUNDARY_CONDITION, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  // The projection onto the payoff after each solve is first
                  // order in time: 1000 steps keep it within 0.3% where an
                  // American option is exercised at a cap (100 steps: -1.7%).
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_enum_var("Boundary Condition", &BoundaryCondition, 1)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");
constexpr auto kBoundaryCondition =
    quorvel_param<int>(kParams, BOUNDARY_CONDITION, "Boundary Condition");

int gauss(const Bs1dInputs &in, int n_space, int n_time, double theta, int neumann, double *price,
          double *delta) {
  Bs1dFdGrid g;
  g.build(in, n_space, in.T / n_time, theta);
  const int N = g.N;
  std::vector<double> V(N + 1), rhs(N + 1), d(N + 1);
  for (int i = 0; i <= N; i++) V[i] = g.maturity(in, i);
  // Boundary handling: main coefficients of rows 1 and N-1 and the constant
  // right-hand-side terms.
  double D1 = g.D, DN = g.D, c0 = 0.0, cN = 0.0;
  if (neumann) {
    double g0 = 0.0, gN = 0.0;
    if (in.payoff->Compute == Call)
      gN = g.h * g.S[N];
    else if (in.payoff->Compute == Put)
      g0 = g.h * g.S[0];
    D1 += g.L;
    DN += g.U;
    c0 = g0 * (g.Lp - g.L);
    cN = gN * (g.Up - g.U);
  } else {
    c0 = (g.Lp - g.L) * V[0];
    cN = (g.Up - g.U) * V[N];
  }
  // Factorisation from the bottom: d_j = D_j - U L / d_(j+1).
  for (int j = 1; j < N; j++) d[j] = g.D;
  d[1] = D1;
  d[N - 1] = DN;
  if (N == 2) d[1] = g.D + (neumann ? g.L + g.U : 0.0);
  for (int j = N - 2; j >= 1; j--) d[j] -= g.U * g.L / d[j + 1];
  // Per row the lower factor L/D_j and the upper factor U/D_(j+1), so that
  // no division lies on the chain carried from one row to the next.
  std::vector<double> lower(N + 1), upper(N + 1);
  for (int j = 1; j < N; j++) lower[j] = g.L / d[j];
  for (int j = 1; j < N - 1; j++) upper[j] = g.U / d[j + 1];
  std::vector<double> psi(N + 1);
  for (int i = 0; i <= N; i++) psi[i] = in.f(g.S[i]);
  for (int n = 0; n < n_time; n++) {
    for (int j = 1; j < N; j++) {
      const double lo = j == 1 ? 0.0 : g.Lp * V[j - 1];
      const double up = j == N - 1 ? 0.0 : g.Up * V[j + 1];
      double main = g.Dp;
      if (neumann) {
        if (j == 1) main += g.Lp;
        if (j == N - 1) main += g.Up;
      }
      rhs[j] = lo + main * V[j] + up;
    }
    rhs[1] += c0;
    rhs[N - 1] += cN;
    for (int j = N - 2; j >= 1; j--) rhs[j] -= upper[j] * rhs[j + 1];
    V[1] = rhs[1] / d[1];
    for (int j = 2; j < N; j++) V[j] = rhs[j] / d[j] - lower[j] * V[j - 1];
    if (in.american)
      for (int j = 1; j < N; j++) V[j] = std::fmax(V[j], psi[j]);
  }
  if (neumann) {
    // Boundary values follow the imposed slopes (used by the read-out only
    // when N = 2).
    double g0 = 0.0, gN = 0.0;
    if (in.payoff->Compute == Call)
      gN = g.h * g.S[N];
    else if (in.payoff->Compute == Put)
      g0 = g.h * g.S[0];
    V[0] = V[1] + g0;
    V[N] = V[N - 1] + gN;
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Gauss(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int N = kSpaceStepNumber(met->Par),
            M = kTimeStepNumber(met->Par);
  const double theta = kTheta(met->Par);
  if (const int e = bs1d_fd_sizes_check("FD_Gauss", in, N, M)) return e;
  if (!(theta >= 0.0 && theta <= 1.0))
    return quorvel_refuse_param("FD_Gauss", "Theta", theta, "it takes a value from 0 to 1");
  return quorvel_guard([&] {
    return gauss(in, N, M, theta, kBoundaryCondition(met->Par) == 1, &kResPrice(met->Res),
                 &kResDelta(met->Res));
  });
}

PricingMethod BS1D_STD_FD_Gauss = quorvel_method(
    "FD_Gauss", kParams, CALC_BS1D_STD_FD_Gauss, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_accepts_family>, CHK_split, quorvel_method_init<kParams>);
