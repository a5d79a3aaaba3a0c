// Howard policy iteration for the discrete obstacle problem of each
// theta-scheme step on the log-price grid (American options).
#include <cmath>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

// Parameter positions.
enum Param { SPACE_STEP_NUMBER = 0, TIME_STEP_NUMBER, THETA, EPSILON, NPAR };
// The values of Param index this list, so an entry moved or added here needs the same change
// there.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_UNITRANGETYPE, 0.5),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");
constexpr auto kEpsilon = quorvel_param<double>(kParams, EPSILON, "Epsilon");

// Each time step solves min(V - psi, A V - b) = 0 at the interior nodes, A being the tridiagonal
// matrix with entries L, D, U. V carries the solution from step to step and is also the first
// guess of the next iteration.
int howard(const Bs1dInputs &in, int n_space, int n_time, double theta, double eps, double *price,
           double *delta) {
  Bs1dFdGrid g;
  g.build(in, n_space, in.T / n_time, theta);
  const int N = g.N;
  std::vector<double> V(N + 1), psi(N + 1), b(N + 1), lo(N + 1), mn(N + 1), up(N + 1), rhs(N + 1),
      W(N + 1);
  for (int i = 0; i <= N; i++) {
    psi[i] = in.f(g.S[i]);
    V[i] = g.maturity(in, i);
  }
  W = V;
  const int cap = bs1d_fd_policy_cap(N);
  for (int n = 0; n < n_time; n++) {
    // b must be complete before the iteration starts, because the loop below overwrites the
    // previous step's values in V.
    for (int i = 1; i < N; i++) b[i] = g.Lp * V[i - 1] + g.Dp * V[i] + g.Up * V[i + 1];
    int it = 0;
    for (;; it++) {
      // Tested before the solve, so a time step solves at most cap systems, and convergence on the
      // last one still leaves through the break.
      if (it == cap) {
        Fprintf(0, "FD_Howard: %d policy iterations reached without convergence\n", cap);
        return COMPUTATION_FAILED;
      }
      for (int i = 1; i < N; i++) {
        const double eq = g.L * V[i - 1] + g.D * V[i] + g.U * V[i + 1] - b[i];
        // The smaller term picks the row, a tie going to the payoff. With psi = 5, V = 5.2 and eq
        // = 0.3, 0.2 <= 0.3 gives the identity row with value 5; with eq = 0.1 the scheme's
        // equation stays.
        if (V[i] - psi[i] <= eq) {
          lo[i] = 0.0, mn[i] = 1.0, up[i] = 0.0, rhs[i] = psi[i];
        } else {
          lo[i] = g.L, mn[i] = g.D, up[i] = g.U, rhs[i] = b[i];
        }
      }
      // The fixed boundary values are known: their terms go to the
      // right-hand side.
      rhs[1] -= lo[1] * V[0];
      // A payoff row has zero off-diagonals, so its psi is left unchanged. With N = 2 both
      // boundary terms fall on row 1.
      rhs[N - 1] -= up[N - 1] * V[N];
      bs1d_fd_tridiag_bottom_up(N, lo, mn, up, rhs, W);
      double change = 0.0;
      for (int i = 1; i < N; i++) change += std::fabs(W[i] - V[i]);
      // Only interior nodes are copied, so V[0] and V[N] keep their maturity values through the
      // whole march.
      for (int i = 1; i < N; i++) V[i] = W[i];
      if (!(change > eps)) break;
    }
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Howard_amer1(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int N = kSpaceStepNumber(met->Par), M = kTimeStepNumber(met->Par);
  const double theta = kTheta(met->Par), eps = kEpsilon(met->Par);
  if (const int e = bs1d_fd_sizes_check("FD_Howard", in, N, M)) return e;
  // The negated form also refuses a NaN, which fails both comparisons.
  if (!(theta >= 0.0 && theta <= 1.0))
    return quorvel_refuse_param("FD_Howard", "Theta", theta, "it takes a value from 0 to 1");
  if (!(eps >= 0.0))
    return quorvel_refuse_param("FD_Howard", "Epsilon", eps, "it takes a value of 0 or more");
  return quorvel_guard(
      [&] { return howard(in, N, M, theta, eps, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_Howard_amer1 = quorvel_method(
    "FD_Howard", kParams, CALC_BS1D_STD_FD_Howard_amer1, quorvel_price_delta,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_fdiff, quorvel_method_init<kParams>);
