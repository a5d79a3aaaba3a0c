// Peaceman-Rachford alternating-direction scheme on the Brownian grid for
// every two-asset option: each step is two half steps, each explicit in one
// coordinate and implicit (tridiagonal lines) in the other.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Steps the option value back from maturity on a square grid and reads price and deltas off at the
// end. The input check comes first, then the space count N, which the time-step check needs in
// turn; the grids are allocated only after that. Two buffers, u and v, swap after each half step,
// so u holds the latest values whenever a half step starts. The enumerators index kParams, so both
// must keep the same order.
enum Param { SPACE_STEP = 0, TIME_STEP, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStep", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStep", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStep = quorvel_param<int>(kParams, SPACE_STEP, "SpaceStep");
constexpr auto kTimeStep = quorvel_param<int>(kParams, TIME_STEP, "TimeStep");

}  // namespace

int CALC_BS2D_STD2D_FD_Adi(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const int M = kTimeStep(met->Par);
  if (const int status = bs2d_fd_check_brownian(in)) return status;
  int N = 0;
  if (const int status =
          bs2d_fd_space_steps("FD_Adi", "SpaceStep", kSpaceStep(met->Par), in, false, &N))
    return status;
  if (const int status = bs2d_fd_time_steps("FD_Adi", "TimeStep", M, N)) return status;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(bs2d_fd_grid_bytes(N, 4));
    const Bs2dBrownianGrid grid(in, N);
    // delta is half a time step, as each of the M steps makes two passes.
    const double r = in.m.r, h = grid.h, delta = in.T / (2.0 * M);
    // The explicit weights w + 2e sum to 1 - r delta / 2 and the implicit ones b + 2a to 1 + r
    // delta / 2, so each half step discounts by their ratio. For r = 0.1 and delta = 0.01 that is
    // 0.9995 / 1.0005, about exp(-0.001).
    const double e = delta / (2 * h * h);
    const double w = 1 - (r / 2 + 1 / (h * h)) * delta;
    const double b = 1 + (r / 2 + 1 / (h * h)) * delta;
    const double a = -delta / (2 * h * h);
    Bs2dGrid u = grid.start(), v(N), g(N);
    for (int n = 1; n <= M; n++) {
      // Explicit in x, implicit in y.
      for (int i = 1; i < N; i++)
        for (int j = 1; j < N; j++) v(i, j) = w * u(i, j) + e * (u(i, j + 1) + u(i, j - 1));
      tri(v, 1, N, a, b, a);
      std::swap(u, v);
      // Explicit in y, implicit in x.
      for (int i = 1; i < N; i++)
        for (int j = 1; j < N; j++) v(i, j) = w * u(i, j) + e * (u(i + 1, j) + u(i - 1, j));
      tri(v, 2, N, a, b, a);
      std::swap(u, v);
      // The exercise floor is applied once per full step, after both passes. The time passed runs
      // backwards: with T = 1 and M = 100 the first step uses 0.99 and the last 0.
      if (in.american) {
        grid.exercise(in.T - n * in.T / M, g);
        for (int i = 1; i < N; i++)
          for (int j = 1; j < N; j++) u(i, j) = std::max(u(i, j), g(i, j));
      }
    }
    grid.read_off(u, &kBs2dResPrice(res), &kBs2dResDelta1(res),
                  &kBs2dResDelta2(res));
    return bs2d_fd_finite(res);
  });
}

PricingMethod BS2D_STD2D_FD_Adi =
    quorvel_method("FD_Adi", kParams, CALC_BS2D_STD2D_FD_Adi, bs2d_price_deltas, bs2d_any_option,
                   CHK_ok, quorvel_method_init<kParams>);
