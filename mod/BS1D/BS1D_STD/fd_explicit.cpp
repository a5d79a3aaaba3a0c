// Explicit scheme on the log-price grid with the largest stable time step
// (the one that makes the main coefficient vanish), shortened so that a whole
// number of steps covers the maturity exactly.
#include <cmath>
#include <new>
#include <vector>

#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
    met->HelpDocName = "fd_explicit_bs";
  }
  return 0;
}

int explicit_scheme(const Bs1dInputs &in, int n_space, double *price, double *delta) {
  Bs1dFdGrid g;
  g.build(in, n_space, 0.0, 0.0);
  const int N = g.N;
  const double h2 = g.h * g.h;
  const double denom = in.r * h2 + 2.0 * g.a;
  if (!(denom > 0.0)) return BS1D_FD_FAILED;
  // Largest stable step h^2 / (r h^2 + 2a); a whole number of steps of at
  // most that length covers T.
  const double kmax = h2 / denom;
  const double nd = std::ceil(in.T / kmax * (1.0 - 1e-12));
  if (!(nd >= 1.0) || nd > 1e9) return BS1D_FD_TOO_FEW_STEPS;
  const long n = static_cast<long>(nd);
  const double k = in.T / n;
  const double Up = k * (g.mu / (2.0 * g.h) + g.a / h2);
  const double Dp = 1.0 - k * (in.r + 2.0 * g.a / h2);
  const double Lp = k * (g.a / h2 - g.mu / (2.0 * g.h));
  std::vector<double> V(N + 1), W(N + 1), psi(N + 1);
  for (int i = 0; i <= N; i++) psi[i] = V[i] = in.f(g.S[i]);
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
  if (const int e = bs1d_fd_check_inputs(in)) return e;
  const int N = met->Par[0].Vvalue.V_INT;
  if (N < 2) return BS1D_FD_TOO_FEW_STEPS;
  try {
    return explicit_scheme(in, N, &met->Res[0].Vvalue.V_DOUBLE, &met->Res[1].Vvalue.V_DOUBLE);
  } catch (const std::bad_alloc &) {
    return BS1D_FD_NO_MEMORY;
  }
}

int CHK_OPT_BS1D_STD_FD_Explicit(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_FD_Explicit = {"FD_Explicit",
                                      {BS1D_FD_INT("TimeStepNumber"), {}},
                                      CALC_BS1D_STD_FD_Explicit,
                                      BS1D_PRICE_DELTA,
                                      CHK_OPT_BS1D_STD_FD_Explicit,
                                      CHK_tree,
                                      BS1D_STD_Init,
                                      0,
                                      nullptr};
