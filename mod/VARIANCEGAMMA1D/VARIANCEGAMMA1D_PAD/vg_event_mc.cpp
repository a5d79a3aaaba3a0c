/*
 * Simulates Variance Gamma log-prices jump by jump and reduces the paths to averages, extremes and
 * sample statistics. vg_event_mc_start has to come first: it checks the inputs, lets setup choose
 * the cuts and tabulate the jump sizes, and resets the generator. Each call of path then merges
 * the upward and downward jumps into one VgEventPath, which the average and extreme functions
 * read. For lookbacks, vg_lookback_samples runs that whole loop and fills the two accumulators
 * from which vg_lookback_write takes the errors. The jump times are kept in buffers of the
 * simulator, so calls of path on one simulator must not overlap.
 */
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/vg_event_mc.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/levy/truncated_jump_mc.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"

namespace {

// eps is shrunk by this factor until it gives the required jumps.
constexpr double kShrink = 0.9;
// Bound of the eps search: 0.9^7000 is below the smallest double.
constexpr int kMaxShrinks = 7000;
// Bound of the search of the upper cut.
constexpr int kMaxCut = 100000000;
// Tail mass beyond the upper cut.
constexpr double kTail = 1e-16;

// Draws again on 0, whose logarithm would make the waiting time in path infinite and end that
// side's jumps early.
double uniform_open(int gen) {
  double U = kova_rand_uni(gen);
  while (U <= 0.0) U = kova_rand_uni(gen);
  return U;
}

}  // namespace

int VgEventSimulator::setup(const Vg1dModelInputs &m, double T, const VgTruncation &trunc) {
  const Vg1dDerived v = vg1d_derived(m.sigma, m.theta, m.kappa, m.r, m.d);
  T_ = T;
  lp_ = v.lambda_plus;
  lm_ = v.lambda_minus;
  const double kappa = m.kappa;
  auto expected = [&](double lambda, double eps) {
    return T * kova_sf_gamma_inc(0.0, lambda * eps) / kappa;
  };
  // eps carries over from the first side to the second and only shrinks, so the final value
  // satisfies both. A short maturity or a large kappa pushes it lower.
  double eps = trunc.eps_start;
  int shrinks = 0;
  for (const double lambda : {lp_, lm_}) {
    while (expected(lambda, eps) < trunc.required_jumps) {
      eps *= kShrink;
      if (++shrinks > kMaxShrinks || !(eps > 0)) {
        Fprintf(0,
                "No truncation level gives %g expected jumps over the maturity: kappa is too "
                "large for it\n",
                trunc.required_jumps);
        return UNTREATED_CASE;
      }
    }
  }
  eps_ = eps;
  Lp_ = kova_sf_gamma_inc(0.0, lp_ * eps) / kappa;
  Lm_ = kova_sf_gamma_inc(0.0, lm_ * eps) / kappa;
  // theta is the mean of all jumps per unit of time. Taking off the mean of those above eps,
  // e^(-lambda eps)/(lambda kappa) on each side, leaves the mean of the small jumps in the drift.
  b_ = m.r - m.d + v.omega + m.theta -
       (std::exp(-lp_ * eps) / lp_ - std::exp(-lm_ * eps) / lm_) / kappa;
  // The smaller lambda has the heavier tail, so its cut serves both sides. The tested ratio bounds
  // the mass beyond n: for lambda = kappa = 1 it is 1.4e-16 at 33 and 5.0e-17 at 34, so the search
  // stops at 34.
  const double lmin = std::min(lp_, lm_);
  long n = trunc.xmax_start;
  while (std::exp(-lmin * n) / (kappa * lmin * n) > kTail) {
    if (++n > kMaxCut) {
      Fprintf(0, "The jumps' upper cut is not found below %d\n", kMaxCut);
      return UNTREATED_CASE;
    }
  }
  xmax_ = static_cast<double>(n);
  if (const int err = quorvel_check_budget(quorvel_bytes(3 * (kCells + 1), sizeof(double))))
    return err;
  x_.assign(kCells + 1, 0.0);
  Fp_.assign(kCells + 1, 0.0);
  Fm_.assign(kCells + 1, 0.0);
  for (int k = 0; k <= kCells; k++) x_[k] = eps + k * (xmax_ - eps) / kCells;
  for (int k = 1; k <= kCells; k++) {
    const double l = std::log(x_[k] / x_[k - 1]);
    // Within a cell 1/x is integrated exactly and e^(-lambda x) is held at its left-end value.
    // size inverts this same rule, so the two must change together.
    Fp_[k] = Fp_[k - 1] + std::exp(-lp_ * x_[k - 1]) * l;
    Fm_[k] = Fm_[k - 1] + std::exp(-lm_ * x_[k - 1]) * l;
  }
  return 0;
}

double VgEventSimulator::size(bool positive, double U) const {
  if (U >= 1.0) return xmax_;
  if (U <= 0.0) return eps_;
  const std::vector<double> &F = positive ? Fp_ : Fm_;
  const double y = U * F[kCells];
  const int k = truncated_jump_cell(F.data(), kCells, y);
  const double lambda = positive ? lp_ : lm_;
  // At y = F[k] this gives x_[k] and at y = F[k + 1] it gives x_[k + 1], so the sizes join up from
  // cell to cell.
  return x_[k] * std::exp(std::exp(lambda * x_[k]) * (y - F[k]));
}

void VgEventSimulator::path(int gen, VgEventPath *out) {
  for (const bool positive : {true, false}) {
    std::vector<double> &t = positive ? tp_ : tm_;
    const double L = positive ? Lp_ : Lm_;
    t.clear();
    double s = 0;
    for (;;) {
      s -= std::log(uniform_open(gen)) / L;
      if (!(s < T_)) break;
      t.push_back(s);
    }
    // T_ ends each list as a sentinel: once a side has no jumps left, the merge below picks the
    // other, and neither index runs past its end.
    t.push_back(T_);
  }
  out->times.clear();
  out->pre.clear();
  out->post.clear();
  std::size_t ip = 0, im = 0;
  double x = 0, t_prev = 0;
  while (tp_[ip] < T_ || tm_[im] < T_) {
    const bool positive = tp_[ip] < tm_[im];
    const double t = positive ? tp_[ip++] : tm_[im++];
    const double before = x + b_ * (t - t_prev);
    const double jump = size(positive, kova_rand_uni(gen));
    x = positive ? before + jump : before - jump;
    out->times.push_back(t);
    out->pre.push_back(before);
    out->post.push_back(x);
    t_prev = t;
  }
  out->X_T = x + b_ * (T_ - t_prev);
}

double VgControlled::corrected(double EZ) const {
  // A control that does not vary gives beta = 0 and the plain mean. The division by n - 1 needs
  // two samples, which vg_event_mc_check ensures.
  const double cov = syz / n - sy * sz / (static_cast<double>(n) * n);
  const double vz = (szz - sz * sz / n) / (n - 1);
  const double beta = vz > 0 ? cov / vz : 0.0;
  return sy / n - beta * (sz / n - EZ);
}

double VgControlled::half_width() const {
  const double cov = syz / n - sy * sz / (static_cast<double>(n) * n);
  const double vz = (szz - sz * sz / n) / (n - 1);
  // The bounds keep the square root real when rounding makes a variance negative or rho2 exceed 1.
  // A correlation of 0.8 leaves sqrt(1 - 0.64) = 0.6 of the plain half-width.
  const double vy = std::max((syy - sy * sy / n) / (n - 1), 0.0);
  const double rho2 = vz > 0 && vy > 0 ? std::min(cov * cov / (vz * vy), 1.0) : 0.0;
  return 1.96 * std::sqrt((1 - rho2) * vy) / std::sqrt(static_cast<double>(n));
}

double VgPlain::half_width() const {
  const double v = std::max((ss - s * s / n) / (n - 1), 0.0);
  return 1.96 * std::sqrt(v) / std::sqrt(static_cast<double>(n));
}

int vg_event_mc_check(const char *method, const Vg1dModelInputs &m, double T, long n) {
  // The negated comparisons also refuse a NaN spot or maturity.
  if (n < 2 || !(m.S > 0) || !(T > 0)) {
    Fprintf(0, "%s needs at least 2 iterations, a positive spot and a positive maturity\n", method);
    return UNTREATED_CASE;
  }
  return vg1d_check_model(m.sigma, m.theta, m.kappa);
}

double vg_segment_integral(double b, double dt) {
  const double z = b * dt;
  // expm1 keeps the digits that e^z - 1 loses for small z, and the branch avoids 0/0 when the
  // slope or the length is 0.
  return std::fabs(z) < 1e-12 ? dt : dt * std::expm1(z) / z;
}

void vg_path_extremes(const VgEventPath &p, double, double *max, double *min) {
  // The path is a straight line between events: its extremes are among 0,
  // the values on both sides of each event and X_T, the end of the last
  // segment.
  double M = std::max(0.0, p.X_T), mn = std::min(0.0, p.X_T);
  // Both sides are needed: a rising segment can peak just before a downward jump, which post alone
  // would miss.
  for (const std::vector<double> *side : {&p.pre, &p.post})
    for (const double v : *side) {
      M = std::max(M, v);
      mn = std::min(mn, v);
    }
  *max = M;
  *min = mn;
}

double vg_path_average(const VgEventPath &p, double b, double T) {
  double sum = 0, x = 0, t_prev = 0;
  for (std::size_t k = 0; k < p.times.size(); k++) {
    // Each segment starts from the value after the previous jump. With b = 0, T = 1 and one jump
    // of ln 2 at 0.25, the sum is 0.25 + 2 * 0.75 = 1.75.
    sum += std::exp(x) * vg_segment_integral(b, p.times[k] - t_prev);
    x = p.post[k];
    t_prev = p.times[k];
  }
  sum += std::exp(x) * vg_segment_integral(b, T - t_prev);
  return sum / T;
}

int vg_event_mc_start(const char *method, const Vg1dModelInputs &m, double T, long n, int gen,
                      const VgTruncation &trunc, VgEventSimulator *sim) {
  if (const int err = vg_event_mc_check(method, m, T, n)) return err;
  if (const int err = sim->setup(m, T, trunc)) return err;
  // Each path draws the truncated jumps of both signs over the maturity:
  // past the Monte Carlo budget of such draws the run is refused (a maturity
  // of a million years drew some 10^8 jumps a path).
  const double jumps = (sim->intensity(true) + sim->intensity(false)) * T;
  if (static_cast<double>(n) * (jumps + 1.0) > QUORVEL_MC_MAX_WORK) {
    Fprintf(0,
            "%s: %ld paths of %.3g jumps each would take over a minute; fewer iterations or a "
            "shorter time to maturity (up to %.3g years with these iterations)\n",
            method, n, jumps, (QUORVEL_MC_MAX_WORK / static_cast<double>(n) - 1.0) * T / jumps);
    return COMPUTATION_FAILED;
  }
  return kova_rand_init(gen, 1, n);
}

int vg_lookback_samples(const char *method, const Vg1dModelInputs &m, double T, long n, int gen,
                        const VgTruncation &trunc, bool high, double c, VgControlled *Y,
                        VgPlain *I) {
  VgEventSimulator sim;
  if (const int err = vg_event_mc_start(method, m, T, n, gen, trunc, &sim)) return err;
  const double S = m.S, b = sim.drift();
  VgEventPath p;
  for (long i = 0; i < n; i++) {
    sim.path(gen, &p);
    double M, mn;
    vg_path_extremes(p, b, &M, &mn);
    const double Z = S * std::exp(p.X_T);
    if (high) {
      const double e1 = S * std::exp(M), e2 = S * std::exp(p.X_T - mn);
      Y->add(0.5 * (std::max(c, e1) + std::max(c, e2)), Z);
      I->add(0.5 * ((e1 < c) + (e2 < c)));
    } else {
      const double e1 = S * std::exp(mn), e2 = S * std::exp(p.X_T - M);
      Y->add(0.5 * (std::min(c, e1) + std::min(c, e2)), Z);
      I->add(0.5 * ((e1 > c) + (e2 > c)));
    }
  }
  return 0;
}

void vg_lookback_write(PricingMethod *met, double price, double delta, double disc, double c,
                       double S, const VgControlled &Y, const VgPlain &I) {
  const double price_error = disc * Y.half_width();
  kVgMcPrice(met->Res) = price;
  kVgMcDelta(met->Res) = delta;
  kVgMcPriceError(met->Res) = price_error;
  // The delta combines the price and c times I, so their half-widths are added as if the errors
  // never offset each other.
  kVgMcDeltaError(met->Res) = (I.half_width() * c * disc + price_error) / S;
}
