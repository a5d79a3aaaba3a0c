// European call or put by a two-level Euler Monte Carlo under a constant
// Gaussian drift learned by a Robbins-Monro algorithm: a coarse level of
// sqrt(n) steps and a fine-minus-coarse correction on n steps.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// Learns a constant drift (th1, th2) on undrifted paths, then simulates two levels under that
// drift and adds their means to get price and delta. CALC_HES1D_STD_MC_TwoLevel_ImportanceSampling
// validates the inputs and calls MCTwoLevelImportanceSampling, which takes its sizes from
// hes1d_twolevel_plan, moves each path with Euler and collects each level in a Level. One
// generator stream, started once, feeds the learning, level 1 and level 2 in that order, so an
// added or removed draw changes what follows. The drift must be final before level 1, since both
// levels' weights depend on it.
enum { TL_STEPS = 0, TL_GENERATOR = 1, TL_CONFIDENCE = 2 };
// These also index the out array of MCTwoLevelImportanceSampling, which is filled by position, so
// a new order here needs the same order there.
enum {
  TL_PRICE = 0,
  TL_DELTA = 1,
  TL_INF_PRICE = 2,
  TL_SUP_PRICE = 3,
  TL_INF_DELTA = 4,
  TL_SUP_DELTA = 5
};

constexpr long kLearning = 100000;
constexpr int kLearningSteps = 100;

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_steps(400), quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  hes1d_mc_confidence()});
constexpr auto kTlSteps = quorvel_param<long>(kParams, TL_STEPS, "TimeStepNumber");
constexpr auto kTlGenerator = quorvel_param<int>(kParams, TL_GENERATOR, "RandomGenerator");
constexpr auto kTlConfidence = quorvel_param<double>(kParams, TL_CONFIDENCE, "Confidence Value");
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Inf Price"),
     quorvel_result("Sup Price"), quorvel_result("Inf Delta"), quorvel_result("Sup Delta")});
constexpr auto kTlPrice = quorvel_param<double>(kResults, TL_PRICE, "Price");
constexpr auto kTlDelta = quorvel_param<double>(kResults, TL_DELTA, "Delta");
constexpr auto kTlInfPrice = quorvel_param<double>(kResults, TL_INF_PRICE, "Inf Price");
constexpr auto kTlSupPrice = quorvel_param<double>(kResults, TL_SUP_PRICE, "Sup Price");
constexpr auto kTlInfDelta = quorvel_param<double>(kResults, TL_INF_DELTA, "Inf Delta");
constexpr auto kTlSupDelta = quorvel_param<double>(kResults, TL_SUP_DELTA, "Sup Delta");

// Euler step with reflection on Brownian increments dW1 (asset) and dW2
// (independent part of the variance).
struct Euler {
  double mu, kappa, theta, sigma, rho, rho_bar;
  void operator()(double &S, double &V, double h, double dW1, double dW2) const {
    // Taken before S and V change, so both updates use the variance at the start of the step.
    const double sv = std::sqrt(V);
    S *= 1.0 + mu * h + sv * dW1;
    // The absolute value keeps V non-negative, which the square root of the next step relies on.
    V = std::fabs(V + kappa * (theta - V) * h + sigma * sv * (rho * dW1 + rho_bar * dW2));
  }
};

// Running sums of one level, as the estimator accumulates them.
struct Level {
  // The planned number of samples, used as divisor from the first call: mean and dmean are
  // averages only after exactly M calls. With M = 2 and samples 1 and 3, mean goes from 0.5 to 2.
  long M;
  double mean = 0, q = 0, dmean = 0, dq = 0;
  void add(double P, double Z) {
    mean += P / M;
    q += (P - mean) * (P - mean) / M;
    dmean += Z / M;
    dq += (Z - dmean) * (Z - dmean) / M;
  }
};

}  // namespace

// Rounds sqrt(n) down to m and derives the sample counts m^4 and m^3 from it. n = 400 gives m =
// 20, 160000 coarse paths and 8000 pairs; n = 399 gives m = 19, so the fine level then has 361
// steps, not 399.
void hes1d_twolevel_plan(long n, int *m, long *M1, long *M2) {
  const int r = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  *m = r;
  *M1 = static_cast<long>(r) * r * r * r;
  *M2 = static_cast<long>(r) * r * r;
}

int CALC_HES1D_STD_MC_TwoLevel_ImportanceSampling(void *Opt, void *Mod, PricingMethod *met) {
  if (int err = quorvel_confidence_check(met)) return err;
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const long n = kTlSteps(met->Par);
  const int gen = kTlGenerator(met->Par);
  // The interval half-widths divide by m^2 - 1.
  if (n < 4 || n > HES1D_MC_MAX_STEPS) {
    Fprintf(0, "\"TimeStepNumber\" must be between 4 and %ld\n", HES1D_MC_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  // No sample count is a parameter here, so the guard gets a fixed 2; the real counts follow from
  // n.
  if (int err = hes1d_mc_guard(in, 2, gen, false)) return err;
  // Each path consumes a run of consecutive normals that must behave as independent draws, which
  // successive points of a quasi-random sequence do not.
  if (kova_rand_or_quasi(gen) != 0) {
    Fprintf(0, "MC_TwoLevel_ImportanceSampling needs a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  double out[6];
  const int status = quorvel_guard([&]() {
    return MCTwoLevelImportanceSampling(in.payoff, n, gen, hes1d_mc_model(in),
                                        kTlConfidence(met->Par), kLearning, out);
  });
  // A failed run returns here and leaves the method's results unwritten.
  if (status != 0) return status;
  kTlPrice(met->Res) = out[TL_PRICE];
  kTlDelta(met->Res) = out[TL_DELTA];
  kTlInfPrice(met->Res) = out[TL_INF_PRICE];
  kTlSupPrice(met->Res) = out[TL_SUP_PRICE];
  kTlInfDelta(met->Res) = out[TL_INF_DELTA];
  kTlSupDelta(met->Res) = out[TL_SUP_DELTA];
  return 0;
}

// Callers must pass n of at least 4: from 1 to 3, m is 1 and the divisor m^2 - 1 is zero. With
// learning = 0 the drift stays zero, each weight is 1 and the result is a plain two-level
// estimate.
int MCTwoLevelImportanceSampling(NumFunc_1 *payoff, long n, int gen, const Hes1dMcModel &m_,
                                 double alpha, long learning, double out[6]) {
  int m;
  long M1, M2;
  hes1d_twolevel_plan(n, &m, &M1, &M2);
  const double z = hes1d_mc_z(alpha);
  kova_rand_init(gen, kLearningSteps, 200);
  const bool call = payoff->Compute == Call;
  const double K = kStdPayoffStrike(payoff->Par), T = m_.T, D = std::exp(-m_.r * T);
  const Euler step{m_.r - m_.q, m_.kappa, m_.theta,
                   m_.sigma,    m_.rho,   std::sqrt(1.0 - m_.rho * m_.rho)};
  // Whatever is not Call is treated as a put on the strike read from the payoff's parameters.
  const auto pay = [&](double S) { return call ? std::fmax(S - K, 0.0) : std::fmax(K - S, 0.0); };
  const auto in_money = [&](double S) { return call ? S > K : S < K; };

  // Learning of the drift.
  double th1 = 0.0, th2 = 0.0, R = 100.0;
  // The learning grid has its own step count, independent of m. The drift is per unit of time, so
  // it carries over to the other step sizes.
  const double hl = T / kLearningSteps, shl = std::sqrt(hl);
  for (int i = 0; i < learning; i++) {
    const double g1 = kova_rand_normal(gen), g2 = kova_rand_normal(gen);
    // Dropping these two calls would shift the rest of the stream and change the learned drift and
    // the results for the same generator state.
    kova_rand_normal(gen);  // drawn and not used
    kova_rand_normal(gen);
    double S = m_.S0, V = m_.V0, s1 = 0.0, s2 = 0.0;
    for (int j = 0; j < kLearningSteps; j++) {
      const double G1 = kova_rand_normal(gen), G2 = kova_rand_normal(gen);
      s1 += G1;
      s2 += G2;
      step(S, V, hl, shl * G1, shl * G2);
    }
    const double W1 = shl * s1, W2 = shl * s2;
    const double p = pay(S), e = in_money(S) ? -1.0 : 1.0, u = std::sqrt(V / 2.0);
    const double Q = e * ((-m_.sigma * m_.rho * u * shl * g1 - m_.sigma * step.rho_bar * u * g2) /
                              (2.0 * std::sqrt(V)) -
                          S * u * g1 * std::sqrt(V));
    const double F = p * p + Q * Q;
    // These paths move without the drift, so the squared term enters with a plus sign, unlike in
    // the weights of the two levels.
    const double w = std::exp((th1 * th1 + th2 * th2) * T / 2.0 - (th1 * W1 + th2 * W2));
    const double c1 = th1 - F * w / (i + 1.0) * (th1 - W1);
    const double c2 = th2 - F * w / (i + 1.0) * (th2 - W2);
    // The first update from zero drift is F * W1: F = 400 and W1 = 0.5 give 200, beyond R = 100,
    // so the drift returns to zero and R becomes 101. The finiteness tests are needed because a
    // NaN, as from V = 0 in Q, fails the comparison with R.
    if (std::sqrt(c1 * c1 + c2 * c2) >= R || !std::isfinite(c1) || !std::isfinite(c2)) {
      th1 = th2 = 0.0;
      R += 1.0;
    } else {
      th1 = c1;
      th2 = c2;
    }
  }
  // Half the squared length of the drift times T; the name does not refer to th2 alone.
  const double th2T = (th1 * th1 + th2 * th2) * T / 2.0;
  // Euler multiplies S by factors free of S0, so the derivative of S to the initial spot is S /
  // S0. A call ending at 120 from 100 with D * w = 0.95 contributes 1.14, and a path ending
  // exactly at the strike contributes 0.
  const auto delta_sample = [&](double S, double w) {
    if (!in_money(S)) return 0.0;
    const double Z = S / m_.S0 * D * w;
    return call ? Z : -Z;
  };

  // Level 1: m coarse steps.
  Level L1{M1};
  const double hc = T / m, shc = std::sqrt(hc);
  for (long k = 0; k < M1; k++) {
    double S = m_.S0, V = m_.V0, W1 = 0.0, W2 = 0.0;
    for (int j = 0; j < m; j++) {
      const double d1 = shc * kova_rand_normal(gen), d2 = shc * kova_rand_normal(gen);
      W1 += d1;
      W2 += d2;
      step(S, V, hc, d1 + th1 * hc, d2 + th2 * hc);
    }
    // W1 and W2 sum the increments without the drift, hence the minus sign before th2T; summing
    // the shifted increments would need a plus.
    const double w = std::exp(-(th1 * W1 + th2 * W2) - th2T);
    L1.add(pay(S) * D * w, delta_sample(S, w));
  }

  // Level 2: the fine path of m^2 steps against the coarse path on the same
  // Brownian path.
  Level L2{M2};
  const int nf = m * m;
  const double hf = T / nf, shf = std::sqrt(hf);
  std::vector<double> dW1(nf), dW2(nf);
  for (long k = 0; k < M2; k++) {
    // The increments are stored because the coarse path below has to reuse them.
    for (int j = 0; j < nf; j++) {
      dW1[j] = shf * kova_rand_normal(gen);
      dW2[j] = shf * kova_rand_normal(gen);
    }
    double Sf = m_.S0, Vf = m_.V0, W1 = 0.0, W2 = 0.0;
    for (int j = 0; j < nf; j++) {
      step(Sf, Vf, hf, dW1[j] + th1 * hf, dW2[j] + th2 * hf);
      W1 += dW1[j];
      W2 += dW2[j];
    }
    double Sc = m_.S0, Vc = m_.V0;
    for (int j = 0; j < m; j++) {
      double c1 = 0.0, c2 = 0.0;
      // Each coarse increment is the sum of m fine ones, so it has variance m * hf = hc, as in
      // level 1. The coarse term therefore cancels level 1 in expectation, leaving the value on
      // m^2 steps.
      for (int l = j * m; l < (j + 1) * m; l++) {
        c1 += dW1[l];
        c2 += dW2[l];
      }
      step(Sc, Vc, hc, c1 + th1 * hc, c2 + th2 * hc);
    }
    // One weight serves both paths, since they share the same total increments and the same total
    // drift over T.
    const double w = std::exp(-(th1 * W1 + th2 * W2) - th2T);
    L2.add((pay(Sf) - pay(Sc)) * D * w, delta_sample(Sf, w) - delta_sample(Sc, w));
  }

  const double price = L1.mean + L2.mean, delta = L1.dmean + L2.dmean;
  // Both levels share the divisor: 399 for n = 400, and 3 for the smallest accepted n.
  const double hw = z * (std::sqrt(L2.q) + std::sqrt(L1.q)) / (m * m - 1.0);
  // The delta interval uses the same confidence level as the price's.
  const double hwd = z * (std::sqrt(L2.dq) + std::sqrt(L1.dq)) / (m * m - 1.0);
  const double v[] = {price, delta, price - hw, price + hw, delta - hwd, delta + hwd};
  // The six values are stored before the finiteness test, so a direct caller must check the return
  // code before using them.
  for (int i = 0; i < 6; i++) out[i] = v[i];
  if (quorvel_finite({price, delta}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

PricingMethod HES1D_STD_MC_TwoLevel_ImportanceSampling = quorvel_method(
    "MC_TwoLevel_ImportanceSampling", kParams, CALC_HES1D_STD_MC_TwoLevel_ImportanceSampling,
    kResults, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
