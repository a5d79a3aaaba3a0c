// Finite-difference building blocks for a one-dimensional jump diffusion with
// Gaussian log-jumps, in the log-price x = log S: the truncated jump density
// and its table, the equation's coefficients, a uniform grid wide enough for
// the diffusion and the jumps, the three-point weights of the discretised
// operator, far-field values, tridiagonal solvers, closed Newton-Cotes
// weights and a real FFT. Arrays are 0-based except for tridiag_bis, dfour1
// and drealft (1-based). Re-entrant: no shared state.
#ifndef QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_JUMP_DIFFUSION_GRID_H
#define QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_JUMP_DIFFUSION_GRID_H

// Gaussian log-jump law N(m, v) truncated to [lo, hi], with compensator
// k = exp(m + v/2) - 1. table (owned through the record, null when absent)
// holds the sampled density; freeDensity releases it.
struct JumpDensity {
  double m = 0.0;
  double v = 0.0;
  double k = 0.0;
  double lo = 0.0;
  double hi = 0.0;
  double *table = nullptr;
};

// Spot, strike, time to maturity, interest rate, volatility, dividend yield,
// jump intensity and compensator, in this order.
struct JumpDiffusionParams {
  double S0 = 0.0;
  double K = 0.0;
  double T = 0.0;
  double r = 0.0;
  double sigma = 0.0;
  double q = 0.0;
  double lambda = 0.0;
  double k = 0.0;
};

// a V'' - b V' - c V: diffusion a, convection b (the negated drift), reaction c.
struct PideCoefficients {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
};

// Uniform log-price grid of N nodes xmin + i dx; M time steps of length dt;
// iS is the last node strictly below log S0 (-1 when none); theta is the
// upwind weight (0.5 centred, 0 or 1 one-sided).
struct LogPriceGrid {
  double xmin = 0.0;
  double xmax = 0.0;
  double dx = 0.0;
  double dt = 0.0;
  int N = 0;
  int M = 0;
  int iS = 0;
  double theta = 0.0;
};

// Nodes reached by the jumps: below = nodes covered by the negative jump
// range, above = N minus the nodes covered by the positive range, width = the
// sum of the two counts. Interior nodes are below..above-1.
struct JumpReach {
  int below = 0;
  int above = 0;
  int width = 0;
};

struct JumpDiffusionProblem {
  JumpDiffusionParams params;
  JumpDensity density;
  PideCoefficients coeffs;
};

struct GridAndParams {
  LogPriceGrid grid;
  JumpDiffusionParams params;
};

// Three-point weights of the discretised operator: w0 for node i - 1, w1 for
// node i, w2 for node i + 1.
struct PideWeights {
  double w0 = 0.0;
  double w1 = 0.0;
  double w2 = 0.0;
};

// Fills m, v, k and [lo, hi] = m -+ w, w = sqrt(2 v log(1/(sqrt(2 pi v) 1e-7)))
// being where the density falls to 1e-7; the table is left as it is. Returns
// 0, or 1 (nothing written) when v is not positive or w is not finite.
int Gaussian_data(JumpDensity *density, double m, double v);
// Samples the density at lo + i dx into table[i] for i = start..end-1 (the
// table holds end entries, those below start zero), releasing any earlier
// table. Callers pass start = 0. Returns 0; 1 when start < 0 or end < start;
// 2 when the table cannot be allocated.
int Gaussian_vect(int start, int end, JumpDensity *density, double dx);
// Releases the table when present and clears the pointer.
void freeDensity(JumpDensity *density);

// Stores the eight values in record order. Returns 0.
int set_parameter(JumpDiffusionParams *p, double S0, double K, double T, double r, double sigma,
                  double q, double lambda, double k);
// a = sigma^2/2, b = -(r - q - lambda k - sigma^2/2), c = r + lambda. Returns 0.
int equation(PideCoefficients *coeffs, JumpDiffusionParams p);

// Builds the N-node grid around log S0 (half-width |T b| + 2 sigma sqrt(T)
// sqrt(log 1e7), widened by the jump range) and the jump reach. Returns 0, or
// 1 (nothing written) when N < 2 or the step is not a positive finite number.
int initgrid_1Dbis(int N, LogPriceGrid *grid, JumpReach *reach, JumpDiffusionProblem pb);
// dx from the grid's bounds and N, and theta from a and b. Returns 0, or 1
// when N < 2.
int set_mesh(int N, LogPriceGrid *grid, PideCoefficients coeffs);
// Explicit step dt = dx^2/(dx b (1 - 2 theta) + c dx^2 + 2 a), M = T/dt
// truncated, and the weights. Returns 0, or 1 (grid untouched) when T/dt is
// not a finite count that fits an int.
int set_weights_espl(LogPriceGrid *grid, PideWeights *w, double T, PideCoefficients coeffs);
// dt = T/M, M stored, and the weights. Returns 0.
int set_weights_impl(int M, LogPriceGrid *grid, PideWeights *w, double T, PideCoefficients coeffs);

// Far-field values over the grid's N nodes: flag 0 copies P into out; any
// other flag solves the jump-free equation by Crank-Nicolson on the grid and
// fills the nodes below reach.below and from reach.above on with values
// linear in the spot through that solution (0 in between). Returns 0, or 2
// when the scratch arrays cannot be allocated.
int set_boundaryAA(int flag, JumpReach reach, const double *P, double *out, GridAndParams gp);

// Thomas algorithm for sub[i] x[i-1] + diag[i] x[i] + super[i] x[i+1] = rhs[i],
// i = 0..n-1; pivots are not tested. Returns 0 (also for n <= 0, nothing
// written), or 2 when the scratch array cannot be allocated.
int tridiagsystem(const double *sub, const double *diag, const double *super, const double *rhs,
                  double *x, int n);
// The same on 1-based arrays (entries 1..n).
int tridiag_bis(const double *sub, const double *diag, const double *super, const double *rhs,
                double *x, int n);

// sum_{i=0..n-1} a[i] b[i]; 0 for n <= 0.
double calc_int(int n, const double *a, const double *b);

// Slides a closed Newton-Cotes panel over every window of consecutive
// samples, one sample at a time, adding its weights times f into weights.
// Rule 1 (trapezoid): ends h/2, interior h. Rule 2 (panels 1/6, 4/6, 1/6):
// ends h/6, next 5h/6, interior h. Rules 3 (3/8, 9/8, 9/8, 3/8) and 4 (95,
// 375, 250, 250, 375, 95 over 288) are divided by their 3 and 5 intervals so
// that interior samples also get h. Other rules, or fewer samples than the
// window, leave the weights unchanged.
void d1_intcomp(int n, double *weights, const double *f, int rule, double h);

// Single-panel rules: acc[j] += c_j h f[j].
void int_trapez(const double *f, double *acc, double h);
void int_simp(const double *f, double *acc, double h);
void int_nc4(const double *f, double *acc, double h);
void int_nc6(const double *f, double *acc, double h);

// In-place complex FFT of nn values interleaved in data[1..2 nn]: isign = 1
// gives sum_k data_k exp(+2 pi i j k/nn), isign = -1 the inverse without the
// 1/nn factor. nn must be a power of two; returns 0, or 1 (data untouched)
// when it is not.
int dfour1(double *data, int nn, int isign);
// In-place FFT of n real values data[1..n] (n a power of two, at least 2):
// isign = 1 gives the transform of the first half of the spectrum, with the
// real components of frequencies 0 and n/2 in data[1] and data[2]; isign = -1
// inverts it up to a factor n/2. Returns 0, or 1 (data untouched) when n is
// not a power of two of at least 2.
int drealft(double *data, int n, int isign);

#endif
