// Monte Carlo engine of the LIBOR market model: paths of a LIBOR state by the
// arbitrage-free discretisation of Glasserman and Zhao, under the spot measure
// (the discretely rolled bank account as numeraire) or the terminal measure
// (the bond maturing at T_n as numeraire); the numeraire of a state; the
// deflated payoff of a swaption on a simulated state; and Rebonato's
// frozen-weight swaption approximation.
//
// The discretisation does not evolve the rates but positive quantities built
// from deflated bond prices, each by exact lognormal steps
// exp(-|nu|^2 h / 2 + sqrt(h) nu . Z), so that the deflated bonds stay
// martingales for any step h; the rates are recovered from them.
//
// A swaption is priced as Numeraire(0, L, spot) times the mean over the paths
// of Swaption_Payoff_Discounted on each simulated state at its maturity.
#ifndef QUORVEL_COMMON_MATH_LMM_LIBOR_SIMULATION_H
#define QUORVEL_COMMON_MATH_LMM_LIBOR_SIMULATION_H

#include "common/math/lmm/libor.h"
#include "common/payoff.h"
#include "common/size_limits.h"
#include "kova/kova_matrix.h"

// How a simulation draws and what it keeps: the generator index gen, npaths
// paths of nsteps sub-steps a period, the layout of the paths (save_all) and
// of the draws (draw_mode), as Sim_Libor_Glasserman reads them.
struct LiborSimulation {
  int gen = 0;
  int npaths = 0, nsteps = 0;
  int save_all = 0;
  int draw_mode = 0;
};

// Simulates sim.npaths paths of the state L (read, not changed) from period
// start to period end (m = end - start periods of nsteps sub-steps each),
// drawing V->nfactors standard normals per sub-step from generator gen
// (initialised by the caller for that dimension). With h = delta / nsteps:
//   paths (n columns), save_all = 1: npaths m + 1 rows; row 0 the initial
//     rates, row p m + k the state of path p (from 0) after period k (from 1);
//   paths, save_all = 0: npaths rows, row p the final state of path p;
//   draws (nfactors columns) hold the accumulated Gaussian increments W of a
//   path (W = 0 at its start): draw_mode 2, npaths m nsteps rows, W after
//   sub-step s (from 1) of period k in row (p m + k - 1) nsteps + s - 1;
//   draw_mode 1, W at the end of each period in row p m + k - 1 (save_all =
//   1, npaths m rows) or at the end of the path in row p (save_all = 0,
//   npaths rows); draw_mode 0, draws is not touched (and may be null).
// spot non-zero: spot measure; 0: terminal measure.
// Returns 1; 0 after a message when an argument is unusable (no state or
// volatility, start < 0, end < start, npaths or nsteps < 1, a draw mode other
// than 0 to 2, a tenor that is not positive, a rate that is not finite or
// with 1 + delta L not positive, a generator index outside 0 to 13 or a
// quasi-random generator not dimensioned for the factors, matrices larger
// than an int count); MEMORY_ALLOCATION_FAILURE when the matrices exceed the
// memory budget. Nothing is written when it does not return 1.
int Sim_Libor_Glasserman(int start, int end, const Libor *L, const Volatility *V,
                         const LiborSimulation &sim, KovaMat *paths, KovaMat *draws, int spot);
int Sim_Libor_Glasserman_SpotMeasure(int start, int end, const Libor *L, const Volatility *V,
                                     const LiborSimulation &sim, KovaMat *paths, KovaMat *draws);
int Sim_Libor_Glasserman_TerminalMeasure(int start, int end, const Libor *L, const Volatility *V,
                                         const LiborSimulation &sim, KovaMat *paths,
                                         KovaMat *draws);

// The deflated payoff of one path: the payoff function applied, with its
// strike taken as 0, to x, the deflated value at T_a of the swap receiving
// the strike K from T_a to T_b (a = kova_iround(T_option / delta), b =
// kova_iround(T_swap / delta)): the call payoff gives the receiver swaption,
// the put payoff the payer swaption. The payoff record itself is not changed.
//   spot:     P_j = prod_(i < j) 1 / (1 + delta L_i),
//             x = P_b + delta K (P_(a+1) + ... + P_b) - P_a;
//   terminal: Q_j = prod_(i = j .. n - 1) (1 + delta L_i),
//             x = Q_b + delta K (Q_(a+1) + ... + Q_b) - (1 + delta L_a) Q_(a+1).
// NaN when 0 <= a < b <= n does not hold.
double Swaption_Payoff_Discounted(const Libor *L, const Swaption *S, const NumFunc_1 *payoff,
                                  int spot);
double Swaption_Payoff_SpotMeasure(const Libor *L, const Swaption *S, const NumFunc_1 *payoff);
double Swaption_Payoff_TerminalMeasure(const Libor *L, const Swaption *S, const NumFunc_1 *payoff);

// spot: prod_(k < i) (1 + delta L_k) (1 for i < 1); terminal: P(T_i, T_n) =
// prod_(k = i .. n - 1) 1 / (1 + delta L_k) (1 for i >= n).
double Numeraire(int i, const Libor *L, int spot);

// Rebonato's approximation of the swaption S at time t: with a, b as for the
// payoff and i0 = kova_iround(t / delta), the weights w_k proportional to
// P(T_a, T_(a+k+1)) (k = 0 .. b - a - 1, summing to 1), R = sum w_k L_(a+k),
// M = sum_(k, l) w_k w_l L_(a+k) L_(a+l) I_kl with I_kl the integral over
// [t, T_option] of the summed factor products at T_option + k delta and
// T_option + l delta (trapezoidal rule, 40 intervals), v = sqrt(M) / R,
// d1 = log(R / K) / v + v / 2, d2 = d1 - v, A = delta sum_(j = a + 1 .. b)
// P(T_i0, T_j). Put payoff: A (R N(d1) - K N(d2)) (payer); any other payoff:
// A (R (N(d1) - 1) - K (N(d2) - 1)) (receiver). With v = 0 the intrinsic
// value of that side. NaN when 0 <= a < b <= n does not hold.
double european_swaption_ap_rebonato(const NumFunc_1 *payoff, const Libor *L, const Volatility *V,
                                     const Swaption *S, double t);
// The same approximation with the periods a and b given, the volatility
// integrals taken over [t, To] for the rates resetting at To + k delta and
// the strike K.
double european_swaption_ap_rebonato_periods(const NumFunc_1 *payoff, const Libor *L,
                                             const Volatility *V, int a, int b, double To, double K,
                                             double t);

// 0 when a regression of `dim` basis functions (the method's "Dimension
// Approximation") on `paths` paths is determined and within a minute's work:
// at most one function a path, at most 1000 (its normal equations cost
// dim^3 at each exercise date) and at most QUORVEL_MC_MAX_WORK / paths
// function values a date; otherwise the refusal with the range, and
// COMPUTATION_FAILED.
inline int lmm_basis_dimension_check(const char *method, long long dim, long long paths) {
  long long most = paths > 0 ? paths : 1;
  if (most > 1000) most = 1000;
  const long long by_work = quorvel_count_within(QUORVEL_MC_MAX_WORK, paths > 0 ? paths : 1);
  if (by_work < most) most = by_work;
  return quorvel_count_range_check(
      method, "Dimension Approximation", dim, 1, most,
      "(more functions than paths leave the regression undetermined; more would take over a "
      "minute)");
}

#endif
