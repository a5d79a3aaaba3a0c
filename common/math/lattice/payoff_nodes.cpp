// Maturity values of the cells of a log-spot lattice or grid and the
// exercise cap of American payoffs.
#include "common/math/lattice/payoff_nodes.h"

#include <algorithm>
#include <cmath>

namespace {

double par(const NumFunc_1 *f, int k) { return f->Par[k].Vvalue.V_DOUBLE; }

}  // namespace

bool payoff_has_jump(const NumFunc_1 *f) {
  return f->Compute == Digit && par(f, PAYOFF_SECOND) != 0.0;
}

double payoff_cell_value(NumFunc_1 *f, double s, double s_lo, double s_hi) {
  if (payoff_has_jump(f)) {
    const double K = par(f, PAYOFF_STRIKE), R = par(f, PAYOFF_SECOND);
    // Digit pays from the strike on (x >= K).
    if (K > s_lo && K < s_hi && s_hi > s_lo) return R * std::log(s_hi / K) / std::log(s_hi / s_lo);
  }
  return f->Compute(f->Par, s);
}

bool payoff_exercise_cap(NumFunc_1 *f, double r, PayoffCap *cap) {
  if (!(r >= 0.0)) return false;
  if (f->Compute == CallSpread) {
    const double K1 = par(f, PAYOFF_STRIKE), K2 = par(f, PAYOFF_SECOND);
    if (!(K2 > K1 && K1 >= 0.0 && std::isfinite(K2))) return false;
    *cap = {K2, K2 - K1};
    return true;
  }
  if (f->Compute == Digit) {
    const double K = par(f, PAYOFF_STRIKE), R = par(f, PAYOFF_SECOND);
    if (!(K > 0.0 && R > 0.0 && std::isfinite(K) && std::isfinite(R))) return false;
    *cap = {K, R};
    return true;
  }
  return false;
}

double payoff_cap_line(double s1, double v1, double s, const PayoffCap &cap) {
  return v1 + (cap.value - v1) * std::log(s / s1) / std::log(cap.level / s1);
}

void payoff_cap_row(double *v, int n, double s0, double ratio, double reach, const PayoffCap &cap) {
  const double lr = std::log(ratio);
  auto spot = [&](int i) { return s0 * std::exp(i * lr); };
  // Highest node whose reach stays below the cap: found from the logarithm,
  // then settled by comparing spots.
  int d = static_cast<int>(
              std::clamp(std::ceil(std::log(cap.level / (reach * s0)) / lr), -1.0, n + 1.0)) -
          1;
  while (d + 1 <= n && spot(d + 1) * reach < cap.level) d++;
  while (d >= 0 && !(spot(d) * reach < cap.level)) d--;
  if (d < 0) return;
  const double sd = spot(d), vd = v[d];
  for (int i = d + 1; i <= n; i++) {
    const double s = spot(i);
    if (!(s < cap.level)) break;
    v[i] = payoff_cap_line(sd, vd, s, cap);
  }
}
