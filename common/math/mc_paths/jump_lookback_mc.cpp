// Monte Carlo lookback pricer of the jump-diffusions (see the header).
#include "common/math/mc_paths/jump_lookback_mc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

// Continuity correction of a discretely observed Brownian extremum.
constexpr double kBroadieGlasserman = 0.5826;

double npdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

}  // namespace

double jump_lookback_gbm_extremum(double S, double level, double g, double r, double sigma,
                                  double tau, bool maximum) {
  const double sq = sigma * std::sqrt(tau);
  const double kappa = 2 * g / (sigma * sigma);
  const double Dr = std::exp(-r * tau);
  if (maximum) {
    const double y = std::log(S / level);
    const double b1 = (y + (g + sigma * sigma / 2) * tau) / sq;
    const double b3 = (y - (g - sigma * sigma / 2) * tau) / sq;
    // (e^(g tau) Phi(b1) - (S/M)^(-kappa) Phi(b3))/kappa, with its limit as
    // g goes to 0 (both terms then cancel).
    double ratio;
    if (std::fabs(kappa) > 1e-7)
      ratio = (std::exp(g * tau) * cdf_nor(b1) - std::exp(-kappa * y) * cdf_nor(b3)) / kappa;
    else
      ratio = sigma * sigma / 2 * (tau * cdf_nor(b1) + 2 * npdf(b1) * std::sqrt(tau) / sigma) +
              y * cdf_nor(b1);
    return S * std::exp((g - r) * tau) * cdf_nor(b1) + Dr * level * (1 - cdf_nor(b1 - sq)) +
           S * Dr * ratio;
  }
  const double y = std::log(level / S);
  const double a1 = (y - (g + sigma * sigma / 2) * tau) / sq;
  const double a2 = (y + (g - sigma * sigma / 2) * tau) / sq;
  double ratio;
  if (std::fabs(kappa) > 1e-7)
    ratio = (std::exp(g * tau) * cdf_nor(a1) - std::exp(kappa * y) * cdf_nor(a2)) / kappa;
  else
    ratio = sigma * sigma / 2 * (tau * cdf_nor(a1) - 2 * npdf(a1) * std::sqrt(tau) / sigma) -
            y * cdf_nor(a1);
  return S * std::exp((g - r) * tau) * cdf_nor(a1) + Dr * level * (1 - cdf_nor(a1 + sq)) +
         S * Dr * ratio;
}

namespace {

// The sums over the paths of the shifted extremum H, its two controls (V1
// the diffusion's own extremum, V2 the discounted terminal price) and the
// indicator B of the level beating the extremum.
struct LookbackSums {
  double sH = 0, sV1 = 0, sV2 = 0, sB = 0, sHH = 0, sV1V1 = 0, sV2V2 = 0, sBB = 0;
  double sHV1 = 0, sHV2 = 0, sV1V2 = 0;

  void add(double H, double V1, double V2, double B) {
    sH += H;
    sV1 += V1;
    sV2 += V2;
    sB += B;
    sHH += H * H;
    sV1V1 += V1 * V1;
    sV2V2 += V2 * V2;
    sBB += B * B;
    sHV1 += H * V1;
    sHV2 += H * V2;
    sV1V2 += V1 * V2;
  }
};

// The run's constants: the diffusion's drift, the continuity correction c,
// the discount factors, the level shifted by the correction, and the
// per-path work arrays.
struct LookbackPaths {
  const JumpLookbackMcInputs &in;
  bool maximum;
  long N;
  double dt, mu, sqdt, Dr, shifted;
  std::vector<double> X, W, Z, times, sizes;

  double ext(double a, double b) const { return maximum ? std::max(a, b) : std::min(a, b); }

  // One path of the jump-diffusion X and of its diffusion W, adding its
  // terms to the sums.
  void path(LookbackSums &sums) {
    const double tau = in.tau, S = in.S;
    const long J = kova_rand_poisson(in.lambda * tau, in.generator);
    // The N normals of the diffusion in one block draw (the same sequence
    // as N single draws).
    kova_rand_normal_fill(Z.data(), N, in.generator);
    W[0] = 0;
    for (long i = 1; i <= N; i++) W[i] = W[i - 1] + sqdt * Z[i - 1] + mu * dt;
    // Storage sized by this path's own number of jumps.
    times.resize(J);
    sizes.resize(J);
    for (long k = 0; k < J; k++) {
      times[k] = kova_rand_uni_ab(0.0, tau, in.generator);
      sizes[k] = in.draw_jump(in.generator);
    }
    // The times in increasing order; the sizes keep their draw order,
    // which does not change their joint law.
    std::sort(times.begin(), times.end());
    X[0] = 0;
    long next = 0;
    for (long i = 1; i <= N; i++) {
      const double ti = (i == N) ? tau : i * dt;
      double jumps = 0;
      while (next < J && times[next] <= ti) jumps += sizes[next++];
      X[i] = X[i - 1] + (W[i] - W[i - 1]) + jumps;
    }
    const auto [minX, maxX] = std::minmax_element(X.begin(), X.end());
    const auto [minW, maxW] = std::minmax_element(W.begin(), W.end());
    const double extX = maximum ? *maxX : *minX, otherX = maximum ? *minX : *maxX;
    const double extW = maximum ? *maxW : *minW, otherW = maximum ? *minW : *maxW;
    const double first = S * std::exp(extX), second = S * std::exp(X[N] - otherX);
    const double H = Dr * (ext(shifted, first) + ext(shifted, second)) / 2;
    const double V1 =
        Dr * (ext(shifted, S * std::exp(extW)) + ext(shifted, S * std::exp(W[N] - otherW))) / 2;
    const double V2 = Dr * S * std::exp(X[N]);
    const double i1 = maximum ? (shifted > first) : (shifted < first);
    const double i2 = maximum ? (shifted > second) : (shifted < second);
    const double B = (i1 + i2) / 2;
    sums.add(H, V1, V2, B);
  }
};

// The option of the input's kind from the controlled mean Ehat of the
// extremum (F undoes the continuity correction) and the mean mB of the
// indicator, its delta by the indicator.
void lookback_result(const JumpLookbackMcInputs &in, double level, double F, double Ehat, double mB,
                     double Dr, double Dd, double *price, double *delta) {
  const double S = in.S, K = in.strike;
  switch (in.kind) {
    case JUMP_LOOKBACK_FIXED_CALL:
      *price = F * Ehat - Dr * K;
      *delta = (*price + Dr * K - Dr * level * mB) / S;
      break;
    case JUMP_LOOKBACK_FIXED_PUT:
      *price = Dr * K - F * Ehat;
      *delta = (*price - Dr * K + Dr * level * mB) / S;
      break;
    case JUMP_LOOKBACK_FLOATING_CALL:
      *price = S * Dd - F * Ehat;
      *delta = (*price + Dr * level * mB) / S;
      break;
    default:
      *price = F * Ehat - S * Dd;
      *delta = (*price - Dr * level * mB) / S;
      break;
  }
}

}  // namespace

int jump_lookback_mc(const JumpLookbackMcInputs &in, JumpLookbackMcResult *out) {
  const long N = in.steps, P = in.paths;
  if (N < 1 || P < 2) {
    Fprintf(0, "The lookback simulation needs at least 1 step and 2 paths\n");
    return UNTREATED_CASE;
  }
  if (!(in.sigma > 0) || !(in.tau > 0)) {
    Fprintf(0, "The lookback simulation needs a positive volatility and time to maturity\n");
    return UNTREATED_CASE;
  }
  const bool maximum = in.kind == JUMP_LOOKBACK_FIXED_CALL || in.kind == JUMP_LOOKBACK_FLOATING_PUT;
  const double S = in.S;
  double level = in.running;
  if (in.kind == JUMP_LOOKBACK_FIXED_CALL) level = std::max(in.running, in.strike);
  if (in.kind == JUMP_LOOKBACK_FIXED_PUT) level = std::min(in.running, in.strike);
  if (maximum ? !(level >= S) : !(level <= S)) {
    Fprintf(0, maximum ? "The level of the maximum lies below the spot\n"
                       : "The level of the minimum lies above the spot\n");
    return UNTREATED_CASE;
  }
  // Each path takes its N steps and draws its jumps, lambda tau of them on
  // average: past the Monte Carlo budget the run is refused (a maturity of
  // a million years ran for hours).
  if (const double per_path = static_cast<double>(N) + in.lambda * in.tau + 1.0;
      static_cast<double>(P) * per_path > QUORVEL_MC_MAX_WORK) {
    Fprintf(0,
            "The lookback simulation: %ld paths of %ld steps and %.3g jumps each would take over "
            "a minute; fewer paths or steps, or a shorter time to maturity\n",
            P, N, in.lambda * in.tau);
    return COMPUTATION_FAILED;
  }
  if (kova_rand_init(in.generator, 1, P) != 0) {
    Fprintf(0, "Unknown random generator %d\n", in.generator);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&]() {
    quorvel_reserve(quorvel_bytes(3 * (N + 1), sizeof(double)));
    const double tau = in.tau, sigma = in.sigma;
    const double dt = tau / N;
    const double g = in.r - in.d - in.lambda * (in.mean_exp_jump - 1);
    const double mu = g - sigma * sigma / 2;
    const double c = kBroadieGlasserman * sigma * std::sqrt(dt);
    const double Dr = std::exp(-in.r * tau), Dd = std::exp(-in.d * tau);
    const double shifted = maximum ? level * std::exp(-c) : level * std::exp(c);
    const double control = jump_lookback_gbm_extremum(S, level, g, in.r, sigma, tau, maximum) *
                           (maximum ? std::exp(-c) : std::exp(c));

    LookbackPaths lp{in,
                     maximum,
                     N,
                     dt,
                     mu,
                     sigma * std::sqrt(dt),
                     Dr,
                     shifted,
                     std::vector<double>(N + 1),
                     std::vector<double>(N + 1),
                     std::vector<double>(N),
                     {},
                     {}};
    LookbackSums sums;
    for (long path = 0; path < P; path++) lp.path(sums);
    const double n = static_cast<double>(P);
    const double mH = sums.sH / n, mV1 = sums.sV1 / n, mV2 = sums.sV2 / n, mB = sums.sB / n;
    auto cov = [n](double sxy, double mx, double my) { return (sxy - n * mx * my) / (n - 1); };
    const double vH = cov(sums.sHH, mH, mH), v11 = cov(sums.sV1V1, mV1, mV1),
                 v22 = cov(sums.sV2V2, mV2, mV2);
    const double v12 = cov(sums.sV1V2, mV1, mV2), cH1 = cov(sums.sHV1, mH, mV1),
                 cH2 = cov(sums.sHV2, mH, mV2);
    const double vB = cov(sums.sBB, mB, mB);
    // Control coefficients: the 2 x 2 system Cov(V) beta = Cov(V, H); a
    // singular system (a degenerate sample) keeps the plain estimator.
    const double det = v11 * v22 - v12 * v12;
    double beta1 = 0, beta2 = 0;
    if (std::fabs(det) > 1e-14 * std::fabs(v11 * v22) && det != 0) {
      beta1 = (v22 * cH1 - v12 * cH2) / det;
      beta2 = (v11 * cH2 - v12 * cH1) / det;
    }
    const double Ehat = mH - beta1 * (mV1 - control) - beta2 * (mV2 - S * Dd);
    const double residual = std::max(0.0, vH - beta1 * cH1 - beta2 * cH2);
    const double F = maximum ? std::exp(c) : std::exp(-c);
    lookback_result(in, level, F, Ehat, mB, Dr, Dd, &out->price, &out->delta);
    out->price_error = 1.96 * F * std::sqrt(residual / n);
    out->delta_error =
        (1.96 * Dr * level * std::sqrt(std::max(0.0, vB) / n) + out->price_error) / S;
    return quorvel_finite({out->price, out->delta, out->price_error, out->delta_error});
  });
}
