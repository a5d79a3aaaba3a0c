// The recombining trinomial tree of the HK1D driver x: x starts at 0, has no
// drift, and over [t1, t2] the conditional variance
// s^2 (exp(2 a t2) - exp(2 a t1)) / (2 a). Values are in units of the
// numeraire, so the backward induction takes plain expectations, with an
// early-exercise maximum where a payoff array holds exercise values.
#ifndef QUORVEL_MOD_HK1D_HK_TREE_H
#define QUORVEL_MOD_HK1D_HK_TREE_H

#include <vector>

struct HKTree {
  std::vector<double> t;  // time grid, t[0] = 0, n + 1 dates
  double T = 0.0;         // horizon
  int n = -1;             // step count; -1 before a grid exists
  // Payoff arrays, one per time index up to the payoff date.
  std::vector<std::vector<double>> payoff;
  // Node abscissas and values per time index 0..n.
  std::vector<std::vector<double>> x, V;
  // Down, middle, up probabilities and central successor (position in the
  // next index) per node of the time indices 0..n-1.
  std::vector<std::vector<double>> pd, pm, pu;
  std::vector<std::vector<int>> succ;
  std::vector<int> count;  // node count per time index
};

// The driver's conditional variance over [t1, t2]: s^2 (exp(2 a t2) -
// exp(2 a t1)) / (2 a), and its limit s^2 (t2 - t1) at a = 0.
double CondVar(double t2, double t1, double a, double s);
// The driver's conditional mean: the driver has no drift.
double CondExp(double x, double t2, double t1, double a, double s);

// Grid t_k = k T / n, k = 0..n.
void SetTimegrid(HKTree *tree, int n, double T);
// Inserts t in the grid (see the implementation's comment); returns its
// position, or -1 after a message for a negative time.
int AddTime(HKTree *tree, double t);
// The largest k <= n with t_k <= t; -1 when t < t_0 or without a grid.
int indiceTime(const HKTree *tree, double t);
// Builds nodes and probabilities on the grid; returns 0, or 1 after a message
// without a grid or with a step of no variance.
int SetHKtree(HKTree *tree, double a, double s);
// Payoff arrays of the indices 0..k_t (k_t the index of the last grid time
// <= t): 1 at k_t, 0 before it. Returns k_t, or -1 without nodes.
int initPayoff1(HKTree *tree, double t);
// Backward induction from k_t to 0 with the early-exercise maximum against
// the payoff arrays. Returns 0, or 1 after a message without grid or nodes.
int Computepayoff1(HKTree *tree, double t);
// The root value.
double OPTION(const HKTree *tree);
// The value at the time index of t, linear in x between the nodes around x.
double OPTIONr(const HKTree *tree, double x, double t);
void DeletePayoff1(HKTree *tree, double t);
int DeleteTree(HKTree *tree);

#endif
