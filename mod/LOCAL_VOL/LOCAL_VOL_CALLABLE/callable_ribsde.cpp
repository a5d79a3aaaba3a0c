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
#include "common/memory_budget.h"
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
  k.S0 = mod[LOCAL_VOL_SPOT].Vvalue.V_DOUBLE;
  k.r = std::log(1.0 + mod[LOCAL_VOL_INTEREST_RATE].Vvalue.V_DOUBLE / 100.0);
  k.q = std::log(1.0 + mod[LOCAL_VOL_DIVIDEND_RATE].Vvalue.V_DOUBLE / 100.0);
  k.eta = mod[LOCAL_VOL_FRACTIONAL_LOSS].Vvalue.V_DOUBLE;
  k.sigma = mod[LOCAL_VOL_VOLATILITY].Vvalue.V_DOUBLE;
  k.K = opt[CALLABLE_STRIKE].Vvalue.V_DOUBLE;
  k.days = opt[CALLABLE_MATURITY].Vvalue.V_INT;
  k.c = opt[CALLABLE_NOMINAL_COUPON_RATE].Vvalue.V_DOUBLE;
  k.Rc = opt[CALLABLE_NOMINAL_RECOVERY].Vvalue.V_DOUBLE;
  k.P = opt[CALLABLE_PUT_STRIKE].Vvalue.V_DOUBLE;
  k.C = opt[CALLABLE_CALL_STRIKE].Vvalue.V_DOUBLE;
  k.L = opt[CALLABLE_LOWER_BARRIER].Vvalue.V_DOUBLE;
  k.U = opt[CALLABLE_UPPER_BARRIER].Vvalue.V_DOUBLE;
  k.W = opt[CALLABLE_WINDOW].Vvalue.V_INT;
  k.period = opt[CALLABLE_PERIOD].Vvalue.V_INT;
  return k;
}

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
    S_.assign(at(N_ + 1, 0), 0.0);
    lambda_.assign(at(N_ + 1, 0), 0.0);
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
  std::vector<double> S_, lambda_;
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

// The backward sweep: V[N] = max(S[N], K); at each date n from N - 1 down
// to 1 the continuation value disc(S[n]) times the fit of V[n+1] + flow at
// n + 1 on S[n]/S0, and at date 0 the discounted mean of V[1] + flow at 1
// (every path starts at S0). rule(n, m, cont) turns the continuation value
// into V[n][m]. V is resized to (N + 1) x M.
template <class Rule>
int sweep(const CallablePaths &p, Regression &reg, std::vector<double> &V, Rule rule) {
  const int N = p.N(), M = p.M();
  const Contract &k = p.contract();
  V.assign(p.at(N + 1, 0), 0.0);
  for (int m = 0; m < M; m++) V[p.at(N, m)] = std::fmax(p.S(N, m), k.K);
  for (int n = N - 1; n >= 1; n--) {
    double *x = reg.x(), *y = reg.y();
    for (int m = 0; m < M; m++) {
      x[m] = p.S(n, m) / k.S0;
      y[m] = V[p.at(n + 1, m)] + p.flow(n + 1, m);
    }
    if (!reg.fit()) return regression_failed();
    for (int m = 0; m < M; m++) V[p.at(n, m)] = rule(n, m, p.disc(n, m) * reg.eval(m));
  }
  double mean = 0.0;
  for (int m = 0; m < M; m++) mean += V[p.at(1, m)] + p.flow(1, m);
  const double cont0 = p.disc(0, 0) * mean / M;
  for (int m = 0; m < M; m++) V[p.at(0, m)] = rule(0, m, cont0);
  return QUORVEL_OK;
}

// The values when the issuer may call at every date.
int no_call_values(const CallablePaths &p, Regression &reg, std::vector<double> &V) {
  return sweep(p, reg, V, [&p](int n, int m, double cont) {
    const double s = p.S(n, m);
    return std::fmin(std::fmax(p.hold(s), cont), p.call(s));
  });
}

// The values when the call is allowed from date tau_b[m] on: the no-call
// values there, the holder's free choice before.
int protected_values(const CallablePaths &p, Regression &reg, const std::vector<int> &tau_b,
                     const std::vector<double> &Vnc, std::vector<double> &V) {
  return sweep(p, reg, V, [&](int n, int m, double cont) {
    if (tau_b[std::size_t(m)] <= n) return Vnc[p.at(n, m)];
    return std::fmax(p.hold(p.S(n, m)), cont);
  });
}

// Discounted cash flows of path m stopped at tau with the amount X then:
// Dsc[tau] X + sum over k = 1..tau of flow(k) Dsc[k], with
// Dsc[n] = exp(-dt sum over k < n of (lambda(S[k]) + r)).
double path_value(const CallablePaths &p, int m, int tau, double X) {
  double cum = 0.0, flows = 0.0;
  for (int n = 1; n <= tau; n++) {
    cum += p.lambda(n - 1, m) + p.contract().r;
    flows += p.flow(n, m) * std::exp(-p.dt() * cum);
  }
  return std::exp(-p.dt() * cum) * X + flows;
}

// First date n in [0, end) with |V[n][m] - f(S[n][m])| <= eps; none gives N.
template <class F>
int first_touch(const CallablePaths &p, const std::vector<double> &V, int m, int end, double eps,
                F f) {
  for (int n = 0; n < end; n++)
    if (std::fabs(V[p.at(n, m)] - f(p.S(n, m))) <= eps) return n;
  return p.N();
}

// The first date of each path from which the issuer may call (N when never
// before maturity).
std::vector<int> call_dates(const CallablePaths &p, Protection kind, int spd) {
  const int N = p.N(), M = p.M();
  const Contract &k = p.contract();
  std::vector<int> tau_b(static_cast<std::size_t>(M), N);
  std::vector<int> window;  // day-end counts of the highly path-dependent rule
  for (int m = 0; m < M; m++) {
    int &tb = tau_b[std::size_t(m)];
    switch (kind) {
      case Protection::None:
        break;
      case Protection::Standard:
        for (int n = 0; n < N && tb == N; n++)
          if (p.S(n, m) >= k.L - 1e-6) tb = n;
        break;
      case Protection::PathDependent: {
        // Consecutive day ends at or above L, day 0 being the start.
        int run = 0;
        for (int d = 0; d < k.days; d++) {
          run = p.S(d * spd, m) >= k.L ? run + 1 : 0;
          if (run >= k.W - 1e-7) {
            tb = d * spd;
            break;
          }
        }
        break;
      }
      case Protection::HighlyPathDependent: {
        // Day ends at or above L among the last Period days, the current
        // one included (all of them from day 0 while fewer have passed).
        window.assign(static_cast<std::size_t>(k.days) + 1, 0);
        int total = 0;
        for (int d = 0; d < k.days; d++) {
          total += p.S(d * spd, m) >= k.L ? 1 : 0;
          window[std::size_t(d)] = total;
          const int count = d < k.period ? total : total - window[std::size_t(d - k.period)];
          if (count >= k.W - 1e-7) {
            tb = d * spd;
            break;
          }
        }
        break;
      }
      case Protection::Intermittent:
        for (int n = 0; n < N && tb == N; n++)
          if (p.S(n, m) >= k.U - 1e-7) tb = n;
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
  for (int m = 0; m < M; m++) {
    unsigned char on = k.S0 >= k.U ? 1 : 0;
    I[p.at(0, m)] = on;
    for (int n = 1; n <= N; n++) {
      const double s = p.S(n, m);
      if (!(k.L + 1e-7 < s && s < k.U + 1e-7)) on = s >= k.U ? 1 : 0;
      I[p.at(n, m)] = on;
    }
  }
  return I;
}

int refuse(const char *why) {
  Fprintf(0, "MC_RIBSDE: %s\n", why);
  return UNTREATED_CASE;
}

int price_callable(Protection kind, double *price, const VAR *mod, const VAR *opt, int generator,
                   int basis, int basis_dim, long paths, int spd) {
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
  // S, the intensities and two value tables, the call rights and the
  // regression's own copies.
  const long long cells = (static_cast<long long>(N) + 1) * M;
  if (quorvel_check_budget(quorvel_size_sum(quorvel_bytes(cells, 4 * sizeof(double) + 1),
                                            quorvel_bytes(M, 8 * sizeof(double)))) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  if (kova_rand_init(generator, M, N) != 0) return refuse("the generator cannot be initialised");

  return quorvel_guard([&]() -> int {
    CallablePaths p(k, N, M);
    Regression reg(basis, basis_dim, M);
    if (!reg.ok()) return MEMORY_ALLOCATION_FAILURE;
    p.simulate(generator);

    std::vector<double> V, Vnc;
    std::vector<int> tau_b;
    std::vector<unsigned char> I;
    if (kind != Protection::Intermittent) {
      if (const int e = no_call_values(p, reg, Vnc)) return e;
    } else {
      I = call_rights(p);
      const int e = sweep(p, reg, V, [&](int n, int m, double cont) {
        const double s = p.S(n, m);
        const double free = std::fmax(p.hold(s), cont);
        return I[p.at(n, m)] != 0 ? std::fmin(free, p.call(s)) : free;
      });
      if (e != 0) return e;
    }
    if (kind != Protection::None) tau_b = call_dates(p, kind, spd);
    if (kind != Protection::None && kind != Protection::Intermittent) {
      if (const int e = protected_values(p, reg, tau_b, Vnc, V)) return e;
    }

    double sum = 0.0;
    for (int m = 0; m < M; m++) {
      auto hold = [&p](double s) { return p.hold(s); };
      if (kind == Protection::None) {
        const int th = first_touch(p, Vnc, m, N + 1, 1e-7, hold);
        const int tc = first_touch(p, Vnc, m, N + 1, 1e-7, [&p](double s) { return p.call(s); });
        const int tau = std::min(th, tc);
        double X;
        if (tau == N)
          X = std::fmax(p.S(N, m), k.K);
        else if (th < N && tau == th)  // a tie goes to the holder
          X = p.hold(p.S(th, m));
        else
          X = p.call(p.S(tc, m));
        sum += path_value(p, m, tau, X);
      } else {
        const int tb = tau_b[std::size_t(m)];
        const double eps = kind == Protection::Standard ? 1e-6 : 1e-7;
        const int th = first_touch(p, V, m, tb, eps, hold);
        const int tau = std::min(th, tb);
        // The regression value when the call date comes first: the no-call
        // value for the protected sweeps, the intermittent sweep's own.
        const std::vector<double> &at_call = kind == Protection::Intermittent ? V : Vnc;
        const double X = th < tb ? p.hold(p.S(th, m)) : at_call[p.at(tb, m)];
        sum += path_value(p, m, tau, X);
      }
    }
    const double value = sum / M;
    if (quorvel_finite({value}) != QUORVEL_OK) {
      Fprintf(0, "MC_RIBSDE: the price is not finite\n");
      return COMPUTATION_FAILED;
    }
    *price = value;
    return QUORVEL_OK;
  });
}

}  // namespace

int callable_no_call_protection(double *price, const VAR *mod, const VAR *opt, int generator,
                                int basis, int basis_dim, long paths, int spd) {
  return price_callable(Protection::None, price, mod, opt, generator, basis, basis_dim, paths, spd);
}

int callable_std_protection(double *price, const VAR *mod, const VAR *opt, int generator,
                            int basis, int basis_dim, long paths, int spd) {
  return price_callable(Protection::Standard, price, mod, opt, generator, basis, basis_dim, paths,
                        spd);
}

int callable_path_dep_proctection(double *price, const VAR *mod, const VAR *opt, int generator,
                                  int basis, int basis_dim, long paths, int spd) {
  return price_callable(Protection::PathDependent, price, mod, opt, generator, basis, basis_dim,
                        paths, spd);
}

int callable_highly_path_dep_protection(double *price, const VAR *mod, const VAR *opt,
                                        int generator, int basis, int basis_dim, long paths,
                                        int spd) {
  return price_callable(Protection::HighlyPathDependent, price, mod, opt, generator, basis,
                        basis_dim, paths, spd);
}

int callable_intermittent_protection(double *price, const VAR *mod, const VAR *opt, int generator,
                                     int basis, int basis_dim, long paths, int spd) {
  return price_callable(Protection::Intermittent, price, mod, opt, generator, basis, basis_dim,
                        paths, spd);
}
