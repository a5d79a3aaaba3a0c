// Monte Carlo of a continuously monitored knock-out option with a rebate
// paid at the crossing, along simulated paths of the log-spot, with its
// delta from a second track shifted by delta_rel in the log-spot (the path
// started at S0 e^delta_rel, driven by the same draws).
//
// Between two simulation dates the barrier may be crossed unseen: given the
// two ends x_prev and x of a step on the same side of the barrier b and the
// step's variance v of the log-spot, the Brownian bridge crosses with
// probability exp(-2 (b - x_prev)(b - x)/v). Each track carries the
// probability that it is still alive and the discounted rebate it has
// collected: a crossing within the step of length ending at t pays R e^(-r t)
// with that probability; a step ending beyond the barrier knocks the rest
// out. A track that starts beyond the barrier is worth the rebate at once.
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_KNOCK_OUT_MC_H
#define QUORVEL_COMMON_MATH_MC_PATHS_KNOCK_OUT_MC_H

struct KnockOutMcResults {
  double price = 0, delta = 0, err_price = 0, err_delta = 0;
  double inf_price = 0, sup_price = 0, inf_delta = 0, sup_delta = 0;
};

class KnockOutMc {
 public:
  // up: an up barrier (else down) at the level L > 0; R the rebate, r the
  // discount rate, S0 the spot, delta_rel > 0 the shift of the second
  // track.
  KnockOutMc(bool up, double L, double R, double r, double S0, double delta_rel);

  // A new path from the spot.
  void start_path();
  // The step of the base track's log-spot from x_prev to x ending at time t,
  // of log-spot variance v; bridge false leaves out the crossings within the
  // step (only its end is tested), as across a jump. Returns false once
  // both tracks are out.
  bool step(double x_prev, double x, double v, double t, bool bridge);
  // At maturity: the two tracks' payoffs (of S_T and S_T e^delta_rel) and
  // the discount factor; adds the path to the sums.
  void finish(double payoff_base, double payoff_shifted, double D);
  // Mean, standard errors and bounds at the quantile z over the paths
  // finished (at least 2).
  KnockOutMcResults results(double z) const;

 private:
  struct Track {
    double alive = 1, value = 0;
  };
  void advance(Track &tr, double y_prev, double y, double v, double rebate, bool bridge) const;
  bool beyond(double y) const { return up_ ? y > logL_ : y < logL_; }

  bool up_;
  double logL_, R_, r_, S0_, delta_rel_;
  Track base_, shifted_;
  long paths_ = 0;
  double sv_ = 0, sv2_ = 0, sd_ = 0, sd2_ = 0;
};

#endif
