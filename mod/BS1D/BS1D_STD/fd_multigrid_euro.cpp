// Theta scheme on the log-price grid for European options, each implicit
// step solved by one multigrid V-cycle whose levels rediscretise the
// operator on their own spacing.
#include <cmath>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

// Parameter positions.
enum Param { NUMBER_OF_GRIDS = 0, TIME_STEP_NUMBER, THETA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Grids", QUORVEL_ATLEASTTWOTYPE, 6),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 128),
                  quorvel_real_var("Theta", QUORVEL_UNITRANGETYPE, 0.5)});
static_assert(kParams.n == NPAR);
constexpr auto kNumberOfGrids = quorvel_param<int>(kParams, NUMBER_OF_GRIDS, "Number of Grids");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");

constexpr char kHelp[] = "FD_Multigrid_Euro_bs";

struct Level {
  double L, D, U;
};

// New-level coefficients on level p (N_p = 2^(p+1) intervals of the grid of
// half-width l).
Level level_coefficients(int p, double l, double mu, double sigma, double r, double k,
                         double theta) {
  const int Np = 1 << (p + 1);
  const double h = 2.0 * l / Np;
  const double a = bs1d_fd_upwind(0.5 * sigma * sigma, mu, h);
  // The three weights add up to 1 + theta k r on each level, as the diffusion and drift parts
  // cancel. With theta = 0 they are 0, 1, 0 and the solve just returns b.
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
  // Two intervals leave one unknown, solved exactly. The end values are left out of the formula,
  // which is right only because a coarse-level x is a correction with zero ends; the finest level
  // must therefore have p >= 1.
  if (p == 0) {
    x[1] = b[1] / c.D;
    return;
  }
  // Gauss-Seidel in place: x[j - 1] is already the new value and x[j + 1] still the old one, so
  // the result depends on the left-to-right order.
  auto sweep = [&]() {
    for (int j = 1; j < Np; j++) x[j] = (b[j] - c.L * x[j - 1] - c.U * x[j + 1]) / c.D;
  };
  sweep();
  sweep();
  std::vector<double> rho(Np + 1, 0.0);
  // The sign is A x - b, so the coarse solution e of A e = rho approximates the excess in x and is
  // subtracted below.
  for (int j = 1; j < Np; j++) rho[j] = c.L * x[j - 1] + c.D * x[j] + c.U * x[j + 1] - b[j];
  const int Nc = Np / 2;
  // Both start at zero: e as the first guess with its fixed ends, cb so that its unused ends are
  // defined. Fine residuals 4, 8, 4 around a coarse node restrict to 1 + 4 + 1 = 6.
  std::vector<double> cb(Nc + 1, 0.0), e(Nc + 1, 0.0);
  for (int i = 1; i < Nc; i++)
    cb[i] = 0.25 * rho[2 * i - 1] + 0.5 * rho[2 * i] + 0.25 * rho[2 * i + 1];
  MGM(p - 1, e, cb, cy);
  // Even nodes take the coarse value and odd nodes the mean of their neighbours: e = 2 and 4 give
  // 3 between them. As e is zero at both ends, x[0] and x[Np] stay fixed.
  for (int i = 0; i < Nc; i++) {
    x[2 * i] -= e[i];
    x[2 * i + 1] -= 0.5 * (e[i] + e[i + 1]);
  }
  sweep();
  sweep();
}

int multigrid(const Bs1dInputs &in, int G, int n_time, double theta, double *price, double *delta) {
  // MGM derives the same count from p = G, so the two formulas must agree: G = 6 gives 128
  // intervals and seven levels, 6 down to 0. The shift needs G below 30 to fit an int.
  const int N = 1 << (G + 1);
  Bs1dFdGrid g;
  g.build(in, N, in.T / n_time, theta, BS1D_FD_CAP_SHIFT);
  const Cycle cy{g.l, g.mu, in.sigma, in.r, g.k, theta};
  std::vector<double> V(N + 1), b(N + 1, 0.0);
  for (int i = 0; i <= N; i++) V[i] = g.maturity(in, i);
  for (int n = 0; n < n_time; n++) {
    // V is both the old solution read here and the starting guess that MGM overwrites, so b is
    // filled first. A single cycle is run per step with no convergence test.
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
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int G = kNumberOfGrids(met->Par), M = kTimeStepNumber(met->Par);
  const double theta = kTheta(met->Par);
  const char *name = "FD_Multigrid_Euro";
  // With G = 0 the finest level would be the one-unknown case of MGM, which ignores the boundary
  // values.
  if (G < 1 || M < 1) {
    Fprintf(0, "%s: \"Number of Grids\" (%d) and \"TimeStepNumber\" (%d) must be at least 1\n",
            name, G, M);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (int err = bs1d_fd_grids_check(name, in, G, M)) return err;
  if (!(theta >= 0.0 && theta <= 1.0))
    return quorvel_refuse_param(name, "Theta", theta, "it must lie between 0 and 1");
  return quorvel_guard(
      [&] { return multigrid(in, G, M, theta, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod BS1D_STD_FD_Multigrid_Euro =
    quorvel_method("FD_Multigrid_Euro", kParams, CALC_BS1D_STD_FD_Multigrid_Euro,
                   quorvel_price_delta, quorvel_chk_accepts<bs1d_std_european_only>, CHK_fdiff,
                   quorvel_method_init_help<kParams, kHelp>);
