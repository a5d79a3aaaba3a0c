// Path schemes and control-variate estimators of the truncated-Levy Monte
// Carlo for lookback and Asian options.
#include "common/math/levy/truncated_jump_mc.h"

#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kZ95 = 1.96;

// Sums over the paths of a value P, a control Y of known mean and a delta
// estimate D, each taken from the first path's value: the variances and
// the covariance do not change, and a value that hardly varies around a
// large level (a floor above every path) keeps its small or zero variance
// instead of the rounding of the squares of the level.
struct CvSums {
  double P = 0, P2 = 0, Y = 0, Y2 = 0, PY = 0, D = 0, D2 = 0;
  double P0 = 0, Y0 = 0, D0 = 0;
  bool first = true;
  void add(double p, double y, double d) {
    if (first) {
      P0 = p;
      Y0 = y;
      D0 = d;
      first = false;
    }
    p -= P0;
    y -= Y0;
    d -= D0;
    P += p;
    P2 += p * p;
    Y += y;
    Y2 += y * y;
    PY += p * y;
    D += d;
    D2 += d * d;
  }
};

// The control-variate estimate of E[P] and the half-width of its interval,
// with the mean and the sample variance of D:
//   cov = sum(P Y)/n - sum(P) sum(Y)/n^2, var with n - 1,
//   CV = mean(P) - (mean(Y) - EY) cov/var_Y,
//   error = 1.96 sqrt((1 - rho^2) var_P)/sqrt(n).
struct CvEstimate {
  double cv, error, mean_D, var_D;
};

CvEstimate estimate(const CvSums &s, double n, double EY) {
  const double cov = s.PY / n - s.P * s.Y / (n * n);
  const double var_Y = std::max(0.0, (s.Y2 - s.Y * s.Y / n) / (n - 1.0));
  const double var_P = std::max(0.0, (s.P2 - s.P * s.P / n) / (n - 1.0));
  CvEstimate e;
  // (1 - rho^2) var_P = var_P - cov^2/var_Y, written so that a constant
  // value (var_P = 0) or a constant control gives a zero or plain error
  // rather than 0/0.
  double residual = var_P;
  e.cv = s.P0 + s.P / n;
  if (var_Y > 0.0) {
    e.cv -= (s.Y0 + s.Y / n - EY) * cov / var_Y;
    residual = std::max(0.0, var_P - cov * cov / var_Y);
  }
  e.error = kZ95 * std::sqrt(residual) / std::sqrt(n);
  e.mean_D = s.D0 + s.D / n;
  e.var_D = std::max(0.0, (s.D2 - s.D * s.D / n) / (n - 1.0));
  return e;
}

// Coefficient n of the series of (e^(2x) (2x - 3) + 4 e^x - 1): ((n - 3)
// 2^n + 4)/n!.
double var_series_coefficient(int n) { return ((n - 3) * std::ldexp(1.0, n) + 4.0) / kova_fact(n); }

// The stretch of length h of the Brownian part between two events: with
// x = mu h, g = int_0^h e^(mu s) ds, and I = int_0^h e^(mu s) W_s ds drawn
// jointly with W_h = sqrt(h) Z1.
struct Stretch {
  double g, I;
};

Stretch stretch(double mu, double h, double Z1, double Z2) {
  Stretch s{0.0, 0.0};
  if (!(h > 0.0)) return s;  // two events at one time: nothing between them
  const double x = mu * h;
  double V, Kc;
  if (std::fabs(x) < 1e-4) {
    V = 0.5 * h * h * h * levy_asian_var_func(x);
    Kc = h * h * (1.0 / kova_fact(2) + x * 2.0 / kova_fact(3));
    s.g = h * (1.0 + x / kova_fact(2));
  } else {
    const double ex = std::exp(x);
    V = (std::exp(2.0 * x) * (2.0 * x - 3.0) + 4.0 * ex - 1.0) / (2.0 * mu * mu * mu);
    Kc = h * ex / mu - (ex - 1.0) / (mu * mu);
    s.g = (ex - 1.0) / mu;
  }
  s.I = Z2 * std::sqrt(std::max(0.0, V - Kc * Kc / h)) + Z1 * Kc / std::sqrt(h);
  return s;
}

// One jump-to-jump path: S = int_0^T e^(X_t) dt (first order in the
// Brownian part between jumps) and X_T. At equal times the negative jump
// comes first. Per event: the size uniform, Z1, Z2; then Z1, Z2 of the last
// stretch.
struct AsianPath {
  double integral, last;
};

AsianPath asian_path(const TruncatedLevyLaw &law, double T, const std::vector<double> &tp,
                     const std::vector<double> &tm, int gen) {
  const std::size_t np = tp.size(), nm = tm.size();
  std::size_t i = 0, j = 0;
  double X = 0.0, t_prev = 0.0, S = 0.0;
  while (i < np || j < nm) {
    const bool negative = j < nm && (i >= np || tm[j] <= tp[i]);
    const double t = negative ? tm[j++] : tp[i++];
    const double size = law.sizes->size_from_uniform(!negative, kova_rand_uni(gen));
    const double Z1 = kova_rand_normal(gen);
    const double Z2 = kova_rand_normal(gen);
    const double h = t - t_prev;
    const Stretch st = stretch(law.mu, h, Z1, Z2);
    S += std::exp(X) * (st.g + law.sigma * st.I);
    X = X + law.mu * h + law.sigma * std::sqrt(h) * Z1 + (negative ? -size : size);
    t_prev = t;
  }
  const double Z1 = kova_rand_normal(gen);
  const double Z2 = kova_rand_normal(gen);
  const double h = T - t_prev;
  const Stretch st = stretch(law.mu, h, Z1, Z2);
  S += std::exp(X) * (st.g + law.sigma * st.I);
  X = X + law.mu * h + law.sigma * std::sqrt(std::max(0.0, h)) * Z1;
  return {S, X};
}

// E[(1/T) int_0^T e^(c t) dt].
double mean_growth(double c, double T) { return c == 0.0 ? 1.0 : std::expm1(c * T) / (c * T); }

int finish(LevyPadMcResult *out) {
  const int err = quorvel_finite({out->price, out->delta, out->price_error, out->delta_error});
  if (err != 0)
    Fprintf(0,
            "The jump Monte Carlo gives no finite price or delta: the jump sizes drawn from the "
            "model's truncated Levy measure are not finite at these parameters (a scale parameter "
            "near 0 or a very large one); move them inside the model's usual range\n");
  return err;
}

// The jump-time buffers of one path grow as needed (the number of jumps is
// Poisson); sized against the memory budget at four times their mean, and
// reserved at twice it.
void reserve_jump_times(const TruncatedLevyLaw &law, double T, std::vector<double> *tp,
                        std::vector<double> *tm) {
  const double mean_pos = law.lambda_pos * T, mean_neg = law.lambda_neg * T;
  const double worst = 4.0 * (mean_pos + mean_neg) + 64.0;
  if (!(worst < 1e15)) throw QuorvelOverBudget();
  quorvel_reserve(quorvel_bytes(static_cast<long long>(worst), sizeof(double)));
  tp->reserve(static_cast<std::size_t>(2.0 * mean_pos + 16.0));
  tm->reserve(static_cast<std::size_t>(2.0 * mean_neg + 16.0));
}

}  // namespace

double levy_asian_var_func(double x) {
  return var_series_coefficient(3) + var_series_coefficient(4) * x;
}

int truncated_jump_cell(const double *F, int K, double u) {
  int lo, hi;
  if (u < F[K / 2]) {
    lo = 0;
    hi = K / 2;
  } else {
    lo = K / 2;
    hi = K;
  }
  if (!(u >= F[lo])) return lo;
  if (!(u < F[hi])) return hi - 1;
  // F[lo] <= u < F[hi]: halve until hi = lo + 1.
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (u < F[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

void TruncatedJumpCellIndex::build(const double *F, int K) {
  buckets_ = std::max(1, K / 8);
  start_.assign(static_cast<std::size_t>(buckets_) + 1, 0);
  int k = 0;
  for (int j = 0; j <= buckets_; j++) {
    const double level = F[K] * (static_cast<double>(j) / buckets_);
    // The last cell k < K with F[k] <= level.
    while (k + 1 < K && F[k + 1] <= level) k++;
    start_[j] = k;
  }
}

int TruncatedJumpCellIndex::cell(const double *F, int K, double u) const {
  if (buckets_ == 0 || !(u >= F[0] && u < F[K])) return truncated_jump_cell(F, K, u);
  int j = static_cast<int>(u / F[K] * buckets_);
  j = std::min(std::max(j, 0), buckets_ - 1);
  int lo = start_[j], hi = std::min(K, start_[j + 1] + 1);
  if (!(F[lo] <= u && u < F[hi])) return truncated_jump_cell(F, K, u);
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (u < F[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

void levy_jump_times(double lambda, double T, int gen, std::vector<double> *times) {
  times->clear();
  if (!(lambda > 0.0)) return;
  double t = -std::log(kova_rand_uni(gen)) / lambda;
  while (t < T) {
    times->push_back(t);
    t += -std::log(kova_rand_uni(gen)) / lambda;
  }
}

namespace {
// Simulates in.paths jump-to-jump paths over [0, in.T] and lets add(path,
// sums) add each one's payoff, control and delta weight to the sums. Runs
// inside the caller's guard (the jump-time buffers are sized against the
// memory budget).
template <class Add>
CvSums asian_sums(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, Add &&add) {
  std::vector<double> tp, tm;
  reserve_jump_times(law, in.T, &tp, &tm);
  CvSums sums;
  for (long i = 0; i < in.paths; i++) {
    levy_jump_times(law.lambda_pos, in.T, in.generator, &tp);
    levy_jump_times(law.lambda_neg, in.T, in.generator, &tm);
    add(asian_path(law, in.T, tp, tm, in.generator), sums);
  }
  return sums;
}

}  // namespace

LevyGridPath levy_grid_path(const TruncatedLevyLaw &law, double T, long N,
                            const std::vector<double> &tp, const std::vector<double> &tm, int gen) {
  const double dt = T / static_cast<double>(N);
  const double sdt = std::sqrt(dt);
  std::size_t ip = 0, im = 0;
  double X = 0.0;
  LevyGridPath p{0.0, 0.0, 0.0};
  for (long k = 1; k <= N; k++) {
    // The last grid time is T itself, so that no jump below T is missed
    // by rounding.
    const double tk = k == N ? T : static_cast<double>(k) * dt;
    const double Z = kova_rand_normal(gen);
    double up = 0.0, down = 0.0;
    for (; ip < tp.size() && tp[ip] <= tk; ip++)
      up += law.sizes->size_from_uniform(true, kova_rand_uni(gen));
    for (; im < tm.size() && tm[im] <= tk; im++)
      down += law.sizes->size_from_uniform(false, kova_rand_uni(gen));
    X = X + law.mu * dt + law.sigma * sdt * Z + up - down;
    p.max = std::max(p.max, X);
    p.min = std::min(p.min, X);
  }
  p.last = X;
  return p;
}

namespace {

// Each path draws the jumps of both signs over the time to maturity,
// (lambda+ + lambda-) T of them on average, and takes its steps: past the
// Monte Carlo budget of such draws the run is refused, naming the time to
// maturity its paths take (a maturity of a million years drew about 10^7
// jumps a path).
int paths_work_check(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, long steps) {
  const double rate = law.lambda_pos + law.lambda_neg;
  const double per_path = rate * in.T + static_cast<double>(steps) + 1.0;
  const double paths = static_cast<double>(in.paths);
  if (paths * per_path <= QUORVEL_MC_MAX_WORK) return 0;
  const double most_T = (QUORVEL_MC_MAX_WORK / paths - static_cast<double>(steps) - 1.0) / rate;
  if (most_T > 0.0)
    Fprintf(0,
            "The jump paths' Monte Carlo: %ld paths of %.3g jumps each (%.3g a year over %g "
            "years) would take over a minute; it takes a time to maturity up to %.3g years with "
            "these paths\n",
            in.paths, rate * in.T, rate, in.T, most_T);
  else
    Fprintf(0,
            "The jump paths' Monte Carlo: %ld paths of %ld steps would take over a minute; fewer "
            "paths or steps\n",
            in.paths, steps);
  return COMPUTATION_FAILED;
}

}  // namespace

int levy_lookback_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, int kind, double K,
                     double E, long N, LevyPadMcResult *out) {
  if (const int err = paths_work_check(law, in, N)) return err;
  if (const int init = kova_rand_init(in.generator, 1, in.paths)) return init;
  const double S0 = in.S0, T = in.T;
  const double disc = std::exp(-in.r * T);
  const double shift = kLevyLookbackContinuity * law.sigma * std::sqrt(T / static_cast<double>(N));
  // The extremum seen on the grid, moved by the continuity correction
  // towards the continuous one: E[max(phi, M e^s)] = e^s E[max(phi e^-s,
  // M)], and alike for the minimum, so the floor phi moves and the
  // estimate is scaled back by f.
  double phi = 0.0, f = 1.0;
  switch (kind) {
    case LEVY_LOOKBACK_FIXED_CALL:
      phi = std::max(E, K) * std::exp(-shift);
      f = std::exp(shift);
      break;
    case LEVY_LOOKBACK_FIXED_PUT:
      phi = std::min(E, K) * std::exp(shift);
      f = std::exp(-shift);
      break;
    case LEVY_LOOKBACK_FLOATING_CALL:
      phi = E * std::exp(shift);
      f = std::exp(-shift);
      break;
    default:
      phi = E * std::exp(-shift);
      f = std::exp(shift);
      break;
  }
  const bool on_max = kind == LEVY_LOOKBACK_FIXED_CALL || kind == LEVY_LOOKBACK_FLOATING_PUT;
  std::vector<double> tp, tm;
  return quorvel_guard([&]() -> int {
    reserve_jump_times(law, in.T, &tp, &tm);
    CvSums sums;
    for (long i = 0; i < in.paths; i++) {
      levy_jump_times(law.lambda_pos, T, in.generator, &tp);
      levy_jump_times(law.lambda_neg, T, in.generator, &tm);
      const LevyGridPath path = levy_grid_path(law, T, N, tp, tm, in.generator);
      double P, D;
      if (on_max) {
        // The path's maximum and that of its time reversal, X_T - min.
        const double a = S0 * std::exp(path.max), b = S0 * std::exp(path.last - path.min);
        P = 0.5 * disc * (std::max(phi, a) + std::max(phi, b));
        D = 0.5 * ((a < phi ? 1.0 : 0.0) + (b < phi ? 1.0 : 0.0));
      } else {
        const double a = S0 * std::exp(path.min), b = S0 * std::exp(path.last - path.max);
        P = 0.5 * disc * (std::min(phi, a) + std::min(phi, b));
        D = 0.5 * ((phi < a ? 1.0 : 0.0) + (phi < b ? 1.0 : 0.0));
      }
      sums.add(P, std::exp(path.last), D);
    }
    const double n = static_cast<double>(in.paths);
    const CvEstimate e = estimate(sums, n, std::exp((in.r - in.q) * T));
    // The floor's share of the estimate, in the estimate's scale.
    const double dK = K * disc, floor_part = f * phi * disc * e.mean_D;
    switch (kind) {
      case LEVY_LOOKBACK_FIXED_CALL:
        out->price = f * e.cv - dK;
        out->delta = (out->price + dK - floor_part) / S0;
        break;
      case LEVY_LOOKBACK_FIXED_PUT:
        out->price = dK - f * e.cv;
        out->delta = (out->price - dK + floor_part) / S0;
        break;
      case LEVY_LOOKBACK_FLOATING_CALL:
        out->price = S0 * std::exp(-in.q * T) - f * e.cv;
        out->delta = (out->price + floor_part) / S0;
        break;
      default:
        out->price = f * e.cv - S0 * std::exp(-in.q * T);
        out->delta = (out->price - floor_part) / S0;
        break;
    }
    out->price_error = f * e.error;
    out->delta_error =
        (kZ95 * phi * disc * std::sqrt(e.var_D) / std::sqrt(n) + out->price_error) / S0;
    return finish(out);
  });
}

int levy_fixed_asian_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, bool call, double K,
                        LevyPadMcResult *out) {
  if (const int err = paths_work_check(law, in, 0)) return err;
  if (const int init = kova_rand_init(in.generator, 1, in.paths)) return init;
  const double S0 = in.S0, T = in.T, r = in.r, q = in.q;
  const double disc = std::exp(-r * T);
  return quorvel_guard([&]() -> int {
    const CvSums sums = asian_sums(law, in, [&](const AsianPath &path, CvSums &add_to) {
      const double A = S0 * path.integral / T;
      const bool in_money = A < K;
      add_to.add(in_money ? disc * (K - A) : 0.0, A, in_money ? -disc * path.integral / T : 0.0);
    });
    const double n = static_cast<double>(in.paths);
    const double EA = S0 * mean_growth(r - q, T);
    const CvEstimate e = estimate(sums, n, EA);
    out->price = e.cv;
    out->delta = e.mean_D;
    if (call) {
      // (A - K)^+ = (K - A)^+ + A - K, with E[e^(-rT) A] = S0 (e^(-qT) -
      // e^(-rT))/((r - q) T), or S0 e^(-rT) when r = q.
      const double weight = r == q ? disc : (std::exp(-q * T) - disc) / ((r - q) * T);
      out->price += S0 * weight - K * disc;
      out->delta += weight;
    }
    out->price_error = e.error;
    out->delta_error = kZ95 * std::sqrt(e.var_D) / std::sqrt(n);
    return finish(out);
  });
}

int levy_floating_asian_share_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, bool call,
                                 LevyPadMcResult *out) {
  if (const int err = paths_work_check(law, in, 0)) return err;
  if (const int init = kova_rand_init(in.generator, 1, in.paths)) return init;
  const double S0 = in.S0, T = in.T, r = in.r, q = in.q;
  const double share = std::exp(-q * T);
  return quorvel_guard([&]() -> int {
    const CvSums sums = asian_sums(law, in, [&](const AsianPath &path, CvSums &add_to) {
      const double ratio = path.integral / T;
      const double P = ratio < 1.0 ? share * S0 * (1.0 - ratio) : 0.0;
      add_to.add(P, S0 * ratio, P / S0);
    });
    const double n = static_cast<double>(in.paths);
    const CvEstimate e = estimate(sums, n, S0 * mean_growth(-(r - q), T));
    out->price = e.cv;
    out->delta = e.mean_D;
    if (!call && r != q) {
      // (A - S_T)^+ = (S_T - A)^+ - S_T + A.
      const double weight = (share - std::exp(-r * T)) / ((r - q) * T);
      out->price += -S0 * share + S0 * weight;
      out->delta += -share + weight;
    }
    out->price_error = e.error;
    out->delta_error = kZ95 * std::sqrt(e.var_D) / std::sqrt(n);
    return finish(out);
  });
}

int levy_floating_asian_direct_mc(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, bool call,
                                  LevyPadMcResult *out) {
  if (const int err = paths_work_check(law, in, 0)) return err;
  if (const int init = kova_rand_init(in.generator, 1, in.paths)) return init;
  const double S0 = in.S0, T = in.T, r = in.r, q = in.q;
  const double disc = std::exp(-r * T);
  return quorvel_guard([&]() -> int {
    const CvSums sums = asian_sums(law, in, [&](const AsianPath &path, CvSums &add_to) {
      const double mean = path.integral / T, last = std::exp(path.last);
      const double P = mean < last ? disc * S0 * (last - mean) : 0.0;
      add_to.add(P, S0 * mean, P / S0);
    });
    const double n = static_cast<double>(in.paths);
    const CvEstimate e = estimate(sums, n, S0 * mean_growth(r - q, T));
    out->price = e.cv;
    out->delta = e.mean_D;
    if (!call) {
      // (A - S_T)^+ = (S_T - A)^+ - S_T + A; with r = q the last two cancel
      // in expectation.
      const double share = std::exp(-q * T);
      const double weight = r == q ? disc : (share - disc) / ((r - q) * T);
      out->price += -S0 * share + S0 * weight;
      out->delta += -share + weight;
    }
    out->price_error = e.error;
    out->delta_error = kZ95 * std::sqrt(e.var_D) / std::sqrt(n);
    return finish(out);
  });
}
