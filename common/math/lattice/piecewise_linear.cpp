// Piecewise-linear lists of points: evaluation, merging and thinning.
#include "common/math/lattice/piecewise_linear.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Evaluates and shortens functions stored as parallel abscissa and value arrays. Evaluation finds
// its segment by binary search, so it relies on increasing abscissae. Merging and both thinning
// passes build a fresh list and move it over the argument; lists too short to process return
// unchanged.
double linear_interpolation(const double *x, const double *v, int last, double s) {
  if (s <= x[0]) return v[0];
  if (s > x[last] || std::fabs(s - x[last]) < 1e-8) return v[last];
  int i = static_cast<int>(std::lower_bound(x + 1, x + last + 1, s) - x);
  if (i > last) i = last;
  return ((x[i] - s) * v[i - 1] + (s - x[i - 1]) * v[i]) / (x[i] - x[i - 1]);
}

void pl_sort_merge(PlList &l, double eps1, double eps2) {
  const int L = l.last();
  if (L < 1) return;
  std::vector<int> order(L);
  std::iota(order.begin(), order.end(), 0);
  // The final point stays out of the sort and is appended later, so the result is increasing only
  // if it already lies furthest right. Stability lets the earliest of equal abscissae survive.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return l.x[a] < l.x[b]; });
  PlList out;
  out.x.reserve(L + 1);
  out.v.reserve(L + 1);
  out.push(l.x[order[0]], l.v[order[0]]);
  for (int i = 1; i < L; i++) {
    const int j = order[i];
    if (l.x[j] > out.x.back() + eps1) out.push(l.x[j], l.v[j]);
  }
  out.push(l.x[L], l.v[L]);
  const int n = out.last();
  if (std::fabs(out.x[n] - out.x[n - 1]) < eps2) {
    out.x.pop_back();
    out.v.pop_back();
  }
  l = std::move(out);
}

void pl_chord_thin(PlList &l, double tol) {
  const int L = l.last();
  if (L <= 2) return;
  std::vector<int> keep{0};
  int a = 0;
  while (a < L - 1) {
    int e = a + 2;
    for (;; e++) {
      const double slope = (l.v[e] - l.v[a]) / (l.x[e] - l.x[a]);
      double dist = 0.0;
      for (int i = a + 1; i < e; i++)
        dist = std::max(dist, std::fabs(l.v[a] + slope * (l.x[i] - l.x[a]) - l.v[i]));
      if (e == L || dist > tol) break;
    }
    // The chord to e - 1 already passed the test, or is a single segment. Reaching L also stops at
    // L - 1, so five collinear points keep 0, 3 and 4.
    a = e - 1;
    keep.push_back(a);
  }
  keep.push_back(L);
  PlList out;
  for (int i : keep) out.push(l.x[i], l.v[i]);
  l = std::move(out);
}

void pl_corner_thin(PlList &l, double tol) {
  const int L = l.last();
  if (L < 1) return;
  auto slope = [&](int i) { return (l.v[i] - l.v[i - 1]) / (l.x[i] - l.x[i - 1]); };
  PlList out;
  out.push(l.x[0], l.v[0]);
  if (L == 2) out.push(l.x[1], l.v[1]);
  if (L >= 3) {
    int k = 3;
    while (k <= L) {
      const double s2 = slope(k - 2), s0 = slope(k);
      // Near-equal slopes would make the division by s2 - s0 below blow up.
      if (std::fabs(s2 - s0) < 1e-10) {
        k += 3;
        continue;
      }
      // For (0,0), (1,1), (3,1), (4,0) the slopes 1 and -1 meet at (2,2), with err 1.
      const double xs = (s2 * l.x[k - 2] - s0 * l.x[k] - l.v[k - 2] + l.v[k]) / (s2 - s0);
      const double ys = l.v[k - 2] + s2 * (xs - l.x[k - 2]);
      const double err = std::fabs(l.v[k - 2] + slope(k - 1) * (xs - l.x[k - 2]) - ys);
      if (err < tol) {
        out.push(xs, ys);
        k += 2;
      } else {
        out.push(l.x[k - 2], l.v[k - 2]);
        k += 1;
      }
    }
    // At k == L + 1 point L - 1 has been neither copied, replaced nor dropped; larger k means it
    // was handled.
    if (k == L + 1) out.push(l.x[L - 1], l.v[L - 1]);
  }
  out.push(l.x[L], l.v[L]);
  l = std::move(out);
}
