// Asian options of every kind, European or American, by a forward shooting
// grid: a binomial spot lattice carrying, at each node, the option value on
// an exponential grid of running averages, interpolated linearly between
// grid values after each move.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum FsgParam { FSG_STEPS = 0, FSG_INVERSE_RHO = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 50),
                  quorvel_int_var("Inverse of Rho", QUORVEL_ATLEASTTWOTYPE, 2)});
constexpr auto kFsgSteps = quorvel_param<int>(kParams, FSG_STEPS, "StepNumber");
constexpr auto kFsgInverseRho = quorvel_param<int>(kParams, FSG_INVERSE_RHO, "Inverse of Rho");

// One time level: rows i = -N..N of the spot, each with the average indices
// k = -N m..N m.
struct Level {
  long N, m;
  std::vector<double> v;
  Level(long steps, long mult)
      : N(steps), m(mult), v(static_cast<size_t>(2 * steps + 1) * (2 * steps * mult + 1), 0.0) {}
  double &operator()(long i, long k) {
    return v[static_cast<size_t>((i + N) * (2 * N * m + 1) + (k + N * m))];
  }
};

int fsg(const Bs1dPadInputs &in, long N, long rho_inv, double *price, double *delta) {
  const long m = static_cast<long>(std::floor(std::sqrt(static_cast<double>(N)))) * rho_inv;
  quorvel_reserve(quorvel_size_product({2, 2 * N + 1, 2 * N * m + 1, sizeof(double)}));
  const double dt = in.tau / N, u = std::exp(in.sigma * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(in.b * dt) - d) / (u - d), disc = std::exp(-in.r * dt);
  if (!(p > 0 && p < 1)) return NEGATIVE_PROBABILITY;
  const double T0 = in.starting_date(), f = (in.t - T0) / (in.T - T0);
  const double J = f * in.running(), S = in.S, scale = (1 - f) * S;
  const double h = in.sigma * std::sqrt(dt) / m, eh1 = std::expm1(h);
  const auto pay = [&](double spot, double avg) {
    return in.payoff->Compute(in.payoff->Par, spot, J + avg);
  };
  // Value at the average x (relative to S) on level next, spot row i: linear
  // in x between the two grid values around it (the index kept on the level's
  // grid against rounding at its ends).
  const auto interpolate = [&](Level &next, long level, long i, double x) {
    long c = static_cast<long>(std::floor(std::log(x) / h));
    if (c < -level * m) c = -level * m;
    if (c > level * m - 1) c = level * m - 1;
    const double w = (x * std::exp(-c * h) - 1) / eh1;
    return w * next(i, c + 1) + (1 - w) * next(i, c);
  };

  Level cur(N, m), next(N, m);
  for (long i = -N; i <= N; i++) {
    const double Si = S * std::pow(u, static_cast<double>(i));
    for (long k = -N * m; k <= N * m; k++) next(i, k) = pay(Si, scale * std::exp(k * h));
  }
  for (long n = N - 1; n >= 1; n--) {
    for (long i = -n; i <= n; i++) {
      const double ratio = std::pow(u, static_cast<double>(i));  // S_i / S
      const double Si = S * ratio;
      for (long k = -n * m; k <= n * m; k++) {
        const double xk = std::exp(k * h);
        const double x_up = ((n + 1) * xk + u * ratio) / (n + 2);
        const double x_dn = ((n + 1) * xk + ratio / u) / (n + 2);
        const double Vu = interpolate(next, n + 1, i + 1, x_up);
        const double Vd = interpolate(next, n + 1, i - 1, x_dn);
        double V = disc * (p * Vu + (1 - p) * Vd);
        if (in.american != 0) {
          const double exercise = pay(Si, scale * xk);
          if (!(V > exercise)) V = exercise;
        }
        cur(i, k) = V;
      }
    }
    std::swap(cur.v, next.v);
  }
  const double Vu = interpolate(next, 1, 1, (1 + u) / 2);
  const double Vd = interpolate(next, 1, -1, (1 + d) / 2);
  double V = disc * (p * Vu + (1 - p) * Vd);
  if (in.american != 0) {
    const double exercise = pay(S, scale);
    if (!(V > exercise)) V = exercise;
  }
  const double Z = in.floating_call() || in.floating_put() ? S : scale;
  *price = V;
  *delta = (Vu - Vd) / (Z * (u - d));
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_TR_Asian_FSG(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  if (bs1d_pad_window_started(in) != 0) return COMPUTATION_FAILED;  // reason printed by the callee
  const long N = kFsgSteps(met->Par), rho = kFsgInverseRho(met->Par);
  if (N < 2 || rho < 2) {
    Fprintf(0, "StepNumber and Inverse of Rho must be at least 2, untreated case\n");
    return COMPUTATION_FAILED;
  }
  double price = 0, delta = 0;
  const int status = quorvel_guard([&] { return fsg(in, N, rho, &price, &delta); });
  if (status != 0) return status;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts BS1D_PAD_TR_Asian_FSG_accepts = quorvel_accepts(
    {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianCallFloatingEuro", "AsianPutFloatingEuro",
     "AsianCallFixedAmer", "AsianPutFixedAmer", "AsianCallFloatingAmer", "AsianPutFloatingAmer"});

PricingMethod BS1D_PAD_TR_Asian_FSG = quorvel_method(
    "TR_Asian_FSG", kParams, CALC_BS1D_PAD_TR_Asian_FSG, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_PAD_TR_Asian_FSG_accepts>, CHK_tree, quorvel_method_init<kParams>);
