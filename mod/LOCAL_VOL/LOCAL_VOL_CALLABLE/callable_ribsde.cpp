// The regression Monte Carlo pricers of the callable convertible bonds.
//
// Every pricer simulates the spot by an explicit Euler scheme on spd steps
// per day, computes the bond's value on every path and date by a backward
// least-squares regression of the next date's value plus the step's cash
// flow on S/S0, clipped between the holder's value max(S, P) and, where the
// issuer may call, its value max(S, C); it then stops each path where the
// regression says the holder or the issuer exercises and averages the cash
// flows of the paths up to their stopping dates, discounted with the rate
// plus the default intensity lambda(S) = 0.02 (S0/S)^1.2.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"

namespace {

// The default intensity lambda(S) = kIntensityLevel (S0/S)^kIntensityExponent.
constexpr double kIntensityLevel = 0.02;
constexpr double kIntensityExponent = 1.2;
// Keys of QuorvelEnumBasis; the Tchebychev family is defined up to degree 7.
constexpr int kTchebychevBasis = 2;
constexpr int kTchebychevMaxFunctions = 8;

enum class Protection { None, Standard, PathDependent, HighlyPathDependent, Intermittent };

// What the pricers read, converted: r and q continuous rates, T in years.
struct Contract {
  double S0, r, q, eta, sigma;
  double K, c, Rc, P, C, L, U, W;
  int days, period;
};

Contract read_contract(const VAR *mod, const VAR *opt) {
  Contract k;
  k.S0 = kLocalVolSpot(mod);
  k.r = std::log(1.0 + kLocalVolInterestRate(mod) / 100.0);
  k.q = std::log(1.0 + kLocalVolDividendRate(mod) / 100.0);
  k.eta = kLocalVolFractionalLoss(mod);
  k.sigma = kLocalVolVolatility(mod);
  k.K = kCallableStrike(opt);
  k.days = kCallableMaturity(opt);
  k.c = kCallableNominalCouponRate(opt);
  k.Rc = kCallableNominalRecovery(opt);
  k.P = kCallablePutStrike(opt);
  k.C = kCallableCallStrike(opt);
  k.L = kCallableLowerBarrier(opt);
  k.U = kCallableUpperBarrier(opt);
  k.W = kCallableWindow(opt);
  k.period = kCallablePeriod(opt);
  return k;
}

// A table of dates x paths, left unset when created: every entry is written
// before it is read, and the tables are large.
class Table {
 public:
  void resize(std::size_t n) {
    if (n != size_) data_.reset(new double[n]);
    size_ = n;
  }
  double &operator[](std::size_t i) { return data_[i]; }
  double operator[](std::size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<double[]> data_;
  std::size_t size_ = 0;
};

struct BasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};
struct MatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

// The paths and everything derived from them that the sweeps share.
class CallablePaths {
 public:
  CallablePaths(const Contract &k, int N, int M) : k_(k), N_(N), M_(M) {
    dt_ = (k.days / 365.0) / N;
  }

  int N() const { return N_; }
  int M() const { return M_; }
  double dt() const { return dt_; }
  const Contract &contract() const { return k_; }

  std::size_t at(int n, int m) const {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(M_) + static_cast<std::size_t>(m);
  }
  double S(int n, int m) const { return S_[at(n, m)]; }
  double lambda(int n, int m) const { return lambda_[at(n, m)]; }
  // One step's discount factor and cash flow at date n.
  double disc(int n, int m) const { return std::exp(-(lambda(n, m) + k_.r) * dt_); }
  double flow(int n, int m) const {
    return (lambda(n, m) * std::fmax((1.0 - k_.eta) * S(n, m), k_.Rc) + k_.c) * dt_;
  }
  double hold(double s) const { return std::fmax(s, k_.P); }
  double call(double s) const { return std::fmax(s, k_.C); }

  // Draws the paths: row n - 1 of the normals drives step n.
  void simulate(int generator) {
    S_.resize(at(N_ + 1, 0));
    lambda_.resize(at(N_ + 1, 0));
    std::vector<double> z(static_cast<std::size_t>(M_));
    const double sdt = std::sqrt(dt_);
    for (int m = 0; m < M_; m++) S_[at(0, m)] = k_.S0;
    set_intensity(0);
    for (int n = 1; n <= N_; n++) {
      kova_rand_normal_fill(z.data(), M_, generator);
      for (int m = 0; m < M_; m++) {
        const double s = S(n - 1, m);
        S_[at(n, m)] =
            s * (1.0 + (lambda(n - 1, m) + k_.r - k_.q) * dt_ + k_.sigma * sdt * z[std::size_t(m)]);
      }
      set_intensity(n);
    }
  }

 private:
  void set_intensity(int n) {
    for (int m = 0; m < M_; m++)
      lambda_[at(n, m)] = kIntensityLevel * std::pow(k_.S0 / S(n, m), kIntensityExponent);
  }

  Contract k_;
  int N_, M_;
  double dt_;
  Table S_, lambda_;
};

// The least-squares fit of one date's targets on x = S/S0.
class Regression {
 public:
  Regression(int basis, int dim, int M)
      : basis_(kova_basis_create(basis, dim, 1)),
        x_(kova_mat_create(M, 1)),
        y_(kova_vect_create(M)),
        coef_(kova_vect_create(dim)) {}
  bool ok() const { return basis_ && x_ && y_ && coef_; }
  double *x() { return x_->array; }
  double *y() { return y_->array; }
  bool fit() { return kova_basis_fit_ls(basis_.get(), coef_.get(), x_.get(), y_.get()) == 0; }
  double eval(int m) const { return kova_basis_eval(basis_.get(), coef_.get(), x_->array + m); }

 private:
  std::unique_ptr<KovaBasis, BasisFree> basis_;
  std::unique_ptr<KovaMat, MatFree> x_;
  std::unique_ptr<KovaVect, VectFree> y_;
  std::unique_ptr<KovaVect, VectFree> coef_;
};

int regression_failed() {
  Fprintf(0, "MC_RIBSDE: the regression of the continuation values failed\n");
  return COMPUTATION_FAILED;
}

// The continuation values at date n >= 1: disc(S[n]) times the fit of
// next + flow at n + 1 on S[n]/S0 over all paths. False when the fit fails.
bool continuation(const CallablePaths &p, Regression &reg, int n, const std::vector<double> &next,
                  std::vector<double> &cont) {
  const int M = p.M();
  double *x = reg.x(), *y = reg.y();
  for (int m = 0; m < M; m++) {
    x[m] = p.S(n, m) / p.contract().S0;
    y[m] = next[std::size_t(m)] + p.flow(n + 1, m);
  }
  if (!reg.fit()) return false;
  for (int m = 0; m < M; m++) cont[std::size_t(m)] = p.disc(n, m) * reg.eval(m);
  return true;
}

// The continuation value at date 0, where every path starts at S0: the
// discounted mean of next + flow at date 1.
double continuation0(const CallablePaths &p, const std::vector<double> &next) {
  double mean = 0.0;
  for (int m = 0; m < p.M(); m++) mean += next[std::size_t(m)] + p.flow(1, m);
  return p.disc(0, 0) * mean / p.M();
}

// The tables are stored date by date: the per-path scans below walk the
// dates in the outer loop and the paths in the inner one.

// Mean over the paths of the discounted cash flows up to the stopping date
// tau[m] with the amount X[m] then: Dsc[tau] X + sum over n = 1..tau of
// flow(n) Dsc[n], with Dsc[n] = exp(-dt sum over k < n of (lambda(S[k]) + r)),
// and its standard error at *error.
double mean_path_value(const CallablePaths &p, const std::vector<int> &tau,
                       const std::vector<double> &X, double *error) {
  const int M = p.M();
  const double dt = p.dt(), r = p.contract().r;
  std::vector<double> cum(std::size_t(M), 0.0), flows(std::size_t(M), 0.0);
  for (int n = 1; n <= p.N(); n++)
    for (int m = 0; m < M; m++) {
      if (n > tau[std::size_t(m)]) continue;
      cum[std::size_t(m)] += p.lambda(n - 1, m) + r;
      flows[std::size_t(m)] += p.flow(n, m) * std::exp(-dt * cum[std::size_t(m)]);
    }
  SampleMoments values;
  for (int m = 0; m < M; m++)
    values.add(std::exp(-dt * cum[std::size_t(m)]) * X[std::size_t(m)] + flows[std::size_t(m)]);
  *error = values.error();
  return values.mean();
}

// The first date of each path from which the issuer may call (N when never
// before maturity).
std::vector<int> call_dates(const CallablePaths &p, Protection kind, int spd) {
  const int N = p.N(), M = p.M();
  const Contract &k = p.contract();
  std::vector<int> tau_b(static_cast<std::size_t>(M), N);
  auto open_at = [&](int m, int n) {
    if (tau_b[std::size_t(m)] == N) tau_b[std::size_t(m)] = n;
  };
  switch (kind) {
    case Protection::None:
      break;
    case Protection::Standard:
    case Protection::Intermittent: {
      // The first date at the trigger: L for the standard call, U for the
      // intermittent one.
      const double trigger = kind == Protection::Standard ? k.L - 1e-6 : k.U - 1e-7;
      for (int n = 0; n < N; n++)
        for (int m = 0; m < M; m++)
          if (p.S(n, m) >= trigger) open_at(m, n);
      break;
    }
    case Protection::PathDependent: {
      // Consecutive day ends at or above L, day 0 being the start.
      std::vector<int> run(std::size_t(M), 0);
      for (int d = 0; d < k.days; d++)
        for (int m = 0; m < M; m++) {
          int &a = run[std::size_t(m)];
          a = p.S(d * spd, m) >= k.L ? a + 1 : 0;
          if (a >= k.W - 1e-7) open_at(m, d * spd);
        }
      break;
    }
    case Protection::HighlyPathDependent: {
      // Day ends at or above L among the last Period days, the current one
      // included (all of them from day 0 while fewer have passed): the
      // difference of the running counts Cs[d] - Cs[d - Per].
      std::vector<int> Cs(static_cast<std::size_t>(k.days) * static_cast<std::size_t>(M), 0);
      for (int d = 0; d < k.days; d++)
        for (int m = 0; m < M; m++) {
          const std::size_t i = std::size_t(d) * std::size_t(M) + std::size_t(m);
          Cs[i] = (d > 0 ? Cs[i - std::size_t(M)] : 0) + (p.S(d * spd, m) >= k.L ? 1 : 0);
          const int count =
              d < k.period ? Cs[i] : Cs[i] - Cs[i - std::size_t(k.period) * std::size_t(M)];
          if (count >= k.W - 1e-7) open_at(m, d * spd);
        }
      break;
    }
  }
  return tau_b;
}

// The call-right state of every date and path: on once the spot reaches U,
// off once it falls to L, unchanged in between.
std::vector<unsigned char> call_rights(const CallablePaths &p) {
  const int N = p.N(), M = p.M();
  const Contract &k = p.contract();
  std::vector<unsigned char> I(p.at(N + 1, 0), 0);
  for (int m = 0; m < M; m++) I[p.at(0, m)] = k.S0 >= k.U ? 1 : 0;
  for (int n = 1; n <= N; n++)
    for (int m = 0; m < M; m++) {
      const double s = p.S(n, m);
      const bool keep = k.L + 1e-7 < s && s < k.U + 1e-7;
      I[p.at(n, m)] = keep ? I[p.at(n - 1, m)] : (s >= k.U ? 1 : 0);
    }
  return I;
}

int refuse(const char *why) {
  Fprintf(0, "MC_RIBSDE: %s\n", why);
  return UNTREATED_CASE;
}

int price_callable(Protection kind, double *price, const VAR *mod, const VAR *opt,
                   const CallableMcSizes &sizes, double *error) {
  const int generator = sizes.generator, basis = sizes.basis, basis_dim = sizes.basis_dim,
            spd = sizes.steps_per_day;
  const long paths = sizes.paths;
  const Contract k = read_contract(mod, opt);
  if (paths < 1 || paths > INT_MAX) {
    Fprintf(0, "MC_RIBSDE: \"Nb iterations\" must be at least 1\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  const long long steps = static_cast<long long>(spd) * k.days;
  if (spd < 1 || k.days < 1 || steps > INT_MAX - 1) {
    Fprintf(0,
            "MC_RIBSDE: \"Nb discretization steps per day\" and \"Maturity (in days)\" must be "
            "at least 1\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (basis_dim < 1) return refuse("\"Basis Dimension\" must be at least 1");
  if (basis == kTchebychevBasis && basis_dim > kTchebychevMaxFunctions)
    return refuse("\"Basis Dimension\" must be at most 8 with the Tchebychev basis");
  if (kind == Protection::HighlyPathDependent && k.period < 0)
    return refuse("\"Period (in days)\" must not be negative");
  if (!(k.S0 > 0.0) || !std::isfinite(k.S0)) return refuse("\"Spot\" must be positive");
  const int N = static_cast<int>(steps), M = static_cast<int>(paths);
  {
    // The regression holds basis_dim values a path and fits them at every
    // date: about basis_dim^2 / 10 units of Monte Carlo work a path and a
    // date, and 16 bytes a path and a function of storage.
    // The paths are judged with at most 8 functions; a larger basis is
    // judged by its own range below.
    const double d = std::clamp(basis_dim, 1, 8);
    if (int err =
            quorvel_mc_paths_check("MC_RIBSDE", "Nb iterations", paths, N * (1.0 + 0.1 * d * d)))
      return err;
    const double per_square = 0.1 * static_cast<double>(N) * M;
    const long long by_work = static_cast<long long>(std::sqrt(QUORVEL_MC_MAX_WORK / per_square));
    const long long by_memory =
        static_cast<long long>(static_cast<double>(quorvel_memory_budget()) / (16.0 * M));
    if (int err = quorvel_count_range_check(
            "MC_RIBSDE", "Basis Dimension", basis_dim, 1, std::min(by_work, by_memory),
            "(with these paths and steps, more would take over a minute or the memory budget)"))
      return err;
  }
  // S and the intensities, the call rights, and the rows of the sweeps,
  // the day counts and the regression's own copies.
  const long long cells = (static_cast<long long>(N) + 1) * M;
  if (quorvel_check_budget(quorvel_size_sum(quorvel_bytes(cells, 2 * sizeof(double) + 1),
                                            quorvel_bytes(M, 16 * sizeof(double)))) != 0 ||
      quorvel_check_budget(quorvel_bytes(static_cast<long long>(k.days) * M, sizeof(int))) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  if (kova_rand_init(generator, M, N) != 0) return refuse("the generator cannot be initialised");

  return quorvel_guard([&]() -> int {
    CallablePaths p(k, N, M);
    Regression reg(basis, basis_dim, M);
    if (!reg.ok()) return MEMORY_ALLOCATION_FAILURE;
    p.simulate(generator);

    const bool no_call = kind == Protection::None;
    const bool intermittent = kind == Protection::Intermittent;
    std::vector<int> tau_b(std::size_t(M), N);
    std::vector<unsigned char> I;
    if (!no_call) tau_b = call_dates(p, kind, spd);
    if (intermittent) I = call_rights(p);

    // The backward sweeps keep two dates of values: nc, the game where the
    // issuer may call at every date (all but the intermittent pricer), and
    // v, the protected game (all but the no-call pricer). The stopping
    // dates are the first dates at which a value touches the holder's or
    // the issuer's value: scanning backwards, the last touch seen.
    const std::size_t row = static_cast<std::size_t>(M);
    std::vector<double> nc_next(row), nc(row), v_next(row), v(row), cont(row), at_call(row);
    std::vector<int> th(std::size_t(M), N), tc(std::size_t(M), N);
    const double eps = kind == Protection::Standard ? 1e-6 : 1e-7;
    auto record = [&](int n, const std::vector<double> &ncv, const std::vector<double> &vv) {
      for (int m = 0; m < M; m++) {
        const std::size_t i = std::size_t(m);
        const double s = p.S(n, m);
        if (no_call) {
          if (std::fabs(ncv[i] - p.hold(s)) <= 1e-7) th[i] = n;
          if (std::fabs(ncv[i] - p.call(s)) <= 1e-7) tc[i] = n;
          continue;
        }
        if (n < tau_b[i] && std::fabs(vv[i] - p.hold(s)) <= eps) th[i] = n;
        // The regression value when the call date comes: the no-call value
        // for the protected sweeps, the intermittent sweep's own.
        if (n == tau_b[i]) at_call[i] = intermittent ? vv[i] : ncv[i];
      }
    };
    for (int m = 0; m < M; m++)
      nc_next[std::size_t(m)] = v_next[std::size_t(m)] = std::fmax(p.S(N, m), k.K);
    record(N, nc_next, v_next);
    for (int n = N - 1; n >= 0; n--) {
      if (!intermittent) {
        if (n >= 1 && !continuation(p, reg, n, nc_next, cont)) return regression_failed();
        if (n == 0) cont.assign(std::size_t(M), continuation0(p, nc_next));
        for (int m = 0; m < M; m++) {
          const double s = p.S(n, m);
          nc[std::size_t(m)] = std::fmin(std::fmax(p.hold(s), cont[std::size_t(m)]), p.call(s));
        }
      }
      if (!no_call) {
        if (n >= 1 && !continuation(p, reg, n, v_next, cont)) return regression_failed();
        if (n == 0) cont.assign(std::size_t(M), continuation0(p, v_next));
        for (int m = 0; m < M; m++) {
          const std::size_t i = std::size_t(m);
          const double s = p.S(n, m);
          const double free = std::fmax(p.hold(s), cont[i]);
          if (intermittent)
            v[i] = I[p.at(n, m)] != 0 ? std::fmin(free, p.call(s)) : free;
          else
            v[i] = tau_b[i] <= n ? nc[i] : free;
        }
      }
      record(n, nc, v);
      std::swap(nc, nc_next);
      std::swap(v, v_next);
    }

    std::vector<int> tau(static_cast<std::size_t>(M));
    std::vector<double> X(static_cast<std::size_t>(M));
    for (int m = 0; m < M; m++) {
      const std::size_t i = std::size_t(m);
      const int h = th[i];
      if (no_call) {
        const int c = tc[i], t = std::min(h, c);
        tau[i] = t;
        if (t == N)
          X[i] = std::fmax(p.S(N, m), k.K);
        else if (h < N && t == h)  // a tie goes to the holder
          X[i] = p.hold(p.S(h, m));
        else
          X[i] = p.call(p.S(c, m));
      } else {
        const int b = tau_b[i];
        tau[i] = std::min(h, b);
        X[i] = h < b ? p.hold(p.S(h, m)) : at_call[i];
      }
    }
    double value_error = 0.0;
    const double value = mean_path_value(p, tau, X, &value_error);
    if (quorvel_finite({value}) != QUORVEL_OK) {
      Fprintf(0, "MC_RIBSDE: the price is not finite\n");
      return COMPUTATION_FAILED;
    }
    *price = value;
    *error = value_error;
    return QUORVEL_OK;
  });
}

}  // namespace

int callable_no_call_protection(double *price, const VAR *mod, const VAR *opt,
                                const CallableMcSizes &sizes, double *error) {
  return price_callable(Protection::None, price, mod, opt, sizes, error);
}

int callable_std_protection(double *price, const VAR *mod, const VAR *opt,
                            const CallableMcSizes &sizes, double *error) {
  return price_callable(Protection::Standard, price, mod, opt, sizes, error);
}

int callable_path_dep_proctection(double *price, const VAR *mod, const VAR *opt,
                                  const CallableMcSizes &sizes, double *error) {
  return price_callable(Protection::PathDependent, price, mod, opt, sizes, error);
}

int callable_highly_path_dep_protection(double *price, const VAR *mod, const VAR *opt,
                                        const CallableMcSizes &sizes, double *error) {
  return price_callable(Protection::HighlyPathDependent, price, mod, opt, sizes, error);
}

int callable_intermittent_protection(double *price, const VAR *mod, const VAR *opt,
                                     const CallableMcSizes &sizes, double *error) {
  return price_callable(Protection::Intermittent, price, mod, opt, sizes, error);
}
