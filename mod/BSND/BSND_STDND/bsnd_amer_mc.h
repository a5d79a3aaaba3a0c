// What the American Monte Carlo methods of BSND_STDND share: the
// equicorrelation matrix, the payoff at one point of a flat path array, the
// regressor vectors of the backward-sweep regressions, and the plain entry
// points of the methods (one per method file), which tests and other
// methods call directly.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_AMER_MC_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_AMER_MC_H

#include <vector>

#include "kova/kova_basis.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

// d x d, row by row: 1 on the diagonal, rho elsewhere.
std::vector<double> bsnd_equicorrelation(int d, double rho);

// The payoff record at the d prices x.
double bsnd_payoff_at(NumFunc_nd *payoff, const double *x, int d);

// The regressors of a point: with_payoff gives (payoff(x), B_0(y), ...,
// B_{m-2}(y)), else (B_0(y), ..., B_{m-1}(y)), B_j the functions of the basis
// evaluated at y (the point itself or its whitened form).
void bsnd_regressors(const KovaBasis *B, NumFunc_nd *payoff, const double *x, const double *y,
                     int d, int m, bool with_payoff, double *phi);

// A lower bound of the value of holding the option at the prices x with tau
// years left: the European price of the same payoff, or a closed form below
// it (each asset's own call or put for the maximum and the minimum, the
// discounted intrinsic value of the forwards for the baskets). Exercising
// where the payoff is below it is never right, however the continuation is
// estimated; without dividends a call is then never exercised early. 0 for
// payoffs without a known bound, the payoff itself at tau <= 0.
double bsnd_continuation_floor(const BsndInputs &m, NumFunc_nd *payoff, const double *x,
                               double tau);

// A control variate of the estimators that follow an exercise policy along
// simulated paths: a European price c(x, tau) whose discounted value along
// the paths is a martingale, so that its discounted value at any stopping
// date has the mean c(S0, T). It is chosen to move with the payoff: the
// geometric call or put of the same strike for the basket and geometric
// options, the sum of the assets' own calls (puts) for the call on the
// maximum (put on the minimum); inactive for other payoffs. At tau <= 0 it
// is the payoff of those European options.
struct BsndStoppedControl {
  BsndStoppedControl(const BsndInputs &model, NumFunc_nd *payoff);
  double at(const double *x, double tau) const;
  bool active = false;

 private:
  enum Kind { NONE, GEOMETRIC_CALL, GEOMETRIC_PUT, CALLS, PUTS };
  const BsndInputs *m;
  NumFunc_nd *f;
  double K = 0.0;
  Kind kind = NONE;
};

// Sums of the paths' discounted payments y and discounted control values z:
// the estimate is mean(y) - beta (mean(z) - z0), beta the regression
// coefficient of y on z over the same paths.
struct BsndControlSums {
  double y = 0.0, z = 0.0, yy = 0.0, yz = 0.0, zz = 0.0;
  long n = 0;
  void add(double yi, double zi) {
    y += yi;
    z += zi;
    yy += yi * yi;
    yz += yi * zi;
    zz += zi * zi;
    n++;
  }
  double estimate(double z0) const;
  // The standard error of estimate(z0): that of the residuals of y on the
  // control z when the control corrects, of the plain mean otherwise.
  double error() const;
};

// ---- Longstaff-Schwartz with pursuit regressions -----------------------------

enum BsndLsRegression { BSND_LS_LEAST_SQUARES = 1, BSND_LS_MATCHING_PURSUIT, BSND_LS_ORTHOGONAL };

struct BsndLsSettings {
  long paths = 50000;
  int generator = 0;
  int basis = 1;
  int degree = 3;  // total degree of the tensor functions
  int dates = 10;  // exercise dates after today, the last the maturity
  int regression = BSND_LS_LEAST_SQUARES;
  bool payoff_regressor = true;
  bool antithetic = false;
  bool importance = false;
};
// Lower price of the American option by regression of the stored paths'
// cash flows, and when error is not null its standard error (0 where
// immediate exercise wins; over the antithetic pairs' means with antithetic
// variables). Returns 0 or an error index (bad settings, a correlation out
// of range, storage over the memory budget).
int bsnd_longstaff_schwartz(const BsndInputs &m, const BsndOptionInputs &o, const BsndLsSettings &s,
                            double *price, double *error = nullptr);

// Regressions of the target y (n entries) on the columns of the n x m matrix
// A (row by row): least squares, matching pursuit and orthogonal matching
// pursuit. beta receives m coefficients.
void bsnd_ls_least_squares(const double *A, long n, int m, const double *y, double *beta);
void bsnd_ls_matching_pursuit(const double *A, long n, int m, const double *y, double *beta);
void bsnd_ls_orthogonal_pursuit(const double *A, long n, int m, const double *y, double *beta);

// ---- Tsitsiklis-Van Roy --------------------------------------------------------

struct BsndTvrSettings {
  long paths = 50000;
  int generator = 0;
  int basis = 0;
  int order = 3;   // number of regressors
  int dates = 10;  // including today and the maturity
  bool payoff_regressor = true;
};
// forward_error, when not null, receives the standard error of the forward
// price over its paths (0 where immediate exercise wins).
int bsnd_tsitsiklis_van_roy(const BsndInputs &m, const BsndOptionInputs &o,
                            const BsndTvrSettings &s, double *forward, double *backward,
                            double *forward_error = nullptr);

// ---- Barraquand-Martineau --------------------------------------------------------

struct BsndBmSettings {
  long paths = 50000;
  int generator = 0;
  int cells = 200;
  int grid_rounds = 100;
  int dates = 10;  // including today and the maturity
  // false: the run continues the generator's stream instead of starting it.
  bool start_generator = true;
};
int bsnd_barraquand_martineau(const BsndInputs &m, const BsndOptionInputs &o,
                              const BsndBmSettings &s, double *price);
// The cell of the payoff value v among the c cells of the boundaries mesh
// (c + 1 ascending entries, mesh[0] <= v). Both bounds are inclusive.
int bsnd_bm_cell(const double *mesh, int c, double v);

// ---- Broadie-Glasserman stochastic mesh -------------------------------------

struct BsndBgSettings {
  long paths = 10000;
  int generator = 0;
  int mesh = 200;
  int dates = 20;  // including today and the maturity
};
// forward_error, when not null, receives the standard error of the forward
// (path) price over its paths given the mesh (0 where immediate exercise
// wins).
int bsnd_broadie_glasserman(const BsndInputs &m, const BsndOptionInputs &o, const BsndBgSettings &s,
                            double *forward, double *backward, double *forward_error = nullptr);

// ---- Andersen-Broadie primal-dual ---------------------------------------------

struct BsndAbSettings {
  long primal = 50000;
  int generator = 0;
  int basis = 0;
  int order = 3;
  int dates = 10;  // including today and the maturity
  bool payoff_regressor = true;
  bool antithetic = false;
  bool normalised = false;
  long dual = 500;
  long dual_internal = 100;
  bool grouping = false;
};
struct BsndAbResult {
  double price = 0.0;  // upper estimate
  double lower = 0.0;  // L0, the regression (lower) estimate
  // Standard error of the price: of the dual correction's mean, or of the
  // lower price's mean without dual paths.
  double std_error = 0.0;
  long flagged = 0;  // outer paths near the boundary (grouping)
  long used = 0;     // other outer paths run in full (grouping)
};
int bsnd_andersen_broadie(const BsndInputs &m, const BsndOptionInputs &o, const BsndAbSettings &s,
                          BsndAbResult *out);

#endif
