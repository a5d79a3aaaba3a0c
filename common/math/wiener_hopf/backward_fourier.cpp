// Backward Fourier barrier, one-touch and American pricers of the Variance
// Gamma model, and the transform step they share with the lookback, swing
// and value-at-risk pricers.
#include "common/math/wiener_hopf/backward_fourier.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/size_limits.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/size_limits.h"

namespace {

// Vectors of 2n + 2 doubles alive at once in a pricing.
constexpr long long kVectorsPerPricing = 8;
// Half the span of the damped American grid, in units of its damping,
// that double precision prices faithfully (values spread over e^28 keep
// about four digits of the largest).
constexpr double kMaxDampedHalfRange = 14.0;
// Transform work of a pricing done in about a minute.
constexpr double kMaxBackwardWork = 2e10;

// Packed one-step multiplier exp(-dt E(xi_k)) of the header's formula, on
// xi_k = -k pi/(n h); the Nyquist entry keeps the modulus only.
void findcoef_bi(long n, long M, std::vector<double> &coef, double mu, double a1, double a2,
                 double w, double c0, double T, double h) {
  const long N = 2 * n;
  const double dt = T / M;
  const double dxi = -M_PI / (n * h);
  const double level = w * std::log(-a1 * a2);
  coef.assign(N, 0.0);
  double xi = 0.0;
  for (long k = 0; k <= n; ++k) {
    const double d = xi * xi - a1 * a2;
    const double e = -(a1 + a2) * xi;
    const double re = c0 - level + 0.5 * w * std::log(d * d + e * e);
    const double im = w * std::atan(e / d) - xi * mu;
    const double modulus = std::exp(-dt * re);
    if (k == 0) {
      coef[0] = modulus;
    } else if (k == n) {
      coef[1] = modulus;
    } else {
      coef[2 * k] = modulus * std::cos(dt * im);
      coef[2 * k + 1] = -modulus * std::sin(dt * im);
    }
    xi += dxi;
  }
}

// Checks shared by the two pricers; 0 or an error index.
int check_inputs(const WienerHopfInputs &in, long M, double a1, double a2, double T, double h,
                 double scale, long *n) {
  if (M < 1) return STEP_NUMBER_TOO_SMALL;
  if (!(T > 0) || !std::isfinite(T) || !(h > 0) || !std::isfinite(h)) return UNTREATED_CASE;
  if (!(a1 < 0) || !(a2 > 0) || !std::isfinite(a1) || !std::isfinite(a2)) return UNTREATED_CASE;
  // The grid resolves the law of the log-return over the maturity when its
  // step is at most a quarter of the law's standard deviation: the
  // variance rate of the Variance Gamma jumps, w/lambda^2 on each side.
  const double variance = in.levy.c_minus / (in.levy.lambda_minus * in.levy.lambda_minus) +
                          in.levy.c_plus / (in.levy.lambda_plus * in.levy.lambda_plus);
  const double finest = std::sqrt(variance * T) / 4.0;
  if (!(h <= finest)) {
    Fprintf(0,
            "\"Space Discretization Step\" is %g; it takes values above 0 and up to %.4g here: a "
            "quarter of the log-return's standard deviation over the maturity (%.4g); a coarser "
            "grid does not resolve the law\n",
            h, finest, std::sqrt(variance * T));
    return COMPUTATION_FAILED;
  }
  *n = wh_half_size(scale * std::log(2.0), h);
  if (*n == 0) return MEMORY_ALLOCATION_FAILURE;
  // Each time step costs two transforms of length 2n.
  const double length = 2.0 * static_cast<double>(*n);
  const double step_work = 2.0 * length * std::log2(length) + 4.0 * length;
  if (const int err =
          quorvel_count_range_check("Backward Fourier", "TimeStepNumber", M, 1,
                                    quorvel_count_within(kMaxBackwardWork, step_work),
                                    "(the steps this grid takes within about a minute)"))
    return err;
  return wh_check_storage(*n, kVectorsPerPricing);
}

// Price and delta at S0 from the values V at the log-levels x (increasing):
// the parabola through the last node at or below ln(S0/level) and the two
// nodes after it, kept inside the grid. The price is floored at 0.
void interpolate_at_spot(const std::vector<double> &x, const std::vector<double> &V, double level,
                         double S0, double *price, double *delta) {
  const long count = static_cast<long>(x.size());
  const double x0 = std::log(S0 / level);
  long first_above = count - 1;
  for (long m = 0; m < count - 1; ++m)
    if (x[m] > x0) {
      first_above = m;
      break;
    }
  long a = first_above - 1;
  if (a < 0) a = 0;
  if (a > count - 3) a = count - 3;
  double value, slope;
  wh_quadratic(level * std::exp(x[a]), level * std::exp(x[a + 1]), level * std::exp(x[a + 2]), V[a],
               V[a + 1], V[a + 2], S0, &value, &slope);
  *price = value > 0 ? value : 0.0;
  *delta = slope;
}

}  // namespace

int expectation(long n, KovaVect *v, KovaVect *c) {
  if (v == nullptr || c == nullptr || n < 2 || v->size < 2 * n || c->size < 2 * n) return 0;
  const int N = static_cast<int>(2 * n);
  wh_packed_mul(v->array, c->array, N);
  fft_real(v, N, 1);
  return 1;
}

namespace {

int bi_barr_at_steps(const WienerHopfInputs &in, double *price, double *delta) {
  const bool up = in.side == WhBarrierSide::Up;
  const long M = in.grid.steps;
  const double mu = in.levy.drift, c2 = in.killing, alpha = in.omega, S0 = in.spot;
  const double lambda1 = in.levy.lambda_minus, lambda2 = in.levy.lambda_plus, w = in.levy.c_minus;
  const double r = in.interest, T = in.maturity, h = in.grid.h, scale = in.grid.scale;
  const double K = in.strike, L = in.barrier, R = in.rebate;
  if (up ? S0 >= L : S0 <= L) {
    *price = R;
    *delta = 0.0;
    return 0;
  }
  if (const int bad = wh_grid_check(h, scale)) {
    *price = *delta = 0.0;
    return bad;
  }
  if (const int off = wh_spot_reach(S0, L, scale, up ? WhReachSide::Below : WhReachSide::Above)) {
    *price = *delta = 0.0;
    return off;
  }
  const double a1 = lambda1 + alpha, a2 = lambda2 + alpha;
  long n = 0;
  if (const int err = check_inputs(in, M, a1, a2, T, h, scale, &n)) {
    *price = *delta = 0.0;
    return err;
  }
  const long N = 2 * n;
  const double dt = T / M;
  std::vector<double> coef;
  findcoef_bi(n, M, coef, mu, a1, a2, w, c2, T, h);

  // Entry m belongs to the node (m - n + 1/2) h (down) or (m - n + 3/2) h
  // (up; the last entry is a spare node beyond the grid, on the dead side).
  // W holds the damped value minus the rebate, 0 on the dead side.
  const double shift = up ? 1.5 : 0.5;
  const double k = std::log(K / L);
  std::vector<double> x(N), E(N), F(N), W(N, 0.0);
  std::vector<char> alive(N);
  for (long m = 0; m < N; ++m) {
    x[m] = (m - n + shift) * h;
    E[m] = std::exp(-alpha * x[m]);
    F[m] = E[m] * r * dt * R;
    alive[m] = up ? x[m] < 0 : x[m] > 0;
    if (!alive[m]) continue;
    double g = -R;
    if (in.payoff == WhPayoff::Call)
      g = x[m] >= k ? L * std::exp(x[m]) - K - R : -R;
    else if (in.payoff == WhPayoff::Put)
      g = x[m] <= k ? K - L * std::exp(x[m]) - R : -R;
    W[m] = g * E[m];
  }

  WhPackedFft fft(static_cast<int>(N));
  for (long t = 0; t < M; ++t) {
    fft.forward(W.data());
    wh_packed_mul(W.data(), coef.data(), static_cast<int>(N));
    fft.inverse(W.data());
    // Dead side back to 0; the rebate's interest over the step on the rest.
    for (long m = 0; m < N; ++m) W[m] = alive[m] ? W[m] - F[m] : 0.0;
  }

  std::vector<double> V(N);
  for (long m = 0; m < N; ++m) V[m] = W[m] / E[m] + R;
  interpolate_at_spot(x, V, L, S0, price, delta);
  return 0;
}

// Most steps checked against twice their count (a pricing of 2M steps on
// the default grid takes a few seconds).
constexpr long long kMaxCheckedSteps = 20000;

}  // namespace

int bi_barr(const WienerHopfInputs &in, double *price, double *delta) {
  if (const int err = bi_barr_at_steps(in, price, delta)) return err;
  // The barrier is observed at the time steps only: steps that leave more
  // than 5% of the price to observing it between them are refused with the
  // count, doubled from the one given, that passes (the error falls like
  // 1/sqrt(M) or faster: |P(2M) - P(M)| / (1 - 1/sqrt 2) bounds it). At 2
  // steps the down-and-out call came out 5% low. A spot knocked out already
  // is not checked.
  const bool up = in.side == WhBarrierSide::Up;
  if (up ? in.spot >= in.barrier : in.spot <= in.barrier) return 0;
  return wh_steps_check_named(
      "Backward Fourier", in, kMaxCheckedSteps, 1.0 - 1.0 / std::sqrt(2.0), bi_barr_at_steps,
      "(the barrier is observed at the steps: observing it between them, estimated against "
      "twice the steps, moves the price by over 5% below that count)",
      price, delta);
}

int bi_american(const WienerHopfInputs &in, double *price, double *delta) {
  const bool call = in.payoff == WhPayoff::Call;
  const long M = in.grid.steps;
  const double mu = in.levy.drift, c2 = in.killing, alpha = in.omega, S0 = in.spot;
  const double lambda1 = in.levy.lambda_minus, lambda2 = in.levy.lambda_plus, w = in.levy.c_minus;
  const double r = in.interest, q = in.dividend, T = in.maturity, h = in.grid.h,
               scale = in.grid.scale;
  const double K = in.strike;
  if (const int bad = wh_grid_check(h, scale)) {
    *price = *delta = 0.0;
    return bad;
  }
  if (const int off = wh_spot_reach(S0, K, scale, WhReachSide::Both)) {
    *price = *delta = 0.0;
    return off;
  }
  const double a1 = lambda1 + alpha, a2 = lambda2 + alpha;
  long n = 0;
  if (const int err = check_inputs(in, M, a1, a2, T, h, scale, &n)) {
    *price = *delta = 0.0;
    return err;
  }
  // The American values live on both sides of the strike: damped by
  // e^(-alpha x), they span a factor exp(2 |alpha| n h) across the grid,
  // and beyond exp(2 kMaxDampedHalfRange) rounding and the wrapped-around
  // tails of the multiplier carry the far edge into the prices (a scale of
  // 20 priced the default call at 4e4).
  if (std::fabs(alpha) * static_cast<double>(n) * h > kMaxDampedHalfRange) {
    *price = *delta = 0.0;
    Fprintf(0,
            "\"Scale of logprice range\" is %g; with this step the damped grid of the American "
            "values spans e^%.3g, more than the e^%g it holds: lower the scale of the log-price "
            "range (or the step)\n",
            scale, 2.0 * std::fabs(alpha) * static_cast<double>(n) * h, 2.0 * kMaxDampedHalfRange);
    return COMPUTATION_FAILED;
  }
  const long N = 2 * n;
  const double dt = T / M;
  std::vector<double> coef;
  findcoef_bi(n, M, coef, mu, a1, a2, w, c2, T, h);

  // W holds the damped early-exercise premium (V - g) E, g = K (e^x - 1)
  // for a call, K (1 - e^x) for a put; -(G + H) is the change of the
  // discounted exercise value over one step.
  const double shift = call ? 0.5 : -0.5;
  const double sign = call ? 1.0 : -1.0;
  std::vector<double> x(N), E(N), GH(N), W(N, 0.0);
  for (long m = 0; m < N; ++m) {
    x[m] = (m + 1 - n + shift) * h;
    E[m] = std::exp(-alpha * x[m]);
    const double G = -sign * E[m] * dt * K * r;
    const double H = sign * std::exp(x[m]) * E[m] * q * K * dt;
    GH[m] = G + H;
    if (call && x[m] < 0) W[m] = (K - K * std::exp(x[m])) * E[m];
    if (!call && x[m] > 0) W[m] = (K * std::exp(x[m]) - K) * E[m];
  }

  WhPackedFft fft(static_cast<int>(N));
  for (long t = 0; t < M; ++t) {
    fft.forward(W.data());
    wh_packed_mul(W.data(), coef.data(), static_cast<int>(N));
    fft.inverse(W.data());
    for (long m = 0; m < N; ++m) {
      const double premium = W[m] - GH[m];
      W[m] = premium > 0 ? premium : 0.0;
    }
  }

  std::vector<double> V(N);
  for (long m = 0; m < N; ++m) V[m] = W[m] / E[m] + sign * K * (std::exp(x[m]) - 1.0);
  interpolate_at_spot(x, V, K, S0, price, delta);
  return 0;
}
