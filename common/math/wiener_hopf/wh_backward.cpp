// Grid size, storage check and quadratic interpolation of the backward
// pricers.
#include "common/math/wiener_hopf/wh_backward.h"

#include <cmath>

#include "common/memory_budget.h"

long wh_half_size(double reach, double h) {
  // Written as !(h > 0) so that a NaN spacing is refused too; an infinite reach passes here and
  // returns 0 at the cap in the loop.
  if (!(h > 0) || !std::isfinite(h) || std::isnan(reach)) return 0;
  const double points = reach / h;
  long n = 64;
  // A reach of 10 at h = 0.01 needs 1000 points, so n doubles from 64 to 1024.
  while (points > n) {
    if (n >= kWhMaxHalfSize) return 0;
    n *= 2;
  }
  return n;
}

int wh_check_storage(long n, long long vectors) {
  return quorvel_check_budget(quorvel_size_product({vectors, 2LL * n + 2, 8LL}));
}

void wh_quadratic(double Sa, double Sb, double Sc, double Va, double Vb, double Vc, double S0,
                  double *value, double *slope) {
  const double d1 = (Vb - Va) / (Sb - Sa);
  // Newton's second divided difference, which needs three distinct abscissae: values 1, 4, 16 at
  // 1, 2, 4 give d1 = 3 and d2 = (15 - 9) / (3 * 2) = 1.
  const double d2 = ((Vc - Va) - (Sc - Sa) * d1) / ((Sc - Sa) * (Sc - Sb));
  *value = Va + (S0 - Sa) * d1 + (S0 - Sa) * (S0 - Sb) * d2;
  *slope = d1 + (2 * S0 - Sa - Sb) * d2;
}
