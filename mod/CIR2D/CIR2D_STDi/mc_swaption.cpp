// Receiver swaption by Monte Carlo: both factors simulated to the option
// date with the drift-implicit square-root scheme, with their integrals for
// the discount factor, and the coupon bond valued there in closed form. The
// swaption is simulated for a unit nominal and scaled, so that the nominal
// multiplies both the coupons and the strike.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"

namespace {

enum Param { ITERATIONS = 0, STEPS, GENERATOR, CONFIDENCE, NPAR };
// The default receiver pays only when both factors fall (0.000193 on a
// nominal of 1): 1.2 million paths bring its standard error within 1% of
// the price (10000 left it at 11%), on 50 steps (500 cost ten times as much;
// 20 to 100 steps give the same price within 1%), in a few seconds; with
// the Mersenne twister (key 6): the subtractive generator's outputs 24 and
// 55 draws apart are dependent, and on the 100 normals of a path of 50
// steps it priced the receiver 4% high (5.7 standard errors).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 1200000),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 50),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 6),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kIterations = quorvel_param<long>(kParams, ITERATIONS, "N iterations");
constexpr auto kSteps = quorvel_param<int>(kParams, STEPS, "TimeStepNumber");
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");
enum Result { PRICE = 0, ERROR_PRICE, INF_PRICE, SUP_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr QuorvelParam<double> kResultSlots[NRES] = {
    quorvel_param<double>(kResults, PRICE, "Price"),
    quorvel_param<double>(kResults, ERROR_PRICE, "Error Price"),
    quorvel_param<double>(kResults, INF_PRICE, "Inf Price"),
    quorvel_param<double>(kResults, SUP_PRICE, "Sup Price")};

// One factor over the option period by the drift-implicit square-root step,
// from the m normals z: its value at the option date and its integral. A
// step that would leave the square root's domain (possible when
// kappa theta < sigma^2 / 4) continues from 0.
void approximate(const Cir2dFactor &f, int m, double dt, const double *z, double *x_out,
                 double *integral) {
  double x = f.x0, I = 0.0;
  const double damp = 1.0 - f.kappa * dt / 2.0, sdt = f.sigma * std::sqrt(dt);
  const double drift = (f.kappa * f.theta - f.sigma * f.sigma / 4.0) * dt;
  for (int k = 0; k < m; k++) {
    const double y = damp * std::sqrt(std::max(x, 0.0)) + sdt * z[k] / (2.0 * damp);
    x = y * y + drift;
    I += dt * x;
  }
  *x_out = x;
  *integral = I;
}

}  // namespace

int CALC_Cir2D_STDi_MC_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const Cir2dInputs m = cir2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long n_it = kIterations(met->Par);
  const int steps = kSteps(met->Par);
  const int gen = kGenerator(met->Par);
  const double alpha = kConfidence(met->Par);
  double *res[NRES];
  for (int k = 0; k < NRES; k++) res[k] = &kResultSlots[k](met->Res);
  if (n_it < 1 || steps < 1) return STEP_NUMBER_TOO_SMALL;
  // A step of a path moves the two square-root factors.
  if (int err = quorvel_mc_work_check("MC_Cir2d_Swaption", "N iterations", n_it, 1,
                                      "TimeStepNumber", steps, 1.2))
    return err;
  if (int err = quorvel_confidence_check(met)) return err;
  return quorvel_guard([&]() -> int {
    cir2d::Swaption s;
    if (int err = cir2d::swaption_schedule(m, in, &s)) return err;
    const double dt = (s.T0 - m.t) / steps;
    if (!(dt > 0.0 && 1.0 - std::max(m.f[0].kappa, m.f[1].kappa) * dt / 2.0 > 0.0)) {
      Fprintf(0, "The time step of the square-root scheme is too large: raise TimeStepNumber\n");
      return COMPUTATION_FAILED;
    }
    // The bond functions of each coupon date, seen from the option date.
    const int n = s.n();
    std::vector<double> B1(n), B2(n), logA(n);
    for (int j = 0; j < n; j++) {
      const double tau = s.dates[j] - s.T0;
      B1[j] = m.f[0].B(tau);
      B2[j] = m.f[1].B(tau);
      logA[j] = cir2d::B_0(s, tau);
    }
    const double z = kova_inv_cdfnor(1.0 - (1.0 - alpha) / 2.0);
    const bool quasi = kova_rand_or_quasi(gen) == 1;
    // A quasi-random point holds all the normals of one path.
    if (quasi && 2L * steps > KOVA_GAUSS_CACHE_SIZE) return DIMENSION_QMC_SEQ_EXCEEDED;
    if (kova_rand_init(gen, quasi ? 2 * steps : 1, n_it) != 0)
      return quasi ? DIMENSION_QMC_SEQ_EXCEEDED : COMPUTATION_FAILED;
    quorvel_reserve(quorvel_size_bytes(2 * static_cast<std::size_t>(steps), sizeof(double)));
    std::vector<double> normals(2 * static_cast<std::size_t>(steps));
    StdiPayoff payoff(Opt, 1.0);
    double s1 = 0.0, s2 = 0.0;
    for (long p = 0; p < n_it; p++) {
      if (quasi) {
        normals[0] = kova_rand_gauss(2 * steps, 0, 0, gen);
        for (int k = 1; k < 2 * steps; k++) normals[k] = kova_rand_gauss(2 * steps, 1, k, gen);
      } else {
        kova_rand_normal_fill(normals.data(), 2L * steps, gen);
      }
      double x1, x2, I1, I2;
      approximate(m.f[0], steps, dt, normals.data(), &x1, &I1);
      approximate(m.f[1], steps, dt, normals.data() + steps, &x2, &I2);
      double cb = 0.0;
      for (int j = 0; j < n; j++) cb += s.flows[j] * std::exp(logA[j] - B1[j] * x1 - B2[j] * x2);
      const double D = std::exp(-I1 - I2 - m.shift * (s.T0 - m.t));
      const double X = payoff(cb);
      s1 += X * D;
      s2 += X * X * D * D;
    }
    const double mean = s1 / n_it;
    const double err =
        std::sqrt(std::max(s2 / n_it - mean * mean, 0.0)) / std::sqrt(static_cast<double>(n_it));
    *res[PRICE] = in.N * mean;
    *res[ERROR_PRICE] = in.N * err;
    *res[INF_PRICE] = in.N * (mean - z * err);
    *res[SUP_PRICE] = in.N * (mean + z * err);
    return quorvel_finite({*res[PRICE], *res[ERROR_PRICE], *res[INF_PRICE], *res[SUP_PRICE]});
  });
}

static constexpr QuorvelAccepts Cir2D_STDi_MC_SWAPTION_accepts =
    quorvel_accepts({"ReceiverSwaption"});

PricingMethod Cir2D_STDi_MC_SWAPTION =
    quorvel_method("MC_Cir2d_Swaption", kParams, CALC_Cir2D_STDi_MC_SWAPTION, kResults,
                   quorvel_chk_accepts<Cir2D_STDi_MC_SWAPTION_accepts>, CHK_ok,
                   quorvel_method_init_mc<kParams, GENERATOR, ERROR_PRICE, NRES>);
