// The pricing ACDP1D_STD: European calls and puts under the crisis
// time-change model, by two Monte Carlo methods stratified on the number of
// crises before maturity (none, one, two, three or more). This header holds
// what both methods share: the clock, the crisis-time samplers, the strata
// and the stratified estimate.
#ifndef QUORVEL_MOD_ACDP1D_ACDP1D_STD_ACDP1D_STD_H
#define QUORVEL_MOD_ACDP1D_ACDP1D_STD_ACDP1D_STD_H

#include <cstddef>
#include <vector>

#include "common/catalogue.h"
#include "mod/ACDP1D/acdp1d.h"

extern Pricing ACDP1D_STD_pricing;
extern PricingMethod *ACDP1D_STD_methods[];
// 1 after a message when the current date is not before maturity, else 0.
int ACDP1D_STD_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod ACDP1D_STD_MC_Direct_ACDP;
extern PricingMethod ACDP1D_STD_MC_Path_ACDP;

// Number of strata: exactly 0, 1 and 2 crises in (0, T], then 3 or more.
constexpr int ACDP_STRATA = 4;

// The clock scale c = v sqrt(lambda^(2D-1) / Gamma(1 + 2D)), with which the
// stationary mean variance rate of the clock is v^2.
double acdp_clock_scale(double v, double lambda, double D);

// The integrated variance over (0, T) of a crisis sequence tau0 < 0 <
// tau1 < ... < tauk < T followed by T (n entries in all):
// c^2 [sum over i >= 1 of (tau(i) - tau(i-1))^(2D) - (-tau0)^(2D)].
double acdp_integrated_variance(const double *tau, std::size_t n, double c, double D);

// The probabilities of the strata: Poisson weights of 0, 1 and 2 crises in
// (0, T] with intensity lambda, and the rest for three or more.
void acdp_strata_probabilities(double lambda, double T, double P[ACDP_STRATA]);

// A crisis sequence with exactly k crises (k = 0, 1, 2) in (0, T]: the last
// crisis before 0 at tau0 (the age of the calm period is exponential with
// rate lambda), then k ordered uniform crisis times. changedTimeGenerator
// returns its integrated variance; jumpGenerator stores tau0, tau1..tauk, T
// in times (resized to k + 2). Both draw k + 2 variates from gen.
double changedTimeGenerator(int k, int gen, double lambda, double c, double D, double T);
void jumpGenerator(int k, std::vector<double> &times, int gen, double lambda, double T);

// The parameter record of terzoSalto.
struct TerzoSaltoParams {
  double lambda, T, U;
};
// G(x)/G(T) - U, G the distribution function of the third arrival of a
// Poisson process of intensity lambda: the root in [0, T] is the third
// crisis of a sequence conditioned on three or more crises before T.
double terzoSalto(double x, void *params);

// A crisis sequence with at least three crises in (0, T]: tau0, the third
// crisis from terzoSalto, the first two uniform below it, then further
// crises by exponential waiting times, and T to end. times is resized;
// holding more than max_entries entries is refused with
// MEMORY_ALLOCATION_FAILURE. Returns 0, or COMPUTATION_FAILED after a
// message when the third crisis cannot be placed.
int jumpGenerator3(std::vector<double> &times, int gen, double lambda, double T,
                   std::size_t max_entries);

// Running sums of one stratum's samples.
struct AcdpStratum {
  double sum = 0.0, sum2 = 0.0;
  long count = 0;
  void add(double x) {
    sum += x;
    sum2 += x * x;
    count++;
  }
  double mean() const { return count > 0 ? sum / count : 0.0; }
  // The variance of one sample (mean squared deviation).
  double variance() const;
};

// The second-stage sample counts of the strata: 0.9 N shared in proportion
// to V(k) P(k), at least one each (in proportion to P(k) when every pilot
// variance is zero).
void acdp_allocation(long N, const double V[ACDP_STRATA], const double P[ACDP_STRATA],
                     long n[ACDP_STRATA]);

// The stratified estimate sum over k of P(k) mean(k) and its standard
// error, from each stratum's pooled samples.
void acdp_stratified(const AcdpStratum s[ACDP_STRATA], const double P[ACDP_STRATA],
                     double *estimate, double *std_error);

// 0 when N leaves the pilot stage at least one sample per stratum (N >= 40)
// and is at most most (what the method runs through in about a minute),
// else a message naming the method and the range, and COMPUTATION_FAILED.
int acdp_check_iterations(const char *method, long N, long long most);

// The entries that the crisis times of one path may hold (steps 0), or the
// points of one path on the clock's grid with at least steps steps, sized
// from the model before anything is allocated: the Poisson count of crises
// (mean lambda T, with the three of the last stratum) far into its tail,
// and the fine steps after each crisis. The storage, doubles_per_entry
// doubles an entry, is checked against the memory budget, and the crises
// of N paths against the most the methods run through. Returns 0, or
// MEMORY_ALLOCATION_FAILURE after the budget line, or COMPUTATION_FAILED
// after a message naming the method.
int acdp_capacity(const char *method, double lambda, double T, int steps, double D, long N,
                  int doubles_per_entry, std::size_t *entries);

// The market and the clock's law a pricing reads: spot S0, maturity T,
// interest r, mean volatility v, the clock's exponent D and the crisis
// intensity lambda.
struct AcdpMarket {
  double S0, T, r, v, D, lambda;
};

// The direct method: the mean of Black-Scholes prices and deltas
// conditional on the crisis times, stratum 0 by quadrature over the age of
// the calm period. Price and delta of a call, or of a put by parity when
// payoff is Put. std_error (when not null) receives the standard error of
// the price. Returns 0 or an error index.
int MCDirectACDP(NumFunc_1 *payoff, int gen, long N, const AcdpMarket &m, double *price,
                 double *delta, double *std_error = nullptr);

// The clock's scale c and exponent D, the spot S0, the interest r and the
// maturity T of a path.
struct AcdpPathLaw {
  double c, D, S0, r, T;
};

// One asset path on the grid that follows the clock: fine right after a
// crisis, at most T/n apart. times holds tau0, the crises and T. On return
// grid holds the grid times from 0 to T and asset the asset values on them.
// Returns 0, or MEMORY_ALLOCATION_FAILURE when the path would hold more
// than max_entries points.
int genTraiettoria(int n, std::vector<double> &asset, std::vector<double> &grid,
                   const std::vector<double> &times, int gen, const AcdpPathLaw &law,
                   std::size_t max_entries);

// The path method: pilot conditional prices, then simulated paths on the
// clock's grid with at least n steps. Price of a call, or of a put by
// parity. std_error as above. Returns 0 or an error index.
int MCPathACDP(NumFunc_1 *payoff, int gen, long N, int n, const AcdpMarket &m, double *price,
               double *std_error = nullptr);

#endif
