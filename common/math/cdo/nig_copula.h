// One-factor normal inverse Gaussian (NIG) copula and the tabulated NIG
// distribution functions it evaluates.
//
// Each name's latent variable is X = rho M + s E, s = sqrt(1 - rho^2), where
// the factor M and the idiosyncratic E follow NIG laws chosen so that X is
// again NIG. A "NIG law (alpha, beta, gamma, mu)" here always has delta =
// alpha: density alpha^2 K1(alpha r) exp(beta (x - mu) + gamma alpha) /
// (pi r), r = sqrt((x - mu)^2 + alpha^2), gamma = sqrt(alpha^2 - beta^2),
// mean mu + alpha beta / gamma and standard deviation sqrt(alpha^3 /
// gamma^3).
//
// The distribution functions of X and E are tabulated once, on 10000 cells
// spanning the mean plus or minus 8 standard deviations, and evaluated by the
// cell's left value plus a 5-point Gauss-Legendre integral of the density
// inside the cell; outside the table by the mixture integral over the
// inverse Gaussian subordinator.
#ifndef QUORVEL_COMMON_MATH_CDO_NIG_COPULA_H
#define QUORVEL_COMMON_MATH_CDO_NIG_COPULA_H

#include "common/math/cdo/copula.h"

constexpr int NIG_TABLE_CELLS = 10000;

// 5-point Gauss-Legendre rule on [-1, 1].
extern const double GL5_pt[5];
extern const double GL5_wg[5];

struct nig_cell {
  double x_left, x_right;  // a range of x
  double F_left, F_right;  // the distribution function at its ends
};

struct nig_law {
  double alpha, beta, gamma, mu;
  int n_cells;
  nig_cell *cells;  // owned (new[])
};

struct nig_copula_params {
  double rho, s;       // correlation and sqrt(1 - rho^2)
  double alpha, beta;  // the factor's shape, as given to the constructor
  double gamma;        // sqrt(alpha^2 - beta^2)
  double mu;           // -alpha beta / gamma: the factor has mean 0
  double M;            // the last factor draw
  nig_law *law_E;      // E: (alpha, beta, gamma, mu) times s / rho, owned
  nig_law *law_X;      // X: (alpha, beta, gamma, mu) / rho, owned
};

// "One-factor NIG Copula": 200 factor points -12 + i 24/199 with weights the
// factor's density times the step; both tables built. Null unless 0 < rho < 1
// and alpha > |beta| (all finite).
copula *init_nig_copula(double rho, double alpha, double beta);

// Fills law->cells (n_cells of them, at least 3; allocated here, any previous
// table freed): cell 0 is (-DBL_MAX, x_start, 0, F(x_start)), x_start = mean
// - 8 sd; cells 1 .. n_cells - 2 step by h = 16 sd / (n_cells - 1), F by a
// running 5-point Gauss-Legendre sum of the density, reset to the mixture
// integral every 200 cells; the last cell is (x_(n_cells-2), DBL_MAX, F, 1).
// Returns 0, or 1 (nothing allocated) for fewer than 3 cells or a law with
// alpha not above |beta|.
int init_data_cdf(nig_law *law);
// Frees the cells and the record; null is allowed.
void free_nig_law(nig_law *law);

// F(x) of the law: inside the table the cell's F_left plus the Gauss-Legendre
// integral of the density from the cell's left end to x, else the mixture
// integral; kept within [0, 1].
double nig_cdf(double x, const nig_law *law);
// F(x) of the NIG law (delta = alpha) by the mixture integral over the
// inverse Gaussian subordinator Z: 100 midpoint cells on (0, 4) and 20 on
// z > 4 through z = -log(u), u in (0, e^-4). When Z's standard deviation
// sqrt(alpha / gamma^3) is below the cell width 0.04, each cell of (0, 4)
// is split into ceil(0.04 / sd) equal midpoint cells (at most 10000), so
// that the rule keeps its accuracy for large alpha.
double nig_generic_cdf(double x, double beta, double gamma, double mu, double alpha);
// The same mixture integral for the law's parameters, without its table.
double nig_law_mixture_cdf(double x, const nig_law *law);
// The four-parameter NIG density alpha delta K1(alpha r) exp(delta gamma +
// beta (x - mu)) / (pi r), r = sqrt(delta^2 + (x - mu)^2), with gamma as
// given (sqrt(alpha^2 - beta^2) for a NIG law).
double nig_generic_density(double x, double alpha, double beta, double gamma, double mu,
                           double delta);
// Inverse Gaussian density a / sqrt(2 pi b) z^(-3/2) exp(-(a - b z)^2 /
// (2 b z)) for z > 0, else 0.
double ig_generic_density(double z, double a, double b);
// Comparison of a binary search of a table by value: 0 when the cell
// matches p (F_left <= p <= F_right), -1 when p lies below it, 1 above.
int compare_cdf(const nig_cell *cell, double p);

#endif
