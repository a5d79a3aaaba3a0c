// The one-run functions of the two-asset American Monte Carlo methods that
// price a Bermudan option on a number of exercise dates and extrapolate the
// American price from several runs. Each run draws from the generator's
// stream as it stands, so a sequence of runs is reproducible from one
// initialisation of the generator.
#ifndef QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_AMER_MC_H
#define QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_AMER_MC_H

#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/utilities/sample_error.h"
#include "kova/kova_bs.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

// The lower-triangular volatility matrix of the two log-prices, row per
// asset: (sigma1, 0) and (rho sigma2, sigma2 sqrt(1 - rho^2)).
struct Bs2dVolMatrix {
  double l11, l21, l22;
};
inline Bs2dVolMatrix bs2d_vol_matrix(const Bs2dModelInputs &m) {
  return {m.sigma1, m.rho * m.sigma2, m.sigma2 * std::sqrt(std::fmax(1.0 - m.rho * m.rho, 0.0))};
}

// Black-Scholes call or put with tau years left; the discounted intrinsic
// value of the forward without volatility or time.
inline double bs2d_call_put(bool call, double x, double K, double tau, double r, double q,
                            double sigma) {
  if (!(tau > 0.0 && sigma > 0.0)) {
    const double fwd = x * std::exp(-q * tau), dK = K * std::exp(-r * tau);
    return std::fmax(call ? fwd - dK : dK - fwd, 0.0);
  }
  return kova_bs_call_put(call ? 1 : 0, x, K, tau, r, q, sigma);
}

// The European call or put of strike K on the geometric mean sqrt(x1 x2), a
// log-normal asset of variance (s1^2 + 2 rho s1 s2 + s2^2)/4 and dividend
// rate the mean of q_i + s_i^2/2 less half that variance.
inline double bs2d_geometric_call_put(const Bs2dModelInputs &m, bool call, double x1, double x2,
                                      double K, double tau) {
  const double var = std::fmax(
      0.25 * (m.sigma1 * m.sigma1 + 2 * m.rho * m.sigma1 * m.sigma2 + m.sigma2 * m.sigma2), 0.0);
  const double q =
      0.5 * (m.q1 + m.q2 + 0.5 * (m.sigma1 * m.sigma1 + m.sigma2 * m.sigma2)) - 0.5 * var;
  return bs2d_call_put(call, std::sqrt(x1 * x2), K, tau, m.r, q, std::sqrt(var));
}

// Closed-form European prices of the payoffs of the family at (x1, x2)
// with tau > 0 years left: a lower bound of the value of holding the
// American option, and a control variate whose discounted value along the
// paths is a martingale.
struct Bs2dEuropeanBounds {
  enum Kind { OTHER, CALL_BASKET, PUT_BASKET, CALL_MAX, PUT_MIN, BEST_OF, EXCHANGE };
  Kind kind = OTHER;
  Bs2dModelInputs m{};
  double K1 = 0.0, K2 = 0.0;

  explicit Bs2dEuropeanBounds(const Bs2dInputs &in) : m(in.m) {
    const auto f = in.payoff->Compute;
    K1 = in.K();
    if (f == CallBasket_2d)
      kind = CALL_BASKET;
    else if (f == PutBasket_2d)
      kind = PUT_BASKET;
    else if (f == CallMax)
      kind = CALL_MAX;
    else if (f == PutMin)
      kind = PUT_MIN;
    else if (f == Exchange)
      kind = EXCHANGE;
    else if (f == BestOf) {
      kind = BEST_OF;
      K2 = kStd2dPayoffStrike2(in.payoff->Par);
    }
  }
  double exchange(double x1, double x2, double tau) const {
    double p = 0.0, d1 = 0.0, d2 = 0.0;
    ExchangeAn(&p, &d1, &d2, x1, x2, K1, tau, m.q1, m.q2, m.sigma1, m.sigma2, m.rho);
    return p;
  }
  // A lower bound of the continuation: the European price of the payoff
  // or a closed form below it (the option on the basket's forward, the
  // geometric call below the basket call, each asset's own option for the
  // maximum, the minimum and the best-of); 0 where none is known.
  double floor(double x1, double x2, double tau) const {
    const double r = m.r;
    switch (kind) {
      case CALL_BASKET:
      case PUT_BASKET: {
        const double fwd = 0.5 * (x1 * std::exp(-m.q1 * tau) + x2 * std::exp(-m.q2 * tau));
        const double dK = K1 * std::exp(-r * tau);
        if (kind == PUT_BASKET) return std::fmax(dK - fwd, 0.0);
        return std::fmax(std::fmax(fwd - dK, 0.0),
                         bs2d_geometric_call_put(m, true, x1, x2, K1, tau));
      }
      case CALL_MAX:
      case PUT_MIN: {
        const bool call = kind == CALL_MAX;
        return std::fmax(bs2d_call_put(call, x1, K1, tau, r, m.q1, m.sigma1),
                         bs2d_call_put(call, x2, K1, tau, r, m.q2, m.sigma2));
      }
      case BEST_OF:
        return std::fmax(bs2d_call_put(true, x1, K1, tau, r, m.q1, m.sigma1),
                         bs2d_call_put(true, x2, K2, tau, r, m.q2, m.sigma2));
      case EXCHANGE:
        return exchange(x1, x2, tau);
      default:
        return 0.0;
    }
  }
  // The European price itself where a closed form gives it (the put on the
  // minimum and the call on the maximum by Stulz, the exchange option by
  // Margrabe), the floor above otherwise.
  double european_or_floor(double x1, double x2, double tau) const {
    double p = 0.0, d1 = 0.0, d2 = 0.0;
    const double r = m.r;
    switch (kind) {
      case CALL_MAX:
        CallMaxAn({x1, x2, K1, tau, r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho}, &p, &d1, &d2);
        return p;
      case PUT_MIN:
        PutMinAn({x1, x2, K1, tau, r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho}, &p, &d1, &d2);
        return p;
      default:
        return floor(x1, x2, tau);
    }
  }
  // The control: the geometric call or put of the baskets, the sum of the
  // assets' own options for the maximum, the minimum and the best-of, the
  // exchange option itself.
  bool active() const { return kind != OTHER; }
  double control(double x1, double x2, double tau) const {
    const double r = m.r;
    switch (kind) {
      case CALL_BASKET:
      case PUT_BASKET:
        return bs2d_geometric_call_put(m, kind == CALL_BASKET, x1, x2, K1, tau);
      case CALL_MAX:
      case PUT_MIN: {
        const bool call = kind == CALL_MAX;
        return bs2d_call_put(call, x1, K1, tau, r, m.q1, m.sigma1) +
               bs2d_call_put(call, x2, K1, tau, r, m.q2, m.sigma2);
      }
      case BEST_OF:
        return bs2d_call_put(true, x1, K1, tau, r, m.q1, m.sigma1) +
               bs2d_call_put(true, x2, K2, tau, r, m.q2, m.sigma2);
      case EXCHANGE:
        return exchange(x1, x2, tau);
      default:
        return 0.0;
    }
  }
};

// The mean of y corrected by the control z of known mean z0, with the
// regression coefficient of y on z from the same n samples (sums given);
// the plain mean where a control value is not finite.
double bs2d_controlled_mean(double sy, double sz, double szz, double syz, long n, double z0);

// One run of the cell and mesh methods: N main paths from generator gen,
// n dates 0, dt, ..., T (n >= 2, dt = T/(n - 1)), from the point (x1, x2);
// no exercise at date 0 when no_start_exercise is not 0.
struct Bs2dAmerRun {
  long N;
  int gen, n;
  double x1, x2;
  int no_start_exercise;
};

// Cell stratification: the Bermudan price of the run with M >= 1 payoff
// cells per date whose bounds come from a grid sample of K >= 1 runs of M
// paths. Returns 0, MEMORY_ALLOCATION_FAILURE, or COMPUTATION_FAILED when a
// payoff value cannot be placed in a cell (negative, not finite).
int bs2d_cells_run(double *price, const Bs2dInputs &in, const Bs2dAmerRun &run, int M, int K);

// The results of the American methods that price from three starting
// points: the price at the spots, the deltas by forward differences with
// each spot raised by the relative shift delta, and the standard error of
// sectioned runs drawn after them. run(out, n, z, x1, x2, section) prices n
// dates (no exercise at the start when z is 1) from (x1, x2), on the full
// sample sizes or, with section, on a tenth of them; without exercise dates
// (n_ex 0) the Geske-Johnson runs take 4, 3 and 2 dates, except from the
// shifted points when shifted_increasing (2, 3 and 4). 0; COMPUTATION_FAILED
// after a message naming method when the prices overflow; or the first
// error of a run, the results then untouched.
struct Bs2dThreeStartResult {
  double price, delta1, delta2, error;
};
template <class Run>
int bs2d_three_start(const char *method, const Bs2dInputs &in, double delta, int n_ex,
                     bool shifted_increasing, Run &&run, Bs2dThreeStartResult *r) {
  const double S1 = in.m.S1, S2 = in.m.S2;
  const double start[3][2] = {{S1, S2}, {S1 * (1.0 + delta), S2}, {S1, S2 * (1.0 + delta)}};
  double V[3] = {0.0, 0.0, 0.0};
  // The three starting points continue one generator stream.
  for (int p = 0; p < 3; p++) {
    const bool decreasing = p == 0 || !shifted_increasing;
    const int st = bermudan_or_geske_johnson(&V[p], n_ex, decreasing, [&](double *out, int n, int z) {
      return run(out, n, z, start[p][0], start[p][1], false);
    });
    if (st != 0) return st;
  }
  const double d1 = (V[1] - V[0]) / (S1 * delta), d2 = (V[2] - V[0]) / (S2 * delta);
  // Prices that overflow along the paths give no usable result.
  if (quorvel_finite({V[0], d1, d2}) != 0) {
    Fprintf(0, "%s: the paths overflow from these spots; no price\n", method);
    return COMPUTATION_FAILED;
  }
  double error = 0.0;
  const int st = sectioned_error(&error, [&](double *price) {
    return bermudan_or_geske_johnson(price, n_ex, true, [&](double *out, int n, int z) {
      return run(out, n, z, S1, S2, true);
    });
  });
  if (st != 0) return st;
  *r = {V[0], d1, d2, error};
  return 0;
}

// Stochastic mesh: the Bermudan price of the run with b >= 1 mesh points
// per date and its N paths for the low estimator, the mean of the high and
// the low estimators, which are also written where low and high are not
// null. Returns 0 or MEMORY_ALLOCATION_FAILURE.
int bs2d_mesh_run(double *price, const Bs2dInputs &in, const Bs2dAmerRun &run, int b,
                  double *low = nullptr, double *high = nullptr);

// Fast Gauss transform of a growing sum of kernels W exp(-|y - x|^2 / h^2)
// on the unit square. Kernels are gathered per bandwidth h (a node; the
// bandwidths are the first one times powers of two) into n_c x n_c cells
// of width 2h, n_c = ceil(0.5/h); each cell holds the 15 coefficients of
// the expansion around its centre in the monomials of total degree below 5,
// in graded order (1; x, y; x^2, xy, y^2; ...). Evaluation visits the cells
// within `radius` cells of the point's cell.
struct Bs2dIfgtNode {
  std::vector<double> coef;  // cell (i, j) at (i n_c + j) 15
  int n_c;
  int radius;
  double h;
};
struct Bs2dIfgt {
  int radius = 1;
  std::vector<Bs2dIfgtNode> nodes;  // in the order of creation
  double h0 = 0.0;                  // the first bandwidth asked for; 0 before
};

// The kernel sum at the point y (2 reals); 0 without nodes.
double bs2d_ifgt_eval(const Bs2dIfgt &F, const double *y);
// Adds the kernel of weight W centred at x (2 reals) to the node whose
// bandwidth h satisfies h/2 < eps <= h, created when missing; a centre
// outside the unit square adds nothing (the node is kept). Throws
// std::bad_alloc.
void bs2d_ifgt_add_kernel(Bs2dIfgt &F, const double *x, double eps, double W);

#endif
