// The explicit-implicit PIDE methods of the jump models, from the choice of
// the log-price grid to the solver's price and delta at the spot: the grid
// rules of the standard, down-and-out and up-and-out products, and one
// pricing call that builds the model's Levy measure with the grid's step,
// sizes the grid from the measure's mean and variance rates and runs
// price2 (one-sided jump drift) or price2c (centred).
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_PIDE_FAMILY_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_PIDE_FAMILY_H

#include <functional>
#include <memory>

#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_pricer.h"

// Grid of n nodes from xl to xr (log-prices relative to log S0) with step h.
struct PideFamilyGrid {
  double h = 0.0;
  double xl = 0.0;
  double xr = 0.0;
  int n = 0;
};

// Step that puts the barrier at l = log(L/S0) exactly on the grid with at
// least two steps between barrier and spot: h = |l| / ceil(|l| / min(|l|/2,
// h0)). Returns 0, or UNTREATED_CASE for l = 0 or a non-finite l, and for
// h0 not positive.
int pide_barrier_step(double l, double h0, double *h);

// Down-and-out grid of step h above the barrier l < 0: U = min(30, r T +
// log 2 + 3 sqrt(m2 T)), n = ceil((U - l)/h), xl = l + h (the first node
// above the barrier), xr = l + n h.
// Up-and-out grid below the barrier l > 0: D = max(-30, m1 T + log(2/3) - 3
// sqrt(m2 T)), n = ceil((l - D)/h), xl = l - n h, xr = l - h.
// Standard grid of step h0: nl = ceil(-D/h0), nr = ceil(U/h0), xl = -nl h0,
// xr = nr h0, nl + nr nodes.
// m1 and m2 are the measure's mean and variance rates of the log-return per
// year. Each returns 0, or UNTREATED_CASE when the grid would not hold the
// spot strictly inside (strongly negative rates or a strong drift against
// the grid's side), or when the node count does not fit an int.
int pide_down_out_grid(double l, double h, double r, double T, double m2, PideFamilyGrid *g);
int pide_up_out_grid(double l, double h, double T, double m1, double m2, PideFamilyGrid *g);
int pide_standard_grid(double h0, double r, double T, double m1, double m2, PideFamilyGrid *g);

// The model's measure for a space step h (never null).
using PideMeasureFactory = std::function<std::unique_ptr<Levy_measure>(double h)>;

// One pricing of the family. barrier_kind None, UpOut or DownOut; limit is
// the barrier level (read for UpOut and DownOut only); product Call or Put;
// centred selects price2c.
struct PideFamilyRequest {
  bool american = false;
  PideProduct product = PideProduct::Call;
  PideBarrier barrier_kind = PideBarrier::None;
  double r = 0.0, d = 0.0, S0 = 0.0, K = 0.0, rebate = 0.0, limit = 0.0, T = 0.0;
  double h0 = 0.0;  // "Space Discretization Step"
  int steps = 0;    // "TimeStepNumber"
  bool centred = false;
  const char *method = "";  // the method's name, for refusals
};

// The largest space step that resolves the law of the log-return over the
// maturity T for the measure: a fifth of its standard deviation
// sqrt(var_rate T), and a fifth of the measure's jump_scale (the size of a
// typical jump). A coarser grid misprices by more than a few percent.
double pide_resolving_step(const Levy_measure &measure, double T);
// 0 when the grid step h (the requested "Space Discretization Step" h0,
// possibly aligned on a barrier) is at most pide_resolving_step; otherwise
// the refusal of h0 by the method, with the largest step it takes, and
// COMPUTATION_FAILED.
int pide_step_check(const char *method, const Levy_measure &measure, double h0, double h,
                    double T);

// Writes the price and delta at S0; returns 0 or an error index
// (UNTREATED_CASE for a grid that cannot hold the spot, COMPUTATION_FAILED
// for a refused measure, a space step above pide_resolving_step (refused
// with that bound before any work) or non-finite results, MEMORY_ALLOCATION_FAILURE
// over the memory budget). A barrier exactly at the spot knocks the option
// out at once: the price is the rebate and the delta 0. grid, when given,
// receives the grid used.
int pide_family_price(const PideFamilyRequest &req, const PideMeasureFactory &measure,
                      double *price, double *delta, PideFamilyGrid *grid = nullptr);

#endif
