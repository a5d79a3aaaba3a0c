// Frame-projection pricers under the exponential Levy models of
// proj_models.h: European options on cubic B-spline frames, Bermudan puts on
// linear frames with FFT convolutions, discretely monitored arithmetic Asian
// options by a recursion on the characteristic function of the log of the
// running sum, and the flat entry points that build a model from raw
// parameters and run one pricer.
//
// N = 2^n grid points, n from 3 to PROJ_MAX_LOG2_POINTS; L is the truncation
// multiplier of the grid half-width (Model_proj::get_truncation_alpha).
// Every function returns 0, or an error index of common/error_msg.h after a
// line "<message> in function <name>" on the standard error stream: a grid
// that cannot hold the strike, sizes out of range or over the memory budget,
// model parameters outside their domain.
#ifndef QUORVEL_COMMON_MATH_PROJ_PROJ_PRICERS_H
#define QUORVEL_COMMON_MATH_PROJ_PROJ_PRICERS_H

#include "common/math/proj/proj_models.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

constexpr int PROJ_MAX_LOG2_POINTS = 24;

enum class ProjPayoff { Put, Call };

// The option and the market: a put or a call of strike K and maturity T on
// the spot S0, continuous interest r and dividend q, M exercise dates
// (Bermudan: k T / M, k = 1..M) or monitoring dates (Asian).
struct ProjOption {
  ProjPayoff payoff = ProjPayoff::Put;
  double S0 = 0, K = 0, T = 0, r = 0, q = 0;
  int M = 0;
};

// N = 2^n grid points and the truncation multiplier L.
struct ProjGrid {
  int n = 0, L = 0;
};

// The prepared grid of the Bermudan put: N points of step dx (a = 1/dx),
// value-grid left end x1, density-grid left end y1, frequency step dxi,
// strike at value-grid index nbar - 1.
struct ProjBermudanGrid {
  int N = 0, nbar = 0;
  double dx = 0, a = 0, y1 = 0, x1 = 0, dxi = 0;
};

// The parameters of the entry points' models.
struct ProjKou {
  double sigma = 0, lambda = 0, eta1 = 0, eta2 = 0, p = 0;
};
struct ProjCgmy {
  double C = 0, G = 0, M = 0, Y = 0;
};
// The Brownian-subordination parameters of the NIG model.
struct ProjNig {
  double sigma = 0, theta = 0, nu = 0;
};

// ---- European ---------------------------------------------------------------
// Put or call (by parity) at maturity T; the rates are the model's (the
// option's r, q and M are not read). Strikes outside the grid, where the
// truncated density has no mass, give the put 0 (below) or the call 0
// (above).
int price_european_model(const Model_proj *model, const ProjOption &opt, ProjGrid grid,
                         double *price_out);

// ---- Bermudan put ------------------------------------------------------------
// M exercise dates k T / M, k = 1..M; price and delta at the spot,
// discounted at the option's r (its payoff and q are not read: the model
// holds q).
int price_bermudan_put_for_model(const Model_proj *model, const ProjOption &opt, ProjGrid grid,
                                 double *price_out, double *delta_out);
// Backward induction on a prepared grid (its N, dx, x1 and nbar are read),
// beta the N density coefficients before their transform; the option's S0,
// K, M, r and T. beta is taken over and freed (also on failure).
int price_bermudan_put(const ProjOption &opt, const ProjBermudanGrid &g, KovaVectComplex *beta,
                       double *price_out, double *delta_out);
// The grid set-up of price_bermudan_put_for_model.
void get_grid_params(double alpha, int N, double K, double S0, ProjBermudanGrid *g);

// ---- Asian ------------------------------------------------------------------
// Put or call on the average of S0 and the spot at the M >= 2 dates
// k T / M; delta by a one-sided bump of 1e-6 in the spot. Strikes outside
// the grid of the last density price as for the European; the option's r
// and q are not read (the model's are).
int price_asian_model(const Model_proj *model, const ProjOption &opt, ProjGrid grid,
                      double *price_out, double *delta_out);
// Q, an N x W matrix made by the caller, receives in row r and column c the
// integral (in cells) of the cubic frame centred at x1 + c dx against
// exp(i r dxi log(1 + e^y)); row 0 is 1, row N - 1 is 0.
void fill_quadrature_matrix(KovaMatComplex *Q, double dxi, int W, double x1, double dx);
// Frame coefficients V (size N) of the density with characteristic function
// F on the grid with left end x; B is the complex work vector (size N).
void calc_beta(KovaVectComplex *B, KovaVect *V, const KovaVect *xi, const KovaVect *w,
               const KovaVectComplex *F, double b0, int N, double x);
// Psi_i = Phi_i sum_j Q[i][s + j] V_j, i = 0..N-1.
void update_fourier_integrand(KovaVectComplex *Psi, const KovaMatComplex *Q, const KovaVect *V,
                              const KovaVectComplex *Phi, int s, int N);
// Left ends X (size M) of the M grids and their shifts in cells from grid 0.
void make_shifted_grid(KovaVect *X, KovaVectInt *shifts, double c, int M, double dx, int N);

// ---- Entry points -----------------------------------------------------------
// Each builds the model from its parameters and the option's rates and runs
// one pricer (the amerput ones the Bermudan put, whatever the payoff).
int Dozoru_PROJ_kou_european(const ProjKou &kou, const ProjOption &opt, ProjGrid grid,
                             double *price_out);
int Dozoru_PROJ_CGMY_european(const ProjCgmy &cgmy, const ProjOption &opt, ProjGrid grid,
                              double *price_out);
int Dozoru_PROJ_NIG_european(const ProjNig &nig, const ProjOption &opt, ProjGrid grid,
                             double *price_out);
int price_european_cgmy(const ProjCgmy &cgmy, const ProjOption &opt, ProjGrid grid,
                        double *price_out);
int Dozoru_PROJ_kou_amerput(const ProjKou &kou, const ProjOption &opt, ProjGrid grid,
                            double *price_out, double *delta_out);
int Dozoru_PROJ_CGMY_amerput(const ProjCgmy &cgmy, const ProjOption &opt, ProjGrid grid,
                             double *price_out, double *delta_out);
int Dozoru_PROJ_NIG_amerput(const ProjNig &nig, const ProjOption &opt, ProjGrid grid,
                            double *price_out, double *delta_out);
int Dozoru_PROJ_kou_asian(const ProjKou &kou, const ProjOption &opt, ProjGrid grid,
                          double *price_out, double *delta_out);
int Dozoru_PROJ_CGMY_asian(const ProjCgmy &cgmy, const ProjOption &opt, ProjGrid grid,
                           double *price_out, double *delta_out);
int Dozoru_PROJ_NIG_asian(const ProjNig &nig, const ProjOption &opt, ProjGrid grid,
                          double *price_out, double *delta_out);

#endif
