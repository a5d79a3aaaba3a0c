// What the path-dependent pricings of the jump models read from a PAD
// option: maturity, payoff kind, strike, running statistic and averaging
// start, and the reduction of an Asian option whose averaging has begun to
// one on the remaining dates.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_PAD_OPTION_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_PAD_OPTION_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "opt/PAD/PAD.h"

// Slots of the PAD entries these pricings read that the family gives no
// slot of one type: the maturity is a date in every option they take (the
// cliquet alone counts it in whole years), and position 0 of the path record
// is the averaging start of the Asian options.
inline constexpr QuorvelParam<double> kJumpPadMaturity{PAD_MATURITY, "Maturity"};
inline constexpr QuorvelParam<double> kJumpPadStartingDate{PAD_PATH_DEP_STARTING_DATE, nullptr};

// The payoff's kind, told by its function.
enum JumpPadPayoff {
  JUMP_PAD_FIXED_CALL = 0,     // Call_OverSpot2: (X - K)^+
  JUMP_PAD_FIXED_PUT = 1,      // Put_OverSpot2: (K - X)^+
  JUMP_PAD_FLOATING_CALL = 2,  // Call_StrikeSpot2: (S_T - X)^+
  JUMP_PAD_FLOATING_PUT = 3,   // Put_StrikeSpot2: (X - S_T)^+
  JUMP_PAD_OTHER = 4
};

struct JumpPadOption {
  double maturity;  // date T
  double strike;    // the payoff's "Strike" (fixed strike only)
  double running;   // the path record's running statistic
  double start;     // the path record's "StartingDate"
  double initial;   // the path record's "InitialValue"
  int payoff;       // JumpPadPayoff
};

inline JumpPadOption jump_pad_option(const void *Opt) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const NumFunc_2 *payoff = kPadPayoff(opt);
  const NumFunc_2 *path = kPadPathDep(opt);
  JumpPadOption o;
  o.maturity = kJumpPadMaturity(opt);
  o.strike = kPadPayoffStrike(payoff->Par);
  o.running = kPadPathDepValue(path->Par);
  o.start = kJumpPadStartingDate(path->Par);
  o.initial = kPadPathDepInitialValue(path->Par);
  o.payoff = payoff->Compute == Call_OverSpot2     ? JUMP_PAD_FIXED_CALL
             : payoff->Compute == Put_OverSpot2    ? JUMP_PAD_FIXED_PUT
             : payoff->Compute == Call_StrikeSpot2 ? JUMP_PAD_FLOATING_CALL
             : payoff->Compute == Put_StrikeSpot2  ? JUMP_PAD_FLOATING_PUT
                                                   : JUMP_PAD_OTHER;
  return o;
}

// An Asian option averaging over [T0, T] seen at t >= T0: w = (t - T0)/(T -
// T0) of the period has gone, so the option is the one on the average of
// the scaled spot S' = (1 - w) S over the remaining dates with the strike
// K' = K - w A left (A the average so far).
struct JumpPadSeason {
  double w, S, K;
};

// Fills *out and returns 0, or, when the averaging has not begun (t < T0),
// prints "T_0 < t_0, untreated case" and returns COMPUTATION_FAILED.
inline int jump_pad_season(const JumpPadOption &o, double t, double spot, JumpPadSeason *out) {
  if (t < o.start) {
    Fprintf(0, "T_0 < t_0, untreated case\n\n\n");
    return COMPUTATION_FAILED;
  }
  out->w = (t - o.start) / (o.maturity - o.start);
  out->S = (1 - out->w) * spot;
  out->K = o.strike - out->w * o.running;
  return 0;
}

// (1/(N + 1)) times the sum of e^(g i tau/N), i = 0..N: the forward of the
// average of the price today and at N equally spaced dates up to tau, per
// unit of spot and growth rate g.
inline double jump_pad_discrete_forward(int N, double g, double tau) {
  double sum = 0;
  for (int i = 0; i <= N; i++) sum += std::exp(g * i * tau / N);
  return sum / (N + 1);
}

// The averaging dates of a reduced Asian option: the price today and at N
// equally spaced dates over tau, with interest r and dividend q.
struct JumpPadAsianDates {
  int N;
  double tau, r, q;
};

// Fixed-strike Asian call or put of the reduced option (season) on the
// dates of at; the price and its delta in the spot are written to *price
// and *delta.
//
// kit_call(&c, &dc) prices the call of spot season.S and strike season.K by
// a kit that lets the price grow at r - q and discounts at that rate, and
// returns 0 or an error index; e^(-q tau) turns its discount into
// e^(-r tau). The put follows by parity on the same N + 1 dates. When the
// past average already covers the strike (K' <= 0) the call is the
// discounted forward of the average less the discounted strike and the put
// is worthless: no kit is called, since a density recursion has no strike
// to integrate from there.
template <class KitCall>
int jump_pad_fixed_asian(const JumpPadOption &o, const JumpPadSeason &season,
                         const JumpPadAsianDates &at, KitCall kit_call, double *price,
                         double *delta) {
  const int N = at.N;
  const double tau = at.tau, r = at.r, q = at.q;
  const bool call = o.payoff == JUMP_PAD_FIXED_CALL;
  const double E = std::exp(-r * tau);
  const double g = jump_pad_discrete_forward(N, r - q, tau);
  if (!(season.K > 0)) {
    *price = call ? season.S * E * g - season.K * E : 0.0;
    *delta = call ? (1 - season.w) * E * g : 0.0;
    return 0;
  }
  double c = 0, dc = 0;
  if (int err = kit_call(&c, &dc)) return err;
  const double eq = std::exp(-q * tau);
  double p = eq * c, d = eq * dc;
  // The call lies between its intrinsic value on the forwards and the
  // discounted forward of the average. A one-period density narrower than
  // the quadrature's spacing breaks the recursion far outside these bounds;
  // that is refused rather than returned as a price.
  const double upper = season.S * E * g, lower = std::max(0.0, upper - season.K * E);
  const double slack = 1e-2 * upper + 1e-8;
  if (!(p >= lower - slack && p <= upper + slack)) {
    Fprintf(0,
            "The Asian quadrature cannot resolve the density of one period's return: raise the "
            "number of integration points\n");
    return COMPUTATION_FAILED;
  }
  if (!call) {
    // Put = call - (E[discounted average] - K' e^(-r tau)).
    p += E * season.K - season.S * E * g;
    d -= E * g;
  }
  *price = p;
  // The reduced option is on the scaled spot (1 - w) S.
  *delta = (1 - season.w) * d;
  return 0;
}

// Option check of a method: 0 when the option's name is one of names, else 1.
inline int jump_pad_accepts(const Option *opt, std::initializer_list<const char *> names) {
  for (const char *name : names)
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

// Option check of the lookback methods on the fixed-strike pair or, with
// Floating, on the floating-strike pair.
template <bool Floating>
int jump_pad_lookback_accepts(Option *opt, Model *) {
  if (Floating)
    return jump_pad_accepts(opt, {"LookBackCallFloatingEuro", "LookBackPutFloatingEuro"});
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

#endif
