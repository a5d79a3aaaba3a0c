// The variance tree of the hybrid Heston schemes.
#include "mod/HES1D/HES1D_STD/hes1d_hybrid_tree.h"

#include <cmath>

#include "common/memory_budget.h"

void hes1d_hybrid_tree(int n, double T, double V0, double kappa, double theta, double sigma,
                       Hes1dHybridTree *tree) {
  const size_t w = static_cast<size_t>(n) + 1;
  quorvel_reserve(
      quorvel_size_product({static_cast<long long>(w), static_cast<long long>(w),
                            static_cast<long long>(2 * sizeof(double) + 2 * sizeof(int))}));
  tree->n = n;
  tree->h = T / n;
  tree->V.assign(w * w, 0.0);
  tree->pu.assign(w * w, 0.0);
  tree->up.assign(w * w, 0);
  tree->down.assign(w * w, 0);
  const double h = tree->h, sh = std::sqrt(h), Y0 = 2.0 * std::sqrt(V0) / sigma;
  for (size_t i = 0; i < w; i++)
    for (size_t k = 0; k <= i; k++) {
      const double Y = Y0 + (2.0 * static_cast<double>(k) - static_cast<double>(i)) * sh;
      tree->V[i * w + k] = Y > 0.0 ? sigma * sigma * Y * Y / 4.0 : 0.0;
    }
  for (int i = 0; i < n; i++) {
    const double *next = &tree->V[(i + 1) * w];
    for (int k = 0; k <= i; k++) {
      const double v = tree->V[i * w + k];
      const double m = v + kappa * (theta - v) * h;
      int kd = -1, ku = i + 1;
      double p;
      for (int j = k; j >= 0; j--)
        if (next[j] <= m) {
          kd = j;
          break;
        }
      if (m > next[i + 1] + 1e-9) {
        // Above the whole next slice.
        ku = i + 1;
        kd = i;
        p = 1.0;
      } else if (kd < 0) {
        // Under the whole next slice (from k down).
        kd = 0;
        ku = 1;
        p = 0.0;
      } else {
        for (int j = kd == k ? k + 1 : k; j <= i + 1; j++)
          if (next[j] >= m) {
            ku = j;
            break;
          }
        const double gap = next[ku] - next[kd];
        p = gap > 0.0 ? (m - next[kd]) / gap : 0.0;
        p = std::fmin(std::fmax(p, 0.0), 1.0);
      }
      tree->up[i * w + k] = ku - k;
      tree->down[i * w + k] = kd - k;
      tree->pu[i * w + k] = p;
    }
  }
}
