// FD_Cryer: a fully implicit American scheme in the log-price written for
// the excess of the value over the payoff, one complementarity solve (Cryer's
// block algorithm) per time step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/math/finite_difference/lcp_cryer.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

constexpr QuorvelVarList kParams = bs1d_fd_steps_params(100, 100);
constexpr auto kBs1dFdSpaceSteps =
    quorvel_param<int>(kParams, BS1D_FD_SPACE_STEPS, "SpaceStepNumber");
constexpr auto kBs1dFdTimeSteps = quorvel_param<int>(kParams, BS1D_FD_TIME_STEPS, "TimeStepNumber");

double interpolate(const std::vector<double> &S, const std::vector<double> &V, int i, double s) {
  return V[i] + (s - S[i]) * (V[i + 1] - V[i]) / (S[i + 1] - S[i]);
}

int cryer(const Bs1dInputs &in, int N, int n_time, double *price, double *delta) {
  const double k = in.T / n_time;
  const double mu = in.r - in.q - 0.5 * in.sigma * in.sigma;
  // N intervals as given, with a node on the exercise cap when there is one.
  Bs1dFdLayout grid;
  grid.build(in, N, false, BS1D_FD_CAP_NODE);
  N = grid.N;
  const double h = grid.h;
  // Upwind rule on the full variance.
  const double v = bs1d_fd_upwind(in.sigma * in.sigma, mu, h);
  const double A = k * (mu / (2.0 * h) - v / (2.0 * h * h));
  const double B = 1.0 + k * (v / (h * h) + in.r);
  const double C = k * (-v / (2.0 * h * h) - mu / (2.0 * h));
  quorvel_reserve(quorvel_size_product({N + 1LL, 10, static_cast<long long>(sizeof(double))}));
  std::vector<double> S(N + 1), psi(N + 1);
  for (int i = 0; i <= N; i++) {
    S[i] = grid.spot(in, i);
    psi[i] = in.f(S[i]);
  }
  const int n = N;
  std::vector<double> a(n - 1, A), b(n - 1, B), c(n - 1, C), Mpsi(n - 1), q(n - 1), u(n - 1, 0.0),
      z(n - 1, 0.0);
  for (int i = 1; i <= n - 1; i++) {
    double m = B * psi[i];
    if (i > 1) m += A * psi[i - 1];
    if (i < n - 1) m += C * psi[i + 1];
    Mpsi[i - 1] = m;
  }
  for (int step = 0; step < n_time; step++) {
    for (int i = 1; i <= n - 1; i++) q[i - 1] = Mpsi[i - 1] - (u[i - 1] + psi[i]);
    q[0] += A * psi[0];
    q[n - 2] += C * psi[n];
    if (AlgCrayer(n, u.data(), step == 0 ? 0 : 1, a.data(), b.data(), c.data(), q.data(),
                  z.data()) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    z = u;
  }
  std::vector<double> V(psi);
  for (int i = 1; i <= n - 1; i++) V[i] = u[i - 1] + psi[i];
  // The node at or below the spot (N/2 on the plain grid).
  const int m =
      std::clamp(static_cast<int>(std::floor((std::log(in.S) - grid.y0) / h + 1e-9)), 1, N - 2);
  *price = interpolate(S, V, m, in.S);
  const double vp = interpolate(S, V, m + 1, in.S * std::exp(h));
  const double vm = interpolate(S, V, m - 1, in.S * std::exp(-h));
  *delta = (vp - vm) / (2.0 * in.S * h);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Cryer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int N = kBs1dFdSpaceSteps(met->Par),
            M = kBs1dFdTimeSteps(met->Par);
  // The delta read-out uses nodes N/2 - 1 .. N/2 + 2.
  if (const int e = bs1d_fd_sizes_check("FD_Cryer", in, N, M)) return e;
  return quorvel_guard([&] { return cryer(in, N, M, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_Cryer = quorvel_method(
    "FD_Cryer", kParams, CALC_BS1D_STD_FD_Cryer, quorvel_price_delta,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_fdiff, quorvel_method_init<kParams>);
