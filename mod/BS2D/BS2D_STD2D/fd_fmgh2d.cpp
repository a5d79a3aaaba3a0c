// Implicit Euler on the Brownian grid for American two-asset options: each
// step makes two policy iterations (exercise or continue), each policy's
// system solved by one multigrid V-cycle with node-wise coefficients.
#include <cmath>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// "Epsilon" is shown and kept but takes no part: the step count of the
// policy iteration is fixed.
enum Param { NUMBER_OF_GRIDS = 0, TIME_STEP, EPSILON, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of grids", QUORVEL_ATLEASTTWOTYPE, 5),
                  quorvel_int_var("TimeStep", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
static_assert(kParams.n == NPAR);
constexpr auto kNumberOfGrids = quorvel_param<int>(kParams, NUMBER_OF_GRIDS, "Number of grids");
constexpr auto kTimeStep = quorvel_param<int>(kParams, TIME_STEP, "TimeStep");

constexpr int POLICY_ITERATIONS = 2;

}  // namespace

int CALC_BS2D_STD2D_FD_FMGH(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const int G = kNumberOfGrids(met->Par);
  const int M = kTimeStep(met->Par);
  if (const int status = bs2d_fd_check_brownian(in)) return status;
  if (const int status = bs2d_fd_multigrid_sizes("FD_FMGH2d", "Number of grids", G, "TimeStep", M))
    return status;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    const int N = bs2d_fd_multigrid_size(G);
    quorvel_reserve(bs2d_fd_grid_bytes(N, 9));
    const Bs2dBrownianGrid grid(in, N);
    const double k = in.T / M, h = grid.h;
    const double D = 1 + in.m.r * k + 2 * k / (h * h), w = -k / (2 * h * h);
    Bs2dGrid u = grid.start(), b(N), g(N), rhs(N), diag(N, 1.0), weight(N);
    for (int n = 1; n <= M; n++) {
      grid.exercise(in.T - n * k, g);
      b = u;
      for (int it = 0; it < POLICY_ITERATIONS; it++) {
        bs2d_fd_policy_system(u, b, g, D, w, rhs, diag, weight);
        MGM22(G, u, rhs, diag, weight, N);
      }
    }
    grid.read_off(u, &kBs2dResPrice(res), &kBs2dResDelta1(res),
                  &kBs2dResDelta2(res));
    return bs2d_fd_finite(res);
  });
}

PricingMethod BS2D_STD2D_FD_FMGH =
    quorvel_method("FD_FMGH2d", kParams, CALC_BS2D_STD2D_FD_FMGH, bs2d_price_deltas,
                   bs2d_american_only, CHK_ok, quorvel_method_init<kParams>);
