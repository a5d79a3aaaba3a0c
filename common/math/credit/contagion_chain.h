// The contagion chain of a homogeneous credit portfolio: the number of
// defaults N_t is a pure-birth Markov chain on 0 .. n whose intensity with k
// defaults is (n - k) (a_0 + ... + a_k), each default raising the default
// intensity of every survivor by an increment that depends on the loss
// level reached. Expected payoffs x(N_t) come from the row of state 0 of
// the matrix exponential of the generator; the discounted default leg of a
// payoff from the closed form of the integral of e^{-rt} dE[x(N_t)].
#ifndef QUORVEL_COMMON_MATH_CREDIT_CONTAGION_CHAIN_H
#define QUORVEL_COMMON_MATH_CREDIT_CONTAGION_CHAIN_H

#include <array>
#include <vector>

#include "kova/kova_vector.h"

// The seven intensity increments of the contagion chain and the five loss
// levels at which the increment changes.
inline constexpr std::array<double, 7> kContagionIncrements = {0.0033,  0.00164, 0.00845, 0.0145,
                                                               0.00864, 0.0124,  0.0514};
inline constexpr std::array<double, 5> kContagionLossLevels = {0.03, 0.06, 0.09, 0.12, 0.22};

// The default counts b_1 .. b_5 at which the portfolio loss k (1 - R) / n
// reaches the five loss levels: trunc(level n / (1 - R)) + 1, clipped to
// n + 1 (a level the portfolio never reaches). Requires 0 <= R < 1.
std::array<int, 5> contagion_level_counts(int n, double R);

// The default intensities lambda_0 .. lambda_n of the chain for the seven
// increments c (lambda_n = 0: all names defaulted is absorbing).
std::vector<double> contagion_intensities(int n, double R, const std::array<double, 7> &c);

// Most names the chain takes: each date costs a matrix exponential of
// (n+1) x (n+1), O(n^3), about a minute a pricing at 500 names.
inline constexpr int kContagionMaxNames = 1000;

// 0 when a chain of n names can be priced: n at least 1 and at most
// kContagionMaxNames (else COMPUTATION_FAILED after a message), and its
// working storage within the memory budget (else MEMORY_ALLOCATION_FAILURE
// after the message).
int contagion_check_budget(int n);

// rows[i] := the row of state 0 of e^{Q t_i} (the law of N_{t_i}), for the
// generator Q of the intensities. Returns 0 or an error index.
int contagion_laws(const std::vector<double> &lambda, const std::vector<double> &times,
                   std::vector<std::vector<double>> *rows);

// law := row 0 of e^{M}, M the generator of a pure-birth chain on
// rates.size() + 1 states whose integrated rate out of state k is rates[k]
// (the last state absorbing): the law of the number of births from state 0
// when the rates are intensities integrated over the horizon. Returns 0 or
// an error index.
int birth_chain_law(const std::vector<double> &rates, std::vector<double> *law);
// The largest integrated rate of a step whose law the chain resolves: past
// about 2000 the step's exponential is taken by scaling and squaring, whose
// error grows with the largest rate (relative to the smaller ones it must
// keep); at 1e8 the law still sums to 1 within 1e-8, at 1e12 it is garbage.
inline constexpr double kBirthChainMaxRate = 1e8;

// law := law e^{M}, for M as above and a law over the same states: one
// step of the law when the rates are the intensities integrated over the
// step. By uniformisation, O(n (max rate + 1)); COMPUTATION_FAILED for a
// negative or non-finite rate, a rate above kBirthChainMaxRate (after a
// message) or a law of another size.
int birth_chain_step(const std::vector<double> &rates, std::vector<double> *law);

// The same step for several laws of chains that share the rates: law p
// covers the last laws[p]->size() states (a chain started higher up, which
// never visits the states below its start). One exponential serves every
// law when the rates are too large for uniformisation.
int birth_chain_steps(const std::vector<double> &rates,
                      const std::vector<std::vector<double> *> &laws);

// The discounted default leg of the payoffs xs (each with x(0) = 0):
// entry 0 of [e^{(Q - rI)T} + r (e^{(Q - rI)T} - I)(Q - rI)^{-1}] x, that is
// the integral over [0, T] of e^{-rt} dE[x(N_t)]. Returns 0 or an error
// index.
int contagion_default_legs(const std::vector<double> &lambda, double r, double T,
                           const std::vector<std::vector<double>> &xs, std::vector<double> *legs);

// The spread in basis points of a credit default swap on the portfolio of
// n names with d premium dates over [0, T], rate r and recovery R, under the
// chain with the seven increments of c (a vector of seven entries). Not
// finite when the inputs cannot be priced (d < 1, a vector of another size,
// R outside [0, 1), n < 1, storage over the budget).
double price_cds(int d, int n, const KovaVect *c, double T, double r, double R);

#endif
