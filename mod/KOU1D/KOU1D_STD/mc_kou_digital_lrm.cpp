// European cash-or-nothing digital calls by Monte Carlo between the sorted
// jump times, with the delta from a saddlepoint approximation of the density
// of the log-return at the strike.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/var.h"
#include "kova/kova_func.h"
#include "kova/kova_rand.h"
#include "kova/kova_roots.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

namespace {

// Simulates how often the spot ends above the strike for the price and its confidence half-width,
// and gets the delta from an analytic density, since the derivative of a step payoff is zero on
// almost every path. Kou_Mc_Digital_saddlepoint runs the paths, then calls kou_saddlepoint_density
// at log(K/S) with the same drift mu. That function solves kou_saddlepoint_equation for the
// saddlepoint and expands the density around it. CALC_KOU1D_STD_MC_Kou_Digital_LRM passes pointers
// into the result record, so values land there directly.
enum Param { RANDOM_GENERATOR = 0, N_ITERATIONS = 1, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");

enum Result { PRICE = 0, PRICE_ERROR = 1, DELTA = 2 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Price Error"), quorvel_result("Delta")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultPriceError = quorvel_param<double>(kResults, PRICE_ERROR, "Price Error");
constexpr auto kResultDelta = quorvel_param<double>(kResults, DELTA, "Delta");

constexpr char kHelp[] = "MC_Kou_Digital_lrm";

}  // namespace

// Gives the root finder K'(s) - y and its slope K''(s), K being the cumulant function of the
// log-return over T. Between the poles at -eta2 and eta1 the slope is positive when sigma is not
// 0, so at most one root exists there. The slots of P must match the params array filled in
// kou_saddlepoint_density.
void kou_saddlepoint_equation(double s, double *f, double *df, void *params) {
  const double *P = static_cast<const double *>(params);
  const double T = P[0], sigma = P[1], mu = P[2], lambda = P[3], eta1 = P[4], eta2 = P[5], p = P[6],
               y = P[7], q = 1.0 - p;
  *f =
      T * (mu + sigma * sigma * s +
           lambda * (p * eta1 / ((eta1 - s) * (eta1 - s)) - q * eta2 / ((eta2 + s) * (eta2 + s)))) -
      y;
  *df = T * (sigma * sigma +
             2.0 * lambda * (q * eta2 / std::pow(eta2 + s, 3) + p * eta1 / std::pow(eta1 - s, 3)));
}

int kou_saddlepoint_density(double y, double T, double mu, const Kou1dModelInputs &m,
                            double *density) {
  const double sigma = m.sigma, lambda = m.lambda, eta1 = m.eta1, eta2 = m.eta2, p = m.p;
  double params[8] = {T, sigma, mu, lambda, eta1, eta2, p, y};
  KovaFuncDeriv F{kou_saddlepoint_equation, params};
  double s = 0.0;
  // The bracket stays 0.1 inside both poles, where the cumulant terms blow up; a level y whose
  // root lies closer to a pole than that ends in the failure below.
  if (kova_root_newton_bisection(&F, 0.1 - eta2, eta1 - 0.1, 1e-6, 1000, &s) != 0) {
    Fprintf(0, "MC_Kou_Digital_LRM: no saddlepoint found for the strike\n");
    return COMPUTATION_FAILED;
  }
  const double q = 1.0 - p;
  const double Kc = T * (lambda * (q * eta2 / (eta2 + s) + p * eta1 / (eta1 - s) - 1.0) +
                         sigma * sigma * s * s / 2.0 + mu * s);
  const double Kc2 =
      T * (2.0 * lambda * (q * eta2 / std::pow(eta2 + s, 3) + p * eta1 / std::pow(eta1 - s, 3)) +
           sigma * sigma);
  // k3 and k4 are the third and fourth cumulants at s, scaled by powers of the variance Kc2, and
  // feed the correction factor. Without jumps (lambda = 0) both vanish, and the result is exactly
  // the normal density of mean mu T and variance sigma^2 T.
  const double k3 = 6.0 * T * lambda *
                    (p * eta1 / std::pow(eta1 - s, 4) - q * eta2 / std::pow(eta2 + s, 4)) /
                    std::pow(Kc2, 1.5);
  const double k4 = 24.0 * T * lambda *
                    (p * eta1 / std::pow(eta1 - s, 5) + q * eta2 / std::pow(eta2 + s, 5)) /
                    (Kc2 * Kc2);
  *density =
      (1.0 + k4 / 8.0 - 5.0 * k3 * k3 / 24.0) * std::exp(Kc - s * y) / std::sqrt(2.0 * M_PI * Kc2);
  return quorvel_finite({*density});
}

int Kou_Mc_Digital_saddlepoint(NumFunc_1 *payoff, int generator, long N, const Kou1dModelInputs &m,
                               double T, double *price, double *price_error, double *delta) {
  const double S = m.S, r = m.r, d = m.d, sigma = m.sigma, lambda = m.lambda;
  const double eta1 = m.eta1, eta2 = m.eta2, p = m.p;
  if (N < 2 || !(S > 0.0)) {
    Fprintf(0, "MC_Kou_Digital_LRM needs at least 2 paths and a positive spot\n");
    return UNTREATED_CASE;
  }
  if (const int err = kou1d_mc_work_check("MC_Kou_Digital_LRM", N, 1.0 + lambda * T)) return err;
  if (const int init = kova_rand_init(generator, 1, 1)) return init;
  const double K = kStdPayoffStrike(payoff->Par);
  const double A = kStdPayoffRebate(payoff->Par);
  const double q = 1.0 - p;
  const double zeta = q * eta2 / (1.0 + eta2) + p * eta1 / (eta1 - 1.0) - 1.0;
  const double mu = -sigma * sigma / 2.0 + (r - d) - lambda * zeta;
  return quorvel_guard([&] {
    std::vector<double> times;
    double sum = 0.0;
    for (long i = 0; i < N; i++) {
      const long J = kova_rand_poisson(lambda * T, generator);
      if (J < 0) return kou1d_jump_count_failed("MC_Kou_Digital_LRM", lambda, T);
      // Storage for the jump times of this path, grown to the drawn count.
      if (static_cast<std::size_t>(J) > times.size()) {
        quorvel_reserve(quorvel_bytes(J, sizeof(double)));
        times.resize(J);
      }
      double jumps = 0.0;
      for (long j = 0; j < J; j++) {
        times[j] = kova_rand_uni_ab(0.0, T, generator);
        const double U = kova_rand_uni(generator);
        // The first branch is the upward jump, taken with probability p. Sizes are independent of
        // the times, so they can be summed before the times are sorted.
        jumps += U >= 1.0 - p ? -std::log(1.0 - (U - 1.0 + p) / p) / eta1
                              : std::log(U / (1.0 - p)) / eta2;
      }
      // The vector never shrinks, so entries past J are left over from earlier paths and must stay
      // out of the sort. Ascending order keeps each dt below from going negative under the square
      // root.
      std::sort(times.begin(), times.begin() + J);
      // The continuous part over the J + 1 intervals between the jump times.
      double X = jumps, prev = 0.0;
      // The extra pass j = J closes the path at T, and with no jumps it is the only one. For T = 1
      // and times 0.2 and 0.7 the intervals are 0.2, 0.5 and 0.3.
      for (long j = 0; j <= J; j++) {
        const double t = j < J ? times[j] : T;
        const double dt = t - prev;
        X += mu * dt + std::sqrt(dt) * sigma * kova_rand_normal(generator);
        prev = t;
      }
      // A path ending exactly at the strike pays nothing.
      if (S * std::exp(X) > K) sum += 1.0;
    }
    const double Nd = static_cast<double>(N), df = A * std::exp(-r * T);
    const double P0 = sum / Nd;
    // A 0/1 payoff equals its square, so one sum serves for both moments. With 40 hits in 100
    // paths the variance is (40 - 16)/99 = 0.242, s is 0.492 and the half-width 0.096 times df.
    const double s = std::sqrt(std::fmax((sum - sum * sum / Nd) / (Nd - 1.0), 0.0));
    *price = df * P0;
    *price_error = df * 1.96 * s / std::sqrt(Nd);
    double density = 0.0;
    // Raising S lowers the level log(K/S) at rate 1/S, so the hit probability grows by density/S.
    // On an error here the price and its half-width are already stored, and only the status tells
    // that the delta is not.
    if (const int err = kou_saddlepoint_density(std::log(K / S), T, mu, m, &density)) return err;
    *delta = df * density / S;
    return quorvel_finite({*price, *price_error, *delta});
  });
}

int CALC_KOU1D_STD_MC_Kou_Digital_LRM(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  return Kou_Mc_Digital_saddlepoint(in.payoff, kRandomGenerator(met->Par), kNIterations(met->Par),
                                    kou1d_model_inputs(Mod), in.T, &kResultPrice(met->Res),
                                    &kResultPriceError(met->Res), &kResultDelta(met->Res));
}

// The compute function does not look at which payoff it got and reads a cash amount from it, so
// the list is limited to the digital.
static constexpr QuorvelAccepts KOU1D_STD_MC_Kou_Digital_LRM_accepts =
    quorvel_accepts({"DigitEuro"});

PricingMethod KOU1D_STD_MC_Kou_Digital_LRM =
    quorvel_method("MC_Kou_Digital_LRM", kParams, CALC_KOU1D_STD_MC_Kou_Digital_LRM, kResults,
                   quorvel_chk_accepts<KOU1D_STD_MC_Kou_Digital_LRM_accepts>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
