// Cryer's block algorithm for the linear complementarity problem of a
// tridiagonal Minkowski matrix, and FD_Cryer: a fully implicit American
// scheme in the log-price written for the excess of the value over the
// payoff, one complementarity solve per time step.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

// Blocks of consecutive free unknowns (x > 0, w = 0), kept in index order.
struct Block {
  int s, e;
};

// Initial partition: unknown j (1-based) is free when q_j < 0 or z_j > 0.
void MethodA(int n, const double *q, const double *z, std::vector<Block> &blocks) {
  blocks.clear();
  int j = 1;
  while (j <= n - 1) {
    if (q[j - 1] < 0.0 || (z != nullptr && z[j - 1] > 0.0)) {
      const int s = j;
      while (j + 1 <= n - 1 && (q[j] < 0.0 || (z != nullptr && z[j] > 0.0))) j++;
      blocks.push_back({s, j});
    }
    j++;
  }
}

// Solves rows s..e of M x = -q with x_(s-1) = x_(e+1) = 0 (forward
// elimination, back substitution); dF, gF are work arrays indexed by unknown.
void SolveBlock(const double *a, const double *b, const double *c, const double *q, int s, int e,
                std::vector<double> &x, std::vector<double> &dF, std::vector<double> &gF) {
  dF[s] = b[s - 1];
  gF[s] = -q[s - 1];
  for (int j = s + 1; j <= e; j++) {
    const double m = a[j - 1] / dF[j - 1];
    dF[j] = b[j - 1] - c[j - 2] * m;
    gF[j] = -q[j - 1] - m * gF[j - 1];
  }
  x[e] = gF[e] / dF[e];
  for (int j = e; j > s; j--) x[j - 1] = (gF[j - 1] - c[j - 2] * x[j]) / dF[j - 1];
}

// Residual w_j = a_j x_(j-1) + b_j x_j + c_j x_(j+1) + q_j at an unknown
// outside the blocks (x_j = 0).
double Residual(int n, const double *a, const double *c, const double *q, const std::vector<double> &x,
                int j) {
  double w = q[j - 1];
  if (j - 1 >= 1) w += a[j - 1] * x[j - 1];
  if (j + 1 <= n - 1) w += c[j - 1] * x[j + 1];
  return w;
}

}  // namespace

// The free blocks only ever grow: for a Minkowski matrix, adding to a block
// an unknown whose residual is negative raises every value of the block
// (the inverse is non-negative), so the values stay positive, and the
// process ends at the unique solution after at most n - 1 extensions.
// Each round solves every block once and extends every block at each end
// whose neighbour fails its test; neighbouring blocks that touch are merged.
int AlgCrayer(int n, double *x, int flag, double *a, double *b, double *c, double *q, double *z) {
  if (n < 2) return 1;
  try {
    std::vector<double> X(n + 1, 0.0), dF(n + 1), gF(n + 1);
    std::vector<Block> blocks, grown;
    bool warm = false;
    if (flag == 1) {
      MethodA(n, q, z, blocks);
      warm = true;
      for (const Block &bl : blocks) {
        SolveBlock(a, b, c, q, bl.s, bl.e, X, dF, gF);
        for (int j = bl.s; j <= bl.e; j++)
          if (!(X[j] > 0.0)) warm = false;
      }
      if (!warm) std::fill(X.begin(), X.end(), 0.0);
    }
    if (!warm) {
      for (int j = 0; j < n - 1; j++) z[j] = 0.0;
      MethodA(n, q, nullptr, blocks);
      for (const Block &bl : blocks) SolveBlock(a, b, c, q, bl.s, bl.e, X, dF, gF);
    }
    // Each round adds at least one unknown, so n rounds always suffice.
    for (int round = 0; round <= n; round++) {
      bool extended = false;
      grown.clear();
      for (const Block &bl : blocks) {
        Block g = bl;
        if (g.s > 1 && Residual(n, a, c, q, X, g.s - 1) < 0.0) {
          g.s--;
          extended = true;
        }
        if (g.e < n - 1 && Residual(n, a, c, q, X, g.e + 1) < 0.0) {
          g.e++;
          extended = true;
        }
        if (!grown.empty() && grown.back().e + 1 >= g.s) grown.back().e = std::max(grown.back().e, g.e);
        else grown.push_back(g);
      }
      if (!extended) break;
      blocks.swap(grown);
      std::fill(X.begin(), X.end(), 0.0);
      for (const Block &bl : blocks) SolveBlock(a, b, c, q, bl.s, bl.e, X, dF, gF);
    }
    for (int j = 1; j <= n - 1; j++) x[j - 1] = X[j];
  } catch (const std::bad_alloc &) {
    return 1;
  }
  return 0;
}

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
    met->Par[1].Vvalue.V_INT = 100;
  }
  return 0;
}

double interpolate(const std::vector<double> &S, const std::vector<double> &V, int i, double s) {
  return V[i] + (s - S[i]) * (V[i + 1] - V[i]) / (S[i + 1] - S[i]);
}

int cryer(const Bs1dInputs &in, int N, int n_time, double *price, double *delta) {
  const double k = in.T / n_time;
  const double mu = in.r - in.q - 0.5 * in.sigma * in.sigma;
  const double l = bs1d_fd_half_width(in);
  const double h = 2.0 * l / N;
  // Upwind rule on the full variance.
  const double v = bs1d_fd_upwind(in.sigma * in.sigma, mu, h);
  const double A = k * (mu / (2.0 * h) - v / (2.0 * h * h));
  const double B = 1.0 + k * (v / (h * h) + in.r);
  const double C = k * (-v / (2.0 * h * h) - mu / (2.0 * h));
  std::vector<double> S(N + 1), psi(N + 1);
  const double y0 = std::log(in.S) - l;
  for (int i = 0; i <= N; i++) {
    S[i] = std::exp(y0 + i * h);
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
    if (AlgCrayer(n, u.data(), step == 0 ? 0 : 1, a.data(), b.data(), c.data(), q.data(), z.data()) != 0)
      return BS1D_FD_NO_MEMORY;
    z = u;
  }
  std::vector<double> V(psi);
  for (int i = 1; i <= n - 1; i++) V[i] = u[i - 1] + psi[i];
  const int m = N / 2;
  *price = interpolate(S, V, m, in.S);
  const double vp = interpolate(S, V, m + 1, in.S * std::exp(h));
  const double vm = interpolate(S, V, m - 1, in.S * std::exp(-h));
  *delta = (vp - vm) / (2.0 * in.S * h);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Cryer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(in)) return e;
  const int N = met->Par[0].Vvalue.V_INT, M = met->Par[1].Vvalue.V_INT;
  // The delta read-out uses nodes N/2 - 1 .. N/2 + 2.
  if (N < 3 || M < 1) return BS1D_FD_TOO_FEW_STEPS;
  try {
    return cryer(in, N, M, &met->Res[0].Vvalue.V_DOUBLE, &met->Res[1].Vvalue.V_DOUBLE);
  } catch (const std::bad_alloc &) {
    return BS1D_FD_NO_MEMORY;
  }
}

int CHK_OPT_BS1D_STD_FD_Cryer(Option *opt, Model *) { return bs1d_std_american_only(opt); }

PricingMethod BS1D_STD_FD_Cryer = {"FD_Cryer",
                                   {BS1D_FD_INT("SpaceStepNumber"), BS1D_FD_INT("TimeStepNumber"), {}},
                                   CALC_BS1D_STD_FD_Cryer,
                                   BS1D_PRICE_DELTA,
                                   CHK_OPT_BS1D_STD_FD_Cryer,
                                   CHK_fdiff,
                                   BS1D_STD_Init,
                                   0,
                                   nullptr};
