// Monte Carlo of lookback and Asian options on an exponential Levy price
// S_t = S0 e^(X_t) whose Levy measure is truncated for simulation: jumps
// smaller than a threshold are replaced by a Brownian motion of the same
// variance, jumps between the threshold and a cut-off form two independent
// compound Poisson processes (one per sign) whose sizes come from tabulated
// tail functions, and a drift is added. The model supplies the intensities,
// the Brownian volatility, the drift and a sampler of the sizes; the kit
// runs the path schemes and the control-variate estimators.
//
// Lookbacks simulate X on N equal steps (the jumps applied at the end of the
// step they fall in) and average each path with its time reversal; Asians
// walk from jump to jump and integrate e^(X) between jumps to first order in
// the Brownian part, drawn jointly with the Brownian increment. Every
// estimate uses one control variate; errors are 95 % half-widths
// (1.96 standard errors).
#ifndef QUORVEL_COMMON_MATH_LEVY_TRUNCATED_JUMP_MC_H
#define QUORVEL_COMMON_MATH_LEVY_TRUNCATED_JUMP_MC_H

#include <vector>

// The cell k, 0 <= k < K, of a nondecreasing table F[0..K] with
// F[k] <= u < F[k + 1], found by bisection started on the half [0, K/2]
// when u < F[K/2] and on [K/2, K] otherwise. u must lie in [F[0], F[K]);
// a u outside is clamped to the first or the last cell.
int truncated_jump_cell(const double *F, int K, double u);

// An index that finds the same cell as truncated_jump_cell in fewer steps:
// the range [0, F[K]) is cut into K/8 equal buckets, each remembering the
// cells it spans, and the cell is bisected within them (a bracket that
// rounding leaves wrong falls back to the whole search). Built once per
// table; K/8 + 1 ints.
class TruncatedJumpCellIndex {
 public:
  void build(const double *F, int K);
  int cell(const double *F, int K, double u) const;
  static long long bytes(int K) { return (static_cast<long long>(K) / 8 + 2) * sizeof(int); }

 private:
  std::vector<int> start_;
  int buckets_ = 0;
};

// Sizes of the kept jumps. size_from_uniform(positive, U) turns one
// uniform U of (0, 1] into the size (positive) of a jump of the side;
// U = 1 gives the largest tabulated size.
class TruncatedJumpSizes {
 public:
  virtual ~TruncatedJumpSizes() = default;
  virtual double size_from_uniform(bool positive, double U) const = 0;
};

// The simulated log-price: X_t = mu t + sigma W_t + (sum of positive jumps,
// rate lambda_pos) - (sum of negative jump sizes, rate lambda_neg).
struct TruncatedLevyLaw {
  double lambda_pos, lambda_neg, sigma, mu;
  const TruncatedJumpSizes *sizes;
};

struct LevyPadMcInputs {
  double S0, T, r, q;  // spot, time to maturity, continuous rates
  int generator;       // index of the numerical library's generator
  long paths;          // n, at least 2
};

struct LevyPadMcResult {
  double price, delta, price_error, delta_error;
};

enum LevyLookbackKind {
  LEVY_LOOKBACK_FIXED_CALL = 0,     // (max(E, max S) - K)^+
  LEVY_LOOKBACK_FIXED_PUT = 1,      // (K - min(E, min S))^+
  LEVY_LOOKBACK_FLOATING_CALL = 2,  // S_T - min(E, min S)
  LEVY_LOOKBACK_FLOATING_PUT = 3    // max(E, max S) - S_T
};

// The constant of the continuity correction of a discretely observed
// extremum of a Brownian motion: e^(+-b sigma sqrt(dt)).
constexpr double kLevyLookbackContinuity = 0.5826;

// Every function below resets the generator (kova_rand_init(generator, 1,
// n)) and returns 0 with *out filled, the generator's refusal when it
// cannot be started, MEMORY_ALLOCATION_FAILURE when the jump-time buffers
// (grown as needed, sized at four times the mean number of jumps) exceed
// the memory budget, or COMPUTATION_FAILED when a result is not finite.
// Callers have checked n >= 2, N >= 1, S0 > 0 and T > 0.

// Lookback of the given kind on N steps; E the extremum observed so far
// (the maximum for a fixed call or a floating put, else the minimum), K
// the strike of the fixed kinds. The control variate is e^(X_T) of mean
// e^((r - q) T). Every kind shifts its floor (E, or the strike) by the
// continuity correction with the small-jump volatility and scales the
// estimate back.
int levy_lookback_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, int kind, double K,
                     double E, long steps, LevyPadMcResult *out);

// Fixed-strike Asian with continuous averaging from now to maturity: the put
// is simulated with the average as control variate, the call follows by
// parity.
int levy_fixed_asian_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, bool call, double K,
                        LevyPadMcResult *out);

// Floating-strike Asian with the stock as numeraire: law is that of Z, the
// log-price under the share measure seen backwards from maturity, so that
// A_T/S_T has the law of the mean of e^(Z) over [0, T]. The call is
// simulated with that mean as control variate; the put follows by parity.
int levy_floating_asian_share_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, bool call,
                                 LevyPadMcResult *out);

// Floating-strike Asian under the pricing measure: the call payoff
// (S_T - A)^+ simulated directly with the average as control variate; the
// put follows by parity.
int levy_floating_asian_direct_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, bool call,
                                  LevyPadMcResult *out);

// Pieces exposed for tests.

// The arrival times below T of a Poisson process of rate lambda: t = -ln(U)/
// lambda, then t += -ln(U)/lambda, one fresh uniform each, until t >= T (that
// draw dropped). The vector grows as needed.
void levy_jump_times(double lambda, double T, int generator, std::vector<double> *times);

// One lookback path: the maximum, the minimum (over the grid, 0 included)
// and the final value of X on N steps of [0, T]; jumps at times up to t_k
// enter X_k. The times are those drawn for the path, positive then negative.
struct LevyGridPath {
  double max, min, last;
};
LevyGridPath levy_grid_path(const TruncatedLevyLaw &law, double T, long steps,
                            const std::vector<double> &pos_times,
                            const std::vector<double> &neg_times, int generator);

// 2/3 + 5x/6: the first terms of (e^(2x) (2x - 3) + 4 e^x - 1)/x^3.
double levy_asian_var_func(double x);

#endif
