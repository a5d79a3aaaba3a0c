// Fixed-strike Asian option on the continuous average, simulated without
// time discretisation: each sample draws the time average of the log-price
// exactly with an unbiased random weight for the arithmetic average, and the
// geometric-average option serves as a control variate with a fixed
// coefficient.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"

namespace {

// Prices one contract as a mean of payoffs on exp(Y), each multiplied by a weight W from
// UnbiaisedEstimator. The entry point runs its guards and parameter tests first, then starts the
// generator, and only then samples. It simulates either the put or the call, whichever the
// moneyness test picks, subtracts a fixed multiple of the geometric payoff inside each sample and
// adds the closed form back afterwards. Parity then converts the result when the contract is of
// the other type.
enum Param { GENERATOR = 0, ITERATIONS = 1, CONFIDENCE = 2 };

// The entries must stay in the order of Param, because the accessors below pair an index with a
// name.
constexpr QuorvelVarList params =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kGenerator = quorvel_param<int>(params, GENERATOR, "RandomGenerator");
constexpr auto kIterations = quorvel_param<long>(params, ITERATIONS, "N iterations");
constexpr auto kConfidence = quorvel_param<double>(params, CONFIDENCE, "Confidence Value");

// Number of independent products averaged into one weight. Averaging leaves the mean unchanged and
// damps the spread, while the cost grows with the number of points drawn.
constexpr int GROUPS = 5;

}  // namespace

// Needs sigma > 0 and tau > 0. A Poisson number of random times turns the exponential of a time
// integral into a finite product with the right mean, so no time grid enters. Y is normal with
// mean mu tau / 2 and variance sigma^2 tau / 3.
void UnbiaisedEstimator(int gen, double *Y, double *W, double r, double sigma, double tau, double q,
                        double K0, double M0) {
  const double mu = r - q - sigma * sigma / 2;
  *Y = sigma * std::sqrt(tau / 3) * kova_rand_normal(gen) + mu * tau / 2;
  long counts[GROUPS], n = 0;
  // The caller passes K0 = 1 / (2 tau), so each group expects half a point and the five together
  // 2.5. A negative count is taken as 0, which keeps n equal to the number of factors consumed
  // below.
  for (long &c : counts) {
    c = kova_rand_poisson(tau * K0, gen);
    if (c < 0) c = 0;
    n += c;
  }
  double A = 1;
  // With no points every product is empty and A stays 1. The test also protects the accesses at n
  // - 1.
  if (n > 0) {
    std::vector<double> t(n), B(n);
    std::vector<long> pi(n);
    for (long j = 0; j < n; j++) {
      const double U = kova_rand_uni(gen);
      // Squaring the uniform gives t the density 1 / (2 sqrt(tau t)), denser near 0: U = 0.5 lands
      // at tau / 4. The factor 2 sqrt(t) / sqrt(tau) in the product divides this density out, so
      // the two must change together.
      t[j] = tau * U * U;
      pi[j] = j;
    }
    // Insertion sort of the times, keeping the draw index of each position.
    for (long p = 1; p < n; p++) {
      const double tp = t[p];
      const long ip = pi[p];
      long k = p - 1;
      for (; k >= 0 && t[k] > tp; k--) {
        t[k + 1] = t[k];
        pi[k + 1] = pi[k];
      }
      t[k + 1] = tp;
      pi[k + 1] = ip;
    }
    // Brownian bridge in the clock c(t) = t^3/3, pinned at 0 at clock 0 and
    // at I at clock C, drawn backwards from the largest time.
    const double C = tau * tau * tau / 3, I = (*Y - mu * tau / 2) * tau / sigma;
    double c_next = t[n - 1] * t[n - 1] * t[n - 1] / 3;
    B[n - 1] = kova_rand_normal(gen) * std::sqrt((C - c_next) * c_next / C) + I * c_next / C;
    for (long p = n - 2; p >= 0; p--) {
      const double cp = t[p] * t[p] * t[p] / 3;
      B[p] =
          kova_rand_normal(gen) * std::sqrt((c_next - cp) * cp / c_next) + B[p + 1] * cp / c_next;
      c_next = cp;
    }
    double total = 0;
    long j = 0;
    for (long count : counts) {
      double P = 1;
      // j runs on across the groups, so each takes the next count entries. One index reads both t
      // and B, which keeps a time with its own bridge value, and pi being a permutation uses each
      // position once.
      for (long e = 0; e < count; e++, j++) {
        const double tj = t[pi[j]], Bj = B[pi[j]];
        // The average of the log-price over [0, tj] implied by the bridge; at tj = tau it would
        // equal Y.
        const double a = mu * tj / 2 + sigma * Bj / tj;
        double h, w;
        // The terms of the general h cancel down to 4 a^3 / 3 - sigma^2 tj a at leading order,
        // which rounding would swamp at tiny times. This branch uses that expansion with 2 sigma^2
        // tj already divided out, hence the different w.
        if (tj < 1e-7) {
          h = (2 * a * a / (3 * sigma * sigma * tj) - 0.5) * a;
          w = std::sqrt(tj);
        } else {
          h = (2 * mu - sigma * sigma) * tj + 2 * a * (a - 1 - mu * tj) +
              std::exp(-a) * tj * (sigma * sigma - 2 * mu) - std::exp(-2 * a) + 1;
          w = 2 * sigma * sigma * tj * std::sqrt(tj);
        }
        P *= 2 * (std::sqrt(tj) * M0 + h / w) / (std::sqrt(tau) * K0);
      }
      total += P;
    }
    A = total / GROUPS;
  }
  // The leading exponential offsets the Poisson rate K0 and the shift M0, and is 1 when they are
  // equal, as in the call below. The second exponent behaves as y^3 / (6 sigma^2 tau) near y = 0.
  const double y = *Y;
  *W = std::exp(tau * K0 - M0 * tau) *
       std::exp(((y / 2 - 1) * y + 1 - std::exp(-y)) / (sigma * sigma * tau)) * A;
}

int CALC_BS1D_PAD_MC_FixedAsian_Exact(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  const int gen = kGenerator(met->Par);
  const long N = kIterations(met->Par);
  const double cv = kConfidence(met->Par);
  if (const int r = pad_mc_refuse(N, 2, cv, -1); r != 0) return r;
  if (!(in.sigma > 0)) {
    Fprintf(0, "The volatility must be positive, untreated case\n");
    return COMPUTATION_FAILED;
  }
  const double z = pad_mc_z(cv);
  if (const int r = pad_mc_rand_init(gen, 1, N); r != 0) return r;
  return quorvel_guard([&]() -> int {
    const double tau = in.tau, b = in.b, r = in.r, q = in.q, sigma = in.sigma;
    const double s = eff.s_eff, k = eff.k_eff, one_minus_g = 1 - eff.g;
    // K0 sets the Poisson rate. Pg and Cg below are undiscounted, so disc is applied when they are
    // added back. They match the sampled Y only if b equals r - q, from which the sampler builds
    // its drift.
    const double K0 = 1 / (2 * tau), disc = std::exp(-r * tau), v = sigma * std::sqrt(tau / 3);
    const double d1 = (std::log(s / k) + (b + sigma * sigma / 6) * tau / 2) / v, d2 = d1 - v;
    const double eg = std::exp((b - sigma * sigma / 6) * tau / 2);
    const double Pg = k * cdf_nor(-d2) - s * eg * cdf_nor(-d1);
    const double Cg = s * eg * cdf_nor(d1) - k * cdf_nor(d2);
    // The put is simulated unless the call is deep in the money.
    const bool simulate_put = s <= k * std::exp(r * tau);
    const double coef = simulate_put ? 0.9 : 1.1;
    PadMcSums sums;
    for (long i = 0; i < N; i++) {
      double Y = 0, W = 0;
      UnbiaisedEstimator(gen, &Y, &W, r, sigma, tau, q, K0, K0);
      // The payoff times (W - coef) is the weighted payoff less coef times the geometric one. The
      // slope differentiates the payoff alone, since W does not depend on s.
      const double e = std::exp(Y);
      if (simulate_put)
        sums.add(std::fmax(k - s * e, 0.0) * (W - coef), k > s * e ? -(W - coef) * e : 0);
      else
        sums.add(std::fmax(s * e - k, 0.0) * (W - coef), s * e > k ? (W - coef) * e : 0);
    }
    const double n = static_cast<double>(N), m = sums.x / n, md = sums.y / n;
    const double err_price = std::sqrt(sums.var_x()) * disc / std::sqrt(n - 1);
    const double err_delta = one_minus_g * std::sqrt(sums.var_y()) * disc / std::sqrt(n - 1);
    // Parity of the arithmetic average: the discounted forward of the
    // average, F, or the discount factor when the carry is exactly 0.
    const bool zero_carry = b == 0;
    // The general form is 0/0 at zero carry. With s = k = 100, r = b = 0.05, q = 0 and tau = 1, F
    // is 0.9754 and fwd is 2.418.
    const double F = zero_carry ? disc : (std::exp(-q * tau) - disc) / (b * tau);
    const double fwd = zero_carry ? (s - k) * disc : s * F - k * disc;
    double price, delta;
    // The control's closed form and the parity terms are not random, so the errors computed above
    // hold for both contract types.
    if (simulate_put) {
      price = disc * m + coef * disc * Pg;
      delta = one_minus_g * disc * md - coef * one_minus_g * disc * eg * cdf_nor(-d1);
      if (in.fixed_call()) {
        price += fwd;
        delta += one_minus_g * F;
      }
    } else {
      price = disc * m + coef * disc * Cg;
      delta = one_minus_g * disc * md + coef * one_minus_g * disc * eg * cdf_nor(d1);
      if (!in.fixed_call()) {
        price -= fwd;
        delta -= one_minus_g * F;
      }
    }
    pad_mc_write(met, price, delta, err_price, err_delta, z);
    return 0;
  });
}

PricingMethod BS1D_PAD_MC_FixedAsian_Exact = quorvel_method(
    "MC_FixedAsian_ExactMethod", params, CALC_BS1D_PAD_MC_FixedAsian_Exact, quorvel_mc_results,
    quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok, quorvel_method_init<params>);
