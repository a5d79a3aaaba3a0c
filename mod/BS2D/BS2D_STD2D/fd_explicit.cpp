// Explicit five-point scheme on the Brownian grid for every two-asset option.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Marches the value back from maturity with a step length tied to the grid spacing, so the user
// picks only the space count. bs2d_fd_explicit_steps supplies both the step length and the number
// of steps, and the calculation routine builds its weights from that same length.
constexpr char kHelp[] = "fd_explicit_bs2d";

}  // namespace

// Returns the step count and writes the step length to k. With r = 0 and h = 0.3, k is 0.045, and
// a maturity of 1 gives floor(22.2) = 22 steps. Rounding down keeps the steps from running past
// the maturity.
long bs2d_fd_explicit_steps(int N, double tau, double r, double *k) {
  const double L = BS2D_FD_CL * std::sqrt(tau), h = 2 * L / N;
  *k = h * h / (2 - r * h * h);
  // A rate so high that 2 - r h^2 <= 0 leaves no positive step: none taken.
  if (!(*k > 0)) return 0;
  return static_cast<long>(std::floor(tau / *k));
}

int CALC_BS2D_STD2D_FD_Explicit(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  if (const int status = bs2d_fd_check_brownian(in)) return status;
  int N = 0;
  if (const int status = bs2d_fd_space_steps(
          "FD_Explicit", "StepNumber", kBs2dStepNumber(met->Par), in, false, &N))
    return status;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(bs2d_fd_grid_bytes(N, 4));
    const Bs2dBrownianGrid grid(in, N);
    const double r = in.m.r, h = grid.h;
    double k = 0;
    // If this is 0 the loop is skipped and the read-off uses the starting grid.
    const long steps = bs2d_fd_explicit_steps(N, in.T, r, &k);
    Bs2dGrid u = grid.start(), v(N), g(N);
    // centre + 4 side equals 1 - r k, one step's discount. At r = 0 the centre weight is 0 and
    // each neighbour counts 1/4.
    const double centre = 1 - (r + 2 / (h * h)) * k, side = k / (2 * h * h);
    for (long n = 1; n <= steps; n++) {
      for (int i = 1; i < N; i++)
        for (int j = 1; j < N; j++)
          v(i, j) =
              u(i, j) * centre + side * (u(i + 1, j) + u(i - 1, j) + u(i, j + 1) + u(i, j - 1));
      // The floor goes onto v before the swap, so the next step starts from values that already
      // allow for exercise.
      if (in.american) {
        grid.exercise(in.T - n * k, g);
        for (int i = 1; i < N; i++)
          for (int j = 1; j < N; j++) v(i, j) = std::max(v(i, j), g(i, j));
      }
      std::swap(u, v);
    }
    grid.read_off(u, &kBs2dResPrice(res), &kBs2dResDelta1(res),
                  &kBs2dResDelta2(res));
    return bs2d_fd_finite(res);
  });
}

PricingMethod BS2D_STD2D_FD_Explicit =
    quorvel_method("FD_Explicit", bs2d_step_params, CALC_BS2D_STD2D_FD_Explicit, bs2d_price_deltas,
                   bs2d_any_option, CHK_ok, quorvel_method_init_help<bs2d_step_params, kHelp>);
