// Withdrawal guarantees of a variable annuity under Black-Scholes dynamics of
// the policy account: the mortality table, the yearly tables and anniversary
// rule of the lifetime withdrawal benefit, the withdrawal rule of the
// minimum withdrawal benefit, the finite-difference contract values and the
// secant search of the fee at which a contract is worth its premium.
#ifndef QUORVEL_COMMON_MATH_WITHDRAWAL_WITHDRAWAL_BENEFITS_H
#define QUORVEL_COMMON_MATH_WITHDRAWAL_WITHDRAWAL_BENEFITS_H

#include <functional>
#include <vector>

// Reads count numbers from the text file path (any white space separates
// them): entry t is the probability that a policyholder alive at the start
// of policy year t dies during that year. Missing entries repeat the last
// number read. Returns 0; UNABLE_TO_OPEN_FILE when the file cannot be
// opened; COMPUTATION_FAILED (after printing why) when it holds no number,
// a word that is not a number, or a probability outside [0, 1].
int stda_read_mortality(const char *path, int count, std::vector<double> *q);

// Yearly tables of the lifetime withdrawal benefit, indexed by the policy
// year t = 0 .. size - 1 (0 where not given).
struct GlwbTables {
  std::vector<double> q;   // death probability of year t (t <= 60)
  std::vector<double> Mt;  // probability of dying during year t, seen from the start
  std::vector<double> Rt;  // probability of being alive at the start of year t
  std::vector<double> Kt;  // surrender charge of year t
  std::vector<double> Bt;  // bonus of a year without withdrawal (t >= 1)
  std::vector<double> Gt;  // guaranteed withdrawal rate (t >= 1)
};

// Number of years the tables cover besides year 0 (61 entries at least).
constexpr int GLWB_TABLE_YEARS = 60;

// Builds the tables for a contract of maturity T (years) from the first
// GLWB_TABLE_YEARS + 1 death probabilities q, the surrender charges SC (6
// entries at least) and times ST (5 at least), the bonus and the withdrawal
// rate. The tables get max(61, floor(T) + 2) entries.
GlwbTables glwb_tables(const std::vector<double> &q, double T, const double *SC, const double *ST,
                       double bonus, double rate);

// The contract and grid of the lifetime withdrawal benefit.
struct GlwbContract {
  double S0, T, r, q, sigma, alpha_m, gamma;
  bool ratchet;
  int steps_per_year, N;  // time steps per year, space intervals
  double theta;
  const GlwbTables *tables;
};

// What a valuation did: time steps and anniversaries applied.
struct GlwbCounts {
  int time_steps = 0, anniversaries = 0;
};

// The anniversary rule of year y on the values V at the nodes S (N + 1 of
// them, increasing): the new value of each interior node is the best of the
// withdrawal choices the contract allows (at least -100). scratch, when
// given, holds the copy of the values the rule reads. v0, when given, is the
// value of an exhausted (zero) account: an account left below node 1 reads
// the value linear between v0 at zero and node 1 (without it, node 1's
// value), and v0 becomes the rule's value at a zero account.
void glwb_anniversary(const std::vector<double> &S, std::vector<double> *V, double S0, int y,
                      bool ratchet, double gamma, const GlwbTables &tab,
                      std::vector<double> *scratch = nullptr, double *v0 = nullptr);

// Width in log-account of the grid glwb_value builds for the fee c: the
// drift and 4.8 deviations over T above the premium, as much below and at
// least ln 1000.
double glwb_grid_width(const GlwbContract &k, double c);

// Value of the contract for the fee c minus the premium S0 (theta scheme in
// log-spot, anniversaries every steps_per_year steps).
double glwb_value(const GlwbContract &k, double c, GlwbCounts *counts = nullptr);

// The contract and grids of the minimum withdrawal benefit.
struct GmwbContract {
  double w0, T, r, sigma, alpha_m, gr;  // premium, maturity, rates, withdrawal per year
  int Ns, NW, NA, Nf;                   // time steps, W and A intervals, steps between dates
  std::vector<double> kappa;            // surrender charge at time index j = 0 .. Ns
};

// Surrender charge at each time index j = 0 .. Ns (time j T/Ns): SC[k] for the
// first k with t_j <= ST[k] (k < 6), SC[6] otherwise. SC needs 7 entries and
// ST 6.
std::vector<double> gmwb_surrender_table(int Ns, double T, const double *SC, const double *ST);

// The withdrawal rule on the grid W x A: V(i, l) (at index l * (NW + 1) + i)
// becomes the best of no withdrawal and the withdrawals the guarantee
// allows, read from Vo; Gc is the contractual amount of a date and kappa the
// surrender charge of the excess.
void gmwb_withdrawal(const std::vector<double> &W, const std::vector<double> &A,
                     const std::vector<double> &Vo, std::vector<double> *V, double Gc,
                     double kappa);

// Width, in account steps near the premium w0, of the account grid
// gmwb_value builds (nodes concentrated around w0 by a sinh map up to 2000):
// NW intervals leave a step of gmwb_account_span(w0) / NW at w0.
double gmwb_account_span(double w0);

// Value of the contract for the fee c minus the premium w0.
double gmwb_value(const GmwbContract &k, double c);

// The fee search: the secant method on f from 0 and 0.1, at most 30 steps,
// stopped when f is 0 or the step is below 1e-8. Returns 0 with the fee;
// COMPUTATION_FAILED after printing "Maximum number of iterations exceeded in
// rtsec" when it does not converge (or a value is not finite).
int stda_fee_search(const std::function<double(double)> &f, double *fee);

#endif
