// Swing option pricer by Wiener-Hopf backward induction with a table of the
// value spectra of the previous number of rights.
#include "common/math/wiener_hopf/swing.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/size_limits.h"
#include "kova/kova_vector.h"

namespace {

using cx = std::complex<double>;

// Vectors of 2n + 2 doubles alive at once besides the two table layers.
constexpr long long kVectorsPerPricing = 20;
// Beyond this many time steps the table is refused outright.
constexpr long kMaxSteps = 1L << 30;

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;

struct SymbolArgs {
  int model;
  double q0, mu, alpha, lambda1, lambda2, nu1, nu2, c1, c2, h;
};

// z^p with the modulus to the power p and the angle p atan(Im/Re).
cx power(double re, double im, double p) {
  const double mod = std::pow(re * re + im * im, 0.5 * p);
  const double angle = p * std::atan(im / re);
  return {mod * std::cos(angle), mod * std::sin(angle)};
}

// Z(xi) = q0 + psi(xi) of the exponent code on the tilted decay rates.
cx symbol(const SymbolArgs &a, double xi, bool nyquist) {
  const double l1 = a.lambda1 + a.alpha, l2 = a.lambda2 + a.alpha;
  switch (a.model) {
    case 1: {
      const double c = nyquist ? -1.0 : std::cos(xi * a.h);
      const double s = nyquist ? 0.0 : std::sin(xi * a.h);
      const cx upwind(std::fabs(a.mu) / a.h * (1.0 - c), -a.mu / a.h * s);
      const cx side2 = a.c2 * (std::pow(l2, a.nu2) - power(l2, xi, a.nu2));
      const cx side1 = a.c1 * (std::pow(-l1, a.nu1) - power(-l1, -xi, a.nu1));
      return a.q0 + upwind + side2 + side1;
    }
    case 2:
    case 3: {
      const double re = xi * xi - l1 * l2, im = -xi * (l1 + l2);
      if (a.model == 2) {
        const cx root = power(re, im, 0.5);
        return {a.q0 - a.c2 * std::sqrt(-l1 * l2) + a.c1 * root.real(), a.c2 * root.imag()};
      }
      return {a.q0 + a.c2 * (0.5 * std::log(re * re + im * im) - std::log(-l1 * l2)),
              a.c2 * std::atan(im / re) - a.mu * xi};
    }
    case 4: {
      const double sigma = a.nu2, drift = a.mu + sigma * sigma * a.alpha;
      const double c1 = a.c1 * a.lambda1 / l1, c2 = a.c2 * a.lambda2 / l2;
      const double d2 = l2 * l2 + xi * xi, d1 = l1 * l1 + xi * xi;
      return {a.q0 + xi * xi * (0.5 * sigma * sigma + c2 / d2 + c1 / d1),
              xi * (l2 * c2 / d2 + l1 * c1 / d1) - drift * xi};
    }
    default: {  // 5
      const double sigma = a.nu1, drift = a.mu + sigma * sigma * a.alpha;
      const double damp = std::exp(-0.5 * a.nu2 * a.nu2 * xi * xi);
      return {a.q0 + 0.5 * sigma * sigma * xi * xi + a.c1 * (1.0 - damp * std::cos(a.c2 * xi)),
              -a.c1 * damp * std::sin(a.c2 * xi) - drift * xi};
    }
  }
}

// Steps back from maturity between an exercise and the next allowed one:
// M minus the last time step at or before T - delta (up to 1e-8), at least
// 1; M + 1 (never) when no time step is early enough.
long refraction_steps(long M, double T, double refraction) {
  const double dt = T / M;
  for (long i = M - 1; i >= 0; --i)
    if (i * dt <= T - refraction + 1e-8) return M - i;
  return M + 1;
}

// The pricing on a grid of half size n (2n points at the inputs' step).
int swing_on_grid(const WienerHopfInputs &inputs, int rights, double refraction, long n,
                  double *price, double *delta) {
  const int model = static_cast<int>(inputs.levy.exponent),
            call = inputs.payoff == WhPayoff::Call ? 1 : 0;
  const int nr = rights;
  const long M = inputs.grid.steps;
  const double mu = inputs.levy.drift, rho = inputs.killing, alpha = inputs.omega, S0 = inputs.spot;
  const double lambda1 = inputs.levy.lambda_minus, lambda2 = inputs.levy.lambda_plus,
               nu1 = inputs.levy.nu_plus, nu2 = inputs.levy.nu_minus, c1 = inputs.levy.c_plus,
               c2 = inputs.levy.c_minus;
  const double T = inputs.maturity, h = inputs.grid.h, K = inputs.strike, scale = inputs.grid.scale;
  if (const int bad = wh_grid_check(h, scale)) {
    *price = *delta = 0.0;
    return bad;
  }
  if (const int off = wh_spot_reach(S0, K, scale, WhReachSide::Both)) {
    *price = *delta = 0.0;
    return off;
  }
  *price = *delta = 0.0;
  if (model < 1 || model > 5) return UNTREATED_CASE;
  if (nr < 1 || M < 1) return STEP_NUMBER_TOO_SMALL;
  if (!(T > 0) || !std::isfinite(T) || !(h > 0) || !std::isfinite(h)) return UNTREATED_CASE;
  if (std::isnan(refraction)) return UNTREATED_CASE;
  if (n == 0 || M > kMaxSteps) return MEMORY_ALLOCATION_FAILURE;
  const long layers = nr > 1 ? 2 : 1;
  if (const int err = wh_check_storage(n, layers * (M + 1) + kVectorsPerPricing)) return err;
  const long N = 2 * n;
  const int Ni = static_cast<int>(N);
  const double dt = T / M;
  const long kr = refraction_steps(M, T, refraction);

  // Symbol, one implicit step S = q0/Z and the transition over the rest of
  // the refraction period after the step that reaches the stored value. A
  // period shorter than a step has no rest (a negative span would undo
  // smoothing and blow up the high frequencies).
  const SymbolArgs sa{model,   1.0 / dt + rho - (model == 1 ? mu * alpha : 0.0),
                      mu,      alpha,
                      lambda1, lambda2,
                      nu1,     nu2,
                      c1,      c2,
                      h};
  const double q0 = sa.q0;
  const double span = std::fmax(refraction - dt, 0.0);
  Vect S(kova_vect_create_from_zero(N + 2)), minus(kova_vect_create_from_zero(N + 2)),
      plus(kova_vect_create_from_zero(N + 2));
  if (!S || !minus || !plus) return MEMORY_ALLOCATION_FAILURE;
  std::vector<double> A(N);
  const double dxi = -M_PI / (n * h);
  double xi = 0.0;
  for (long k = 0; k <= n; ++k) {
    const cx Z = symbol(sa, xi, k == n);
    const cx s = q0 / Z;
    const double decay = std::exp(-span * (Z.real() - 1.0 / dt));
    if (k == 0) {
      S->array[0] = 1.0;
      A[0] = decay;
    } else if (k == n) {
      S->array[1] = s.real();
      A[1] = decay;
    } else {
      S->array[2 * k] = s.real();
      S->array[2 * k + 1] = s.imag();
      A[2 * k] = decay * std::cos(-span * Z.imag());
      A[2 * k + 1] = decay * std::sin(-span * Z.imag());
    }
    xi += dxi;
  }
  double order_plus = nu2, order_minus = nu1;
  if (model == 1) order_plus = order_minus = 0.0;
  if (model == 5) order_plus = order_minus = 2.0;
  findfactor(static_cast<int>(n), S.get(), minus.get(), plus.get(), order_plus, order_minus, h,
             lambda2 + alpha, lambda1 + alpha);
  const KovaVect *in = call ? minus.get() : plus.get();
  const KovaVect *out = call ? plus.get() : minus.get();
  std::vector<double> Fin(in->array, in->array + N), Fout(out->array, out->array + N);
  for (long i = 0; i < N; ++i) Fout[i] /= dt * q0;

  // Grid half a step off the strike; positive payoff P, signed payoff taken
  // through the inner factor G', both damped.
  const double shift = call ? 0.5 : -0.5;
  const double sign = call ? 1.0 : -1.0;
  std::vector<double> x(N), E(N), P(N, 0.0), G(N);
  for (long i = 0; i < N; ++i) {
    x[i] = (i - n + shift) * h;
    E[i] = std::exp(-alpha * x[i]);
    G[i] = sign * K * (std::exp(x[i]) - 1.0) * E[i];
    if (G[i] > 0) P[i] = G[i];
  }
  WhPackedFft fft(Ni);
  auto apply = [&](std::vector<double> &v, const std::vector<double> &op) {
    fft.forward(v.data());
    wh_packed_mul(v.data(), op.data(), Ni);
    fft.inverse(v.data());
  };
  apply(G, Fin);

  // Spectra after each step for the previous and the current number of
  // rights.
  std::vector<double> previous, current(static_cast<std::size_t>(M + 1) * N);
  if (layers > 1) previous.resize(current.size());
  std::vector<double> row(N), X(N);
  for (int j = 0; j < nr; ++j) {
    row = P;
    X = G;
    fft.forward(row.data());
    std::copy(row.begin(), row.end(), current.begin());
    for (long t = 1; t <= M; ++t) {
      wh_packed_mul(row.data(), Fin.data(), Ni);
      fft.inverse(row.data());
      if (j >= 1 && t >= kr) {
        const double *stored = previous.data() + static_cast<std::size_t>(t - kr) * N;
        std::copy(stored, stored + N, X.begin());
        wh_packed_mul(X.data(), A.data(), Ni);
        fft.inverse(X.data());
        apply(X, Fin);
        for (long i = 0; i < N; ++i) X[i] += G[i];
      }
      for (long i = 0; i < N; ++i)
        if (X[i] > row[i]) row[i] = X[i];
      fft.forward(row.data());
      wh_packed_mul(row.data(), Fout.data(), Ni);
      std::copy(row.begin(), row.end(), current.begin() + static_cast<std::ptrdiff_t>(t * N));
    }
    if (layers > 1) std::swap(previous, current);
  }

  fft.inverse(row.data());
  std::vector<double> V(N);
  for (long i = 0; i < N; ++i) V[i] = row[i] / E[i];
  wh_interpolate(x, V, K, S0, price, delta);
  return 0;
}

// A size leaves at most this share of the price to the grid.
constexpr double kResolvedShare = 0.05;
// Past this work (time steps times rights times 2n log2(2n)) the sizes are
// taken unchecked: each check prices again at twice the work.
constexpr double kMaxCheckedWork = 4e8;
// Largest half range n h of the log-price grid: the signed payoff grows
// like K e^x on one side, and beyond e^10 the transforms' rounding spoils
// the prices.
constexpr double kMaxHalfRange = 10.0;
// Doublings (or halvings) tried in search of a size that resolves.
constexpr int kMaxSearch = 12;

double swing_work(const WienerHopfInputs &in, int rights, long n) {
  const double N = 2.0 * static_cast<double>(n);
  return static_cast<double>(in.grid.steps) * rights * N * std::log2(N);
}

struct Sized {
  WienerHopfInputs in;
  long n;
};

// Whether the pricing at s lies within kResolvedShare of the one at the
// finer sizes `finer`, the error of s estimated as `factor` times their
// difference. A finer run that fails (over the memory budget) or one beyond
// the widest grid (kMaxHalfRange) is not held against s.
bool resolved(const Sized &s, const Sized &finer, int rights, double refraction, double factor,
              double value) {
  if (static_cast<double>(finer.n) * finer.in.grid.h > kMaxHalfRange) return true;
  double fine = 0.0, slope = 0.0;
  const int status = swing_on_grid(finer.in, rights, refraction, finer.n, &fine, &slope);
  if (status == MEMORY_ALLOCATION_FAILURE) return true;
  if (status != 0 || !std::isfinite(fine) || !std::isfinite(value)) return false;
  return factor * std::fabs(fine - value) <= kResolvedShare * std::fabs(fine) + 1e-4 * s.in.spot;
}

enum class SwingSize { Range, Step, Steps };

Sized refined(const Sized &s, SwingSize which) {
  Sized f = s;
  switch (which) {
    case SwingSize::Range:
      f.n = 2 * s.n;
      break;
    case SwingSize::Step:
      f.in.grid.h = 0.5 * s.in.grid.h;
      f.n = wh_half_size(s.in.grid.scale * std::log(2.0), f.in.grid.h);
      break;
    case SwingSize::Steps:
      f.in.grid.steps = 2 * s.in.grid.steps;
      break;
  }
  return f;
}

// Each refinement is taken to halve the error: first order in the step and
// the dates, and no faster in the range for a law whose tails decay slowly.
double error_factor(SwingSize) { return 2.0; }

// Whether s, priced `value`, resolves the size `which`; when not, a refusal
// of that size naming the one, refined from s, that passes the same check.
int size_check(const Sized &s, int rights, double refraction, double value, SwingSize which) {
  if (resolved(s, refined(s, which), rights, refraction, error_factor(which), value))
    return QUORVEL_OK;
  Sized more = refined(s, which);
  bool found = false;
  for (int k = 0; k < kMaxSearch && more.n <= kWhMaxHalfSize; ++k) {
    if (swing_work(more.in, rights, more.n) > 8.0 * kMaxCheckedWork ||
        static_cast<double>(more.n) * more.in.grid.h > kMaxHalfRange)
      break;
    double v = 0.0, d = 0.0;
    if (swing_on_grid(more.in, rights, refraction, more.n, &v, &d) != 0) break;
    if (resolved(more, refined(more, which), rights, refraction, error_factor(which), v)) {
      found = true;
      break;
    }
    more = refined(more, which);
  }
  constexpr const char *kMethod = "Wiener-Hopf swing";
  char rule[320];
  switch (which) {
    case SwingSize::Range: {
      // The scale gives the least power of two n with n h >= scale ln 2:
      // any scale above (n / 2) h / ln 2 gives the grid that passed.
      const double least = 0.5 * static_cast<double>(more.n) * s.in.grid.h / std::log(2.0);
      if (found)
        std::snprintf(rule, sizeof rule,
                      "it takes more than %.4g here (a narrower log-price range cuts the law's "
                      "mass by over 5%% of the price, estimated against twice the range)",
                      least);
      else
        std::snprintf(rule, sizeof rule,
                      "no scale this grid can hold resolves the law's mass within 5%% of the "
                      "price (estimated against twice the range)");
      return quorvel_refuse_param(kMethod, "Scale parameter", s.in.grid.scale, rule);
    }
    case SwingSize::Step:
      if (found)
        std::snprintf(rule, sizeof rule,
                      "it takes at most %.3g here (a coarser step moves the price by over 5%%, "
                      "estimated against half the step)",
                      more.in.grid.h);
      else
        std::snprintf(rule, sizeof rule,
                      "no step this grid can hold resolves the law within 5%% of the price "
                      "(estimated against half the step)");
      return quorvel_refuse_param(kMethod, "Space Discretization Step", s.in.grid.h, rule);
    case SwingSize::Steps:
      return quorvel_count_range_check(
          kMethod, "TimeStepNumber", s.in.grid.steps, found ? more.in.grid.steps : 2147483647LL,
          found ? 2147483647LL : 0LL,
          "(the rights are exercised at the steps: exercising between them, estimated against "
          "twice the steps, moves the price by over 5% below that count)");
  }
  return QUORVEL_OK;
}

}  // namespace

int swing(const WienerHopfInputs &inputs, int rights, double refraction, double *price,
          double *delta) {
  *price = *delta = 0.0;
  if (const int bad = wh_grid_check(inputs.grid.h, inputs.grid.scale)) return bad;
  if (const int off =
          wh_spot_reach(inputs.spot, inputs.strike, inputs.grid.scale, WhReachSide::Both))
    return off;
  const Sized s{inputs, wh_half_size(inputs.grid.scale * std::log(2.0), inputs.grid.h)};
  if (s.n > 0 && static_cast<double>(s.n) * inputs.grid.h > kMaxHalfRange) {
    // The grid holds at least 64 steps on each side: a step beyond
    // kMaxHalfRange / 64 spans too wide a range whatever the scale.
    char rule[200];
    if (s.n == 64) {
      std::snprintf(rule, sizeof rule,
                    "it takes at most %.4g (64 steps on each side of the strike span at most %g "
                    "in log-price)",
                    kMaxHalfRange / 64.0, kMaxHalfRange);
      return quorvel_refuse_param("Wiener-Hopf swing", "Space Discretization Step", inputs.grid.h,
                                  rule);
    }
    long most = s.n;
    while (most > 64 && static_cast<double>(most) * inputs.grid.h > kMaxHalfRange) most /= 2;
    std::snprintf(rule, sizeof rule,
                  "it takes at most %.4g at this step (the grid spans at most %g on each side of "
                  "the strike in log-price)",
                  static_cast<double>(most) * inputs.grid.h / std::log(2.0), kMaxHalfRange);
    return quorvel_refuse_param("Wiener-Hopf swing", "Scale parameter", inputs.grid.scale, rule);
  }
  if (const int err = swing_on_grid(inputs, rights, refraction, s.n, price, delta)) return err;
  // The grid's range, its step and the exercise dates each leave at most 5%
  // of the price: a size that does not is refused with one that does.
  if (rights < 1 || swing_work(inputs, rights, s.n) > kMaxCheckedWork) return 0;
  for (const SwingSize which : {SwingSize::Step, SwingSize::Steps, SwingSize::Range}) {
    if (const int err = size_check(s, rights, refraction, *price, which)) {
      *price = *delta = 0.0;
      return err;
    }
  }
  return 0;
}
