// Implicit Euler on the Brownian grid for European two-asset options, each
// step solved by one multigrid V-cycle on a grid of 2^(G + 1) intervals.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Steps the European price back from maturity in M equal time steps, with no exercise test between
// them. Both sizes are checked first, then u carries the solution from step to step while f holds
// the right-hand side for the solver. The price and deltas are read off the grid once, after the
// last step.
enum Param { NUMBER_OF_GRIDS = 0, TIME_STEP, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Grids", QUORVEL_ATLEASTTWOTYPE, 5),
                  quorvel_int_var("TimeStep", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);
constexpr auto kNumberOfGrids = quorvel_param<int>(kParams, NUMBER_OF_GRIDS, "Number of Grids");
constexpr auto kTimeStep = quorvel_param<int>(kParams, TIME_STEP, "TimeStep");

// A named array rather than a literal, because it is passed below as a template argument, which a
// string literal cannot be.
constexpr char kHelp[] = "fd_multigrid_euro_bs2d";

}  // namespace

int CALC_BS2D_STD2D_FD_Multigrid(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const int G = kNumberOfGrids(met->Par);
  const int M = kTimeStep(met->Par);
  if (const int status = bs2d_fd_check_brownian(in)) return status;
  // G is checked before it is turned into a size, since each extra grid doubles the intervals per
  // axis: 5 gives 64 and 6 gives 128.
  if (const int status =
          bs2d_fd_multigrid_sizes("FD_Multigrid_Euro", "Number of Grids", G, "TimeStep", M))
    return status;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    const int N = bs2d_fd_multigrid_size(G);
    quorvel_reserve(bs2d_fd_grid_bytes(N, 5));
    const Bs2dBrownianGrid grid(in, N);
    Bs2dGrid u = grid.start(), f(N);
    for (int n = 1; n <= M; n++) {
      // The old values must be copied before the solve, which updates u.
      f = u;
      MGM2(G, u, f, M, in.T, in.m.r);
    }
    grid.read_off(u, &kBs2dResPrice(res), &kBs2dResDelta1(res),
                  &kBs2dResDelta2(res));
    return bs2d_fd_finite(res);
  });
}

PricingMethod BS2D_STD2D_FD_Multigrid = quorvel_method(
    "FD_Multigrid_Euro", kParams, CALC_BS2D_STD2D_FD_Multigrid, bs2d_price_deltas,
    quorvel_chk_accepts<bs2d_european_only>, CHK_fdiff, quorvel_method_init_help<kParams, kHelp>);
