// Fixed-strike Asian call, European or American, on the binomial tree's
// discrete average: each node carries the option value as a piecewise-linear
// function of the running average, held by its singular points, and a
// tolerance thins the points whose removal moves the function by at most it.
//
// The running average at step n is the average of the n + 1 spots at the
// steps 0..n. Once the averaging window has started (elapsed fraction f of
// it, running average A), the final average is f A + (1 - f) times the
// tree's average, so the option is (1 - f) calls on the tree's average with
// the strike (K - f A) / (1 - f); that is what the tree prices.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum SpParam { SP_STEPS = 0, SP_TOLERANCE = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 200),
                  quorvel_real_var("Tollerance Error", QUORVEL_NONNEGTYPE, 0.0001)});
constexpr auto kSpSteps = quorvel_param<int>(kParams, SP_STEPS, "StepNumber");
constexpr auto kSpTolerance = quorvel_param<double>(kParams, SP_TOLERANCE, "Tollerance Error");

// Most singular points a node may hold.
constexpr size_t kCapacity = 50000;
// Points closer than this are one point.
constexpr double kSame = 1e-11;
// A lookup this close to a child's last point takes its last value.
constexpr double kEnd = 1e-8;

struct Node {
  double amin = 0, amax = 0;
  std::vector<double> A, V;
};

// Value of the child's function at x; pos is where the search resumes (the
// lookups of a node come in increasing order).
double lookup(const Node &c, double x, size_t &pos) {
  const size_t last = c.A.size() - 1;
  if (x < c.A[0]) return c.V[0];
  if (x > c.A[last] || std::fabs(x - c.A[last]) < kEnd) return c.V[last];
  while (pos + 1 < last && c.A[pos + 1] < x) pos++;
  const double w = (x - c.A[pos]) / (c.A[pos + 1] - c.A[pos]);
  return c.V[pos] + w * (c.V[pos + 1] - c.V[pos]);
}

// Thins the points by the tolerance: a chord from the last kept point is
// extended while every point it skips lies within e of it; the point before
// the chord's end is kept when it does not. The last two points stay.
void simplify(std::vector<double> &A, std::vector<double> &V, double e) {
  const size_t m = A.size();
  if (m < 3) return;
  std::vector<double> a{A[0]}, v{V[0]};
  size_t s = 0, j = 2;
  while (j <= m - 2) {
    const double slope = (V[j] - V[s]) / (A[j] - A[s]);
    double worst = 0;
    for (size_t l = s + 1; l < j; l++)
      worst = std::fmax(worst, std::fabs(V[s] + slope * (A[l] - A[s]) - V[l]));
    if (worst <= e) {
      j++;
    } else {
      s = j - 1;
      a.push_back(A[s]);
      v.push_back(V[s]);
      j = s + 2;
    }
  }
  if (m - 2 > s) {
    a.push_back(A[m - 2]);
    v.push_back(V[m - 2]);
  }
  a.push_back(A[m - 1]);
  v.push_back(V[m - 1]);
  A.swap(a);
  V.swap(v);
}

// Early exercise on a node: the value is the larger of the continuation and
// max(A - K, 0). The continuation falls below the exercise value at most once
// as A grows (its slope in A is below 1); from there on the node's function
// is the exercise line up to the largest average.
void exercise(Node &node, double K) {
  const auto ex = [K](double a) { return std::fmax(a - K, 0); };
  size_t j = 0;
  while (j < node.A.size() && !(node.V[j] < ex(node.A[j]))) j++;
  if (j == node.A.size()) return;
  double cross = node.A[j];
  if (j > 0) {
    const double s = (node.V[j] - node.V[j - 1]) / (node.A[j] - node.A[j - 1]);
    const double c = node.V[j - 1] - s * node.A[j - 1];
    if (1 - s > 0) cross = std::fmin(std::fmax((K + c) / (1 - s), node.A[j - 1]), node.A[j]);
  }
  node.A.resize(j);
  node.V.resize(j);
  if (j == 0 || cross > node.A.back() + kSame) {
    node.A.push_back(cross);
    node.V.push_back(ex(cross));
  }
  if (node.amax > cross + kSame) {
    node.A.push_back(node.amax);
    node.V.push_back(ex(node.amax));
  }
}

int singular_points(const Bs1dPadInputs &in, int N, double e, double *price, double *delta) {
  const double dt = in.tau / N, u = std::exp(in.sigma * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(in.b * dt) - d) / (u - d), disc = std::exp(-in.r * dt);
  if (1 - p >= 1 || 1 - p <= 0 || !std::isfinite(p)) {
    Fprintf(0,
            "TR_Asian_SingularPointsSup: the tree's up probability %g lies outside (0, 1) "
            "(a cost of carry large against the volatility over a step); a larger "
            "StepNumber\n",
            p);
    return NEGATIVE_PROBABILITY;
  }
  const double pu = p * disc, pd = (1 - p) * disc;
  const double T0 = in.starting_date(), f = (in.t - T0) / (in.T - T0);
  const double K = (in.K() - f * in.running()) / (1 - f), S = in.S;
  const bool american = in.american != 0;

  // The nodes of the last row, each with at most three singular points.
  quorvel_reserve(quorvel_bytes(N + 1LL, sizeof(Node) + 6 * sizeof(double)));
  std::vector<Node> slot(static_cast<size_t>(N) + 1);
  for (int a = 0; a <= N; a++) {
    const double ua = std::pow(u, N - a), da = std::pow(d, a);
    // Down moves first for the smallest average, up moves first for the
    // largest.
    const double amin = S * ((1 - da * d) / (1 - d) + da * u * (ua - 1) / (u - 1)) / (N + 1);
    const double amax = S * ((ua * u - 1) / (u - 1) + ua * d * (1 - da) / (1 - d)) / (N + 1);
    Node &node = slot[static_cast<size_t>(a)];
    node.amin = amin;
    node.amax = amax;
    node.A =
        amin < K && K < amax ? std::vector<double>{amin, K, amax} : std::vector<double>{amin, amax};
    for (double x : node.A) node.V.push_back(std::fmax(x - K, 0));
  }
  size_t stored = 0;
  for (const Node &node : slot) stored += node.A.size();
  quorvel_reserve(quorvel_bytes(static_cast<long long>(2 * stored), sizeof(double)));

  std::vector<double> cand;
  double level1[2][2] = {{0, 0}, {0, 0}};  // first average and value of the two step-1 nodes
  for (int n = N - 1; n >= 0; n--) {
    for (int a = 0; a <= n; a++) {
      const Node &up = slot[static_cast<size_t>(a)];
      const Node &dn = slot[static_cast<size_t>(a) + 1];
      const double Sn = S * std::pow(u, n - 2 * a);
      const double amin = ((n + 2) * up.amin - u * Sn) / (n + 1);
      const double amax = ((n + 2) * dn.amax - d * Sn) / (n + 1);
      cand.clear();
      cand.push_back(amin);
      if (n > 0) {
        const size_t count = up.A.size() + dn.A.size();
        if (count > kCapacity) {
          Fprintf(0, "More than %zu singular points on a node: raise the Tollerance Error\n",
                  kCapacity);
          return COMPUTATION_FAILED;
        }
        for (size_t l = 1; l + 1 < up.A.size(); l++) {
          const double x = ((n + 2) * up.A[l] - u * Sn) / (n + 1);
          if (x >= amin && x <= amax) cand.push_back(x);
        }
        for (size_t l = 1; l + 1 < dn.A.size(); l++) {
          const double x = ((n + 2) * dn.A[l] - d * Sn) / (n + 1);
          if (x >= amin && x <= amax) cand.push_back(x);
        }
      }
      cand.push_back(amax);
      std::sort(cand.begin(), cand.end());
      Node node;
      node.amin = amin;
      node.amax = amax;
      for (double x : cand)
        if (node.A.empty() || x > node.A.back() + kSame) node.A.push_back(x);
      size_t pos_u = 0, pos_d = 0;
      for (double x : node.A) {
        const double Vu = lookup(up, ((n + 1) * x + u * Sn) / (n + 2), pos_u);
        const double Vd = lookup(dn, ((n + 1) * x + d * Sn) / (n + 2), pos_d);
        node.V.push_back(pu * Vu + pd * Vd);
      }
      simplify(node.A, node.V, e);
      if (american) exercise(node, K);
      stored += node.A.size();
      quorvel_reserve(quorvel_bytes(static_cast<long long>(2 * stored), sizeof(double)));
      slot[static_cast<size_t>(a)] = std::move(node);
    }
    if (n == 1)
      for (int a = 0; a < 2; a++) {
        level1[a][0] = slot[static_cast<size_t>(a)].A[0];
        level1[a][1] = slot[static_cast<size_t>(a)].V[0];
      }
    stored = 0;
    for (int a = 0; a <= n; a++) stored += slot[static_cast<size_t>(a)].A.size();
  }
  *price = (1 - f) * slot[0].V[0];
  *delta = (1 - f) * (level1[1][1] - level1[0][1]) / (2 * (level1[1][0] - level1[0][0]));
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_TR_Asian_SingularPointsSup(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  if (bs1d_pad_window_started(in) != 0) return COMPUTATION_FAILED;  // reason printed by the callee
  const int N = kSpSteps(met->Par);
  const double e = kSpTolerance(met->Par);
  if (N < 2 || !(e >= 0)) {
    Fprintf(0, "StepNumber must be at least 2 and Tollerance Error not negative, untreated case\n");
    return COMPUTATION_FAILED;
  }
  double price = 0, delta = 0;
  const int status = quorvel_guard([&] { return singular_points(in, N, e, &price, &delta); });
  if (status != 0) return status;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts BS1D_PAD_TR_Asian_SingularPointsSup_accepts =
    quorvel_accepts({"AsianCallFixedEuro", "AsianCallFixedAmer"});

PricingMethod BS1D_PAD_TR_Asian_SingularPointsSup = quorvel_method(
    "TR_Asian_SingularPointsSup", kParams, CALC_BS1D_PAD_TR_Asian_SingularPointsSup,
    quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_TR_Asian_SingularPointsSup_accepts>, CHK_tree,
    quorvel_method_init<kParams>);
