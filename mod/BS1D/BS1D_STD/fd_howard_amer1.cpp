// Howard policy iteration for the discrete obstacle problem of each
// theta-scheme step on the log-price grid (American options).
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
    met->Par[1].Vvalue.V_INT = 100;
    met->Par[2].Vvalue.V_DOUBLE = 0.5;
    met->Par[3].Vvalue.V_DOUBLE = 1e-6;
  }
  return 0;
}

int howard(const Bs1dInputs &in, int n_space, int n_time, double theta, double eps, double *price,
           double *delta) {
  Bs1dFdGrid g;
  g.build(in, n_space, in.T / n_time, theta);
  const int N = g.N;
  std::vector<double> V(N + 1), psi(N + 1), b(N + 1), lo(N + 1), mn(N + 1), up(N + 1), rhs(N + 1),
      W(N + 1);
  for (int i = 0; i <= N; i++) psi[i] = V[i] = in.f(g.S[i]);
  W = V;
  const int cap = bs1d_fd_policy_cap(N);
  for (int n = 0; n < n_time; n++) {
    for (int i = 1; i < N; i++) b[i] = g.Lp * V[i - 1] + g.Dp * V[i] + g.Up * V[i + 1];
    int it = 0;
    for (;; it++) {
      if (it == cap) {
        std::fprintf(stderr, "FD_Howard: %d policy iterations reached without convergence\n", cap);
        return BS1D_FD_FAILED;
      }
      for (int i = 1; i < N; i++) {
        const double eq = g.L * V[i - 1] + g.D * V[i] + g.U * V[i + 1] - b[i];
        if (V[i] - psi[i] <= eq) {
          lo[i] = 0.0, mn[i] = 1.0, up[i] = 0.0, rhs[i] = psi[i];
        } else {
          lo[i] = g.L, mn[i] = g.D, up[i] = g.U, rhs[i] = b[i];
        }
      }
      // The fixed boundary values are known: their terms go to the
      // right-hand side.
      rhs[1] -= lo[1] * V[0];
      rhs[N - 1] -= up[N - 1] * V[N];
      bs1d_fd_tridiag_bottom_up(N, lo, mn, up, rhs, W);
      double change = 0.0;
      for (int i = 1; i < N; i++) change += std::fabs(W[i] - V[i]);
      for (int i = 1; i < N; i++) V[i] = W[i];
      if (!(change > eps)) break;
    }
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Howard_amer1(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(in)) return e;
  const int N = met->Par[0].Vvalue.V_INT, M = met->Par[1].Vvalue.V_INT;
  const double theta = met->Par[2].Vvalue.V_DOUBLE, eps = met->Par[3].Vvalue.V_DOUBLE;
  if (N < 2 || M < 1) return BS1D_FD_TOO_FEW_STEPS;
  if (!(theta >= 0.0 && theta <= 1.0) || !(eps >= 0.0)) return BS1D_FD_FAILED;
  try {
    return howard(in, N, M, theta, eps, &met->Res[0].Vvalue.V_DOUBLE, &met->Res[1].Vvalue.V_DOUBLE);
  } catch (const std::bad_alloc &) {
    return BS1D_FD_NO_MEMORY;
  }
}

int CHK_OPT_BS1D_STD_FD_Howard_amer1(Option *opt, Model *) { return bs1d_std_american_only(opt); }

PricingMethod BS1D_STD_FD_Howard_amer1 = {
    "FD_Howard",
    {BS1D_FD_INT("SpaceStepNumber"), BS1D_FD_INT("TimeStepNumber"),
     BS1D_FD_REAL("Theta", QUORVEL_UNITRANGETYPE), BS1D_FD_REAL("Epsilon", QUORVEL_UNITRANGETYPE), {}},
    CALC_BS1D_STD_FD_Howard_amer1,
    BS1D_PRICE_DELTA,
    CHK_OPT_BS1D_STD_FD_Howard_amer1,
    CHK_fdiff,
    BS1D_STD_Init,
    0,
    nullptr};
