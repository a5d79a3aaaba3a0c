// Callable convertible bonds under the defaultable local volatility model:
// the method's choice of pricer by option name, dates at which the value is
// known exactly (call open at the start, a call cap below the put, one time
// step), pricers that must agree on the same paths, the ordering of the
// protections, reproducible generators, refused inputs, and the no-call
// price against an implicit finite-difference solution of the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/var.h"
#include "kova/kova_normal.h"
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"
#include "mod/LOCAL_VOL/local_vol.h"
#include "opt/CALLABLE/CALLABLE.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

// Model and option values of a direct call of the pricers.
struct Bond {
  double S0 = 100.55, R = 5, D = 0, eta = 1, sigma = 0.2;
  double K = 100, c = 14.4, Rc = 0, P = 0, C = 103, L = 103, U = 0;
  int days = 30, W = 0, Per = 0;
};

struct Lists {
  VAR mod[LOCAL_VOL_NVAR + 1] = {};
  VAR opt[CALLABLE_NVAR + 1] = {};
};

Lists lists(const Bond &b) {
  Lists l;
  auto real = [](VAR &v, double x) {
    v.Vtype = QUORVEL_NONNEGTYPE;
    v.Vvalue.V_DOUBLE = x;
  };
  auto integer = [](VAR &v, int x) {
    v.Vtype = QUORVEL_INTEGERTYPE;
    v.Vvalue.V_INT = x;
  };
  real(l.mod[LOCAL_VOL_SPOT], b.S0);
  real(l.mod[LOCAL_VOL_INTEREST_RATE], b.R);
  real(l.mod[LOCAL_VOL_DIVIDEND_RATE], b.D);
  real(l.mod[LOCAL_VOL_FRACTIONAL_LOSS], b.eta);
  real(l.mod[LOCAL_VOL_VOLATILITY], b.sigma);
  real(l.opt[CALLABLE_STRIKE], b.K);
  integer(l.opt[CALLABLE_MATURITY], b.days);
  real(l.opt[CALLABLE_NOMINAL_COUPON_RATE], b.c);
  real(l.opt[CALLABLE_NOMINAL_RECOVERY], b.Rc);
  real(l.opt[CALLABLE_PUT_STRIKE], b.P);
  real(l.opt[CALLABLE_CALL_STRIKE], b.C);
  real(l.opt[CALLABLE_LOWER_BARRIER], b.L);
  real(l.opt[CALLABLE_UPPER_BARRIER], b.U);
  integer(l.opt[CALLABLE_WINDOW], b.W);
  integer(l.opt[CALLABLE_PERIOD], b.Per);
  return l;
}

struct Sizes {
  long M = 1000;
  int spd = 1, gen = 0, basis = 0, dim = 4;
};

struct PriceRun {
  int status;
  double price, error;
};

PriceRun price(CallablePricer pricer, const Bond &b, const Sizes &s = {}) {
  const Lists l = lists(b);
  PriceRun r{-1, -777.0, -777.0};
  testing::internal::CaptureStdout();
  r.status = pricer(&r.price, l.mod, l.opt, {s.gen, s.basis, s.dim, s.M, s.spd}, &r.error);
  testing::internal::GetCapturedStdout();
  return r;
}

double price_ok(CallablePricer pricer, const Bond &b, const Sizes &s = {}) {
  const PriceRun r = price(pricer, b, s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::isfinite(r.price));
  return r.price;
}

// The no-call value at the start by implicit Euler in time on a uniform
// spot grid, with the holder's floor max(S, P) and the issuer's cap
// max(S, C) applied after each step:
//   u_t + (r - q + lambda) S u_S + sigma^2 S^2 u_SS / 2 - (r + lambda) u
//     + lambda max((1 - eta) S, Rc) + c = 0,  u(T) = max(S, K).
double no_call_pde(const Bond &b, int nt, int ns, double smin, double smax) {
  const double r = std::log(1 + b.R / 100), q = std::log(1 + b.D / 100);
  const double T = b.days / 365.0, dt = T / nt, h = (smax - smin) / ns;
  std::vector<double> S(ns + 1), u(ns + 1), lam(ns + 1);
  for (int i = 0; i <= ns; i++) {
    S[i] = smin + i * h;
    lam[i] = 0.02 * std::pow(b.S0 / S[i], 1.2);
    u[i] = std::max(S[i], b.K);
  }
  auto clip = [&b](double s, double v) {
    return std::min(std::max(v, std::max(s, b.P)), std::max(s, b.C));
  };
  std::vector<double> a(ns + 1), d(ns + 1), e(ns + 1), rhs(ns + 1);
  for (int n = 0; n < nt; n++) {
    // Interior rows: -a u[i-1] + d u[i] - e u[i+1] = u_old[i] + dt * source.
    for (int i = 1; i < ns; i++) {
      const double mu = (r - q + lam[i]) * S[i], var = b.sigma * b.sigma * S[i] * S[i];
      a[i] = dt * (var / (2 * h * h) - mu / (2 * h));
      e[i] = dt * (var / (2 * h * h) + mu / (2 * h));
      d[i] = 1 + dt * (var / (h * h) + r + lam[i]);
      rhs[i] = u[i] + dt * (lam[i] * std::max((1 - b.eta) * S[i], b.Rc) + b.c);
    }
    // Both ends far from the spot: the holder converts.
    const double lo = clip(S[0], S[0]), hi = clip(S[ns], S[ns]);
    rhs[1] += a[1] * lo;
    rhs[ns - 1] += e[ns - 1] * hi;
    for (int i = 2; i < ns; i++) {
      const double w = a[i] / d[i - 1];
      d[i] -= w * e[i - 1];
      rhs[i] += w * rhs[i - 1];
    }
    u[ns - 1] = rhs[ns - 1] / d[ns - 1];
    for (int i = ns - 2; i >= 1; i--) u[i] = (rhs[i] + e[i] * u[i + 1]) / d[i];
    u[0] = lo;
    u[ns] = hi;
    for (int i = 0; i <= ns; i++) u[i] = clip(S[i], u[i]);
  }
  const int i = static_cast<int>((b.S0 - smin) / h);
  const double w = (b.S0 - S[i]) / h;
  return (1 - w) * u[i] + w * u[i + 1];
}

// The method record and its process-wide choice. This test runs first:
// before any option reached the initialiser there is no pricer.
TEST(LocalVolCallableMethod, ChoosesThePricerByOptionName) {
  InitErrorMsg();
  PricingMethod &met = LOCAL_VOL_CALLABLE_MC_RIBSDE;
  met.Init(&met, nullptr);
  ASSERT_EQ(local_vol_callable_pricer(), nullptr);
  const Lists l = lists(Bond{});
  res_value<double>(met, "Price") = -777.0;
  testing::internal::CaptureStdout();
  EXPECT_NE(met.Compute(const_cast<VAR *>(l.opt), const_cast<VAR *>(l.mod), &met), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Some initialization is missing\n");
  EXPECT_EQ(res_value<double>(met, "Price"), -777.0);

  // Defaults set by the initialiser.
  EXPECT_STREQ(met.Name, "MC_RIBSDE");
  EXPECT_EQ(par_value<long>(met, "Nb iterations"), 10000);
  EXPECT_EQ(par_value<int>(met, "RandomGenerator"), 0);
  EXPECT_EQ(par_of(met, "Basis").Venum, &QuorvelEnumBasis);
  EXPECT_EQ(par_value<int>(met, "Basis Dimension"), 4);
  EXPECT_EQ(par_value<int>(met, "Nb discretization steps per day"), 4);

  const struct {
    Option *option;
    CallablePricer pricer;
  } cases[] = {
      {&CALLABLE_StdCall, callable_std_protection},
      {&CALLABLE_NoCall, callable_no_call_protection},
      {&CALLABLE_PathDepCall, callable_path_dep_proctection},
      {&CALLABLE_HighlyPathDepCall, callable_highly_path_dep_protection},
      {&CALLABLE_IntermittentCall, callable_intermittent_protection},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option->Name);
    EXPECT_EQ(LOCAL_VOL_CALLABLE_pricing.ChkMix(c.option, &LOCAL_VOL_model), 0);
    EXPECT_EQ(met.ChkOpt(c.option, &LOCAL_VOL_model), 0);
    met.Init(&met, c.option);
    EXPECT_EQ(local_vol_callable_pricer(), c.pricer);
  }
  // Neither another option's name nor no option changes the choice.
  met.Init(&met, &STD_CallEuro);
  met.Init(&met, nullptr);
  EXPECT_EQ(local_vol_callable_pricer(), callable_intermittent_protection);

  // StdCall then NoCall: the second computation is the no-call price.
  met.Init(&met, &CALLABLE_StdCall);
  met.Init(&met, &CALLABLE_NoCall);
  par_value<long>(met, "Nb iterations") = 500;
  par_value<int>(met, "Nb discretization steps per day") = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(met.Compute(const_cast<VAR *>(l.opt), const_cast<VAR *>(l.mod), &met), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(res_value<double>(met, "Price"),
            price_ok(callable_no_call_protection, Bond{}, Sizes{500, 1, 0, 0, 4}));
  EXPECT_NE(res_value<double>(met, "Price"),
            price_ok(callable_std_protection, Bond{}, Sizes{500, 1, 0, 0, 4}));
}

TEST(LocalVolModel, Parameters) {
  Model &m = LOCAL_VOL_model;
  m.init = 0;
  ASSERT_EQ(m.Init(&m), 0);
  const struct {
    const char *name;
    double value;
  } want[] = {{"Spot", 100.55},
              {"Annual Interest Rate", 5},
              {"Annual Dividend Rate", 0},
              {"Fractional Loss", 1},
              {"Volatility", 0.2}};
  ASSERT_EQ(m.nvar, LOCAL_VOL_NVAR);
  std::vector<std::string> expected;
  for (const auto &w : want) {
    expected.push_back(w.name);
    EXPECT_EQ(par_of(m, w.name).Vtype, QUORVEL_NONNEGTYPE) << w.name;
    EXPECT_EQ(par_value<double>(m, w.name), w.value) << w.name;
  }
  EXPECT_EQ(labels(par_entries(m)), expected);
}

// Dates where the value is known whatever the paths: the call open at the
// start (S0 at the trigger) caps the value at max(S0, C) at once; a call
// price below the put price with the spot below both makes the issuer call
// at date 0 in the no-call game.
TEST(LocalVolCallable, ValuesFixedAtTheStart) {
  const struct {
    const char *what;
    CallablePricer pricer;
    Bond bond;
    double want;
  } cases[] = {
      {"trigger reached, spot above the call", callable_std_protection, Bond{.S0 = 110, .L = 110},
       110},
      {"trigger within 1e-6", callable_std_protection, Bond{.S0 = 110, .L = 110 + 5e-7}, 110},
      {"trigger reached, put above the call", callable_std_protection,
       Bond{.S0 = 95, .P = 120, .C = 100, .L = 90}, 100},
      {"no call, call price below the put", callable_no_call_protection,
       Bond{.S0 = 90, .P = 110, .C = 100}, 100},
      {"call right on from the start", callable_intermittent_protection,
       Bond{.S0 = 95, .P = 120, .C = 100, .L = 50, .U = 90}, 100},
      {"window of no day", callable_path_dep_proctection,
       Bond{.S0 = 95, .P = 120, .C = 100, .L = 200, .W = 0}, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(price_ok(c.pricer, c.bond, Sizes{200, 2}), c.want);
  }
  // Just outside the tolerance the call is not open at the start.
  const double closed = price_ok(callable_std_protection, Bond{.S0 = 110, .L = 110 + 2e-6});
  EXPECT_GT(closed, 110.0);
}

// One time step: no backward regression, and with the call never reached
// every pricer pays max(S1, K) plus the coupon, discounted one step. With
// eta = 1 and no recovery the flow is c dt, and S1 is normal, so the price
// has a closed form.
TEST(LocalVolCallable, OneStepMatchesTheNormalClosedForm) {
  Bond b{.K = 100, .C = 1e6, .L = 1e6, .U = 1e6, .days = 1, .W = 5, .Per = 3};
  const double r = std::log(1.05), dt = 1 / 365.0;
  const double mu = b.S0 * (1 + (0.02 + r) * dt), sd = b.S0 * b.sigma * std::sqrt(dt);
  const double d = (mu - b.K) / sd;
  const double want = std::exp(-(0.02 + r) * dt) *
                      (b.K + (mu - b.K) * kova_cdfnor(d) + sd * kova_normal_density(d) + b.c * dt);
  const Sizes s{20000, 1};
  const double no_call = price_ok(callable_no_call_protection, b, s);
  // Standard error of the mean of max(S1, K): below sd / sqrt(M).
  EXPECT_NEAR(no_call, want, 4 * sd / std::sqrt(20000.0));
  // The standard error the method reports (it reported none) is that of the
  // discounted max(S1, K) over the paths: its second moment
  // K^2 N(-d) + E[S1^2; S1 > K] with the normal S1.
  const double first = b.K + (mu - b.K) * kova_cdfnor(d) + sd * kova_normal_density(d);
  const double second = b.K * b.K * kova_cdfnor(-d) + mu * mu * kova_cdfnor(d) +
                        2 * mu * sd * kova_normal_density(d) +
                        sd * sd * (kova_cdfnor(d) - d * kova_normal_density(d));
  const double se =
      std::exp(-(0.02 + r) * dt) * std::sqrt((second - first * first) / (20000.0 - 1));
  const PriceRun run = price(callable_no_call_protection, b, s);
  EXPECT_NEAR(run.error, se, 0.05 * se);
  for (CallablePricer p : {callable_std_protection, callable_path_dep_proctection,
                           callable_highly_path_dep_protection, callable_intermittent_protection})
    EXPECT_DOUBLE_EQ(price_ok(p, b, s), no_call);
}

// Rules that coincide on every path give the same price on the same paths:
// at least W of the last W day ends is W consecutive day ends; a window
// longer than the bond counts every day end, so W = 1 opens at the first
// day end at or above L either way; no window never opens.
TEST(LocalVolCallable, EquivalentProtectionsAgree) {
  const Sizes s{600, 2};
  for (int W : {1, 3, 7}) {
    SCOPED_TRACE(W);
    const Bond b{.L = 101, .days = 40, .W = W, .Per = W};
    EXPECT_EQ(price_ok(callable_highly_path_dep_protection, b, s),
              price_ok(callable_path_dep_proctection, b, s));
  }
  const Bond wide{.L = 101, .days = 40, .W = 1, .Per = 500};
  EXPECT_EQ(price_ok(callable_highly_path_dep_protection, wide, s),
            price_ok(callable_path_dep_proctection, Bond{.L = 101, .days = 40, .W = 1}, s));
  const Bond never{.L = 101, .days = 40, .W = 2, .Per = 0};
  EXPECT_EQ(price_ok(callable_highly_path_dep_protection, never, s),
            price_ok(callable_path_dep_proctection, Bond{.L = 101, .days = 40, .W = 100}, s));
  // The intermittent right with U = 0 is on at every date, as the standard
  // call with L = 0: both price the no-call value at date 0.
  EXPECT_EQ(price_ok(callable_intermittent_protection, Bond{.L = 0, .U = 0, .days = 40}, s),
            price_ok(callable_std_protection, Bond{.L = 0, .days = 40}, s));
}

// More protection is worth more to the holder, on the same paths: the
// standard call opens at the first touch of L, the highly path-dependent
// one at a day end once W of the last Per day ends closed at or above L,
// the path-dependent one only after W consecutive such day ends.
TEST(LocalVolCallable, ProtectionOrdering) {
  const Sizes s{2000, 2};
  const Bond b{.days = 60, .W = 5, .Per = 10};
  const double none = price_ok(callable_no_call_protection, b, s);
  const double std_call = price_ok(callable_std_protection, b, s);
  const double highly = price_ok(callable_highly_path_dep_protection, b, s);
  const double path = price_ok(callable_path_dep_proctection, b, s);
  EXPECT_LE(none, std_call);
  EXPECT_LE(std_call, highly);
  EXPECT_LE(highly, path);
  EXPECT_LT(none, path - 0.1);
}

// The no-call game against the finite-difference solution (converged to
// 0.01): a bond the issuer never calls, with a partial loss, a recovery and
// a small coupon, and the default bond with a call price of 110. The
// tolerance is four standard errors of the 4000-path mean; with the call
// price near the spot (103) the regression's own bias reaches 0.1 to 0.4.
TEST(LocalVolCallable, NoCallMatchesFiniteDifferences) {
  const Bond cases[] = {
      Bond{.eta = 0.6, .sigma = 0.15, .c = 5, .Rc = 40, .C = 1e6, .days = 90},
      Bond{.C = 110, .days = 60},
  };
  for (const Bond &b : cases) {
    const double pde = no_call_pde(b, 400, 800, 20, 300);
    const double mc = price_ok(callable_no_call_protection, b, Sizes{4000, 1});
    EXPECT_NEAR(mc, pde, 0.25) << "finite differences " << pde;
  }
}

TEST(LocalVolCallable, SameKeySamePrice) {
  const Bond b{.days = 10, .W = 2, .Per = 4};
  for (int gen = 0; gen <= 6; gen++) {
    SCOPED_TRACE(gen);
    const Sizes s{300, 2, gen};
    for (CallablePricer p : {callable_no_call_protection, callable_highly_path_dep_protection})
      EXPECT_EQ(price_ok(p, b, s), price_ok(p, b, s));
  }
}

TEST(LocalVolCallable, RefusesInputsWithoutAPrice) {
  const struct {
    const char *what;
    CallablePricer pricer;
    Bond bond;
    Sizes sizes;
  } cases[] = {
      {"no day", callable_no_call_protection, Bond{.days = 0}, Sizes{}},
      {"no step per day", callable_std_protection, Bond{}, Sizes{.spd = 0}},
      {"no path", callable_no_call_protection, Bond{}, Sizes{.M = 0}},
      {"no basis function", callable_std_protection, Bond{}, Sizes{.dim = 0}},
      {"Tchebychev beyond degree 7", callable_no_call_protection, Bond{},
       Sizes{.basis = 2, .dim = 9}},
      {"negative period", callable_highly_path_dep_protection, Bond{.Per = -1}, Sizes{}},
      {"zero spot", callable_intermittent_protection, Bond{.S0 = 0}, Sizes{}},
      {"paths too large", callable_no_call_protection, Bond{.days = 3650},
       Sizes{.M = 2000000000L, .spd = 100}},
      {"spot driven negative", callable_no_call_protection, Bond{.sigma = 500}, Sizes{.M = 50}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const PriceRun r = price(c.pricer, c.bond, c.sizes);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.price, -777.0);
  }
  // Tchebychev with 8 functions is accepted.
  EXPECT_EQ(
      price(callable_no_call_protection, Bond{}, Sizes{.M = 200, .basis = 2, .dim = 8}).status, 0);
}

}  // namespace
