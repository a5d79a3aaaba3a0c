// Explicit and theta finite-difference schemes of the Vasicek short rate,
// and the bond, bond-option, cap/floor and swaption roll-backs on them.
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// Dates within this of a time level are on it.
constexpr double kLevelTolerance = 1e-10;

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

// The three-branch scheme: node i goes to nodes to[i] + 0, 1, 2 with weights
// w0, w1, w2 and discounts by exp(-r_i dt).
class ExplicitScheme : public Vasicek1dFdScheme {
 public:
  ExplicitScheme(const Vasicek1d &m, double dt, int Ns) {
    // With this step sigma squared dt is a third of a squared step, the source of the 1/6 in the
    // weights.
    dr_ = m.sigma * std::sqrt(3.0 * dt);
    // Half the width of the grid around b. Ns is 1 / (a dt) rounded up, so eta below is about 1/2
    // at the lowest node and -1/2 at the highest, where the weights are still positive.
    const double h = dr_ / (2.0 * m.a * dt);
    const int n = Ns + 1;
    // The grid b - h + i dr moved by less than a step so that the current
    // rate is a node: the price is then read without interpolation.
    double lowest = m.b - h;
    const double at = (m.r0 - lowest) / dr_;
    // With at = 7.3 the current rate becomes node 7 and the whole grid moves up by 0.3 dr. A rate
    // off the grid moves nothing and is left to check_rate.
    if (at >= 0.0 && at <= Ns) lowest = m.r0 - std::nearbyint(at) * dr_;
    r_.resize(n);
    disc_.resize(n);
    from_.resize(n);
    w_.resize(3 * n);
    for (int i = 0; i < n; i++) {
      r_[i] = lowest + i * dr_;
      disc_[i] = std::exp(-r_[i] * dt);
      // Expected move over dt in units of dr. In all three cases below the weights sum to 1 and
      // give the move a mean of eta and a second moment of 1/3 + eta squared. With eta = 0 an
      // interior node gets 1/6, 2/3, 1/6.
      const double eta = (m.b - r_[i]) * m.a * dt / dr_;
      double *w = &w_[3 * i];
      if (i == 0) {  // branches up: nodes 0, 1, 2
        const double q = 1.0 / 6.0 + (eta * eta - eta) / 2.0;
        from_[i] = 0;
        w[2] = q;
        w[1] = eta - 2.0 * q;
        w[0] = 1.0 - q - (eta - 2.0 * q);
      } else if (i == Ns) {  // branches down: nodes Ns-2, Ns-1, Ns
        const double q = 1.0 / 6.0 + (eta * eta + eta) / 2.0;
        from_[i] = Ns - 2;
        w[0] = q;
        w[1] = -2.0 * q - eta;
        w[2] = 1.0 - q - (-2.0 * q - eta);
      } else {  // nodes i-1, i, i+1
        const double q = 1.0 / 6.0 + (eta * eta + eta) / 2.0;
        from_[i] = i - 1;
        w[2] = q;
        w[0] = q - eta;
        w[1] = 1.0 - q - (q - eta);
      }
    }
    old_.resize(n);
  }

  // The swap hands over the old values without a copy, and v is then overwritten in full. This
  // needs v, and exercise when given, to have one entry per node.
  void step(std::vector<double> &v, const std::vector<double> *exercise) override {
    old_.swap(v);
    const int n = size();
    for (int i = 0; i < n; i++) {
      const double *w = &w_[3 * i];
      const double *o = &old_[from_[i]];
      v[i] = disc_[i] * (w[0] * o[0] + w[1] * o[1] + w[2] * o[2]);
      if (exercise != nullptr) v[i] = std::max(v[i], (*exercise)[i]);
    }
  }

 private:
  std::vector<double> disc_, w_, old_;
  std::vector<int> from_;
};

// The theta scheme with the implicit rows solved by elimination from the
// last row up, then substitution downward.
class ThetaScheme : public Vasicek1dFdScheme {
 public:
  // Fills rows 1 to M - 1: ar_, br_, cr_ weigh the known values and al_, bl_, cl_ the unknown
  // ones, at nodes j - 1, j, j + 1. theta = 1 is fully implicit and 0.5 shares the two sides
  // equally.
  ThetaScheme(const Vasicek1d &m, double dt, int M, double theta, double rmin, double dr) {
    dr_ = dr;
    r_.resize(M + 1);
    for (int j = 0; j <= M; j++) r_[j] = rmin + j * dr_;
    ar_.assign(M + 1, 0.0);
    br_ = cr_ = al_ = bl_ = cl_ = bstar_ = rhs_ = ar_;
    const double nu = m.sigma * m.sigma * dt / (2.0 * dr_ * dr_);
    for (int j = 1; j < M; j++) {
      const double mu = (m.b - r_[j]) * m.a * dt / (2.0 * dr_);
      ar_[j] = (1.0 - theta) * (nu - mu);
      br_[j] = 1.0 - (1.0 - theta) * (r_[j] * dt + 2.0 * nu);
      cr_[j] = (1.0 - theta) * (nu + mu);
      al_[j] = theta * (mu - nu);
      bl_[j] = 1.0 + theta * (r_[j] * dt + 2.0 * nu);
      cl_[j] = -theta * (nu + mu);
    }
    // The elimination does not depend on the values: done once.
    bstar_[M - 1] = bl_[M - 1];
    for (int j = M - 2; j >= 1; j--) bstar_[j] = bl_[j] - cl_[j] * al_[j + 1] / bstar_[j + 1];
  }

  // Overwrites nodes 1 to M - 1 only; the end nodes keep the caller's values and enter through the
  // explicit side alone. All right-hand sides are formed from the old v before any entry of it
  // changes.
  void step(std::vector<double> &v, const std::vector<double> *exercise) override {
    const int M = size() - 1;
    for (int j = 1; j < M; j++) rhs_[j] = ar_[j] * v[j - 1] + br_[j] * v[j] + cr_[j] * v[j + 1];
    for (int j = M - 2; j >= 1; j--) rhs_[j] -= cl_[j] * rhs_[j + 1] / bstar_[j + 1];
    double prev = 0.0;  // the first row leaves out its boundary term
    for (int j = 1; j < M; j++) {
      double w = (rhs_[j] - (j > 1 ? al_[j] * prev : 0.0)) / bstar_[j];
      // The floor is applied inside the substitution, so the next row is solved from the exercised
      // value through prev.
      if (exercise != nullptr) w = std::max(w, (*exercise)[j]);
      v[j] = w;
      prev = w;
    }
  }

 private:
  std::vector<double> ar_, br_, cr_, al_, bl_, cl_, bstar_, rhs_;
};

void payoff_of(const std::vector<double> &bond, const NumFunc_1 &payoff, std::vector<double> *out) {
  out->resize(bond.size());
  for (std::size_t i = 0; i < bond.size(); i++) (*out)[i] = evaluate(payoff, bond[i]);
}

}  // namespace

// Linear interpolation between nodes i - 1 and i, where i is the first node from 1 up that is not
// below r0. When r0 sits on node i the second term vanishes and v[i] comes back unchanged.
double Vasicek1dFdScheme::value_at(const std::vector<double> &v, double r0) const {
  const int n = size();
  int i = 1;
  while (i < n - 1 && r_[i] < r0) i++;
  return v[i] + (r0 - r_[i]) * (v[i] - v[i - 1]) / dr_;
}

int Vasicek1dFdScheme::check_rate(double r0) const {
  if (!(r0 > r_.front() && r0 <= r_.back())) {
    Fprintf(2, "The current rate lies outside the rate grid [%g, %g]!\n", r_.front(), r_.back());
    return COMPUTATION_FAILED;
  }
  return 0;
}

int vasicek1d_explicit_scheme(const Vasicek1d &m, double dt,
                              std::unique_ptr<Vasicek1dFdScheme> *scheme) {
  if (!(m.a > 0.0) || !(m.sigma > 0.0) || !(dt > 0.0)) {
    Fprintf(2, "The explicit scheme needs a positive speed, volatility and time step!\n");
    return COMPUTATION_FAILED;
  }
  // The small subtraction keeps a rounding error from adding a node: a = 0.1 and dt = 0.25 give 40
  // steps, not 41.
  const double steps = std::ceil(1.0 / (m.a * dt) - 1e-12);
  // The edge rows reach across three nodes, so two steps are the minimum. The upper limit also
  // keeps the cast to int in range.
  if (!(steps >= 2.0) || steps > 1e8) {
    Fprintf(2, "The explicit rate grid of %g steps is out of range!\n", steps);
    return COMPUTATION_FAILED;
  }
  // Nine doubles and an int a node, plus the caller's few value vectors.
  if (int err = quorvel_check_budget(quorvel_bytes(static_cast<long long>(steps) + 1, 14 * 8)))
    return err;
  *scheme = std::make_unique<ExplicitScheme>(m, dt, static_cast<int>(steps));
  return 0;
}

int vasicek1d_theta_scheme(const Vasicek1d &m, double dt, int M, double theta, double rmin,
                           double dr, std::unique_ptr<Vasicek1dFdScheme> *scheme) {
  // M = 2 is the smallest grid with an interior node to solve for, and a theta below 1/2 would put
  // a stability limit on dt.
  if (M < 2 || !(theta >= 0.5 && theta <= 1.0) || !(dt > 0.0)) {
    Fprintf(2, "The theta scheme needs at least 2 space steps and a theta in [0.5, 1]!\n");
    return COMPUTATION_FAILED;
  }
  if (!(dr > 0.0) || !std::isfinite(dr) || !std::isfinite(rmin)) {
    Fprintf(2, "The rate grid of the theta scheme is not finite!\n");
    return COMPUTATION_FAILED;
  }
  if (int err = quorvel_check_budget(quorvel_bytes(static_cast<long long>(M) + 1, 16 * 8)))
    return err;
  *scheme = std::make_unique<ThetaScheme>(m, dt, M, theta, rmin, dr);
  return 0;
}

namespace {

// The bounds of the rate grid up to the horizon H, and the standard
// deviation of r(H).
void rate_grid_bounds(const Vasicek1d &m, double H, double *lo, double *hi, double *sd) {
  const double decay = std::exp(-m.a * H);
  const double mean = m.b + (m.r0 - m.b) * decay;
  *sd = m.sigma * std::sqrt(-std::expm1(-2.0 * m.a * H) / (2.0 * m.a));
  // Without volatility the span still holds the drift and a margin.
  const double half = std::fmax(kVasicekGridDeviations * *sd, 1e-3);
  *lo = std::fmin(m.r0, mean) - half;
  *hi = std::fmax(m.r0, mean) + half;
}

}  // namespace

double vasicek1d_rate_grid_span(const Vasicek1d &m, double H, double *sd) {
  double lo = 0.0, hi = 0.0;
  rate_grid_bounds(m, H, &lo, &hi, sd);
  return hi - lo;
}

// Tries to put both r0 and the kink on nodes by cutting the gap between them into k whole steps no
// longer than dr. With lo = -0.05, hi = 0.15, M = 20, r0 = 0.05 and a kink at 0.075, dr is 0.01, k
// = 3, the step 0.00833, and the grid has 24 steps from -0.05. The returned M can therefore differ
// from the one asked for.
Vasicek1dRateGrid vasicek1d_rate_grid(const Vasicek1d &m, double H, int M, double kink) {
  double lo = 0.0, hi = 0.0, sd = 0.0;
  rate_grid_bounds(m, H, &lo, &hi, &sd);
  const double dr = (hi - lo) / M;
  double anchor = m.r0;
  if (std::isfinite(kink) && kink > lo && kink < hi) {
    const double gap = std::fabs(kink - m.r0);
    const double k = std::ceil(gap / dr - 1e-9);
    const double nodes = k >= 1.0 ? std::ceil((hi - lo) / (gap / k) - 1e-9) : 0.0;
    // A tiny gap would need a very fine grid, so growth stops at twice M: in the example a gap of
    // 0.002 wants 100 steps against a limit of 40 and falls through.
    if (k >= 1.0 && nodes <= 2.0 * M) {
      const double below = std::nearbyint((m.r0 - lo) / (gap / k));
      return {m.r0 - below * (gap / k), gap / k, static_cast<int>(nodes)};
    }
    // The kink within a fraction of a step of r0: the kink on a node, r0
    // read between two.
    anchor = kink;
  }
  const double below = std::nearbyint((anchor - lo) / dr);
  return {anchor - below * dr, dr, M};
}

// Solves A(T, S) exp(-B(T, S) r) = K for r, the rate at T where the bond is worth the strike. NaN
// means no such rate, and vasicek1d_rate_grid then anchors on r0 alone.
double vasicek1d_bond_kink(const Vasicek1d &m, double T, double S, double K) {
  if (!(K > 0.0) || !(S > T)) return std::numeric_limits<double>::quiet_NaN();
  return std::log(m.A(T, S) / K) / m.B(T, S);
}

// Finds by bisection the rate at T where the coupon bond is worth par. NaN comes back for unusable
// dates, more than 1e5 periods, or a root that could not be bracketed.
double vasicek1d_swap_kink(const Vasicek1d &m, double T, double S, double delta, double X) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!(delta > 0.0) || !(S > T) || !((S - T) / delta <= 1e5)) return nan;
  const int n = std::max(1, static_cast<int>(std::lround((S - T) / delta)));
  auto excess = [&](double r) {  // the coupon bond less par: falls with r
    double cb = 0.0;
    for (int i = 1; i <= n; i++) cb += X * delta * m.bond(T, T + i * delta, r);
    return cb + m.bond(T, T + n * delta, r) - 1.0;
  };
  double lo = -1.0, hi = 1.0;
  for (int i = 0; i < 60 && excess(lo) < 0.0; i++) lo *= 2.0;
  for (int i = 0; i < 60 && excess(hi) > 0.0; i++) hi *= 2.0;
  if (!(excess(lo) >= 0.0 && excess(hi) <= 0.0)) return nan;
  for (int i = 0; i < 200 && hi - lo > 1e-14 * (1.0 + std::fabs(lo)); i++) {
    const double mid = 0.5 * (lo + hi);
    (excess(mid) > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

namespace {

int fd_zcbond(Vasicek1dFdScheme *s, int levels, double r0, double *price) {
  *price = 0.0;
  if (int err = s->check_rate(r0)) return err;
  std::vector<double> v(s->size(), 1.0);
  for (int k = 0; k < levels; k++) s->step(v, nullptr);
  *price = s->value_at(v, r0);
  return 0;
}

// Level nT is the option's expiry, and the last level is the bond's maturity. With 500 levels and
// nT = 200 the bond is rolled 300 steps and turned into the payoff, then the option is rolled 200
// more.
int fd_zbo(Vasicek1dFdScheme *s, int levels, int nT, const NumFunc_1 &payoff, bool american,
           double r0, double *price) {
  *price = 0.0;
  if (int err = s->check_rate(r0)) return err;
  nT = std::clamp(nT, 0, levels);
  std::vector<double> bond(s->size(), 1.0), option, exercise;
  for (int k = levels; k > nT; k--) s->step(bond, nullptr);
  payoff_of(bond, payoff, &option);
  // The bond is rolled alongside the option: each level's exercise value is
  // the payoff of that level's bond.
  for (int k = nT; k > 0; k--) {
    if (american) {
      // The bond moves first, to level k - 1, because step compares the option with the exercise
      // values of the level it arrives at.
      s->step(bond, nullptr);
      payoff_of(bond, payoff, &exercise);
    }
    s->step(option, american ? &exercise : nullptr);
  }
  *price = s->value_at(option, r0);
  return 0;
}

// The strike X and the tenor delta are the option's (in.X, in.delta).
int fd_capfloor(Vasicek1dFdScheme *s, int L, int n, int m, const StdiInputs &in,
                const NumFunc_1 &unit, double r0, double *price) {
  const double X = in.X, delta = in.delta;
  *price = 0.0;
  if (int err = s->check_rate(r0)) return err;
  std::vector<double> bond, option;
  double sum = 0.0;
  for (int k = m; k >= 1; k--) {
    // Caplets are counted back from the last payment at level L. With L = 40, n = 10 and m = 3, k
    // = 3 pays at 40 and resets at 30, and k = 1 pays at 20 and resets at 10.
    const int pay = L - n * (m - k), reset = pay - n;
    if (reset < 0) break;
    bond.assign(s->size(), 1.0);
    for (int j = pay; j > reset; j--) s->step(bond, nullptr);
    payoff_of(bond, unit, &option);
    for (int j = reset; j > 0; j--) s->step(option, nullptr);
    sum += (1.0 + X * delta) * s->value_at(option, r0);
  }
  *price = sum;
  return 0;
}

// The bond starts as the last payment, 1 + X delta, at level L. The other coupons are added after
// the step that reaches their level, so each is discounted only from its own date back.
int fd_swaption(Vasicek1dFdScheme *s, int L, int nT, const std::vector<int> &coupons,
                const StdiInputs &in, bool interior_coupons, const NumFunc_1 &unit, double r0,
                double *price) {
  const double X = in.X, delta = in.delta;
  *price = 0.0;
  if (int err = s->check_rate(r0)) return err;
  nT = std::clamp(nT, 0, L);
  std::vector<double> bond(s->size(), 1.0 + X * delta), option;
  // With interior_coupons the two end nodes receive no coupon; ThetaScheme::step does not write
  // those nodes either.
  const int first = interior_coupons ? 1 : 0, last = s->size() - (interior_coupons ? 1 : 0);
  for (int j = L - 1; j >= nT; j--) {
    s->step(bond, nullptr);
    if (j > 0 && std::find(coupons.begin(), coupons.end(), j) != coupons.end())
      for (int i = first; i < last; i++) bond[i] += X * delta;
  }
  payoff_of(bond, unit, &option);
  for (int j = nT; j > 0; j--) s->step(option, nullptr);
  *price = s->value_at(option, r0);
  return 0;
}

}  // namespace

int vasicek1d_coupon_levels(double t, double T, double S, double delta, double dt, int L,
                            std::vector<int> *levels) {
  levels->clear();
  int q = 0;
  if (int err = rate_period_count(S - T - delta, delta, &q)) return err;
  for (int k = 0; k < q; k++) {
    const double date = T + delta + k * delta;
    const int j = static_cast<int>(std::lround((date - t) / dt));
    if (j > 0 && j < L && std::fabs(t + j * dt - date) <= kLevelTolerance) levels->push_back(j);
  }
  return 0;
}

// Rounds up to the first level at or after tau, but forgives a quotient a hair above a whole
// number: 3.0000000001 gives 3, while 3.2 gives 4.
int vasicek1d_fd_level(double tau, double dt) {
  const double x = tau / dt;
  return static_cast<int>(std::ceil(x - 1e-9 * std::fmax(1.0, std::fabs(x))));
}

// Counts reset periods, each split into n levels: t = 0, T = 1, S = 3, delta = 0.5 and n = 30 give
// 6 periods and an expiry at level 60. A null caplets or expiry skips that output.
int vasicek1d_fd_periods(const StdiInputs &in, double t, int n, int *periods, int *caplets,
                         int *expiry) {
  *periods = 0;
  if (int err = rate_period_count(in.S - t, in.delta, periods)) return err;
  // Multiplied as doubles, because the int product the callers form next could overflow.
  if (static_cast<double>(n) * *periods > 1e8) {
    Fprintf(2, "Too many time levels (at most 1e8)!\n");
    return COMPUTATION_FAILED;
  }
  if (caplets != nullptr) {
    *caplets = 0;
    if (int err = rate_period_count(in.S - in.F, in.delta, caplets)) return err;
  }
  if (expiry != nullptr) {
    int k = 0;
    if (int err = rate_period_count(in.T - t, in.delta, &k)) return err;
    *expiry = n * k;
  }
  return 0;
}

Vasicek1dSchemeMaker vasicek1d_explicit_maker(const Vasicek1d &m) {
  return [m](double dt, std::unique_ptr<Vasicek1dFdScheme> *s) {
    return vasicek1d_explicit_scheme(m, dt, s);
  };
}

Vasicek1dSchemeMaker vasicek1d_theta_maker(const Vasicek1d &m, int M, double theta, double H,
                                           double kink) {
  return [=](double dt, std::unique_ptr<Vasicek1dFdScheme> *s) {
    // vasicek1d_theta_scheme refuses this M with its own message; going there directly avoids the
    // division by M in the rate grid. The 0.0 and 1.0 only fill the argument list.
    if (M < 2) return vasicek1d_theta_scheme(m, dt, M, theta, 0.0, 1.0, s);
    const Vasicek1dRateGrid g = vasicek1d_rate_grid(m, H, M, kink);
    return vasicek1d_theta_scheme(m, dt, g.M, theta, g.rmin, g.dr, s);
  };
}

int vasicek1d_fd_zcbond_price(const Vasicek1d &m, const StdiInputs &in, int steps,
                              const Vasicek1dSchemeMaker &make, double *price) {
  *price = 0.0;
  std::unique_ptr<Vasicek1dFdScheme> s;
  if (int err = make((in.S - m.t) / steps, &s)) return err;
  return fd_zcbond(s.get(), steps, m.r0, price);
}

int vasicek1d_fd_zbo_price(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int steps,
                           const Vasicek1dSchemeMaker &make, double *price) {
  *price = 0.0;
  const double dt = (in.S - m.t) / steps;
  std::unique_ptr<Vasicek1dFdScheme> s;
  if (int err = make(dt, &s)) return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  const NumFunc_1 &payoff = *kStdiPayoff(opt);
  const bool american = kStdiExercise(opt) != 0;
  // The expiry level uses the same dt as the scheme, after make has turned down a dt that is not
  // positive.
  if (int err =
          fd_zbo(s.get(), steps, vasicek1d_fd_level(in.T - m.t, dt), payoff, american, m.r0, price))
    return err;
  // Exercised today the option is worth the payoff of the bond's price now,
  // which the grid knows only up to its discretisation.
  if (american) *price = std::max(*price, evaluate(payoff, m.P(in.S)));
  return 0;
}

int vasicek1d_fd_capfloor_price(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int n,
                                const Vasicek1dSchemeMaker &make, double *price) {
  *price = 0.0;
  int periods = 0, caplets = 0;
  if (int err = vasicek1d_fd_periods(in, m.t, n, &periods, &caplets, nullptr)) return err;
  if (periods < 1 || caplets < 1) return 0;  // no caplet
  const int L = n * periods;
  std::unique_ptr<Vasicek1dFdScheme> s;
  if (int err = make((in.S - m.t) / L, &s)) return err;
  // Strike of the bond option behind a caplet: X = 0.05 and delta = 0.5 give 1 / 1.025 = 0.9756.
  // fd_capfloor multiplies back by 1 + X delta.
  StdiPayoff unit(Opt, 1.0 / (1.0 + in.X * in.delta));
  double value = 0.0;
  if (int err = fd_capfloor(s.get(), L, n, caplets, in, unit.f, m.r0, &value)) return err;
  *price = in.N * value;
  return 0;
}

int vasicek1d_fd_swaption_price(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int n,
                                bool interior_coupons, const Vasicek1dSchemeMaker &make,
                                double *price) {
  *price = 0.0;
  // The grid's levels step by whole reset periods from the current date:
  // an expiry or a swap between them would be moved to a level (an expiry
  // within the first period to today, pricing the option at its intrinsic
  // value, about 0 at the money) and the payments off the levels lost.
  {
    const double to_expiry = (in.T - m.t) / in.delta, swap = (in.S - in.T) / in.delta;
    // A zero delta gives an infinite or NaN ratio, which isfinite turns away. With t = 0, S = 3
    // and delta = 0.5, T = 1 gives 2 and 4 and passes, while T = 1.2 gives 2.4 and is refused.
    const auto whole = [](double x) {
      return std::isfinite(x) && x >= 1.0 - 1e-9 &&
             std::fabs(x - std::round(x)) <= 1e-9 * std::fmax(1.0, x);
    };
    if (!whole(to_expiry) || !whole(swap)) {
      char rule[200];
      std::snprintf(rule, sizeof rule,
                    "it must lie a whole number (at least one) of reset periods %g after the "
                    "current date %g and before the contract maturity %g",
                    in.delta, m.t, in.S);
      return quorvel_refuse_param(
          interior_coupons ? "FD_Gauss_Vasicek1d_Swaption" : "FD_Explicit_Vasicek1d_Swaption",
          "Option Maturity", in.T, rule);
    }
  }
  int periods = 0, expiry = 0;
  if (int err = vasicek1d_fd_periods(in, m.t, n, &periods, nullptr, &expiry)) return err;
  if (periods < 1) return 0;  // no swap
  const int L = n * periods;
  const double dt = (in.S - m.t) / L;
  std::vector<int> coupons;
  if (int err = vasicek1d_coupon_levels(m.t, in.T, in.S, in.delta, dt, L, &coupons)) return err;
  std::unique_ptr<Vasicek1dFdScheme> s;
  if (int err = make(dt, &s)) return err;
  // Struck at 1, which is par, since the coupon bond is rolled per unit of nominal; in.N is
  // applied at the end.
  StdiPayoff unit(Opt, 1.0);
  double value = 0.0;
  if (int err =
          fd_swaption(s.get(), L, expiry, coupons, in, interior_coupons, unit.f, m.r0, &value))
    return err;
  *price = in.N * value;
  return 0;
}
