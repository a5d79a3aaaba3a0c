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

int cirpp1d_tree_steps(long p, long periods, int *N) {
  *N = 0;
  if (p < 1 || periods < 1) return STEP_NUMBER_TOO_SMALL;
  if (p > kMaxSteps / periods) {
    Fprintf(2, "Too many tree steps (at most %ld)!\n", kMaxSteps);
    return COMPUTATION_FAILED;
  }
  *N = static_cast<int>(p * periods);
  return 0;
}

int CirPP1dTree::build(const CirPP1dInputs &m, double S_, int N_, const ZCMarketData *zc) {
  N = N_;
  S = S_;
  dt = S / N;
  const double drift_c = (4.0 * m.k * m.theta - m.sigma * m.sigma) / 8.0;
  if (!(drift_c > 0.0) || !(m.k * dt < 2.0) || !(m.sigma > 0.0) || !(dt > 0.0) ||
      !std::isfinite(dt)) {
    Fprintf(2, "The CIR++ tree needs 4 k theta > sigma^2, a positive Volatility and k dt < 2!\n");
    return COMPUTATION_FAILED;
  }
  const double ymin =
      std::sqrt((4.0 * m.k * m.theta - m.sigma * m.sigma) * dt / (2.0 - m.k * dt)) / 2.0;
  const double Dy = m.sigma / 2.0 * std::sqrt(3.0 * dt);
  auto expect = [&](double v) {
    if (v < ymin) v = ymin;
    return v + dt * (drift_c / v - m.k * v / 2.0);
  };
  // The node counts first: step 0 has three nodes; step i the nodes
  // c_i + j Dy, j = lo - 1 .. hi + 1.
  std::vector<double> centre(N + 1, 0.0);
  std::vector<long> lo(N + 1, -1);
  first.assign(N + 1, 0);
  count.assign(N + 1, 3);
  const double D0 = Dy;
  double ylow = -D0, yhigh = D0;
  long long total = 3;
  for (int i = 1; i <= N; i++) {
    centre[i] = expect(centre[i - 1]);
    lo[i] = std::lround((expect(ylow) - centre[i]) / Dy);
    const long hi = std::lround((expect(yhigh) - centre[i]) / Dy);
    count[i] = static_cast<int>(hi - lo[i] + 3);
    first[i] = static_cast<int>(total);
    total += count[i];
    ylow = centre[i] + (lo[i] - 1) * Dy;
    yhigh = centre[i] + (hi + 1) * Dy;
  }
  // y, x, r, the three probabilities, the successor and the state prices.
  if (int err = quorvel_check_budget(quorvel_bytes(total, 7 * sizeof(double)))) return err;
  y.assign(total, 0.0);
  for (int j = 0; j < 3; j++) y[j] = (j - 1) * D0;
  for (int i = 1; i <= N; i++)
    for (int l = 0; l < count[i]; l++) y[first[i] + l] = centre[i] + (lo[i] - 1 + l) * Dy;
  const long long inner = total - count[N];
  pu.assign(inner, 0.0);
  pm.assign(inner, 0.0);
  pd.assign(inner, 0.0);
  mid.assign(inner, 0);
  for (int i = 0; i < N; i++) {
    const long hi = lo[i + 1] + count[i + 1] - 3;
    for (int l = 0; l < count[i]; l++) {
      const int node = first[i] + l;
      const double e = expect(y[node]);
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
  // the curve one step later.
  x.resize(total);
  for (long long n = 0; n < total; n++) x[n] = y[n] * y[n];
  r = x;
  phi.assign(N + 1, 0.0);
  phi[0] = -std::log(BondPrice(zc, dt)) / dt;
  std::vector<double> Q = {0.0, 1.0, 0.0}, next;
  for (int i = 0; i < N; i++) {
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
    double sum = 0.0;
    for (int l = 0; l < count[i + 1]; l++) sum += next[l] * std::exp(-dt * x[first[i + 1] + l]);
    phi[i + 1] = std::log(sum / BondPrice(zc, time(i + 1) + dt)) / dt;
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
  const double k = std::floor(s / dt + 1e-9);
  if (!(k >= 0.0)) return 0;
  return k >= N ? N : static_cast<int>(k);
}

void CirPP1dTree::rollback(std::vector<double> &v, int from, int to) const {
  std::vector<double> prev;
  for (int i = from; i > to; i--) {
    prev.assign(count[i - 1], 0.0);
    for (int l = 0; l < count[i - 1]; l++) {
      const int node = first[i - 1] + l;
      const int k = mid[node];
      const double c =
          std::exp(-dt * r[node]) * (pu[node] * v[k + 1] + pm[node] * v[k] + pd[node] * v[k - 1]);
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
