// Lookback options, European or American, by an explicit finite-difference
// scheme in the log-spot and the log-extremum, with the zero-slope condition
// in the extremum on the diagonal where the spot equals it.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum LookbackFdParam { LBFD_SPACE_STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 200)});
constexpr auto kLbfdSpaceSteps = quorvel_param<int>(kParams, LBFD_SPACE_STEPS, "SpaceStepNumber");

// Half-width of the log domain in standard deviations.
constexpr double kWidth = 4.0147348170157295;
// Log-price steps per standard deviation sigma sqrt(T): 6 price within
// 2.5% at volatilities 0.1 to 0.4 and maturities 0.25 to 3, 4 leave 5% to
// 8% off.
constexpr double kPerScale = 6;
// The explicit steps (about n^2 / 64 for n nodes a side, n^2 / 2 cells
// each) within about half a minute: n^4 / 128 at most 4e9 (the default 200
// takes 1.3e7 in 0.03 s).
constexpr double kMaxCellSteps = 4e9;

// A square table of (n + 1) x (n + 1) values, row j the spot index and
// column i the extremum index.
struct Table {
  int n;
  std::vector<double> v;
  explicit Table(int size) : n(size), v(static_cast<size_t>(size + 1) * (size + 1), 0.0) {}
  double &operator()(int j, int i) { return v[static_cast<size_t>(j) * (n + 1) + i]; }
};

int explicit_lookback(const Bs1dPadInputs &in, int n, double *price, double *delta) {
  quorvel_reserve(quorvel_bytes(3LL * (n + 1) * (n + 1), sizeof(double)));
  const bool maximum = in.kind == BS1D_PAD_MAXIMUM;
  const double E = in.running(), tau = in.tau, sigma = in.sigma, r = in.r;
  const double mu = in.b - sigma * sigma / 2;
  const double L = std::fabs(tau * mu) + kWidth * sigma * std::sqrt(tau);
  const double h = 2 * L / n, x0 = std::log(in.S) - L;
  double a = sigma * sigma / 2;
  if (std::fabs(mu) * h > sigma * sigma / 2) a = sigma * sigma / 2 + std::fabs(mu) * h / 2;
  const double k = h * h / (r * h * h + 2 * a);
  const double steps_real = std::floor(tau / k);
  const long steps = steps_real > 0 ? static_cast<long>(steps_real) : 0;
  const double p_up = (mu / (2 * h) + a / (h * h)) * k;
  const double p_mid = 1 - (r + 2 * a / (h * h)) * k;
  const double p_down = (a / (h * h) - mu / (2 * h)) * k;

  Table V(n), W(n), P(n);
  for (int i = 1; i <= n; i++) {
    const double x = std::exp(x0 + i * h);
    const double e = maximum ? std::fmax(x, E) : std::fmin(x, E);
    for (int j = 1; j < n; j++) {
      V(j, i) = in.payoff->Compute(in.payoff->Par, std::exp(x0 + j * h), e);
      P(j, i) = V(j, i);
    }
  }
  const auto update = [&](int j, int i) {
    double v = p_up * W(j + 1, i) + p_mid * W(j, i) + p_down * W(j - 1, i);
    if (in.american != 0 && P(j, i) > v) v = P(j, i);
    V(j, i) = v;
  };
  for (long s = 0; s < steps; s++) {
    W.v = V.v;
    if (maximum) {
      for (int i = n - 1; i >= 2; i--)
        for (int j = 1; j < i; j++) update(j, i);
      V(n - 1, n - 1) = V(n - 1, n);
      for (int i = n - 2; i >= 1; i--) V(i, i) = (4 * V(i, i + 1) - V(i, i + 2)) / 3;
    } else {
      for (int i = 1; i <= n - 2; i++)
        for (int j = i + 1; j <= n - 1; j++) update(j, i);
      V(1, 1) = V(1, 0);
      for (int j = n - 1; j >= 2; j--) V(j, j) = (4 * V(j, j - 1) - V(j, j - 2)) / 3;
    }
  }
  const int c = n / 2;
  *price = V(c, c);
  *delta = (V(c + 1, c + 1) - V(c - 1, c - 1)) / (2 * in.S * h);
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_FD_ExplicitLookback(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  int n = kLbfdSpaceSteps(met->Par);
  const double scale = in.sigma * std::sqrt(in.tau);
  const double width = 2 * (std::fabs(in.tau * (in.b - in.sigma * in.sigma / 2)) + kWidth * scale);
  if (int e = quorvel_grid_count_check(
          "FD_Explicit_Lookback", "SpaceStepNumber", n,
          quorvel_grid_min_intervals(width, scale, kPerScale, 2),
          static_cast<long long>(std::sqrt(std::sqrt(128 * kMaxCellSteps))), kPerScale,
          "the law's sigma sqrt(T)", scale))
    return e;
  // The spot is the middle node: an odd count takes the next even one.
  n += n % 2;
  double price = 0, delta = 0;
  const int status = quorvel_guard([&] { return explicit_lookback(in, n, &price, &delta); });
  if (status != 0) return status;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts BS1D_PAD_FD_ExplicitLookback_accepts =
    quorvel_accepts({"LookBackPutFloatingEuro", "LookBackPutFloatingAmer", "LookBackPutFixedEuro",
                     "LookBackPutFixedAmer", "LookBackCallFloatingEuro", "LookBackCallFloatingAmer",
                     "LookBackCallFixedEuro", "LookBackCallFixedAmer"});

PricingMethod BS1D_PAD_FD_ExplicitLookback =
    quorvel_method("FD_Explicit_Lookback", kParams, CALC_BS1D_PAD_FD_ExplicitLookback,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_FD_ExplicitLookback_accepts>,
                   CHK_tree, quorvel_method_init<kParams>);
