// European calls and puts by Monte Carlo on the CGMY law at maturity: the
// log-return is the sum of two one-sided stable variables (index Y, the
// positive one for the up jumps, the negative one for the down jumps) and
// the tempering exp(-M x) on the right and exp(-G |x|) on the left enters
// as a likelihood weight. The put is simulated with its pathwise delta; the
// call follows by put-call parity with the same standard errors.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy/levy_simulators.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR = 1, CONFIDENCE = 2, NPAR };
// 200000 paths, a tenth of a second, put the standard error of the default
// put below 1% of its price (1.6% with 50000).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 200000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");

}  // namespace

int cgmy_mc_tankov_poirot(const Cgmy1dInputs &in, long N, int generator, double confidence,
                          CgmyMcResult *out) {
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T;
  const double C = m.C, G = m.G, M = m.M, Y = m.Y;
  // Gamma(-Y) has a pole at Y = 1 and the stable laws change form there.
  if (Y == 1.0) return ALPHA_Y_EQUAL_TO_ONE;
  if (const int refused = cgmy_mc_check(in, N, confidence); refused != 0) return refused;
  if (const int init = kova_rand_init(generator, 1, N)) return init;
  return quorvel_guard([&] {
    const double gamma_mY = kova_tgamma(2.0 - Y) / (Y * (Y - 1.0));
    const double A_plus =
        -C * gamma_mY * std::pow(M, Y) * (std::pow(1.0 - 1.0 / M, Y) - 1.0 + Y / M);
    const double A_minus =
        -C * gamma_mY * std::pow(G, Y) * (std::pow(1.0 + 1.0 / G, Y) - 1.0 - Y / G);
    const double scale = std::pow(-T * C * gamma_mY * std::cos(M_PI * Y / 2.0), 1.0 / Y);
    const double g2 = kova_tgamma(2.0 - Y);
    const double mu_plus = T * A_plus - std::pow(M, Y - 1.0) * T * C * g2 / (1.0 - Y);
    const double mu_minus = T * A_minus + std::pow(G, Y - 1.0) * T * C * g2 / (1.0 - Y);
    StableRnd up(static_cast<float>(Y), static_cast<float>(scale), 1.0f,
                 static_cast<float>(mu_plus), generator);
    StableRnd down(static_cast<float>(Y), static_cast<float>(scale), -1.0f,
                   static_cast<float>(mu_minus), generator);
    const double Lambda =
        T * (-C * g2 / Y * (std::pow(M, Y) + std::pow(G, Y)) + G * A_minus - M * A_plus);
    const double Nd = static_cast<double>(N);
    const double dfK = K * std::exp(-m.r * T);
    double price = 0.0, price2 = 0.0, delta = 0.0, delta2 = 0.0;
    for (long i = 0; i < N; i++) {
      const double s_up = up.next();
      const double s_down = down.next();
      const double L = s_up + s_down;
      const double w = std::exp(G * s_down - M * s_up - Lambda);
      const double e = std::exp(L - m.q * T);
      const double h = (dfK - m.S * e) * w;
      if (h > 0.0) {
        price += h / Nd;
        price2 += h * h / Nd;
        delta -= e * w / Nd;
        delta2 += std::exp(2.0 * L - 2.0 * m.q * T) * w * w / Nd;
      }
    }
    out->price = price;
    out->delta = delta;
    out->price_error = std::sqrt(std::fmax(price2 - price * price, 0.0) / (Nd - 1.0));
    out->delta_error = std::sqrt(std::fmax(delta2 - delta * delta, 0.0) / (Nd - 1.0));
    if (in.payoff->Compute != Put) {
      out->price += m.S * std::exp(-m.q * T) - dfK;
      out->delta += std::exp(-m.q * T);
    }
    cgmy_mc_interval(out, confidence);
    return quorvel_finite({out->price, out->delta, out->price_error, out->delta_error});
  });
}

int CALC_CGMY1D_STD_MC_TankovPoirot_CGMY(void *Opt, void *Mod, PricingMethod *met) {
  CgmyMcResult res{};
  const int status = cgmy_mc_tankov_poirot(cgmy1d_inputs(Opt, Mod), kNIterations(met->Par),
                                           kRandomGenerator(met->Par), kConfidence(met->Par), &res);
  if (status != 0) return status;
  cgmy_mc_write(res, met);
  return 0;
}

PricingMethod CGMY1D_STD_MC_TankovPoirot_CGMY = quorvel_method(
    "MC_TankovPoirot_CGMY", kParams, CALC_CGMY1D_STD_MC_TankovPoirot_CGMY, kCgmyMcResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
