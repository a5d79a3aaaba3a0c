// European calls and puts on a uniform log-price grid, the jump part of the
// generator taken as a pseudo-differential operator: each one-sided part
// (lambda I - D)^alpha is the exponential of alpha times the logarithm of a
// one-sided difference operator. The put is computed; the call follows by
// parity.
//
// Both one-sided operators are power series in the grid shift (upper or
// lower triangular Toeplitz matrices), and so are their exponentials: the
// series are summed exactly (the shift is nilpotent on the grid) in O(N^2)
// operations. The upwind difference of the drift is a series of the same
// kind and joins the operator of its side, so that one step's propagator,
// discounted, is exact in time: the product of the two exponentials, which
// is the exponential of their sum on an unbounded grid (the two shifts
// commute) and differs from it only through moves that leave the grid. An
// implicit Euler step of the drift (half before and half after the jumps)
// is first order in time with an error of order mu^2 dt, several per cent
// at 80 steps when the compensating drift is large.
#include <climits>
#include <cmath>
#include <vector>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

enum Param { TIME_STEPS = 0, SPACE_POINTS = 1, SPACE_SCALE = 2, NPAR };
// The one-sided differences are first order in the spacing: 6400 points on
// [-2, 2] keep the price within 1 % also on skewed jumps (800 left it 2 %
// high at the model's defaults and 10 % on skewed jumps). The steps only
// keep the drift of one step well inside the grid.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Time Steps", QUORVEL_POSINTTYPE, 20),
                  quorvel_int_var("Number of Space Points", QUORVEL_POSINTTYPE, 6400),
                  quorvel_int_var("Space Scale parameter", QUORVEL_POSINTTYPE, 2)});
static_assert(kParams.n == NPAR);
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "Number of Time Steps");
constexpr auto kSpacePoints = quorvel_param<int>(kParams, SPACE_POINTS, "Number of Space Points");
constexpr auto kSpaceScale = quorvel_param<int>(kParams, SPACE_SCALE, "Space Scale parameter");

// Largest grid accepted: two series of N' terms, and N'^2 operations a
// step.
constexpr int kMaxPoints = 20000;

// Coefficients a_k (k = 0..N-1) of c ((lambda + (I - S)/h)^alpha -
// lambda^alpha), S the shift of one grid step. With rho = 1/(1 + lambda h),
// lambda + (I - S)/h = (1/h + lambda)(I - rho S), whose power alpha is the
// exponential of alpha times its logarithm ln(1/h + lambda) - sum_(k >= 1)
// rho^k S^k/k, that is the binomial series (1/h + lambda)^alpha
// sum_k (-1)^k binom(alpha, k) rho^k S^k.
std::vector<double> one_sided(int N, double h, double lambda, double alpha, double c) {
  std::vector<double> a(N, 0.0);
  const double rho = 1.0 / (1.0 + lambda * h), scale = 1.0 / h + lambda;
  double g = std::pow(scale, alpha);
  a[0] = c * (g - std::pow(lambda, alpha));
  for (int k = 1; k < N; k++) {
    g *= (k - 1 - alpha) / k * rho;
    a[k] = c * g;
  }
  return a;
}

// Coefficients of exp(sum_k a_k S^k) in powers of S (S nilpotent on the
// grid: the first N powers are the whole series), by scaling and squaring:
// the series of the exponential of a/2^s (F_0 = e^(a_0/2^s), k F_k =
// sum_(j = 1..k) j a_j F_(k - j)/2^s), whose terms stay moderate once the
// scaled coefficients sum to at most 1/2, then s squarings (products of
// series truncated to N terms).
std::vector<double> series_exp(const std::vector<double> &a) {
  const int N = static_cast<int>(a.size());
  double norm = 0.0;
  for (double x : a) norm += std::fabs(x);
  int squarings = 0;
  double scale = 1.0;
  while (norm * scale > 0.5 && squarings < 200) {
    scale /= 2.0;
    squarings++;
  }
  std::vector<double> F(N, 0.0), G(N);
  F[0] = 1.0;
  for (int k = 1; k < N; k++) {
    double s = 0.0;
    for (int j = 1; j <= k; j++) s += j * a[j] * F[k - j];
    F[k] = scale * s / k;
  }
  const double e0 = std::exp(scale * a[0]);
  for (double &f : F) f *= e0;
  for (int q = 0; q < squarings; q++) {
    for (int k = 0; k < N; k++) {
      double s = 0.0;
      for (int j = 0; j <= k; j++) s += F[j] * F[k - j];
      G[k] = s;
    }
    F.swap(G);
  }
  return F;
}

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_AP_ITKIN(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  const Ts1dModelInputs &m = in.m;
  // The one-sided difference keeps the jump operator dissipative for
  // indices below 1 only: from 1 on, its value at the highest grid
  // frequency has the wrong sign and the propagator grows without bound
  // (and leaving that side's jumps out would price a different model).
  if (!(m.alpha_plus < 1.0) || !(m.alpha_minus < 1.0)) {
    Fprintf(2, "AP_ITKIN: AlphaPlus and AlphaMinus must be below 1\n");
    return COMPUTATION_FAILED;
  }
  const int Nt = kTimeSteps(met->Par);
  const int Nin = kSpacePoints(met->Par);
  const int L = kSpaceScale(met->Par);
  if (Nt < 1 || Nin < 2 || L < 1) {
    Fprintf(2, "AP_ITKIN: step and point numbers must be positive (at least 2 points)\n");
    return COMPUTATION_FAILED;
  }
  if (Nin > kMaxPoints) {
    Fprintf(2, "AP_ITKIN: at most %d space points\n", kMaxPoints);
    return COMPUTATION_FAILED;
  }
  const double T = in.T, r = m.r, S0 = m.S, K = in.K();
  const Ts1dExponent e = ts1d_exponent(m);
  const double mu = e.drift(m.r, m.d);
  // The log-price range [-L, L] reaches 2.5 deviations of the law beyond its
  // mean and the strike's log-moneyness (2.4 deviations missed 6.6% of the
  // one-year call), and the first-order scheme's step is at most 1/25 of the
  // deviation (its error is about h/deviation of the price: 12% at 64
  // points). The mean is the drift plus the jumps' mean psi'(0).
  const double dev = std::sqrt(e.variance() * T);
  const double jump_mean =
      -e.g_plus * e.alpha_plus * std::pow(e.lambda_plus, e.alpha_plus - 1.0) +
      e.g_minus * e.alpha_minus * std::pow(e.lambda_minus, e.alpha_minus - 1.0);
  const double reach = 2.5 * dev + std::fabs((mu + jump_mean) * T) + std::fabs(std::log(K / S0));
  if (const int err = quorvel_count_range_check(
          "AP_ITKIN", "Space Scale parameter", L,
          std::max(1LL, static_cast<long long>(std::ceil(reach))), INT_MAX,
          "(the log-price range must reach 2.5 deviations of the law beyond its mean and the "
          "strike)"))
    return err;
  if (const int err = quorvel_grid_count_check(
          "AP_ITKIN", "Number of Space Points", Nin,
          std::max(2LL, quorvel_grid_min_intervals(2.0 * L, dev, 25.0)), kMaxPoints, 25.0,
          "the log-return's deviation", dev))
    return err;
  const int N = Nin + (Nin % 2);  // an even number of points
  if (const int err = quorvel_check_budget(quorvel_bytes(8LL * N, sizeof(double)))) return err;
  // Each time step applies the two triangular propagators: N^2 updates.
  if (const int err = quorvel_grid_steps_check("AP_ITKIN", "Number of Time Steps", Nt, 1,
                                               static_cast<double>(N) * N))
    return err;
  const double dt = T / Nt;
  const double h = 2.0 * L / N;
  double &price = kResPrice(met->Res);
  return quorvel_guard([&]() -> int {
    // The drift as the upwind difference mu (S - I)/h (mu > 0, upper) or
    // |mu| (S' - I)/h (mu <= 0, S' the downward shift, lower), joined to the
    // jump operator of its side so that the exponential carries it exactly
    // in time.
    std::vector<double> ap = one_sided(N, h, m.lambda_plus, m.alpha_plus, e.g_plus * dt);
    std::vector<double> am = one_sided(N, h, m.lambda_minus, m.alpha_minus, e.g_minus * dt);
    std::vector<double> &drift_side = mu > 0.0 ? ap : am;
    const double a = std::fabs(mu) * dt / h;
    drift_side[0] -= a;
    if (N > 1) drift_side[1] += a;
    // exp(A+) on the superdiagonals (upward moves look at higher
    // log-prices), exp(A-) on the subdiagonals.
    const std::vector<double> Ep = series_exp(ap), Em = series_exp(am);
    if (const int err = quorvel_finite({Ep[0], Ep[N - 1], Em[0], Em[N - 1]})) return err;
    const double disc = std::exp(-r * dt);
    std::vector<double> v(N), w(N);
    for (int j = 0; j < N; j++) v[j] = std::fmax(0.0, K - S0 * std::exp(-L + j * h));
    for (int n = 0; n < Nt; n++) {
      for (int i = 0; i < N; i++) {
        double s = 0.0;
        for (int k = 0; k <= i; k++) s += Em[k] * v[i - k];
        w[i] = s;
      }
      for (int i = 0; i < N; i++) {
        double s = 0.0;
        for (int k = 0; i + k < N; k++) s += Ep[k] * w[i + k];
        v[i] = disc * s;
      }
    }
    const double put = v[N / 2];
    price = in.is_call() ? put + S0 * std::exp(-m.d * T) - K * std::exp(-r * T) : put;
    return quorvel_finite({price});
  });
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_ITKIN = quorvel_method(
    "AP_ITKIN", kParams, CALC_TEMPEREDSTABLE1D_STD_AP_ITKIN,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    jump_method_init_once<kParams>);
