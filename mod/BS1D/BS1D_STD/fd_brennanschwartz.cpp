// Brennan-Schwartz: fully implicit scheme on the log-price grid, ordered so
// that the substitution starts on the early-exercise side and projects each
// value onto the payoff as it goes.
#include <cmath>
#include <new>
#include <vector>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

constexpr QuorvelVarList kParams = bs1d_fd_steps_params(100, 100);
constexpr auto kBs1dFdSpaceSteps =
    quorvel_param<int>(kParams, BS1D_FD_SPACE_STEPS, "SpaceStepNumber");
constexpr auto kBs1dFdTimeSteps = quorvel_param<int>(kParams, BS1D_FD_TIME_STEPS, "TimeStepNumber");

int brennan_schwartz(const Bs1dInputs &in, int n_space, int n_time, double *price, double *delta) {
  Bs1dFdGrid g;
  g.build(in, n_space, in.T / n_time, 1.0);
  const int N = g.N;
  const double k = g.k, h2 = g.h * g.h;
  const bool put = in.payoff->Compute != Call;
  // Unknown i: node i + 1 (put, increasing price) or node N - 1 - i (call,
  // decreasing price).
  std::vector<double> psi(N), e(N), d(N), rhs(N);
  for (int i = 0; i < N; i++) psi[i] = in.f(g.S[put ? i + 1 : N - 1 - i]);
  const double D = 1.0 + k * (2.0 * g.a / h2 + in.r);
  const double up = -k * (g.a / h2 + g.mu / (2.0 * g.h));  // higher-price neighbour
  const double lo = -k * (g.a / h2 - g.mu / (2.0 * g.h));  // lower-price neighbour
  const double P = put ? lo : up, Q = put ? up : lo;
  for (int i = 0; i < N; i++) d[i] = D;
  d[0] += P;
  d[N - 1] += Q;
  for (int i = N - 1; i >= 1; i--) d[i - 1] -= Q * P / d[i];
  e = psi;
  for (int n = 0; n < n_time; n++) {
    rhs = e;
    for (int i = N - 1; i >= 1; i--) rhs[i - 1] -= (Q / d[i]) * rhs[i];
    e[0] = rhs[0] / d[0];
    for (int i = 1; i < N; i++) e[i] = std::fmax(psi[i], rhs[i] / d[i] - (P / d[i]) * e[i - 1]);
  }
  const int m = N / 2 - 1;
  *price = e[m];
  *delta = (put ? e[m + 1] - e[m - 1] : e[m - 1] - e[m + 1]) / (2.0 * in.S * g.h);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_BrennanSchwartz(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int N = kBs1dFdSpaceSteps(met->Par),
            M = kBs1dFdTimeSteps(met->Par);
  // The read-out uses the unknowns N/2 - 2 .. N/2: at least four intervals.
  if (const int e = bs1d_fd_sizes_check("FD_BrennanSchwartz", in, N, M)) return e;
  return quorvel_guard(
      [&] { return brennan_schwartz(in, N, M, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_BrennanSchwartz = quorvel_method(
    "FD_BrennanSchwartz", kParams, CALC_BS1D_STD_FD_BrennanSchwartz, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_fdiff, quorvel_method_init<kParams>);
