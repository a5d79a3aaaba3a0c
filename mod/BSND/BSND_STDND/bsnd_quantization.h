// Quantization trees of the N-dimensional Black-Scholes model: the grid files
// of optimal quantizers of the standard Gaussian law, the nearest-cell
// searches, and the dynamic programming over cells whose transition
// probabilities are counted on simulated Brownian paths.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_QUANTIZATION_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_QUANTIZATION_H

#include <vector>

#include "common/payoff.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

// A grid of N points of dimension d (point i at entries i*d .. i*d + d - 1)
// with, when d > 1, the radius of each point's cell and the landmark bounds
// of the fast search. Landmark k is the point with coordinate k equal to 30
// and the others 0.
struct QuantizationGrid {
  int N = 0, d = 0;
  std::vector<double> points;  // N x d
  std::vector<double> radius;  // N (d > 1)
  std::vector<double> up;      // d x N: entry k*N + i = (R_i + D_ik)^2
  std::vector<double> down;    // d x N: entry k*N + i = (D_ik - R_i)^2
  std::vector<double> dist;    // d: squared distances of a query to the landmarks

  // Fills up, down and dist from points and radius (d > 1).
  void landmark_bounds();
};

// Path of the grid file of d and N under the data directory: the format
// "%sd%dn%d.tes" with the prefix <data dir>/tes/. Returns 0, or
// PATH_TOO_LONG when it does not fit in QUORVEL_MAX_PATH characters.
int tesselation_path(char *out, int d, int N);

// Reads the grid file at path: a header of 3 words (d = 1) or 4 words
// (d > 1), ignored, then N records of d coordinates and, when d > 1, the
// radius. Returns 0, UNABLE_TO_OPEN_FILE, BAD_TESSELATION_FORMAT (a word of
// 1024 characters or more, a field that is no number, a negative radius, a
// body that ends early) or MEMORY_ALLOCATION_FAILURE. Computes the landmark
// bounds when d > 1.
int read_tesselation(const char *path, int d, int N, QuantizationGrid *g);

// Index of the value of x[0 .. N-1] nearest to y; ties keep the lowest index.
int NearestCellD1(const double *x, int N, double y);
// Index of the grid point nearest to y (d >= 2 entries); ties keep the
// lowest index. Cells are screened by their landmark bounds first; cells the
// screen dropped are still compared whenever their radius is below the best
// distance found, so the answer is the exact nearest point whatever the
// radii.
int FastNearestCell(QuantizationGrid &g, const double *y);
// Index of the path nearest to y among N paths whose date-k values of d
// entries sit at Q + k*d + i*stride; ties keep the lowest index.
int NearestCell(const double *Q, int k, int N, int stride, int d, const double *y);

// The cell at date k (1 .. M-1) of a raw Brownian value w of d entries.
class QuantizationCells {
 public:
  virtual ~QuantizationCells() = default;
  virtual int cell(const double *w, int k) = 0;
};

// One quantization tree run: N cells, M dates 0, h, ..., (M-1) h, P paths of
// the generator gen, d assets. BSQ holds the asset prices of cell i at date
// k at entries (i*M + k)*d ...; S0 the spots; r the continuous rate; model
// the model (for the continuation floor of the exercise rule) and sim its
// log-normal transformation (for the prices of the forward paths).
struct QuantizationTreeInputs {
  int N, M, d, gen;
  long P;
  double h, r;
  const double *BSQ;
  const KovaVect *S0;
  NumFunc_nd *payoff;
  const BsndInputs *model;
  const BsndSimulation *sim;
};

// Backward dynamic programming over the cells (transition weights counted on
// P Brownian paths drawn backwards from date M-1 by the Brownian bridge),
// then the forward estimate of the exercise rule those values define. A cell
// is exercised where its payoff is above its continuation and not below the
// continuation floor (bsnd_continuation_floor) at its prices; today the same
// holds at the spot. The forward paths are exercised by that rule in the
// cell of their Brownian value and pay the payoff at their own prices, so
// the forward price is the value of an exercise policy (below the American
// price but for the sampling error) with no error of the grid in what it
// pays; the European control of BsndStoppedControl reduces its sampling
// error. forward_error, when not null, receives the standard error of the
// forward price over its paths given the cells' values (0 where immediate
// exercise wins). Returns 0 or MEMORY_ALLOCATION_FAILURE.
int quantization_tree_prices(const QuantizationTreeInputs &in, QuantizationCells &cells,
                             double *forward, double *backward, double *forward_error = nullptr);

// The d x d correlation matrix row by row: 1 on the diagonal, rho elsewhere.
std::vector<double> bsnd_correlation_matrix(int d, double rho);

// The sizes of a quantization run: P paths from generator gen, M dates
// (the first at 0), N grid points a date.
struct BsndQuantizationSizes {
  long P;
  int gen, M, N;
};
// The start shared by the quantization methods, for the maturity T: the
// sizes refused after a message unless P and N are at least 1 and M at
// least 3; then *h = T / (M - 1), the generator set up for d draws and bs
// for the model's volatilities, correlation, yields and rate. 0 or an
// error index.
int bsnd_quantization_start(const BsndInputs &m, double T, const BsndQuantizationSizes &z,
                            BsndSimulation &bs, double *h);

#endif
