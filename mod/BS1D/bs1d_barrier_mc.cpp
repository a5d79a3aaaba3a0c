#include "mod/BS1D/bs1d_barrier_mc.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/bs1d.h"

int bs1d_barrier_mc_refuse(long N, int gen, double increment, double confidence) {
  if (N < 2) {
    Fprintf(0, "At least 2 paths are needed for the error estimates, untreated case\n");
    return COMPUTATION_FAILED;
  }
  if (!(increment != 0) || !std::isfinite(increment)) {
    Fprintf(0, "Delta Increment Rel must not be 0, untreated case\n");
    return COMPUTATION_FAILED;
  }
  if (!(confidence > 0 && confidence < 1)) {
    Fprintf(0, "Confidence Value must lie strictly between 0 and 1, untreated case\n");
    return COMPUTATION_FAILED;
  }
  if (gen >= 0 && gen <= 13 && kova_rand_or_quasi(gen) == 1) {
    Fprintf(0, "Quasi-random generators are not supported by this method, untreated case\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int bs1d_barrier_mc_parisian_steps(double tau, double D, int *M) {
  if (tau / *M < D) return 0;
  // The count is formed in floating point: a tiny window must not overflow.
  const double forced = std::ceil(tau / D) + 1;
  if (!(forced <= static_cast<double>(BS1D_BARRIER_MC_MAX_STEPS))) {
    Fprintf(0, "Delay too short: more than %ld time steps needed, untreated case\n",
            BS1D_BARRIER_MC_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  *M = static_cast<int>(forced);
  Fprintf(0, "WARNING!!! N is forced to %d\n", *M);
  return 0;
}

double Bs1dStepDraws::at(Slot k) {
  if (!drawn[k]) {
    const bool normal = k == FIRST_Z || k == LAST_Z;
    v[k] = normal ? kova_rand_normal(gen) : kova_rand_uni(gen);
    drawn[k] = true;
  }
  return v[k];
}

double bs1d_bridge_touch_fraction(double a, double b, double v, double z, double u) {
  if (!(a > 0)) return 0;  // on the limit at the start
  const double lambda = a * a / v, y = z * z;
  double s;
  if (!(b > 1e-12 * a)) {
    if (!(y > 0)) return 1;
    s = lambda / y;  // the end on the limit: the Levy law
  } else {
    // The root of the inverse Gaussian's quadratic below its mean, written
    // without the cancellation of a large mean: mean / (1 + w + sqrt(w^2 +
    // 2 w)) with w = mean y / (2 lambda) = y v / (2 a b).
    const double mean = a / b, w = y * v / (2 * a * b);
    const double x = mean / (1 + w + std::sqrt(w * (w + 2)));
    s = u * (mean + x) <= mean ? x : mean * (mean / x);
  }
  return std::isfinite(s) ? s / (1 + s) : 1;
}

bool bs1d_parisian_stay_step(int sp, int sd, double ap, double a, double dp, double d, double tp,
                             double dt, double v, double D, Bs1dStepDraws &draws, double *start) {
  using S = Bs1dStepDraws;
  const double t = tp + dt;
  // Last crossing into side sd: the first touch of the bridge run backward.
  auto enter = [&] {
    *start =
        t - dt * bs1d_bridge_touch_fraction(d, dp, v, draws.at(S::LAST_Z), draws.at(S::LAST_U));
  };
  if (sp == 0) {
    if (sd != 0) enter();
    return false;
  }
  if (sd == sp && !(draws.at(S::CROSS_U) < std::exp(-2 * ap * a / v))) return t - *start > D;
  // The bridge comes back: the stay ends at its first touch.
  const double t1 =
      tp + dt * bs1d_bridge_touch_fraction(ap, a, v, draws.at(S::FIRST_Z), draws.at(S::FIRST_U));
  if (t1 - *start > D) return true;
  if (sd == sp) {
    // A new stay begins at the last touch: the bridge from the limit at t1
    // to a at t, run backward, touches it first at a Levy time.
    const double rest = t - t1;
    *start = t - rest * bs1d_bridge_touch_fraction(a, 0, v * rest / dt, draws.at(S::LAST_Z), 0);
  } else if (sd != 0) {
    enter();
  }
  return false;
}

void bs1d_barrier_mc_results(PricingMethod *met, const Bs1dBarrierMcSums &s, long N,
                             double confidence) {
  const double n = static_cast<double>(N);
  const double z = kova_inv_cdfnor(1 - (1 - confidence) / 2);
  const double price = s.v / n, delta = s.d / n;
  const double err_price = std::sqrt(std::fmax(s.v2 / n - price * price, 0.0)) / std::sqrt(n - 1);
  const double err_delta = std::sqrt(std::fmax(s.d2 / n - delta * delta, 0.0)) / std::sqrt(n - 1);
  bs1d_mc_store_results(met->Res, price, delta, err_price, err_delta, z);
}
