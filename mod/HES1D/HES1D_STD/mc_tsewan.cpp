// European call or put by one exact step of the variance over the whole
// horizon (Tse and Wan): the time integral of the variance is drawn from an
// inverse Gaussian law whose mean and variance match its conditional
// moments, tabulated on a grid of the geometric mean of the endpoints.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bessel.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// Draws each path in one jump: the terminal variance, then its time integral, then the terminal
// spot, with no time steps. CALC_HES1D_STD_MC_TseWan checks the inputs, runs MCTseWan and copies
// the price, error and bounds to the result list. MCTseWan first tabulates moments that depend on
// the endpoints of the variance only through their product, then gives hes1d_mc_run a lambda that
// returns one spot per call. The tables are built once per run and only read while sampling, so
// they must be filled before the run starts.
enum { TW_ITERATIONS = 0, TW_GENERATOR = 1, TW_CONFIDENCE = 2 };
enum { TW_PRICE = 0, TW_ERROR_PRICE = 1, TW_INF_PRICE = 2, TW_SUP_PRICE = 3 };

constexpr int kGridLast = 1 << 17;  // grid points 0 .. 2^17
constexpr double kGridStart = 1e-4;

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(120000), hes1d_mc_generator(), hes1d_mc_confidence()});
constexpr auto kTwIterations = quorvel_param<long>(kParams, TW_ITERATIONS, "N iterations");
constexpr auto kTwGenerator = quorvel_param<int>(kParams, TW_GENERATOR, "RandomGenerator");
constexpr auto kTwConfidence = quorvel_param<double>(kParams, TW_CONFIDENCE, "Confidence Value");
// The entries must stay in the order of TW_PRICE to TW_SUP_PRICE, because the accessors below
// select them by index.
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultTwPrice = quorvel_param<double>(kResults, TW_PRICE, "Price");
constexpr auto kResultTwErrorPrice = quorvel_param<double>(kResults, TW_ERROR_PRICE, "Error Price");
constexpr auto kResultTwInfPrice = quorvel_param<double>(kResults, TW_INF_PRICE, "Inf Price");
constexpr auto kResultTwSupPrice = quorvel_param<double>(kResults, TW_SUP_PRICE, "Sup Price");

constexpr char kHelp[] = "mc_tsewan";

}  // namespace

int MCTseWan(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m, double alpha,
             Hes1dMcOut *out) {
  const double T = m.T, k = m.kappa, s2 = m.sigma * m.sigma;
  // nu is the order of the Bessel functions below: kappa 2, theta 0.04 and sigma 0.4 give d = 2
  // and nu = 0. kappa, sigma and T all end up in divisors, so none may be zero.
  const double d = 4.0 * k * m.theta / s2, nu = d / 2.0 - 1.0;
  const double s = std::sinh(k * T / 2.0), co = std::cosh(k * T / 2.0) / s;
  const double mu2 = d * s2 * (k * T * co - 2.0) / (4.0 * k * k);
  const double vr2 =
      d * s2 * s2 * (2.0 * k * T * co - 8.0 + k * k * T * T / (s * s)) / (8.0 * k * k * k * k);
  // mu2 and vr2 are proportional to d, so the factor 4/d turns them into the moments for d = 4,
  // those of one term of the random sum below.
  const double mu3 = 4.0 * mu2 / d, vr3 = 4.0 * vr2 / d;
  const double dg = (8.0 * m.sigma - kGridStart) / kGridLast;
  // Two tables of 131073 doubles, about 2 MB, are announced before they are allocated.
  quorvel_reserve(sizeof(double) * 2 * (kGridLast + 1));
  std::vector<double> mean(kGridLast + 1), var(kGridLast + 1);
  for (int i = 0; i <= kGridLast; i++) {
    const double zb = (kGridStart + i * dg) * 2.0 * k / (s * s2);
    // Ratios of Bessel functions: the exponentially scaled values keep them
    // finite for large arguments.
    const double I0 = kova_bessel_i_scaled(nu, zb);
    // Ee and Ve are the mean and variance of a Bessel-distributed count; Ve adds Ee - Ee^2 to the
    // second factorial moment.
    const double Ee = zb * kova_bessel_i_scaled(nu + 1.0, zb) / (2.0 * I0);
    const double Ve = zb * zb * kova_bessel_i_scaled(nu + 2.0, zb) / (4.0 * I0) + Ee - Ee * Ee;
    mean[i] = mu3 * Ee + mu2;
    // Variance of a sum with a random number of terms: the spread of the count times mu3^2, plus
    // the mean count times vr3, plus vr2 for the independent fixed part.
    var[i] = Ve * mu3 * mu3 + Ee * vr3 + vr2;
  }
  const int status = kova_rand_init(generator, 1, 0);
  const double z = hes1d_mc_z(alpha);
  const double E = std::exp(-k * T), c = s2 * (1.0 - E) / (4.0 * k);
  const double ro = m.rho / m.sigma, rb = std::sqrt(1.0 - m.rho * m.rho);
  const double c1 = co / k - T / (2.0 * s * s);
  const double c2 =
      s2 * (T / (2.0 * k * k * s * s) + co / (k * k * k) - T * T * co / (2.0 * k * s * s));
  *out = hes1d_mc_run(payoff, M, m.S0, T, m.r, z, [&]() {
    const double VT = hes1d_exact_variance(c, d, m.V0 * E / c, generator);
    double mu = (m.V0 + VT) * c1, v = (m.V0 + VT) * c2;
    // With a zero endpoint the Bessel argument is zero, so the random count is zero and only the
    // fixed part mu2, vr2 remains.
    if (m.V0 != 0.0 && VT != 0.0) {
      // The grid point nearest to the geometric mean of the endpoints.
      const double x = std::round((std::sqrt(m.V0 * VT) - kGridStart) / dg);
      // Products off the grid take the end entries, and x is clamped before the cast to int. With
      // sigma 0.2 and both endpoints 0.04, x rounds to 3269.
      const int i = x <= 0.0 ? 0 : x >= kGridLast ? kGridLast : static_cast<int>(x);
      mu += mean[i];
      v += var[i];
    } else {
      mu += mu2;
      v += vr2;
    }
    const double Y = kova_rand_normal(generator);
    const double U = kova_rand_uni(generator);
    const double y = Y * Y, w = 2.0 * mu * mu / v;
    // xr is the smaller root of the inverse Gaussian transform, divided by the mean. For w = 2 and
    // y = 1 it is 0.382; the next line keeps it with probability 1/(1 + xr) = 0.724 and otherwise
    // takes 1/xr = 2.618, which averages to 1, so IV has mean mu.
    const double xr = 1.0 + y / w - std::sqrt(y * y + 2.0 * w * y) / w;
    const double IV = (1.0 + xr) * U > 1.0 ? mu / xr : mu * xr;
    const double Z = kova_rand_normal(generator);
    // The factor of ro is sigma times the stochastic integral driving the variance, solved from
    // its own equation, so the correlated part of the log-price needs no further draw.
    return m.S0 * std::exp(Z * rb * std::sqrt(IV) + ro * (k * IV + VT - m.V0 - k * m.theta * T) -
                           IV / 2.0 + (m.r - m.q) * T);
  });
  // This method reports no delta, so whatever the shared run stored there is overwritten with
  // zeros.
  out->delta = out->err_delta = out->inf_delta = out->sup_delta = 0.0;
  return status;
}

int CALC_HES1D_STD_MC_TseWan(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const long M = kTwIterations(met->Par);
  const int generator = kTwGenerator(met->Par);
  if (int err = hes1d_mc_guard(in, M, generator, true)) return err;
  if (int err = quorvel_confidence_check(met)) return err;
  Hes1dMcOut out;
  const int status = quorvel_guard([&]() {
    return MCTseWan(in.payoff, M, generator, hes1d_mc_model(in), kTwConfidence(met->Par), &out);
  });
  kResultTwPrice(met->Res) = out.price;
  kResultTwErrorPrice(met->Res) = out.err_price;
  kResultTwInfPrice(met->Res) = out.inf_price;
  kResultTwSupPrice(met->Res) = out.sup_price;
  if (status != 0) return status;
  if (quorvel_finite({out.price, out.err_price}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

PricingMethod HES1D_STD_MC_TseWan = quorvel_method(
    "MC_TseWan", kParams, CALC_HES1D_STD_MC_TseWan, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
