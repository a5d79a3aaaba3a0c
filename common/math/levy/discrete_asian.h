// Fixed-strike Asian call on the average of the initial price and n equally
// spaced monitoring dates, for a Levy model given by its code (see
// levy_increments.h), by a density recursion on a Gauss-Legendre grid.
//
// With X_k the risk-neutral log-increments over Dt = T/n, Z_1 = exp(X_1) and
// Z_k = exp(X_k) (1 + Z_(k-1)), the average is S0 (1 + Z_n) / (n + 1). The
// density of ln Z_k is carried on Mq nodes of [lower, upper] and propagated
// by the transition kernel f(x_i - ln(1 + exp(x_j))) w_j, f being the
// one-step density tabulated on N points by a fractional FFT of the
// characteristic function and interpolated by a cubic spline.
//
// The entry points take a run and the model's parameters, fill the parameter
// vector, find the integration limits (10 and 10 standard deviations) and run
// the recursion. The increments drift at the rate r of the run (callers shift
// spot and strike for a dividend or an average already started). The payoff
// grows like Z_n, so the entry points move the upper limit on beyond
// findlowuplimit's until a moment bound on E[Z_n 1{Z_n > e^upper}] is below
// 1e-7 E[1 + Z_n] (by at most 8): a heavy right tail otherwise leaves out a
// part of the price. The wider grid is kept only when its nodes resolve the
// one-step density (no column of the transition matrix carries a mass above
// 1.005); otherwise findlowuplimit's limits are used.
//
// nodes receives S0 exp(x_j) and density (Mq doubles of work space) the
// final density, both zero-based; delta the delta. On failure (n < 1,
// Mq < 1, N not a power of two of at least 2, integration limits or a
// frequency cut-off that cannot be found, working storage over the memory
// budget) the price and the delta are NaN and *status, when given, receives
// the error index (COMPUTATION_FAILED or MEMORY_ALLOCATION_FAILURE); on
// success *status receives 0. A failure is never returned as a price.
#ifndef QUORVEL_COMMON_MATH_LEVY_DISCRETE_ASIAN_H
#define QUORVEL_COMMON_MATH_LEVY_DISCRETE_ASIAN_H

// One run of the recursion: n monitoring dates, Mq quadrature nodes, the
// one-step density tabulated on N points; spot, strike, maturity and the
// increments' rate r; the outputs (delta and status may be null).
struct DiscreteAsianRun {
  int n = 0, Mq = 0;
  long N = 0;
  double S0 = 0, K = 0, T = 0, r = 0;
  double *nodes = nullptr, *density = nullptr, *delta = nullptr;
  int *status = nullptr;
};

// Code 1: sigma.
double Asian_BS_FusaiMeucci(const DiscreteAsianRun &run, double sigma);
// Code 2: alpha, beta, delta.
double Asian_NIG_FusaiMeucci(const DiscreteAsianRun &run, double alpha, double beta, double delta);
// Code 7: sigma, mean and standard deviation of the log jump, intensity.
double Asian_MERTON_FusaiMeucci(const DiscreteAsianRun &run, double sigma, double mu, double lambda,
                                double delta);
// Code 5: C, G, M, Y.
double Asian_CGMY_FusaiMeucci(const DiscreteAsianRun &run, double C, double G, double M, double Y);
// Code 6: sigma, lambda, p, eta1, eta2.
double Asian_DE_FusaiMeucci(const DiscreteAsianRun &run, double sigma, double lambda, double p,
                            double eta1, double eta2);

// The recursion of the run over steps of T / n on [lower, upper] for the
// model code and its parameter vector; price as above, failures as above.
double DiscreteAsian(int code, const double *params, const DiscreteAsianRun &run, double lower,
                     double upper);

// Integration limits of ln Z_n: limits[1] = lower, limits[2] = upper (limits
// indexed from 1), from the first m moments of Z_n (upper: c_up standard
// deviations above the mean, then widened by 0.15 until the moment bound
// on the tail is at most 1e-5) and from the tail bounds of one increment
// (c_low standard deviations, widened by 0.05 until each bound is at most
// 1e-8). Returns 1; 0 when a widening reached its cap of 100000 steps or a
// limit is not finite (the limits are then not usable).
int findlowuplimit(int code, int m, int n, const double *params, double *limits, double r,
                   double Dt, double c_low, double c_up);

// mom[i][j] = E[Z_i^j], i = 1..n, j = 1..m (dmatrix(1, n, 1, m)).
void newmomentsAM(int code, int m, int n, const double *params, double **mom, double r, double Dt);

// Moments 1 to 5 of (1 + Z) / (n + 1) from moments 1 to 5 of Z (vectors
// indexed from 1; in[0] is taken as 1 and not read).
void newmomentsArithM(int n, const double *in, double *out);

// min(1, min over j = 1..m of mom[j] exp(-j x)), mom indexed from 1.
double boundAM(int m, const double *mom, double x);

// Tabulates on x_out[l] = -L + l (2 L / N), l = 0..N-1, an inverse transform
// of the characteristic function by a fractional FFT over [0, umax]
// (umax from find_umax_cf). type 1: density of the increment (cfrn);
// 2: call transform damped by alpha, 3: the same with -alpha; 4: the
// distribution function from cfCDF(alpha) at t = Dt; 5: density of the
// process without drift (cfLevy at Dt); 6: density shifted by alpha;
// 7: density of the standardised increment. Returns 0; COMPUTATION_FAILED
// when N < 2, N is not a power of two or no cut-off is found (outputs
// unwritten); MEMORY_ALLOCATION_FAILURE over the memory budget.
int TableIFRT(int type, int code, long N, const double *params, double *f_out, double *x_out,
              double r, double Dt, double L, double alpha);

// The same by a plain FFT on the grid x_out[j] = j dx - N dx / 2 (frequency
// step 2 pi / (N dx)); types 1 to 6 (type 6 and any other leave the outputs
// unwritten). Returns as TableIFRT.
int TableIFT(int type, int code, long N, const double *params, double *f_out, double *x_out,
             double r, double Dt, double dx, double alpha);

// Frequency cut-off: u grows from 5 by factors 1.5 until |cfrn(u)| <= 1e-10;
// the midpoint of the last two values. NaN when 200 growths do not reach it
// (a characteristic function that does not decay, as with no diffusion and
// finite jump activity).
double find_umax_cf(int code, const double *params, double r, double Dt);

#endif
