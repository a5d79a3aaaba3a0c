// American options: Howard policy iteration on each theta-scheme step of
// the log-price grid, each policy system improved by one multigrid V-cycle
// whose coarse levels take over the rows of the fine system.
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
enum Param { NUMBER_OF_GRIDS = 0, TIME_STEP_NUMBER, THETA, EPSILON, NPAR };
// The entries must follow the order of Param, because the readers below fetch them by position.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Grids", QUORVEL_ATLEASTTWOTYPE, 6),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 128),
                  quorvel_real_var("Theta", QUORVEL_UNITRANGETYPE, 0.5),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
// Catches an entry added or removed on one side only; two swapped entries would still pass.
static_assert(kParams.n == NPAR);
constexpr auto kNumberOfGrids = quorvel_param<int>(kParams, NUMBER_OF_GRIDS, "Number of Grids");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");
constexpr auto kEpsilon = quorvel_param<double>(kParams, EPSILON, "Epsilon");

// One V-cycle on level p; row j of the level uses the fine row j N / N_p.
void MGM1(int p, std::vector<double> &x, const std::vector<double> &b,
          const std::vector<double> &lower, const std::vector<double> &main,
          const std::vector<double> &upper, int N) {
  // Level p has 2^(p+1) intervals: level 0 has two, hence one interior node, and level G is the
  // full grid.
  const int Np = 1 << (p + 1);
  if (p == 0) {
    // One unknown is left, so it is solved directly with the middle fine row; the end values count
    // as zero, as they are for a correction.
    x[1] = b[1] / main[N / 2];
    return;
  }
  const int ratio = N / Np;
  // Gauss-Seidel in place: node j already sees the new x[j - 1]. The ends x[0] and x[Np] are read
  // but not written, so they act as fixed boundary values.
  auto sweep = [&]() {
    for (int j = 1; j < Np; j++) {
      const int f = j * ratio;
      x[j] = (b[j] - lower[f] * x[j - 1] - upper[f] * x[j + 1]) / main[f];
    }
  };
  sweep();
  sweep();
  std::vector<double> rho(Np + 1, 0.0);
  for (int j = 1; j < Np; j++) {
    const int f = j * ratio;
    // The residual is taken as Ax - b, which is why the coarse correction is subtracted from x
    // further down.
    rho[j] = lower[f] * x[j - 1] + main[f] * x[j] + upper[f] * x[j + 1] - b[j];
  }
  const int Nc = Np / 2;
  std::vector<double> cb(Nc + 1, 0.0), e(Nc + 1, 0.0);
  for (int i = 1; i < Nc; i++)
    cb[i] = 0.25 * rho[2 * i - 1] + 0.5 * rho[2 * i] + 0.25 * rho[2 * i + 1];
  MGM1(p - 1, e, cb, lower, main, upper, N);
  // Linear interpolation of the correction: even nodes take e[i], odd ones the mean of their two
  // neighbours. As e[0] is zero, x[0] keeps its boundary value.
  for (int i = 0; i < Nc; i++) {
    x[2 * i] -= e[i];
    x[2 * i + 1] -= 0.5 * (e[i] + e[i + 1]);
  }
  sweep();
  sweep();
}

// Steps back from maturity. Each step alternates between choosing exercise or continuation per
// node and one V-cycle on the resulting system, until the values settle. Price and delta are
// written only after the last step.
int fmgh(const Bs1dInputs &in, int G, int n_time, double theta, double eps, double *price,
         double *delta) {
  // For example, G = 6 gives 128 intervals, which halve down to 2 at level 0.
  const int N = 1 << (G + 1);
  Bs1dFdGrid g;
  // The multigrid levels need 2^(G+1) intervals: the grid is shifted so
  // that a node falls on an exercise cap.
  g.build(in, N, in.T / n_time, theta, BS1D_FD_CAP_SHIFT);
  std::vector<double> V(N + 1), psi(N + 1), b(N + 1, 0.0), rhs(N + 1, 0.0), lo(N + 1, 0.0),
      mn(N + 1, 1.0), up(N + 1, 0.0), copy(N + 1);
  for (int i = 0; i <= N; i++) {
    psi[i] = in.f(g.S[i]);
    V[i] = g.maturity(in, i);
  }
  const int cap = bs1d_fd_policy_cap(N);
  for (int n = 0; n < n_time; n++) {
    // The known side of the step must be formed before the policy loop, which overwrites V in
    // place.
    for (int j = 1; j < N; j++) b[j] = g.Lp * V[j - 1] + g.Dp * V[j] + g.Up * V[j + 1];
    for (int it = 0;; it++) {
      if (it == cap) {
        Fprintf(0, "FD_FMGH: %d policy iterations reached without convergence\n", cap);
        return COMPUTATION_FAILED;
      }
      for (int j = 1; j < N; j++) {
        // Compares the distance to the payoff with the residual of the continuation equation and
        // keeps the smaller; a tie goes to exercise. An exercised node gets an identity row with
        // the payoff on the right, so its equation reads V[j] = psi[j].
        if (V[j] - psi[j] <= g.L * V[j - 1] + g.D * V[j] + g.U * V[j + 1] - b[j]) {
          lo[j] = 0.0, mn[j] = 1.0, up[j] = 0.0, rhs[j] = psi[j];
        } else {
          lo[j] = g.L, mn[j] = g.D, up[j] = g.U, rhs[j] = b[j];
        }
      }
      copy = V;
      // V is both the starting guess and the result, so the copy above is needed to measure the
      // change.
      MGM1(G, V, rhs, lo, mn, up, N);
      double change = 0.0;
      for (int j = 1; j < N; j++) change += std::fabs(V[j] - copy[j]);
      // The change is summed over the interior nodes, not averaged, so a finer grid meets the same
      // eps less easily.
      if (!(change > eps)) break;
    }
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

}  // namespace

// Validates everything before fmgh runs, since the grid count becomes a shift width and sizes the
// arrays there.
int CALC_BS1D_STD_FD_FMGH(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int G = kNumberOfGrids(met->Par), M = kTimeStepNumber(met->Par);
  const double theta = kTheta(met->Par), eps = kEpsilon(met->Par);
  const char *name = "FD_FMGH";
  if (G < 1 || M < 1) {
    Fprintf(0, "%s: \"Number of Grids\" (%d) and \"TimeStepNumber\" (%d) must be at least 1\n",
            name, G, M);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (int err = bs1d_fd_grids_check(name, in, G, M)) return err;
  // Written as a negated range test so that a NaN is refused as well.
  if (!(theta >= 0.0 && theta <= 1.0))
    return quorvel_refuse_param(name, "Theta", theta, "it must lie between 0 and 1");
  if (!(eps >= 0.0)) return quorvel_refuse_param(name, "Epsilon", eps, "it must not be negative");
  return quorvel_guard(
      [&] { return fmgh(in, G, M, theta, eps, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_FMGH = quorvel_method(
    "FD_FMGH", kParams, CALC_BS1D_STD_FD_FMGH, quorvel_price_delta,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_fdiff, quorvel_method_init<kParams>);
