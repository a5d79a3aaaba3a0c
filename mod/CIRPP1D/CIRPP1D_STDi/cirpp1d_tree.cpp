// The trinomial tree of the CIR++ short rate: construction in y = sqrt(x),
// forward fitting to the curve, backward induction and the value at the
// current date.
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_tree.h"

#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"

namespace {

constexpr long kMaxSteps = 10000000;

}  // namespace

int cirpp1d_tree_grid(std::vector<double> dates, double h, std::vector<double> *times) {
  times->assign(1, 0.0);
  if (!(h > 0.0) || !std::isfinite(h)) {
    Fprintf(2, "The tree's time step must be positive!\n");
    return COMPUTATION_FAILED;
  }
  std::sort(dates.begin(), dates.end());
  double last = 0.0;
  for (double d : dates) {
    // Dates within rounding of the previous grid date are that date.
    if (!(d > last + 1e-9 * std::fmax(1.0, d))) continue;
    const double steps = std::fmax(1.0, std::nearbyint((d - last) / h));
    if (!(times->size() + steps <= static_cast<double>(kMaxSteps))) {
      Fprintf(2, "Too many tree steps (at most %ld)!\n", kMaxSteps);
      return COMPUTATION_FAILED;
    }
    const int n = static_cast<int>(steps);
    for (int k = 1; k < n; k++) times->push_back(last + (d - last) * k / n);
    times->push_back(d);
    last = d;
  }
  return 0;
}

int CirPP1dTree::build(const CirPP1dInputs &m, double S, int N_, const ZCMarketData *zc) {
  std::vector<double> times(static_cast<size_t>(N_ < 1 ? 1 : N_) + 1);
  for (size_t i = 0; i < times.size(); i++) times[i] = S * static_cast<double>(i) / N_;
  return build(m, times, zc);
}

int CirPP1dTree::build(const CirPP1dInputs &m, const std::vector<double> &times,
                       const ZCMarketData *zc) {
  t = times;
  N = static_cast<int>(t.size()) - 1;
  bool increasing = N >= 1 && t[0] == 0.0;
  for (int i = 1; increasing && i <= N; i++) increasing = t[i] > t[i - 1] && std::isfinite(t[i]);
  if (!increasing) {
    Fprintf(2, "The tree's time grid must rise from 0!\n");
    return COMPUTATION_FAILED;
  }
  const double drift_c = (4.0 * m.k * m.theta - m.sigma * m.sigma) / 8.0;
  double longest = 0.0;
  for (int i = 1; i <= N; i++) longest = std::fmax(longest, t[i] - t[i - 1]);
  if (!(drift_c > 0.0) || !(m.k * longest < 2.0) || !(m.sigma > 0.0)) {
    Fprintf(2, "The CIR++ tree needs 4 k theta > sigma^2, a positive Volatility and k dt < 2!\n");
    return COMPUTATION_FAILED;
  }
  // The step from i - 1 to i: its length and the spacing of the nodes of
  // step i (the standard deviation of y over the step times sqrt 3).
  auto dt_of = [&](int i) { return t[i] - t[i - 1]; };
  auto Dy_of = [&](int i) { return m.sigma / 2.0 * std::sqrt(3.0 * dt_of(i)); };
  // The conditional mean of y at step i from a node at v of step i - 1:
  // the branches carry the variance sigma^2 dt / 4 of y over the step, and
  // the mean is set so that the mean of x = y^2 is the CIR factor's exact
  // conditional mean v^2 e^(-k dt) + theta (1 - e^(-k dt)). (A first-order
  // step of y's drift (4 k theta - sigma^2) / (8 y) - k y / 2 overstates the
  // mean and the variance of x where y is small: from x(0) = 0 the tree's
  // caps and swaptions came out 4-10% high at 10 steps a period.)
  auto expect = [&](int i, double v) {
    const double dt = dt_of(i), e = std::exp(-m.k * dt);
    return std::sqrt(
        std::fmax(v * v * e - m.theta * std::expm1(-m.k * dt) - m.sigma * m.sigma * dt / 4.0, 0.0));
  };
  // The node counts first: step 0 has three nodes; step i the nodes
  // c_i + j Dy_i, j = lo - 1 .. hi + 1, lo and hi the middle successors of
  // the nodes of step i - 1 (a node below y = 0, whose x = y^2 lies above
  // 0, moves like the node above it: the lowest successor need not be the
  // lowest node's).
  std::vector<double> centre(N + 1, 0.0);
  std::vector<long> lo(N + 1, -1);
  first.assign(N + 1, 0);
  count.assign(N + 1, 3);
  const double D0 = Dy_of(1);
  long long total = 3;
  for (int i = 1; i <= N; i++) {
    const double Dy = Dy_of(i), Dp = i == 1 ? D0 : Dy_of(i - 1);
    centre[i] = expect(i, centre[i - 1]);
    long low = 0, high = 0;
    for (int l = 0; l < count[i - 1]; l++) {
      const double yp = i == 1 ? (l - 1) * D0 : centre[i - 1] + (lo[i - 1] - 1 + l) * Dp;
      const long j = std::lround((expect(i, yp) - centre[i]) / Dy);
      if (l == 0 || j < low) low = j;
      if (l == 0 || j > high) high = j;
    }
    lo[i] = low;
    count[i] = static_cast<int>(high - low + 3);
    first[i] = static_cast<int>(total);
    total += count[i];
    if (total > 4LL * kMaxSteps) {
      Fprintf(2, "The CIR++ tree would hold too many nodes!\n");
      return COMPUTATION_FAILED;
    }
  }
  // y, x, r, the three probabilities, the successor and the state prices.
  if (int err = quorvel_check_budget(quorvel_bytes(total, 7 * sizeof(double)))) return err;
  y.assign(total, 0.0);
  for (int j = 0; j < 3; j++) y[j] = (j - 1) * D0;
  for (int i = 1; i <= N; i++)
    for (int l = 0; l < count[i]; l++) y[first[i] + l] = centre[i] + (lo[i] - 1 + l) * Dy_of(i);
  const long long inner = total - count[N];
  pu.assign(inner, 0.0);
  pm.assign(inner, 0.0);
  pd.assign(inner, 0.0);
  mid.assign(inner, 0);
  for (int i = 0; i < N; i++) {
    const long hi = lo[i + 1] + count[i + 1] - 3;
    const double Dy = Dy_of(i + 1);
    for (int l = 0; l < count[i]; l++) {
      const int node = first[i] + l;
      const double e = expect(i + 1, y[node]);
      const long j = std::lround((e - centre[i + 1]) / Dy);
      if (j < lo[i + 1] || j > hi) {
        Fprintf(2,
                "ERROR FATAL JMIN JMAX IN SetTree(), ExpectCond_y() MUST BE A CREASING "
                "FUNCTION\n");
        return COMPUTATION_FAILED;
      }
      const double eta = (e - centre[i + 1] - j * Dy) / Dy;
      pu[node] = 1.0 / 6.0 + eta * eta / 2.0 + eta / 2.0;
      pm[node] = 2.0 / 3.0 - eta * eta;
      pd[node] = 1.0 / 6.0 + eta * eta / 2.0 - eta / 2.0;
      mid[node] = static_cast<int>(j - (lo[i + 1] - 1));
    }
  }
  // Forward fitting: the shift of each step makes the state prices reprice
  // the curve at the end of the step. The last step's shift, which no
  // price uses, repeats the last step's length beyond the grid.
  x.resize(total);
  for (long long n = 0; n < total; n++) x[n] = y[n] * y[n];
  r = x;
  phi.assign(N + 1, 0.0);
  phi[0] = -std::log(BondPrice(zc, t[1])) / t[1];
  std::vector<double> Q = {0.0, 1.0, 0.0}, next;
  for (int i = 0; i < N; i++) {
    const double dt = dt_of(i + 1);
    next.assign(count[i + 1], 0.0);
    for (int l = 0; l < count[i]; l++) {
      const int node = first[i] + l;
      r[node] = x[node] + phi[i];
      const double q = Q[l] * std::exp(-dt * r[node]);
      const int k = mid[node];
      next[k + 1] += pu[node] * q;
      next[k] += pm[node] * q;
      next[k - 1] += pd[node] * q;
    }
    const double dn = i + 1 < N ? dt_of(i + 2) : dt;
    double sum = 0.0;
    for (int l = 0; l < count[i + 1]; l++) sum += next[l] * std::exp(-dn * x[first[i + 1] + l]);
    phi[i + 1] = std::log(sum / BondPrice(zc, t[i + 1] + dn)) / dn;
    Q.swap(next);
  }
  for (int l = 0; l < count[N]; l++) r[first[N] + l] = x[first[N] + l] + phi[N];
  for (double v : r)
    if (!std::isfinite(v)) {
      Fprintf(2, "The CIR++ tree could not be fitted to the curve!\n");
      return COMPUTATION_FAILED;
    }
  return 0;
}

int CirPP1dTree::index_at_most(double s) const {
  // The last grid time at most s, a time within rounding of s counting.
  const double limit = s + 1e-9 * std::fmax(1.0, std::fabs(s));
  const auto above = std::upper_bound(t.begin(), t.end(), limit);
  if (above == t.begin()) return 0;
  return static_cast<int>(above - t.begin()) - 1;
}

void CirPP1dTree::rollback(std::vector<double> &v, int from, int to) const {
  std::vector<double> prev;
  for (int i = from; i > to; i--) {
    prev.assign(count[i - 1], 0.0);
    for (int l = 0; l < count[i - 1]; l++) {
      const int node = first[i - 1] + l;
      const int k = mid[node];
      const double c = std::exp(-(t[i] - t[i - 1]) * r[node]) *
                       (pu[node] * v[k + 1] + pm[node] * v[k] + pd[node] * v[k - 1]);
      prev[l] = std::max(0.0, c);
    }
    v.swap(prev);
  }
}

int CirPP1dTree::value_at(const std::vector<double> &v, double t, double rate,
                          double *value) const {
  if (t == 0.0) {
    *value = v[1];
    return 0;
  }
  const int n = index_at_most(t);
  std::vector<std::pair<double, double>> nodes(count[n]);
  for (int l = 0; l < count[n]; l++) nodes[l] = {r[first[n] + l], v[l]};
  std::sort(nodes.begin(), nodes.end());
  if (!(rate >= nodes.front().first && rate <= nodes.back().first)) {
    Fprintf(2, "WARNING : Instantaneous futur spot rate is out of tree\n");
    return COMPUTATION_FAILED;
  }
  size_t H = 1;
  while (H + 1 < nodes.size() && nodes[H].first < rate) H++;
  const double span = nodes[H].first - nodes[H - 1].first;
  const double w = span > 0.0 ? (rate - nodes[H - 1].first) / span : 1.0;
  *value = (1.0 - w) * nodes[H - 1].second + w * nodes[H].second;
  return 0;
}
