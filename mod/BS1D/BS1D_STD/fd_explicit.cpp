// Explicit scheme on the log-price grid with the largest stable time step
// (the one that makes the main coefficient vanish), shortened so that a whole
// number of steps covers the maturity exactly.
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

// Parameter positions.
enum Param { TIME_STEP_NUMBER = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");

constexpr char kHelp[] = "fd_explicit_bs";

int explicit_scheme(const Bs1dInputs &in, int n_space, double *price, double *delta) {
  Bs1dFdGrid g;
  g.build(in, n_space, 0.0, 0.0);
  const int N = g.N;
  const double h2 = g.h * g.h;
  const double denom = in.r * h2 + 2.0 * g.a;
  if (!(denom > 0.0)) {
    Fprintf(0, "FD_Explicit: the scheme has no stable time step (r h^2 + 2a = %g)\n", denom);
    return COMPUTATION_FAILED;
  }
  // Largest stable step h^2 / (r h^2 + 2a); a whole number of steps of at
  // most that length covers T.
  const double kmax = h2 / denom;
  const double nd = std::ceil(in.T / kmax * (1.0 - 1e-12));
  if (!(nd >= 1.0) || nd > 1e9) return STEP_NUMBER_TOO_SMALL;
  const long n = static_cast<long>(nd);
  const double k = in.T / n;
  const double Up = k * (g.mu / (2.0 * g.h) + g.a / h2);
  const double Dp = 1.0 - k * (in.r + 2.0 * g.a / h2);
  const double Lp = k * (g.a / h2 - g.mu / (2.0 * g.h));
  std::vector<double> V(N + 1), W(N + 1), psi(N + 1);
  for (int i = 0; i <= N; i++) {
    psi[i] = in.f(g.S[i]);
    V[i] = g.maturity(in, i);
  }
  W = V;
  for (long s = 0; s < n; s++) {
    for (int i = 1; i < N; i++) {
      double v = Lp * V[i - 1] + Dp * V[i] + Up * V[i + 1];
      if (in.american) v = std::fmax(v, psi[i]);
      W[i] = v;
    }
    V.swap(W);
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Explicit(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  // The parameter counts the grid's intervals; the time steps follow from
  // stability, about T (2a + r h^2) / h^2 of them, so the work grows as
  // N^3 T sigma^2 / (4 l^2) over the half-width l.
  const int N = kTimeStepNumber(met->Par);
  const double l = bs1d_fd_half_width(in), scale = in.sigma * std::sqrt(in.T);
  const double most = std::cbrt(QUORVEL_GRID_MAX_WORK * 4 * l * l / (scale * scale));
  if (int e =
          quorvel_grid_count_check("FD_Explicit", "TimeStepNumber", N, bs1d_fd_min_intervals(in),
                                   most < INT_MAX - 2 ? static_cast<long long>(most) : INT_MAX - 2,
                                   BS1D_FD_PER_SCALE, "the law's sigma sqrt(T)", scale))
    return e;
  return quorvel_guard(
      [&] { return explicit_scheme(in, N, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_Explicit =
    quorvel_method("FD_Explicit", kParams, CALC_BS1D_STD_FD_Explicit, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_accepts_family>, CHK_tree,
                   quorvel_method_init_help<kParams, kHelp>);
