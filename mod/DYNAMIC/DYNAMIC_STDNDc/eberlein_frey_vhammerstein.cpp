// CDO tranche spreads when the number of defaults is a pure-birth chain
// whose per-name intensity grows with the excess of defaults over those
// expected from the quoted index spread. The law of the number of defaults
// at each coupon date is the exponential of the integrated generator; it
// does not depend on the tranche, so it is computed once per date and
// reused for every tranche. The premium leg pays the tranche notional
// outstanding at the start of each period, discounted from its end; the
// default leg discounts the increase of the expected tranche loss over the
// period from its end.
#include <cmath>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/math/credit/contagion_chain.h"
#include "common/payoff.h"
#include "kova/kova_quadrature.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// The excess of defaults over the expected number, as a fraction of the
// pool, is capped here.
constexpr double kExcessCap = 0.37;
// Tolerances of the integrals of the intensity over [0, t].
constexpr double kIntegralTol = 1e-4;
// The longest sub-interval over which the law is carried by one
// exponential of the integrated generator.
constexpr double kSubStep = 1.0 / 32.0;
// Each coupon date costs an exponential of an (n+1)-square matrix: more
// dates than this would take hours.
constexpr double kMaxCouponDates = 10000;

// The intensity record: lambda0, lambda1, lambda2, s, n, R and the current
// number of defaults i.
struct Intensity {
  double lambda0, lambda1, lambda2, s;
  int n;
  double R;
  int i;
};

// The per-name default intensity with i defaults at time u.
double h(double u, void *p) {
  const Intensity &c = *static_cast<const Intensity *>(p);
  const double expected = c.n * (1.0 - std::exp(-u * c.s / (1.0 - c.R)));
  const double x = std::min(std::max(c.i - expected, 0.0) / c.n, kExcessCap);
  return c.lambda0 + (c.lambda1 / c.lambda2) * (std::exp(c.lambda2 * x) - 1.0);
}

// law := the law of the number of defaults at tb from the law at ta. The
// intensity with i defaults moves in time differently for each i, so the
// generators at two times do not commute and the exponential of the
// generator integrated over a long interval is not the chain's law (at 5
// years the expected loss of the 3-6% tranche came out 46% high); the law is
// carried over sub-intervals of at most kSubStep, each with the
// exponential of its integrated generator.
int advance_law(Intensity c, double ta, double tb, std::vector<double> *law) {
  const double span = tb - ta;
  if (!(span > 0.0)) return QUORVEL_OK;
  const int steps = static_cast<int>(std::ceil(span / kSubStep - 1e-9));
  std::vector<double> rates(c.n);
  for (int s = 0; s < steps; s++) {
    const double u0 = ta + span * s / steps, u1 = ta + span * (s + 1) / steps;
    for (int i = 0; i < c.n; i++) {
      c.i = i;
      const KovaFunc F{h, &c};
      double G = 0.0, err = 0.0;
      int neval = 0;
      kova_integration_GK(&F, u0, u1, kIntegralTol * (u1 - u0) / span, kIntegralTol, &G, &err,
                          &neval);
      rates[i] = (c.n - i) * G;
    }
    if (int err = birth_chain_step(rates, law)) return err;
  }
  return QUORVEL_OK;
}

// law := the law at t, started with no default.
int default_law(const Intensity &c, double t, std::vector<double> *law) {
  law->assign(c.n + 1, 0.0);
  (*law)[0] = 1.0;
  return advance_law(c, 0.0, t, law);
}

// The expected loss of the tranche [A, B] under law, each default losing
// (1 - R) / n.
double tranche_expected_loss(const std::vector<double> &law, double R, double A, double B) {
  const int n = static_cast<int>(law.size()) - 1;
  double v = 0.0;
  for (int k = 0; k <= n; k++) {
    const double loss = k * (1.0 - R) / n;
    v += (std::max(loss - A, 0.0) - std::max(loss - B, 0.0)) * law[k];
  }
  return v;
}

// The largest rate integrated over one sub-interval: the intensity is
// largest at time 0 (the expected number of defaults only grows), where
// i defaults give the excess i / n up to the cap.
double largest_step_rate(const Intensity &c) {
  double top = 0.0;
  for (int i = 0; i < c.n; i++) {
    const double x = std::min(static_cast<double>(i) / c.n, kExcessCap);
    const double h = c.lambda0 + (c.lambda1 / c.lambda2) * std::expm1(c.lambda2 * x);
    top = std::max(top, (c.n - i) * h * kSubStep);
  }
  return top;
}

// The largest lambda_1 whose rates the chain resolves, the other
// parameters kept (0 when none does).
double largest_lambda1(const Intensity &c) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < c.n; i++) {
    const double x = std::min(static_cast<double>(i) / c.n, kExcessCap);
    const double room = kBirthChainMaxRate / ((c.n - i) * kSubStep) - c.lambda0;
    const double growth = std::expm1(c.lambda2 * x) / c.lambda2;
    if (room < 0.0) return 0.0;
    if (growth > 0.0) best = std::min(best, room / growth);
  }
  return best;
}

// 0 when the chain resolves the intensities; otherwise a message that
// states the range of lambda_1, and COMPUTATION_FAILED.
int check_intensity(const Intensity &c) {
  const double top = largest_step_rate(c);
  if (top <= kBirthChainMaxRate) return QUORVEL_OK;
  Fprintf(0,
          "EberleinFreyVHammerstein: lambda_0 %g, lambda_1 %g and lambda_2 %g give %d names a "
          "default rate of %g over a step of 1/32 year, more than the %g the chain resolves: with "
          "this lambda_0 and lambda_2 lambda_1 takes values up to %g\n",
          c.lambda0, c.lambda1, c.lambda2, c.n, top, kBirthChainMaxRate, largest_lambda1(c));
  return COMPUTATION_FAILED;
}

}  // namespace

double EV_lu(int n, double t, double A, double B, double R, double lambda0, double lambda1,
             double lambda2, double s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (contagion_check_budget(n) != 0) return nan;
  std::vector<double> law;
  const int err = quorvel_guard([&]() {
    return default_law({lambda0, lambda1, lambda2, s, n, R, 0}, t, &law);
  });
  return err != 0 ? nan : tranche_expected_loss(law, R, A, B);
}

int CALC_DYNAMIC_STDNDc_EberleinFreyVHammerstein(void *Opt, void *Mod, PricingMethod *met) {
  DynamicCdoInputs in{};
  if (int err =
          DYNAMIC_STDNDc_cdo_inputs("EberleinFreyVHammerstein", Opt, Mod, kMaxCouponDates, &in))
    return err;
  const double r = in.r, R = in.R;
  const KovaVect *points = in.points;
  const int per_year = in.per_year, n = in.n, d = in.d, m = in.m;
  const Intensity intensity{kDynamicEfvhLambda0(met->Par),
                            kDynamicEfvhLambda1(met->Par),
                            kDynamicEfvhLambda2(met->Par),
                            kDynamicEfvhIndexSpread(met->Par),
                            n,
                            R,
                            0};
  if (int err = contagion_check_budget(n)) return err;
  if (int err = check_intensity(intensity)) return err;
  if (int err = DYNAMIC_STDNDc_leg_results(met, m)) return err;
  return quorvel_guard([&]() -> int {
    const double dt = 1.0 / per_year;
    // v[i][j]: the expected loss of tranche j at t_i = i dt.
    std::vector<std::vector<double>> v(d + 1, std::vector<double>(m));
    int err_status = 0;
    std::vector<double> law;
    double t = 0.0;
    if (int err = default_law(intensity, 0.0, &law)) return err;
    for (int i = 0; i <= d; i++) {
      if (i > 0 && (err_status = advance_law(intensity, t, t + dt, &law)) != 0) return err_status;
      if (i > 0) t += dt;
      for (int j = 0; j < m; j++)
        v[i][j] = tranche_expected_loss(law, R, points->array[j], points->array[j + 1]);
    }
    for (int j = 0; j < m; j++) {
      const double A = points->array[j], B = points->array[j + 1];
      double P = 0.0, D = 0.0, ti = 0.0;
      for (int i = 0; i < d; i++) {
        ti += dt;
        const double discount = std::exp(-r * ti);
        P += dt * discount * ((B - A) - v[i][j]);
        D += discount * (v[i + 1][j] - v[i][j]);
      }
      if (int err = DYNAMIC_STDNDc_store_legs(met, j, D, P)) return err;
    }
    return QUORVEL_OK;
  });
}

int CHK_OPT_DYNAMIC_STDNDc_EberleinFreyVHammerstein(Option *opt, Model *) {
  return DYNAMIC_STDNDc_homogeneous_cdo(opt);
}

PricingMethod DYNAMIC_STDNDc_EberleinFreyVHammerstein =
    quorvel_method("EberleinFreyVHammerstein", DYNAMIC_EFVH_PARAMS,
                   CALC_DYNAMIC_STDNDc_EberleinFreyVHammerstein, DYNAMIC_CDO_LEG_RESULTS,
                   CHK_OPT_DYNAMIC_STDNDc_EberleinFreyVHammerstein, CHK_ok, DYNAMIC_STDNDc_Init);
