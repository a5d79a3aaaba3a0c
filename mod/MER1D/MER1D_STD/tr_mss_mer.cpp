// European and American calls and puts on a recombining multinomial tree: in
// each step the log-price makes a binomial diffusion move of one lattice
// step and a jump to one of 2n + 1 lattice offsets, whose probabilities are
// the Merton jump law's mass over the lattice cells.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_func.h"
#include "kova/kova_normal.h"
#include "kova/kova_quadrature.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

namespace {

enum Param { TIME_STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");

// Largest step count: the lattice holds 2 n^2 + 1 values and the induction
// costs about 2 n^4 operations.
constexpr int kMaxSteps = 2000;
// e^709 is the largest double; the rest leaves room for the spot, the
// drift of the lattice and the payoff.
constexpr double kMaxLogReach = 600.0;

constexpr char kHelp[] = "tr_mss_merton";

// The jump law the integrands read.
struct JumpLaw {
  double lambda, m, delta;
};

// Levy density of the jumps.
double levy_density(double x, void *params) {
  const JumpLaw *j = static_cast<const JumpLaw *>(params);
  const double z = (x - j->m) / j->delta;
  return j->lambda / (j->delta * std::sqrt(2.0 * M_PI)) * std::exp(-0.5 * z * z);
}

// The density times exp(x) - 1: its integral is lambda times the mean
// relative jump.
double compensator_density(double x, void *params) {
  return levy_density(x, params) * std::expm1(x);
}

// Jump intensity over [a, b]: the law's mass there times lambda (a jump of
// exactly m when delta is 0).
double jump_mass(const JumpLaw &j, double a, double b) {
  if (!(j.delta > 0.0)) return (a <= j.m && j.m < b) ? j.lambda : 0.0;
  return j.lambda * (cdf_nor((b - j.m) / j.delta) - cdf_nor((a - j.m) / j.delta));
}

int price(const Mer1dInputs &in, bool american, int n, double *p_out, double *d_out) {
  if (n < 2 || n > kMaxSteps || !(in.sigma > 0.0) || !(in.T > 0.0) || !(in.S > 0.0) ||
      !(in.v >= 0.0) || !(in.lambda >= 0.0)) {
    Fprintf(2,
            "The tree needs a positive volatility, spot and time to maturity and 2 to %d "
            "steps\n",
            kMaxSteps);
    return UNTREATED_CASE;
  }
  const JumpLaw law{in.lambda, in.m, std::sqrt(in.v)};
  const double w = in.sigma * in.sigma / 2.0 + in.lambda * (std::exp(in.m + in.v / 2.0) - 1.0);
  // Check of the compensator by quadrature (a warning: the drift below is
  // set from the lattice itself).
  if (law.delta > 0.0 && law.lambda > 0.0) {
    KovaFunc f{compensator_density, const_cast<JumpLaw *>(&law)};
    double sum = in.sigma * in.sigma / 2.0;
    const double bounds[5] = {-100.0, -1.0, 0.0, 1.0, 100.0};
    for (int b = 0; b < 4; b++) {
      double res = 0.0, err = 0.0;
      int neval = 0;
      kova_integration_GK(&f, bounds[b], bounds[b + 1], 1e-7, 1.0, &res, &err, &neval);
      sum += res;
    }
    if (!(std::fabs(sum - w) < 0.001))
      std::fprintf(stderr, "Stability Condition is not satisfied!\n");
  }
  const double dt = in.T / n, dx = in.sigma * std::sqrt(dt);
  const double p = (std::exp(in.r * dt) - std::exp(-dx)) / (std::exp(dx) - std::exp(-dx));
  const double q = 1.0 - p;
  const int W = 2 * n + 1;
  std::vector<double> PJ(W), P(W), x(W);
  double others = 0.0;
  for (int i = 0; i < W; i++) {
    x[i] = (i - n) * dx;
    if (i == n) continue;
    PJ[i] = dt * jump_mass(law, x[i] - dx / 2.0, x[i] + dx / 2.0);
    others += PJ[i];
  }
  PJ[n] = 1.0 - others;
  P[0] = P[W - 1] = 0.0;
  double sum = 0.0;
  for (int j = 1; j < W - 1; j++) {
    if (j == n) continue;
    P[j] = p * PJ[j - 1] + q * PJ[j + 1];
    sum += P[j];
  }
  P[n] = 1.0 - sum;
  for (int j = 0; j < W; j++)
    if (!(P[j] >= 0.0) || !(p >= 0.0 && p <= 1.0)) {
      Fprintf(2, "Negative transition probability: raise the number of time steps\n");
      return NEGATIVE_PROBABILITY;
    }
  // Drift per step that makes the lattice risk-neutral: the expected growth
  // of the spot over one step is exp((r - d) dt), jumps included.
  double growth = 0.0;
  for (int j = 0; j < W; j++) growth += P[j] * std::exp(x[j]);
  const double gamma = (in.r - in.d) * dt - std::log(growth);
  const double disc = std::exp(-in.r * dt);
  for (int j = 0; j < W; j++) P[j] *= disc;
  const long long nodes = 2LL * n * n + 1;
  quorvel_reserve(quorvel_bytes(2 * nodes, sizeof(double)));
  std::vector<double> S(nodes), V(nodes);
  NumFunc_1 *payoff = in.payoff;
  for (long long i = 0; i < nodes; i++) {
    S[i] = in.S * std::exp(n * gamma + static_cast<double>(i - static_cast<long long>(n) * n) * dx);
    V[i] = payoff->Compute(payoff->Par, S[i]);
  }
  double delta = 0.0;
  for (int k = 1; k <= n; k++) {
    const long long level = 2LL * n * (n - k) + 1;
    const double shift = std::exp(-k * gamma);
    for (long long j = 0; j < level; j++) {
      double v = 0.0;
      const double *Vj = V.data() + j;
      for (int l = 0; l < W; l++) v += P[l] * Vj[l];
      if (american) {
        const double e = payoff->Compute(payoff->Par, S[k * static_cast<long long>(n) + j] * shift);
        if (e >= v) v = e;
      }
      V[j] = v;
    }
    if (k == n - 1) delta = (V[n + 1] - V[n - 1]) / (2.0 * in.S * dx);
  }
  *p_out = V[0];
  *d_out = delta;
  if (std::isfinite(V[0]) && std::isfinite(delta)) return 0;
  // Every step may move by up to n nodes, so the lattice spans log-prices
  // within n^2 dx of the spot; past e^709 its prices overflow.
  const double reach = static_cast<double>(n) * n * dx;
  if (reach > kMaxLogReach)
    Fprintf(0,
            "TR_MSS_MER: the lattice of %d steps reaches log-prices %g from the spot (steps^2 "
            "times the volatility times sqrt(maturity/steps)), where prices overflow (at most "
            "%g); lower TimeStepNumber to %d or less, or the volatility or the maturity\n",
            n, reach, kMaxLogReach,
            static_cast<int>(std::pow(kMaxLogReach / (in.sigma * std::sqrt(in.T)), 2.0 / 3.0)));
  else
    Fprintf(0, "TR_MSS_MER: the lattice's price is not finite at these inputs\n");
  return COMPUTATION_FAILED;
}

// The fewest steps whose lattice resolves the law: the binomial move needs 3
// (2 leave an at-the-money call 7% off even without jumps), and the jump
// offsets, which reach n lattice steps, sigma sqrt(n T), from the node, must
// hold all but a hundredth of the jumps expected over the maturity (the law's
// mass beyond the reach is lost to the central branch: at 8 steps the
// defaults' call is 5% low, at 16 steps with Lambda 1 8%).
long long least_steps(const Mer1dInputs &in) {
  constexpr double kLostJumps = 0.01;
  double least = 3.0;
  const double expected = in.lambda * in.T;
  if (expected > kLostJumps && in.sigma > 0.0 && in.T > 0.0) {
    const double z = kova_inv_cdfnor(1.0 - 0.5 * kLostJumps / expected);
    const double reach = std::fabs(in.m) + z * std::sqrt(std::max(in.v, 0.0));
    least = std::max(least, std::ceil(std::pow(reach / (in.sigma * std::sqrt(in.T)), 2.0)));
  }
  return least < 1e15 ? static_cast<long long>(least) : 1000000000000000LL;
}

}  // namespace

int CALC_MER1D_STD_TR_MSS_MER(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  const bool american = kStdExercise(Opt) != 0;
  if (in.sigma > 0.0 && in.T > 0.0 && std::isfinite(in.lambda) && std::isfinite(in.v))
    if (int err = quorvel_count_range_check(
            met->Name, kTimeSteps.name, kTimeSteps(met->Par), least_steps(in), kMaxSteps,
            "(the jumps' lattice offsets, sigma sqrt(steps T) at most, reach all but a "
            "hundredth of the jumps expected over the maturity, and 3 at least)"))
      return err;
  return quorvel_guard([&] {
    return price(in, american, kTimeSteps(met->Par), &kResPrice(met->Res), &kResDelta(met->Res));
  });
}

PricingMethod MER1D_STD_TR_MSS_MER = quorvel_method(
    "TR_MSS_MER", kParams, CALC_MER1D_STD_TR_MSS_MER, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init_help<kParams, kHelp>);
