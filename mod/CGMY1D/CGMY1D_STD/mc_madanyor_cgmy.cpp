// European calls and puts by Monte Carlo on the CGMY law at maturity, drawn
// as a Brownian motion run on a subordinator clock whose jumps below eps are
// replaced by their mean. The put is simulated with its pathwise delta; the
// call follows by put-call parity with the same standard errors.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy/levy_simulators.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR = 1, CONFIDENCE = 2, EPSILON = 3, NPAR };
// 100000 paths put the standard error of the default put below 1% of its
// price (1.2% with 50000).
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
     quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
     quorvel_real_var("Eps (jumps smaller than eps are truncated)", QUORVEL_REALTYPE, 0.0001)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");
constexpr auto kEpsilon =
    quorvel_param<double>(kParams, EPSILON, "Eps (jumps smaller than eps are truncated)");

}  // namespace

int cgmy_mc_madan_yor(const Cgmy1dInputs &in, long N, int generator, double confidence, double eps,
                      CgmyMcResult *out) {
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T;
  if (const int refused = cgmy_mc_check(in, N, confidence); refused != 0) return refused;
  if (!(eps > 0.0 && eps < 1.0)) {
    Fprintf(0, "MC_Madan_Yor needs a truncation level eps strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  CGMYSimulator sim(m.C, m.G, m.M, m.Y, eps, generator);
  // A tiny eps makes the subordinator's large jumps so frequent that the
  // run would last for hours: refuse more than 2e10 candidate jumps.
  const double work = static_cast<double>(N) * (1.0 + sim.lambda * T);
  if (!(work <= 2e10)) {
    Fprintf(0, "MC_Madan_Yor: eps is too small (%.3g jumps to draw)\n", work);
    return COMPUTATION_FAILED;
  }
  if (const int init = kova_rand_init(generator, 1, N)) return init;
  return quorvel_guard([&] {
    const double omega = sim.gamma_mart();
    const double Nd = static_cast<double>(N);
    const double dfK = K * std::exp(-m.r * T);
    const double shift = omega * T - m.q * T;
    double sum = 0.0, sum2 = 0.0, dsum = 0.0, dsum2 = 0.0;
    for (long i = 0; i < N; i++) {
      const double X = sim.sim(T);
      if (!std::isfinite(X)) return static_cast<int>(COMPUTATION_FAILED);
      const double U = std::exp(X + shift);
      const double h = dfK - m.S * U;
      if (h > 0.0) {
        sum += h;
        sum2 += h * h;
        dsum -= U;
        dsum2 += std::exp(2.0 * X + 2.0 * shift);
      }
    }
    out->price = sum / Nd;
    out->delta = dsum / Nd;
    out->price_error = std::sqrt(std::fmax(sum2 / Nd - out->price * out->price, 0.0) / (Nd - 1.0));
    out->delta_error = std::sqrt(std::fmax(dsum2 / Nd - out->delta * out->delta, 0.0) / (Nd - 1.0));
    if (in.payoff->Compute == Call) {
      out->price += m.S * std::exp(-m.q * T) - dfK;
      out->delta += std::exp(-m.q * T);
    }
    cgmy_mc_interval(out, confidence);
    return quorvel_finite({out->price, out->delta, out->price_error, out->delta_error});
  });
}

int CALC_CGMY1D_STD_MC_MadanYor_CGMY(void *Opt, void *Mod, PricingMethod *met) {
  CgmyMcResult res{};
  const int status =
      cgmy_mc_madan_yor(cgmy1d_inputs(Opt, Mod), kNIterations(met->Par), kRandomGenerator(met->Par),
                        kConfidence(met->Par), kEpsilon(met->Par), &res);
  if (status != 0) return status;
  cgmy_mc_write(res, met);
  return 0;
}

PricingMethod CGMY1D_STD_MC_MadanYor_CGMY = quorvel_method(
    "MC_Madan_Yor", kParams, CALC_CGMY1D_STD_MC_MadanYor_CGMY, kCgmyMcResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
