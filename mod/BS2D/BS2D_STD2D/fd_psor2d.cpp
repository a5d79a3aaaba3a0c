// Implicit Euler on the log-price grid for every two-asset option, each step
// solved by projected successive over-relaxation (early exercise enforced
// inside the sweeps).
#include <cmath>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Solves one linear system per time step by relaxation sweeps, for European and American options
// alike; the option's own flag decides whether the sweeps enforce exercise. The stencil and the
// payoff are computed once and reused by the whole time loop, which moves u from the payoff at
// maturity to today's values. A step that runs out of sweeps returns an error before the results
// are written.
enum Param { SPACE_STEP_NUMBER = 0, TIME_STEP_NUMBER, OMEGA, EPSILON, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Omega", QUORVEL_ONETOTWOTYPE, 1.5),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
// A parameter added to the enum but not to the list, or the reverse, stops the build here.
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kOmega = quorvel_param<double>(kParams, OMEGA, "Omega");
constexpr auto kEpsilon = quorvel_param<double>(kParams, EPSILON, "Epsilon");

// Sweeps allowed per time step.
constexpr int MAX_SWEEPS = 5000;

}  // namespace

int CALC_BS2D_STD2D_FD_Psor(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const int M = kTimeStepNumber(met->Par);
  const double omega = kOmega(met->Par);
  const double eps = kEpsilon(met->Par);
  if (const int status = bs2d_fd_check_log(in)) return status;
  int N = 0;
  if (const int status = bs2d_fd_space_steps("FD_Psor2d", "SpaceStepNumber",
                                             kSpaceStepNumber(met->Par), in, true, &N))
    return status;
  // Must follow the space step check, which sets N.
  if (const int status = bs2d_fd_time_steps("FD_Psor2d", "TimeStepNumber", M, N)) return status;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(bs2d_fd_grid_bytes(N, 3));
    const Bs2dLogGrid grid(in, N);
    const Bs2dLogStencil s = grid.stencil(in.T / M);
    // Nodes are fixed log-prices, so one payoff grid serves every date, both as the terminal value
    // and as the exercise floor.
    const Bs2dGrid ex = grid.payoff();
    Bs2dGrid u = ex, v = ex;
    for (int n = 1; n <= M; n++) {
      // v keeps the previous step's values as the right-hand side, while u starts the sweeps from
      // them and is overwritten.
      v = u;
      // Only a negative return means failure, unlike a status where nonzero does.
      if (bs2d_fd_psor(u, v, ex, s, omega, eps, in.american != 0, MAX_SWEEPS) < 0)
        return bs2d_fd_not_converged("FD_Psor2d", "the relaxation");
    }
    // N / 2 is the middle index of the grid, 50 when N is 100.
    grid.read_off(u, N / 2, &kBs2dResPrice(res),
                  &kBs2dResDelta1(res), &kBs2dResDelta2(res));
    return bs2d_fd_finite(res);
  });
}

PricingMethod BS2D_STD2D_FD_Psor =
    quorvel_method("FD_Psor2d", kParams, CALC_BS2D_STD2D_FD_Psor, bs2d_price_deltas,
                   bs2d_any_option, CHK_ok, quorvel_method_init<kParams>);
