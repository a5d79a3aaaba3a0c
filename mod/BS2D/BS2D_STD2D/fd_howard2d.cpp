// Implicit Euler on the Brownian grid for American two-asset options, each
// step's exercise problem solved by Howard's policy iteration.
#include <cmath>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Prices the option and its two deltas by stepping M times back from maturity over a grid of
// Brownian values. The routine reads its parameters through the binders below, checks the model
// and both step counts, then works on three grids: u holds the solution, b the previous step's
// values and g the exercise payoff. A step that does not converge ends the run before the results
// are written.
enum Param { SPACE_STEP = 0, TIME_STEP, EPSILON, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStep", QUORVEL_ATLEASTTWOTYPE, 80),
                  quorvel_int_var("TimeStep", QUORVEL_ATLEASTTWOTYPE, 80),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStep = quorvel_param<int>(kParams, SPACE_STEP, "SpaceStep");
constexpr auto kTimeStep = quorvel_param<int>(kParams, TIME_STEP, "TimeStep");
constexpr auto kEpsilon = quorvel_param<double>(kParams, EPSILON, "Epsilon");

}  // namespace

int CALC_BS2D_STD2D_FD_Howard(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const int M = kTimeStep(met->Par);
  const double eps = kEpsilon(met->Par);
  if (const int status = bs2d_fd_check_brownian(in)) return status;
  int N = 0;
  if (const int status =
          bs2d_fd_space_steps("FD_Howard2d", "SpaceStep", kSpaceStep(met->Par), in, false, &N))
    return status;
  if (const int status = bs2d_fd_time_steps("FD_Howard2d", "TimeStep", M, N)) return status;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(bs2d_fd_grid_bytes(N, 9));
    const Bs2dBrownianGrid grid(in, N);
    const double k = in.T / M, h = grid.h;
    // D weighs the node itself and w each of its four neighbours, so D + 4w = 1 + r k, one step's
    // discounting. With k = 0.01, h = 0.1 and r = 0.05, D = 3.0005 and w = -0.5.
    const double D = 1 + in.m.r * k + 2 * k / (h * h), w = -k / (2 * h * h);
    Bs2dGrid u = grid.start(), b(N), g(N);
    for (int n = 1; n <= M; n++) {
      // Rebuilt at each step because a Brownian node stands for different prices at different
      // dates; n = M gives date 0.
      grid.exercise(in.T - n * k, g);
      b = u;
      if (bs2d_fd_howard_step(u, b, g, D, w, eps, Bs2dHowardCaps{}) != 0)
        return bs2d_fd_not_converged("FD_Howard2d", "the policy iteration");
    }
    grid.read_off(u, &kBs2dResPrice(res), &kBs2dResDelta1(res),
                  &kBs2dResDelta2(res));
    return bs2d_fd_finite(res);
  });
}

PricingMethod BS2D_STD2D_FD_Howard =
    quorvel_method("FD_Howard2d", kParams, CALC_BS2D_STD2D_FD_Howard, bs2d_price_deltas,
                   bs2d_american_only, CHK_ok, quorvel_method_init<kParams>);
