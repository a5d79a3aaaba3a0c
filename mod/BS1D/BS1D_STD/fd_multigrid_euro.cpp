// Theta scheme on the log-price grid for European options, each implicit
// step solved by one multigrid V-cycle whose levels rediscretise the
// operator on their own spacing.
#include <cmath>
#include <new>
#include <vector>

#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 6;
    met->Par[1].Vvalue.V_INT = 128;
    met->Par[2].Vvalue.V_DOUBLE = 0.5;
    met->HelpDocName = "FD_Multigrid_Euro_bs";
  }
  return 0;
}

struct Level {
  double L, D, U;
};

// New-level coefficients on level p (N_p = 2^(p+1) intervals of the grid of
// half-width l).
Level level_coefficients(int p, double l, double mu, double sigma, double r, double k, double theta) {
  const int Np = 1 << (p + 1);
  const double h = 2.0 * l / Np;
  const double a = bs1d_fd_upwind(0.5 * sigma * sigma, mu, h);
  return {theta * k * (mu / (2.0 * h) - a / (h * h)), 1.0 + theta * k * (2.0 * a / (h * h) + r),
          -theta * k * (a / (h * h) + mu / (2.0 * h))};
}

struct Cycle {
  double l, mu, sigma, r, k, theta;
};

// One V-cycle on level p for the right-hand side b, improving x (N_p + 1
// values, the two ends fixed) in place.
void MGM(int p, std::vector<double> &x, const std::vector<double> &b, const Cycle &cy) {
  const int Np = 1 << (p + 1);
  const Level c = level_coefficients(p, cy.l, cy.mu, cy.sigma, cy.r, cy.k, cy.theta);
  if (p == 0) {
    x[1] = b[1] / c.D;
    return;
  }
  auto sweep = [&]() {
    for (int j = 1; j < Np; j++) x[j] = (b[j] - c.L * x[j - 1] - c.U * x[j + 1]) / c.D;
  };
  sweep();
  sweep();
  std::vector<double> rho(Np + 1, 0.0);
  for (int j = 1; j < Np; j++) rho[j] = c.L * x[j - 1] + c.D * x[j] + c.U * x[j + 1] - b[j];
  const int Nc = Np / 2;
  std::vector<double> cb(Nc + 1, 0.0), e(Nc + 1, 0.0);
  for (int i = 1; i < Nc; i++) cb[i] = 0.25 * rho[2 * i - 1] + 0.5 * rho[2 * i] + 0.25 * rho[2 * i + 1];
  MGM(p - 1, e, cb, cy);
  for (int i = 0; i < Nc; i++) {
    x[2 * i] -= e[i];
    x[2 * i + 1] -= 0.5 * (e[i] + e[i + 1]);
  }
  sweep();
  sweep();
}

int multigrid(const Bs1dInputs &in, int G, int n_time, double theta, double *price, double *delta) {
  const int N = 1 << (G + 1);
  Bs1dFdGrid g;
  g.build(in, N, in.T / n_time, theta);
  const Cycle cy{g.l, g.mu, in.sigma, in.r, g.k, theta};
  std::vector<double> V(N + 1), b(N + 1, 0.0);
  for (int i = 0; i <= N; i++) V[i] = in.f(g.S[i]);
  for (int n = 0; n < n_time; n++) {
    for (int j = 1; j < N; j++) b[j] = g.Lp * V[j - 1] + g.Dp * V[j] + g.Up * V[j + 1];
    // The fixed end values enter the fine rows 1 and N-1 through the sweeps.
    MGM(G, V, b, cy);
  }
  bs1d_fd_readout(in, g, V, price, delta);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Multigrid_Euro(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(in)) return e;
  const int G = met->Par[0].Vvalue.V_INT, M = met->Par[1].Vvalue.V_INT;
  const double theta = met->Par[2].Vvalue.V_DOUBLE;
  if (G < 1 || M < 1) return BS1D_FD_TOO_FEW_STEPS;
  // 2^(G+1) intervals: more than 2^24 nodes is beyond any sensible grid.
  if (G > 23) return BS1D_FD_FAILED;
  if (!(theta >= 0.0 && theta <= 1.0)) return BS1D_FD_FAILED;
  try {
    return multigrid(in, G, M, theta, &met->Res[0].Vvalue.V_DOUBLE, &met->Res[1].Vvalue.V_DOUBLE);
  } catch (const std::bad_alloc &) {
    return BS1D_FD_NO_MEMORY;
  }
}

int CHK_OPT_BS1D_STD_FD_Multigrid_Euro(Option *opt, Model *) { return bs1d_std_european_only(opt); }

PricingMethod BS1D_STD_FD_Multigrid_Euro = {
    "FD_Multigrid_Euro",
    {BS1D_FD_INT("Number of Grids"), BS1D_FD_INT("TimeStepNumber"),
     BS1D_FD_REAL("Theta", QUORVEL_UNITRANGETYPE), {}},
    CALC_BS1D_STD_FD_Multigrid_Euro,
    BS1D_PRICE_DELTA,
    CHK_OPT_BS1D_STD_FD_Multigrid_Euro,
    CHK_fdiff,
    BS1D_STD_Init,
    0,
    nullptr};
