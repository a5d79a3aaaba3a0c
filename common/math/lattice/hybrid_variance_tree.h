// The recombining variance tree of the hybrid Heston schemes: the variance
// follows a binomial tree in Y = 2 sqrt(V)/sigma (equal steps in Y), and
// each node jumps to the two nodes of the next slice that bracket its
// drifted variance V + kappa (theta - V) h, possibly several levels away, so
// that the move reproduces that drifted mean. The log-price is handled by the
// caller (finite differences or simulation along the tree).
#ifndef QUORVEL_COMMON_MATH_LATTICE_HYBRID_VARIANCE_TREE_H
#define QUORVEL_COMMON_MATH_LATTICE_HYBRID_VARIANCE_TREE_H

#include <cstddef>
#include <vector>

struct Hes1dHybridTree {
  int n = 0;       // time slices 0 .. n
  double h = 0.0;  // time step T/n
  // Per slice i (rows of n + 1 entries, entries 0 .. i used): the variance
  // at node k, the offsets of the up and down successors in slice i + 1 from
  // k, and the probability of the up move (the down move has 1 - pu).
  std::vector<double> V, pu;
  std::vector<int> up, down;

  double var(int i, int k) const { return V[static_cast<std::size_t>(i) * (n + 1) + k]; }
  double p_up(int i, int k) const { return pu[static_cast<std::size_t>(i) * (n + 1) + k]; }
  int k_up(int i, int k) const { return k + up[static_cast<std::size_t>(i) * (n + 1) + k]; }
  int k_down(int i, int k) const { return k + down[static_cast<std::size_t>(i) * (n + 1) + k]; }
};

// Builds the tree of n >= 1 steps over T for the variance started at V0 >= 0
// with sigma > 0. Throws QuorvelOverBudget (a std::bad_alloc) when the
// arrays are over the memory budget.
//
// Transition of node k of slice i, with m the drifted variance: the down
// successor is the highest node at or below k whose variance is at most m,
// the up successor the first node above it (from k when the down successor
// is lower than k) whose variance is at least m, and pu puts the mean on m.
// A node whose m lies under the whole next slice goes to its lowest node; a
// node whose m lies above the highest node goes to it. pu is kept in [0, 1].
void hes1d_hybrid_tree(int n, double T, double V0, double kappa, double theta, double sigma,
                       Hes1dHybridTree *tree);

// The sizes of a hybrid tree / finite-difference method checked against the
// law they resolve, before any work: the tree's n steps over T must hold a
// step's standard deviation of the variance, sigma sqrt(Vm h) (Vm the mean
// variance over T), within half of Vm, and a fifth of the mean-reversion
// time; the log-price grid of N steps over the length `length` must have
// its step within 1/per_sd of the log-price's standard deviation over T
// (hes1d_cosine_c2): 6 for vanilla options, 12 with a barrier, next to which
// the value changes fastest. The tree (n + 1)^2 nodes and the grid's rows bound the
// memory, n^(1 + factors) N the time (about a minute), factors counting the
// binomial trees whose node combinations each slice visits (the variance, and
// one per Gaussian rate of a hybrid model). 0, or COMPUTATION_FAILED after
// the line naming the parameter and its range.
struct Hes1dHybridSizes {
  const char *method, *time_param, *space_param;
  long long n, N;
  double length;  // of the log-price grid
  double per_sd;  // grid steps per standard deviation of the log-price
  double T, V0, kappa, theta, sigma, rho;
  int factors = 1;
  // The largest kappa h the time steps take: 1/5 where the log-price grid
  // follows the variance tree alone; the hybrid-rate schemes, whose implicit
  // step and rate tree carry the drift, hold 5 % up to kappa h = 1.
  double kappa_step = 0.2;
};
int hes1d_hybrid_sizes_check(const Hes1dHybridSizes &in);

#endif
