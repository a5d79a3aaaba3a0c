// Wiener-Hopf pricers for a stochastic-volatility model whose variance is a
// finite continuous-time Markov chain of n states: between two moves of the
// chain the log-price is a Brownian motion with the state's drift and
// variance (exponent code 6 of wiener_hopf.h, factorised with regularisers
// at -5 and 5 shifted by the damping), and a move to the lower or
// upper neighbour shifts the log-price by jump_down_j or jump_up_j (the
// value is read at x - jump_down_j or x + jump_up_j).
//
// Both march backwards over equal implicit time steps, with M + 1, 2 M + 1
// and 3 M + 1 steps (M = steps), and combine the three results by Richardson
// extrapolation (weights 1/2, -4, 9/2). Each step first moves the chain:
// per frequency of the log-price grid, one implicit step of the states
// coupled to their two neighbours, whose rows are read by a quadratic in
// the price at the shifted log-price (a tridiagonal solve across the
// states). It then applies in every state the two Wiener-Hopf factors of
// the state's own implicit step, without the chain's moves, with the
// knock-out or the exercise floor between them. The chain's rates grow like
// the square of the number of states, so its moves are not read off the
// previous time level: that left the prices drifting as states were added.
// A negative extrapolated price is reported as 0 with delta 0.
//
// The inputs are not changed; the generator's diagonal is not read.
//
// Return: 0 on success and for the immediate cases (price and delta per
// state in entries 0..n-1). On inputs they cannot price every price and
// delta is 0 and an error index of common/error_msg.h is returned:
// UNTREATED_CASE for n below 1, vectors or a generator shorter than n, a
// space step or maturity that is not positive and finite, a scale that is
// not finite;
// STEP_NUMBER_TOO_SMALL for steps < 0;
// MEMORY_ALLOCATION_FAILURE for a grid over the memory budget;
// COMPUTATION_FAILED, after one line on the screen, for a spot off the grid
// (wh_reach.h).
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_HESTON_CHAIN_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_HESTON_CHAIN_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "kova/kova_vector.h"

// The chain and the option of both pricers. Per state j (entries 0..n-1,
// n = states): drift_j and killing_j of the damped log-price (killing
// without the intensity of leaving), its variance, and the log-price shifts
// jump_down_j and jump_up_j of a move to the lower or upper neighbour;
// generator is the chain's states x states generator. omega is the damping
// exponent, interest the rate of the rebate (barrier) and of the strike
// (American). side, barrier and rebate are read by the barrier pricer only.
struct WhVarianceChainInputs {
  long states = 0;
  const KovaVect *drift = nullptr, *killing = nullptr, *variance = nullptr;
  const KovaVect *jump_down = nullptr, *jump_up = nullptr;
  const KovaMat *generator = nullptr;
  WhPayoff payoff = WhPayoff::Put;
  WhBarrierSide side = WhBarrierSide::Down;
  long steps = 0;
  double omega = 0, spot = 0, interest = 0, maturity = 0;
  double h = 0, scale = 0;
  double strike = 0, barrier = 0, rebate = 0;
};

// Knock-out barrier option, rebate paid at the touch: payoff Call, Put or
// TouchDigital (no terminal payoff, the rebate only), on the barrier side of
// the record. Grid of 2N points at spacing h centred on the barrier L, N the
// first power of two from 64 with N >= scale ln 2/h. A state whose variance
// is above 0.004 is factorised with orders 2, the others with 0.
//
// Immediate case: spot at or beyond the barrier gives the rebate and delta
// 0 in every state. A spot at or beyond 0.8 L 2^scale (down) or at or below
// 1.2 L 2^-scale (up) is off the grid.
int fastwienerhopf_hs(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta);

// American call or put (payoff Call or Put) on a grid centred on the strike
// K, N the first power of two from 64 with N >= scale ln 3/h; both factor
// orders are 0. Side, barrier and rebate are not read.
//
// A spot at or above 0.8 K 2^scale or at or below 1.2 K 2^-scale is off the
// grid.
int fastwienerhopfamer_hs(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta);

#endif
