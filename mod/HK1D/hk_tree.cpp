// The HK1D driver tree and its backward induction.
#include "mod/HK1D/hk_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "kova/kova_specfun.h"

namespace {

// Builds a date grid, lays a trinomial tree of the driver on it and rolls payoffs back to the
// root. The calls run in order: SetTimegrid or AddTime fixes the dates, SetHKtree derives nodes
// and probabilities from them, initPayoff1 sizes the payoff arrays, and Computepayoff1 fills V,
// which OPTION and OPTIONr read. All state sits in the HKTree passed in, indexed by time first and
// node second. Nodes are not updated when the grid changes, so the grid must be complete before
// SetHKtree.
constexpr double kSqrt3 = 1.7320508075688772;
constexpr const char *kNoGrid = "FATALE ERREUR, PAS DE GRILLE DE TEMPS !";

// A grid holding only time 0 (n = 0) counts as a grid here, while SetHKtree also demands at least
// one step.
bool has_grid(const HKTree *tree) { return tree->n >= 0 && !tree->t.empty(); }

// Times this close to a grid time (relative to the larger of 1 and the
// time) are that grid time: a date computed another way than the grid (j T /
// n against T + k delta) lands on it, and no step of zero length is made.
double time_tolerance(double t) { return 1e-10 * std::max(1.0, std::fabs(t)); }

// The most nodes one time index may hold.
constexpr int kMaxNodes = 50000000;

}  // namespace

double CondVar(double t2, double t1, double a, double s) {
  // At a = 0 the general formula would be 0 / 0. Below the cutoff the limit is off by a relative a
  // (t1 + t2), at most 2e-10. With a = 0.1, s = 0.01 over [0, 1] the general branch gives about
  // 1.107e-4, against 1e-4 at a = 0.
  if (std::fabs(a) * std::max(std::fabs(t1), std::fabs(t2)) < 1e-10) return s * s * (t2 - t1);
  // exp(2 a t1) (exp(2 a (t2 - t1)) - 1) / (2 a), without cancellation.
  return s * s * std::exp(2.0 * a * t1) * std::expm1(2.0 * a * (t2 - t1)) / (2.0 * a);
}

double CondExp(double x, double, double, double, double) { return x; }

void SetTimegrid(HKTree *tree, int n, double T) {
  tree->n = n;
  tree->T = T;
  tree->t.assign(static_cast<size_t>(n) + 1, 0.0);
  for (int k = 0; k <= n; k++) tree->t[k] = k * T / n;
  // n * T / n can differ from T in the last bit, so the horizon is stored exactly.
  if (n > 0) tree->t[n] = T;
}

// A time already in the grid (after the first) is not inserted again; a
// time 0 on an existing grid returns position 0, so the grid never holds 0
// twice.
int AddTime(HKTree *tree, double t) {
  if (t < 0) {
    Fprintf(0, "Error: I can't add negative times to a tree !\n");
    return -1;
  }
  if (!has_grid(tree)) {
    if (t == 0) {
      tree->t.assign(1, 0.0);
      tree->n = 0;
      tree->T = 0.0;
      return 0;
    }
    tree->t = {0.0, t};
    tree->n = 1;
    tree->T = t;
    return 1;
  }
  const double eps = time_tolerance(t);
  if (std::fabs(t - tree->t[0]) <= eps) return 0;
  // Finds the first date not below t - eps. If it lies within eps of t it is the same date,
  // otherwise t belongs just before it and the grid stays sorted. On {0, 0.5, 1}, 0.5 + 1e-12
  // returns 1 and inserts nothing, while 0.7 goes in at position 2 and n becomes 3.
  auto it = std::lower_bound(tree->t.begin() + 1, tree->t.end(), t - eps);
  const int pos = static_cast<int>(it - tree->t.begin());
  if (it != tree->t.end() && std::fabs(*it - t) <= eps) return pos;
  tree->t.insert(it, t);
  tree->n++;
  return pos;
}

int indiceTime(const HKTree *tree, double t) {
  if (!has_grid(tree)) {
    Fprintf(0, "%s\n", kNoGrid);
    return -1;
  }
  // Written as a negation so that a NaN time is rejected too.
  if (!(t >= tree->t[0])) return -1;
  // The tolerance lets a date a rounding error below a grid date count as that date. On {0, 0.5,
  // 1}, 0.5 - 1e-12 and 0.7 both give 1, and a date past the end gives 2.
  auto it = std::upper_bound(tree->t.begin(), tree->t.end(), t + time_tolerance(t));
  return static_cast<int>(it - tree->t.begin()) - 1;
}

int SetHKtree(HKTree *tree, double a, double s) {
  if (!has_grid(tree) || tree->n < 1) {
    Fprintf(0, "FATAL ERROR IN SetTree(), SetTimegrid must be used before  SetTree!\n");
    return 1;
  }
  const int n = tree->n;
  std::vector<double> delta(static_cast<size_t>(n) + 1, 0.0);
  for (int k = 1; k <= n; k++) {
    // A spacing of sqrt(3 variance) lets the three branches below match the step's mean and
    // variance with positive probabilities. Each spacing is checked before any node array is
    // replaced, because it is used as a divisor later.
    delta[k] = kSqrt3 * std::sqrt(CondVar(tree->t[k], tree->t[k - 1], a, s));
    if (!(delta[k] > 0.0) || !std::isfinite(delta[k])) {
      Fprintf(0, "Error: the driver of the tree has no variance over a step !\n");
      return 1;
    }
  }
  tree->x.assign(static_cast<size_t>(n) + 1, {});
  tree->V.assign(static_cast<size_t>(n) + 1, {});
  tree->pd.assign(n, {});
  tree->pm.assign(n, {});
  tree->pu.assign(n, {});
  tree->succ.assign(n, {});
  tree->count.assign(static_cast<size_t>(n) + 1, 0);
  // The driver starts at 0, which is the middle node, position 1. The two outer nodes give OPTIONr
  // neighbours to interpolate between at the first date.
  tree->x[0] = {-delta[1], 0.0, delta[1]};
  tree->count[0] = 3;
  for (int k = 1; k <= n; k++) {
    const std::vector<double> &prev = tree->x[k - 1];
    // Tested in double before the conversion to int, which could overflow. Rounding widens the
    // span by at most 1, so span + 4 bounds the node count M - m + 3.
    if (!(prev.back() / delta[k] - prev.front() / delta[k] + 4 <= kMaxNodes)) {
      Fprintf(0, "Error: the tree would need more than %d nodes at one date !\n", kMaxNodes);
      return 1;
    }
    // The new level runs from m - 1 to M + 1, one node beyond the rounded extremes, so the
    // outermost parents also have both neighbours. For parents -1, 0, 1 and spacing 1 this gives
    // the five nodes -2 to 2.
    const int m = kova_iround(prev.front() / delta[k]);
    const int M = kova_iround(prev.back() / delta[k]);
    std::vector<double> &cur = tree->x[k];
    cur.resize(static_cast<size_t>(M - m + 3));
    for (int j = m - 1; j <= M + 1; j++) cur[j - (m - 1)] = j * delta[k];
    tree->count[k] = M - m + 3;
    const size_t np = prev.size();
    tree->pd[k - 1].resize(np);
    tree->pm[k - 1].resize(np);
    tree->pu[k - 1].resize(np);
    tree->succ[k - 1].resize(np);
    for (size_t i = 0; i < np; i++) {
      const int c = kova_iround(prev[i] / delta[k]);
      // e is the parent's offset from its central successor in spacings, at most 1/2 in size. The
      // probabilities sum to 1, have mean offset e and variance 1/3 of a squared spacing, which is
      // the step's variance. At e = 0 they are 1/6, 2/3, 1/6; at e = 0.5 the up, middle and down
      // values are about 0.542, 0.417 and 0.042.
      const double e = (prev[i] - c * delta[k]) / delta[k];
      tree->pu[k - 1][i] = 1.0 / 6.0 + 0.5 * e * e + 0.5 * e;
      tree->pm[k - 1][i] = 2.0 / 3.0 - e * e;
      tree->pd[k - 1][i] = 1.0 / 6.0 + 0.5 * e * e - 0.5 * e;
      // x_min / delta and x_max / delta round to m and M and the nodes are
      // increasing, so m <= c <= M.
      tree->succ[k - 1][i] = c - (m - 1);
    }
  }
  return 0;
}

int initPayoff1(HKTree *tree, double t) {
  if (!has_grid(tree) || tree->x.empty()) {
    Fprintf(0,
            "FATAL ERROR IN Computepayoff(), SetTimegrid() and SetTree() must be used before  "
            "SetTree!\n");
    return -1;
  }
  const int kt = indiceTime(tree, t);
  if (kt < 0) {
    Fprintf(0, "The payoff date %g lies before the tree's first date %g\n", t, tree->t[0]);
    return -1;
  }
  tree->payoff.assign(static_cast<size_t>(kt) + 1, {});
  // The zeros before the payoff date mean no early exercise as long as the continuation value is
  // not negative. A caller wanting exercise overwrites them.
  for (int k = 0; k <= kt; k++) tree->payoff[k].assign(tree->count[k], k == kt ? 1.0 : 0.0);
  return kt;
}

int Computepayoff1(HKTree *tree, double t) {
  if (!has_grid(tree)) {
    Fprintf(0, "%s\n", kNoGrid);
    return 1;
  }
  if (tree->x.empty()) {
    Fprintf(0,
            "FATAL ERROR IN Computepayoff(), SetTimegrid() and SetTree() must be used before  "
            "SetTree!\n");
    return 1;
  }
  if (tree->payoff.empty()) {
    if (initPayoff1(tree, tree->T) < 0) return 1;
    Fprintf(0, "DEFAULT PAYOFF 1\n");
  }
  // A date later than the last payoff array starts from that array instead: with arrays up to
  // index 4 and t at index 7, the induction begins at 4.
  const int kt = std::min(indiceTime(tree, t), static_cast<int>(tree->payoff.size()) - 1);
  if (kt < 0) {
    Fprintf(0, "The payoff date %g lies before the tree's first date %g\n", t, tree->t[0]);
    return 1;
  }
  tree->V[kt] = tree->payoff[kt];
  for (int k = kt - 1; k >= 0; k--) {
    const std::vector<double> &next = tree->V[k + 1];
    std::vector<double> &cur = tree->V[k];
    cur.resize(tree->count[k]);
    for (int j = 0; j < tree->count[k]; j++) {
      // SetHKtree keeps c between 1 and the next level's count minus 2, so c - 1 and c + 1 stay in
      // range.
      const int c = tree->succ[k][j];
      const double cont =
          tree->pd[k][j] * next[c - 1] + tree->pm[k][j] * next[c] + tree->pu[k][j] * next[c + 1];
      cur[j] = std::max(tree->payoff[k][j], cont);
    }
  }
  return 0;
}

double OPTION(const HKTree *tree) { return tree->V[0][1]; }

double OPTIONr(const HKTree *tree, double x, double t) {
  const int k = indiceTime(tree, t);
  if (k < 0 || k >= static_cast<int>(tree->V.size()) || tree->V[k].empty()) return 0.0;
  const std::vector<double> &xs = tree->x[k];
  const std::vector<double> &vs = tree->V[k];
  const int n = static_cast<int>(xs.size());
  int up = static_cast<int>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
  if (up < 2 || up > n - 2) Fprintf(0, "WARNING : Instantaneous futur spot rate is out of tree\n");
  // Outside the nodes, the clamped cell and weight return the nearest end value instead of
  // extrapolating. For x below the first node, up becomes 1 and w becomes 0, giving vs[0].
  up = std::clamp(up, 1, n - 1);
  const double w = std::clamp((x - xs[up - 1]) / (xs[up] - xs[up - 1]), 0.0, 1.0);
  return vs[up - 1] + w * (vs[up] - vs[up - 1]);
}

void DeletePayoff1(HKTree *tree, double t) {
  // Swapping with an empty vector releases the memory, which clear() need not do. Emptied entries
  // stay in place so that later arrays keep their time index. Once all are empty the list is
  // cleared, and the next Computepayoff1 falls back to its default payoff.
  for (size_t k = 0; k < tree->payoff.size() && k < tree->t.size(); k++)
    if (tree->t[k] <= t) std::vector<double>().swap(tree->payoff[k]);
  bool all = std::all_of(tree->payoff.begin(), tree->payoff.end(),
                         [](const std::vector<double> &p) { return p.empty(); });
  if (all) tree->payoff.clear();
}

int DeleteTree(HKTree *tree) {
  *tree = HKTree();
  // The result is 1 on every call, unlike SetHKtree and Computepayoff1, where 1 reports a failure.
  return 1;
}
