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

// ---- European ---------------------------------------------------------------
// Put (call flag not 1) or call (call flag 1, by parity) at maturity T.
// second_out is not written. Strikes outside the grid, where the truncated
// density has no mass, give the put 0 (below) or the call 0 (above).
int price_european_model(const Model_proj *model, double S0, double K, double T, int call,
                         double *price_out, double *second_out, int L, int n);

// ---- Bermudan put ------------------------------------------------------------
// M exercise dates k T / M, k = 1..M; price and delta at the spot. q is not
// read (the model holds it).
int price_bermudan_put_for_model(const Model_proj *model, double S0, double K, int M, int L,
                                 double r, double q, double T, double *price_out, double *delta_out,
                                 int n);
// Backward induction on a prepared grid: N points of step dx, value-grid left
// end x1, strike at value-grid index nbar - 1, beta the N density
// coefficients before their transform. beta is taken over and freed (also on
// failure).
int price_bermudan_put(double S0, double K, int M, int unused_int, double r, double unused,
                       double T, int N, double dx, double x1, int nbar, KovaVectComplex *beta,
                       double *price_out, double *delta_out);
// The grid set-up of price_bermudan_put_for_model.
void get_grid_params(double alpha, int N, double K, double S0, int *nbar, double *dx, double *a,
                     double *y1, double *x1, double *dxi);

// ---- Asian ------------------------------------------------------------------
// Put (call flag not 1) or call (1) on the average of S0 and the spot at the
// M >= 2 dates k T / M; delta by a one-sided bump of 1e-6 in the spot.
// Strikes outside the grid of the last density price as for the European.
int price_asian_model(const Model_proj *model, int call, double S0, double K, int M, double T,
                      double *price_out, double *delta_out, int L, int n);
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
// call flag 1 prices a call, any other value a put. The NIG entry points take
// the Brownian-subordination parameters (sigma, theta, nu).
int Dozoru_PROJ_kou_european(int call, double S0, double sigma, double lambda, double eta1,
                             double eta2, double p, double r, double q, double T, double K, int n,
                             int L, double *price_out);
int Dozoru_PROJ_CGMY_european(int call, double S0, double C, double G, double M, double Y, double r,
                              double q, double T, double K, int n, int L, double *price_out);
int Dozoru_PROJ_NIG_european(int call, double S0, double sigma, double theta, double nu, double r,
                             double q, double T, double K, int n, int L, double *price_out);
int price_european_cgmy(double C, double G, double M, double Y, double r, double q, double S0,
                        double K, double T, int call, double *price_out, double *second_out, int L,
                        int n);
int Dozoru_PROJ_kou_amerput(double S0, double sigma, double lambda, double eta1, double eta2,
                            double p, double r, double q, double T, double K, int n, int M, int L,
                            double *price_out, double *delta_out);
int Dozoru_PROJ_CGMY_amerput(double S0, double C, double G, double M_cgmy, double Y, double r,
                             double q, double T, double K, int n, int M, int L, double *price_out,
                             double *delta_out);
int Dozoru_PROJ_NIG_amerput(double S0, double sigma, double theta, double nu, double r, double q,
                            double T, double K, int n, int M, int L, double *price_out,
                            double *delta_out);
int Dozoru_PROJ_kou_asian(int call, double S0, double sigma, double lambda, double eta1,
                          double eta2, double p, double r, double q, double T, double K, int n,
                          int M, int L, double *price_out, double *delta_out);
int Dozoru_PROJ_CGMY_asian(int call, double S0, double C, double G, double M_cgmy, double Y,
                           double r, double q, double T, double K, int n, int M, int L,
                           double *price_out, double *delta_out);
int Dozoru_PROJ_NIG_asian(int call, double S0, double sigma, double theta, double nu, double r,
                          double q, double T, double K, int n, int M, int L, double *price_out,
                          double *delta_out);

#endif
