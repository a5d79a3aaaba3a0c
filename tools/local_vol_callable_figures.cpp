// Figures of the callable-bond regression Monte Carlo and of the local
// volatility expansion with Hull-White rates:
//  - the no-call game's price (stopped cash flows) and its regression value
//    at date 0 as the paths and the steps per day grow, against an implicit
//    finite-difference solution of the same game on two grids, for the
//    default bond (call price 103 near the spot), a bond with a call price
//    of 110, and a bond the issuer never calls;
//  - the expansion against a Crank-Nicolson solution of the local
//    volatility equation with a constant rate, across beta and strikes,
//    with and without a drift.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/local_vol_callable_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/lv_fig
//   /tmp/lv_fig
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"
#include "mod/LOCVOLHW1D/LOCVOLHW1D_STD/locvolhw1d_std.h"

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

struct Params {
  double S0 = 100, K = 100, T = 1, xi = 0.007, kappa = 0.01, v = 0.2, beta = 0.8, rho = 0.15,
         f = 0.02;
};

// European call under dS = S (f dt + v S^(beta - 1) dW) by Crank-Nicolson
// (after Rannacher steps) on a uniform spot grid.
double cev_call_pde(const Params &p, int nt, int ns, double smax) {
  const double h = smax / ns, dt = p.T / nt;
  std::vector<double> S(ns + 1), u(ns + 1), a(ns + 1), d(ns + 1), e(ns + 1), rhs(ns + 1);
  for (int i = 0; i <= ns; i++) {
    S[i] = i * h;
    u[i] = std::max(S[i] - p.K, 0.0);
  }
  for (int n = 0; n < nt; n++) {
    const double theta = n < 4 ? 1.0 : 0.5, tau = (n + 1) * dt;
    std::vector<double> lo(ns + 1), di(ns + 1), up(ns + 1);
    for (int i = 1; i < ns; i++) {
      const double sig = p.v * std::pow(S[i], p.beta - 1);
      const double var = sig * sig * S[i] * S[i], mu = p.f * S[i];
      lo[i] = var / (2 * h * h) - mu / (2 * h);
      up[i] = var / (2 * h * h) + mu / (2 * h);
      di[i] = -(var / (h * h)) - p.f;
    }
    for (int i = 1; i < ns; i++) {
      const double Lu = lo[i] * u[i - 1] + di[i] * u[i] + up[i] * u[i + 1];
      rhs[i] = u[i] + (1 - theta) * dt * Lu;
      a[i] = theta * dt * lo[i];
      d[i] = 1 - theta * dt * di[i];
      e[i] = theta * dt * up[i];
    }
    const double hi = smax - p.K * std::exp(-p.f * tau);
    rhs[ns - 1] += e[ns - 1] * hi;
    for (int i = 2; i < ns; i++) {
      const double w = a[i] / d[i - 1];
      d[i] -= w * e[i - 1];
      rhs[i] += w * rhs[i - 1];
    }
    u[ns - 1] = rhs[ns - 1] / d[ns - 1];
    for (int i = ns - 2; i >= 1; i--) u[i] = (rhs[i] + e[i] * u[i + 1]) / d[i];
    u[0] = 0;
    u[ns] = hi;
  }
  const int i = static_cast<int>(p.S0 / h);
  const double w = (p.S0 - S[i]) / h;
  return (1 - w) * u[i] + w * u[i + 1];
}

}  // namespace

int main() {
  InitErrorMsg();
  const struct {
    const char *what;
    Bond bond;
  } bonds[] = {
      {"default bond, 60 days, call price 103", Bond{.days = 60}},
      {"call price 110, 60 days", Bond{.C = 110, .days = 60}},
      {"never called, partial loss, recovery 40, coupon 5, 90 days",
       Bond{.eta = 0.6, .sigma = 0.3, .c = 5, .Rc = 40, .C = 1e6, .days = 90}},
  };
  for (const auto &b : bonds) {
    std::printf("%s\n  finite differences %.5f (400 x 800)  %.5f (3200 x 3200)\n", b.what,
                no_call_pde(b.bond, 400, 800, 20, 300), no_call_pde(b.bond, 3200, 3200, 10, 400));
    for (long M : {2000L, 8000L, 32000L})
      for (int spd : {1, 2, 8}) {
        const Lists l = lists(b.bond);
        Bond open = b.bond;
        open.L = 0;
        const Lists lo = lists(open);
        double price = 0, v0 = 0;
        const int s1 = callable_no_call_protection(&price, l.mod, l.opt, 0, 0, 4, M, spd);
        const int s2 = callable_std_protection(&v0, lo.mod, lo.opt, 0, 0, 4, M, spd);
        std::printf("  paths %6ld  steps/day %d  price %.5f  regression value at 0 %.5f%s\n", M,
                    spd, price, v0, s1 || s2 ? "  (failed)" : "");
      }
  }
  std::printf("\nexpansion against the local volatility equation (xi = 0, s0 = 0.2, T = 1)\n");
  for (double f : {0.0, 0.02})
    for (double beta : {0.9, 0.8, 0.65, 0.5})
      for (double K : {85.0, 100.0, 115.0}) {
        Params p{.K = K, .T = 1, .xi = 0, .kappa = 0.1, .beta = beta, .rho = 0.3, .f = f};
        p.v = 0.2 * std::pow(p.S0, 1 - beta);
        double e = 0, b = 0;
        AP_BGM_Locvolhw(p.S0, p.K, p.T, p.xi, p.kappa, p.v, p.beta, p.rho, p.f, &e);
        AP_BGM_Locvolhw(p.S0, p.K, p.T, p.xi, p.kappa, 0.2, 1.0, p.rho, p.f, &b);
        const double pde = cev_call_pde(p, 800, 2400, 400);
        std::printf("  f %.2f beta %.2f K %5.1f  pde %.6f  expansion %+.5f  frozen Black %+.5f\n",
                    f, beta, K, pde, e - pde, b - pde);
      }
  return 0;
}
