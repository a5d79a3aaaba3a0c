// The hybrid-rate lattice of the Hull-White hybrid methods (equity with
// Black-Scholes or Heston dynamics): the initial zero-coupon curve sampled
// on a time grid, and a recombining binomial lattice of the standardised
// Hull-White factor y (dy = -a y dt + dW, short rate r = sigma_r y + phi(t))
// fitted level by level to that curve.
#ifndef QUORVEL_COMMON_MATH_RATES_HYBRID_RATE_TREE_H
#define QUORVEL_COMMON_MATH_RATES_HYBRID_RATE_TREE_H

#include <cstddef>
#include <vector>

// The initial curve on the grid t_k = k dt, k = 0 .. N + 1: Pc[k] = P(0, t_k).
//  - curve_key 0 (flat): Pc[k] = exp(-r0 t_k).
//  - curve_key 1 (file): the file at path holds one "price t=maturity" line
//    per point (format "%lf t=%lf"; blank lines are skipped, lines may be of
//    any length), maturities not negative and strictly increasing, at least
//    two points. With the points (t_i, P_i), i = 0 .. n - 1, in file order,
//    each t_k takes its price from the first rule that applies:
//      t_k <= t_1: linear between (0, 1) and (t_1, P_1) (the first point
//        takes no part);
//      t_j <= t_k < t_(j+1), 1 <= j <= n - 2: linear between points j, j + 1;
//      t_k >= t_(n-1): straight extrapolation through the last two points.
//    A maturity T beyond the last point prints a warning and the curve is
//    extrapolated.
// Returns 0; UNABLE_TO_OPEN_FILE when the file cannot be opened;
// BAD_TESSELATION_FORMAT when its content is unusable (the line is named).
int read_initial_yield(int curve_key, double r0, const char *path, double T, double dt, int N,
                       std::vector<double> *Pc);

// The points (t_i, P_i) of a curve file, checked as read_initial_yield
// reads them. Returns 0, UNABLE_TO_OPEN_FILE or BAD_TESSELATION_FORMAT.
int read_curve_points(const char *path, std::vector<double> *tm, std::vector<double> *Pm);

// P(0, t) from the points of read_curve_points by the rules of
// read_initial_yield.
double curve_file_price(const std::vector<double> &tm, const std::vector<double> &Pm, double t);

// The calibrated lattice of N levels of step dt. Level n holds the nodes
// j = 0 .. n, stored at index at(n, j); y(n, j) = (2j - n) sqrt(dt).
struct HybridTree {
  int N = 0;
  double dt = 0.0;
  std::vector<double> y;         // factor value at the node
  std::vector<int> y_down;       // offset from j of the down node of level n + 1
  std::vector<int> y_up;         // offset from j of the up node of level n + 1
  std::vector<double> pu_y;      // probability of the up branch
  std::vector<double> pd_y;      // probability of the down branch
  std::vector<double> shift;     // phi(n), one per level
  std::vector<double> r;         // short rate sigma_r y + phi(n)
  std::vector<double> discount;  // one-step discount factor exp(-r dt)
  std::vector<double> Q;         // Arrow-Debreu price of the node
  std::vector<double> Pc;        // the sampled curve, N + 2 entries

  static std::size_t at(int n, int j) {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2 +
           static_cast<std::size_t>(j);
  }
};

// The fewest levels of the lattice over T that resolve the rate's law for
// the hybrid schemes: a step's mean reversion a dt within 1 (beyond, the
// lattice's branching no longer follows the drift and a price is off by tens
// of per cent) and the rate's variance over a step sigma_r^2 dt within 0.02
// (a step's standard deviation of the rate within 14 points: the schemes
// move the discount and the spot's drift with it). At least 4 levels: the
// implicit step of the schemes is first order in time, and fewer leave over
// 5 % at short maturities.
long long hybrid_rate_tree_least_steps(double T, double a, double sigma_r);

// Builds the lattice for N >= 1 levels over the time T > 0 (dt = T/N),
// mean reversion a >= 0 and rate volatility sigma_r >= 0, and calibrates it
// to the curve read by read_initial_yield, so that for every level n
// sum_k Q(n, k) discount(n, k) = Pc[n + 1].
// Branching: from node (n, j) the mean of the factor after one step is
// m = y - a y dt; the down node is the highest node of level n + 1 at or
// below m (searched downward from j), the up node the lowest above it
// (searched upward from j + 1 when the down node is j, else from j), with
// pu = (m - y_down)/(y_up - y_down); a mean above (below) the last level's
// range goes to its top (bottom) node with probability 1.
// Returns 0; read_initial_yield's error; MEMORY_ALLOCATION_FAILURE when the
// storage is over the memory budget or cannot be allocated; or
// COMPUTATION_FAILED (after a message) for N < 1, a non-positive T, a curve
// that gives a price that is not a positive number, or a calibration that
// does not give finite rates.
int build_hybrid_tree(HybridTree *tree, int N, double T, double a, double sigma_r, int curve_key,
                      double r0, const char *path);

// Working storage of build_hybrid_tree for N levels, in bytes (saturated).
std::size_t hybrid_tree_bytes(int N);

#endif
