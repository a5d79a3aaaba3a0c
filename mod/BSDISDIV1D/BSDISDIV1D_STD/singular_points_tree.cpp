// The singular-points tree shared by "TR_SingularPointsUp" and
// "TR_SingularPointsInf": a Cox-Ross-Rubinstein tree whose level bounds are
// lowered by the dividends, carrying at each level the option value as a
// piecewise-linear list over the stock range of the level.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/piecewise_linear.h"
#include "common/payoff.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"

namespace {

// Early exercise on a level's list: the exercise value replaces the list
// where it exceeds the continuation value, the boundary being where a
// segment of the list meets the exercise line.
void exercise(PlList &l, const BsdisdivStdInputs &in, bool call) {
  const int L = l.last();
  const double K = in.K();
  if (call) {
    if (in.f(l.x[0]) > l.v[0]) return;
    int j = 1;
    while (j <= L && !(in.f(l.x[j]) > l.v[j])) j++;
    if (j > L) return;
    const double b = (l.v[j] - l.v[j - 1]) / (l.x[j] - l.x[j - 1]);
    const double a = l.v[j - 1] - b * l.x[j - 1];
    const double xs = (K + a) / (1.0 - b);
    const double xL = l.x[L];
    l.x.resize(j);
    l.v.resize(j);
    l.push(xs, in.f(xs));
    l.push(xL, in.f(xL));
    return;
  }
  if (in.f(l.x[0]) < l.v[0]) return;
  PlList out;
  out.push(l.x[0], in.f(l.x[0]));
  int j = 1;
  while (j <= L && !(in.f(l.x[j]) <= l.v[j])) j++;
  if (j > L) {
    out.push(l.x[L], in.f(l.x[L]));
  } else {
    const double b = (l.v[j] - l.v[j - 1]) / (l.x[j] - l.x[j - 1]);
    const double a = l.v[j - 1] - b * l.x[j - 1];
    const double xs = (K - a) / (1.0 + b);
    out.push(xs, in.f(xs));
    for (int i = j; i <= L; i++) out.push(l.x[i], l.v[i]);
  }
  l = std::move(out);
}

}  // namespace

int singular_points_tree(const BsdisdivStdInputs &in, int M, double tol, bool upper, int capacity,
                         double *price, double *delta) {
  const int n = static_cast<int>(in.m.dividends.size());
  const long long steps = static_cast<long long>(n) * M;
  // Level bounds and dividend sums, plus two lists of values and stocks.
  if (steps > 100000000LL) return quorvel_check_budget(static_cast<std::size_t>(-1));
  if (const int status = quorvel_check_budget(
          quorvel_bytes(3 * (steps + 1) + 8 * static_cast<long long>(capacity), sizeof(double))))
    return status;
  const int N = static_cast<int>(steps);
  const double dt = in.T / N, r = in.m.r;
  const double u = std::exp(in.m.sigma * std::sqrt(dt)), d = 1.0 / u;
  const double p = (std::exp(r * dt) - d) / (u - d);
  if (!(1.0 - p < 1.0 && 1.0 - p > 0.0)) return NEGATIVE_PROBABILITY;
  const double au = p * std::exp(-r * dt), ad = (1.0 - p) * std::exp(-r * dt);
  const double eps1 = upper ? 1e-11 : 1e-8, eps2 = upper ? 1e-11 : 1e-10;
  const bool call = in.payoff->Compute == &Call;

  return quorvel_guard([&]() -> int {
    // Amount paid at each step. A dividend on level 0 or on the maturity
    // level changes nothing the option sees, as in the interpolating tree.
    std::vector<double> D(N + 1, 0.0);
    for (const BsdisdivDividend &dv : in.m.dividends) {
      const int k = bsdisdiv1d_dividend_step(dv.t, dt, N);
      if (k > 0 && k < N) D[k] += dv.D;
    }
    std::vector<double> Smin(N + 1), Smax(N + 1);
    Smin[0] = Smax[0] = in.m.S;
    for (int k = 1; k <= N; k++) {
      Smin[k] = Smin[k - 1] * d - D[k];
      Smax[k] = Smax[k - 1] * u - D[k];
    }

    PlList next, cur;
    next.x.reserve(capacity);
    next.v.reserve(capacity);
    cur.x.reserve(capacity);
    cur.v.reserve(capacity);
    const double K = in.K();
    next.push(Smin[N], in.f(Smin[N]));
    if (Smin[N] < K && K < Smax[N]) next.push(K, in.f(K));
    next.push(Smax[N], in.f(Smax[N]));

    double dl = 0.0;
    for (int k = N - 1; k >= 0; k--) {
      const int L = next.last();
      if (2 * static_cast<long long>(L) + 1 > capacity) {
        Fprintf(0, "Singular points: a list would exceed %d points\n", capacity);
        return MEMORY_ALLOCATION_FAILURE;
      }
      cur.clear();
      cur.x.push_back(Smin[k]);
      for (int j = 1; j < L; j++) {
        for (const double x : {next.x[j] / u, next.x[j] * u})
          if (Smin[k] < x && x < Smax[k]) cur.x.push_back(x);
      }
      cur.x.push_back(Smax[k]);
      for (const double x : cur.x)
        cur.v.push_back(au * linear_interpolation(next, x * u) +
                        ad * linear_interpolation(next, x * d));
      if (D[k] != 0.0)
        for (double &x : cur.x) x += D[k];
      pl_sort_merge(cur, eps1, eps2);
      if (upper)
        pl_chord_thin(cur, tol);
      else
        pl_corner_thin(cur, tol);
      if (in.american == 1) exercise(cur, in, call);
      if (k == 1) dl = (cur.v.back() - cur.v.front()) / (cur.x.back() - cur.x.front());
      std::swap(cur, next);
    }
    *price = next.v.front();
    *delta = dl;
    return quorvel_finite({*price, *delta});
  });
}
