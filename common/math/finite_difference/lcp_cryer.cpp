// Cryer's block algorithm for the linear complementarity problem of a
// tridiagonal Minkowski matrix.
#include "common/math/finite_difference/lcp_cryer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"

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
double Residual(int n, const double *a, const double *c, const double *q,
                const std::vector<double> &x, int j) {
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
  const int status = quorvel_guard([&] {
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
        if (!grown.empty() && grown.back().e + 1 >= g.s)
          grown.back().e = std::max(grown.back().e, g.e);
        else
          grown.push_back(g);
      }
      if (!extended) break;
      blocks.swap(grown);
      std::fill(X.begin(), X.end(), 0.0);
      for (const Block &bl : blocks) SolveBlock(a, b, c, q, bl.s, bl.e, X, dF, gF);
    }
    for (int j = 1; j <= n - 1; j++) x[j - 1] = X[j];
    return 0;
  });
  return status == 0 ? 0 : 1;
}
