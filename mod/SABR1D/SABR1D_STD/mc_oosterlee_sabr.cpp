// European call on the SABR forward by exact volatility steps, a
// moment-matched lognormal draw of the integrated variance given the
// volatility's step, and the forward drawn from its conditional law: for
// beta < 1 the CEV law through the chi-square distributions (absorption at
// 0, a quadratic-exponential draw, or the non-centrality that inverts the
// non-central chi-square law), for beta = 1 the lognormal law.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_init.h"
#include "kova/kova_bessel.h"
#include "kova/kova_cdf.h"
#include "kova/kova_func.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_roots.h"
#include "mod/SABR1D/SABR1D_STD/sabr1d_std.h"

namespace {

// P(chi2_d <= z); NaN when the solver fails.
double chi2_cdf(double z, double d) {
  int which = 1, status = 0;
  double p = 0.0, q = 0.0, x = z, df = d, bound = 0.0;
  kova_cdf_chi(&which, &p, &q, &x, &df, &status, &bound);
  return status == 0 ? p : NAN;
}

// P(chi2'_d(s) <= z), s the non-centrality; NaN when the solver fails.
double ncchi2_cdf(double z, double d, double s) {
  int which = 1, status = 0;
  double p = 0.0, q = 0.0, x = z, df = d, nc = s, bound = 0.0;
  kova_cdf_chn(&which, &p, &q, &x, &df, &nc, &status, &bound);
  return status == 0 ? p : NAN;
}

// The equation of the non-centrality: f(s) = 1 - P(chi2'_d(s) <= z) - U.
struct NewtonData {
  double z, d, U;
};

void fdf2(double s, double *f, double *df, void *params) {
  const NewtonData &p = *static_cast<const NewtonData *>(params);
  *f = 1.0 - ncchi2_cdf(p.z, p.d, s) - p.U;
  *df = std::exp(-(s + p.z) / 2.0) * std::pow(s / (2.0 * p.z), (p.d - 2.0) / 4.0) *
        kova_bessel_i(std::fabs(p.d - 2.0) / 2.0, std::sqrt(std::fabs(s * p.z)));
}

double f_only(double s, void *params) {
  double f = 0.0, df = 0.0;
  const NewtonData &p = *static_cast<const NewtonData *>(params);
  f = 1.0 - ncchi2_cdf(p.z, p.d, s) - p.U;
  (void)df;
  return f;
}

// The non-centrality s >= 0 with f(s) = 0: Newton's method from s = z (at
// most 20000 iterations, tolerances 1e-6); when it fails (a zero
// derivative, the cap, a point outside [0, inf) or a residual above the
// tolerance) bisection on a bracket [0, s_hi] found by doubling, since f
// rises from f(0) <= 0 to 1 - U > 0. Returns false when no root is found.
bool solve_noncentrality(NewtonData &data, double *s) {
  KovaFuncDeriv F = {fdf2, &data};
  double root = data.z;
  if (kova_root_newton(&F, data.z, 1e-6, 1e-6, 20000, &root) == 0 && std::isfinite(root) &&
      root >= 0.0) {
    const double f = f_only(root, &data);
    if (std::fabs(f) < 1e-6) {
      *s = root;
      return true;
    }
  }
  const double f0 = f_only(0.0, &data);
  if (!(f0 <= 0.0)) {
    *s = 0.0;
    return std::isfinite(f0);
  }
  double hi = std::max(1.0, 2.0 * data.z);
  int doublings = 0;
  while (!(f_only(hi, &data) > 0.0)) {
    if (++doublings > 60) return false;
    hi *= 2.0;
  }
  KovaFunc G = {f_only, &data};
  return kova_root_bisection(&G, 0.0, hi, 1e-10, 1e-10, 200, s) == 0 && std::isfinite(*s);
}

}  // namespace

int MCOosterleeSabr(const SabrInputs &in, long N, int M, int generator, SabrMcResults *out) {
  // A step of a path: draws, the integrated variance's moments and the
  // forward's conditional law through a chi-square distribution.
  if (int err = sabr_refuse(in, N, M, generator, "MC_Oosterlee", 4.0)) return err;
  if (in.beta < 0.0 || in.beta > 1.0) {
    Fprintf(0, "MC_Oosterlee needs \"Sabr Exponent\" in [0, 1]\n");
    return COMPUTATION_FAILED;
  }
  // Without a volatility of sigma the volatility path says nothing about
  // the forward's noise, so the whole variance is the forward's own.
  const double alpha = in.alpha, rho = alpha != 0.0 ? in.rho : 0.0;
  const bool lognormal = in.beta == 1.0;
  if (!lognormal && std::fabs(rho) == 1.0) {
    Fprintf(0, "MC_Oosterlee needs |\"Rho\"| < 1 when \"Sabr Exponent\" is below 1\n");
    return COMPUTATION_FAILED;
  }
  kova_rand_init(generator, 1, N);
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_bytes(N, 5 * sizeof(double)));
    std::vector<double> F(N, in.F0), sig(N, in.sigma0), Z(N), U1(N), U(N);
    KovaRng *rng = kova_rng_create(generator);
    if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
    kova_rng_sseed(rng, 0);
    const double dt = in.T / M, sdt = std::sqrt(dt), beta = in.beta, c1 = 1.0 - beta;
    const double a2 = alpha * alpha, a3 = a2 * alpha, a4 = a2 * a2;
    const double c =
        lognormal ? 0.0 : ((1.0 - 2.0 * beta) - rho * rho * c1) / ((1.0 - rho * rho) * c1);
    const double d = 2.0 - c;
    int status = 0;
    for (int k = 0; k < M && status == 0; k++) {
      kova_rng_normal_fill(Z.data(), N, rng);
      if (alpha != 0.0) kova_rng_uni_fill(U1.data(), N, rng);
      // The uniforms U (beta < 1) or the normals Z2 (beta = 1), in U.
      if (lognormal)
        kova_rng_normal_fill(U.data(), N, rng);
      else
        kova_rng_uni_fill(U.data(), N, rng);
      for (long j = 0; j < N && status == 0; j++) {
        const double s0 = sig[j], dW = sdt * Z[j];
        double s1 = s0, I = s0 * s0 * dt;
        if (alpha != 0.0) {
          s1 = s0 * std::exp(alpha * dW - a2 * dt / 2.0);
          const double P = 1.0 + (alpha - a3 * dt / 3.0) * dW +
                           (2.0 * a2 / 3.0 - 0.30000000000000004 * a4 * dt) * dW * dW +
                           (a3 / 3.0) * dW * dW * dW + (2.0 * a4 / 15.0) * dW * dW * dW * dW -
                           a2 * dt / 6.0 + 0.4 * a4 * dt * dt;
          const double m1 = s0 * s0 * dt * P;
          const double B = s0 * s0 * s0 * s0 * dt * dt * a2 * dt / 3.0;
          if (m1 > 0.0) {
            const double v = std::log(1.0 + B / (m1 * m1)), mu = std::log(m1) - v / 2.0;
            I = std::exp(mu + std::sqrt(v) * kova_inv_cdfnor(U1[j]));
          } else {
            I = 0.0;  // a zero volatility stays at zero
          }
        }
        double Fn = 0.0;
        if (lognormal) {
          const double drift = alpha != 0.0 ? (rho / alpha) * (s1 - s0) : 0.0;
          Fn = F[j] * std::exp(drift - I / 2.0 + std::sqrt((1.0 - rho * rho) * I) * U[j]);
        } else if (F[j] > 0.0 && I > 0.0) {
          const double Ip = (1.0 - rho * rho) * I;
          const double base =
              std::pow(F[j], c1) / c1 + (alpha != 0.0 ? (rho / alpha) * (s1 - s0) : 0.0);
          const double z = base * base / Ip;
          const double Q = 1.0 - chi2_cdf(z, d);
          if (!std::isfinite(Q)) {
            status = COMPUTATION_FAILED;
            break;
          }
          const double u = U[j];
          if (u < Q) {
            Fn = 0.0;
          } else {
            const double m = c + z, psi = 2.0 * (c + 2.0 * z) / (m * m);
            if (m >= 0.0 && psi > 0.0 && psi <= 2.0) {
              const double r2 = 2.0 / psi;
              const double b2 = r2 - 1.0 + std::sqrt(r2) * std::sqrt(r2 - 1.0);
              const double a = m / (1.0 + b2);
              const double g = kova_inv_cdfnor(u) + std::sqrt(b2);
              Fn = std::pow(c1 * c1 * Ip * a * g * g, 1.0 / (2.0 * c1));
            } else if (psi > 2.0 || (psi > 0.0 && m < 0.0)) {
              NewtonData data{z, d, u};
              double s = 0.0;
              if (!solve_noncentrality(data, &s)) {
                status = COMPUTATION_FAILED;
                break;
              }
              Fn = std::pow(c1 * c1 * s * Ip, 1.0 / (2.0 * c1));
            } else {
              Fn = 0.0;
            }
          }
        } else if (F[j] > 0.0) {
          Fn = F[j];  // no variance over the step
        }
        F[j] = Fn;
        sig[j] = s1;
      }
    }
    kova_rng_free(&rng);
    if (status != 0) {
      Fprintf(0,
              "MC_Oosterlee: the conditional law of the forward could not be inverted for "
              "these inputs\n");
      return status;
    }
    for (long j = 0; j < N; j++) F[j] = std::max(F[j] - in.K, 0.0);
    *out = sabr_mc_results(F.data(), N);
    return quorvel_finite({out->price, out->inf, out->sup});
  });
}

int CALC_SABR1D_STD_MC_Oosterlee_Sabr(void *Opt, void *Mod, PricingMethod *met) {
  return sabr_mc_price(Opt, Mod, met, MCOosterleeSabr);
}

PricingMethod SABR1D_STD_MC_Oosterlee_Sabr = quorvel_method(
    "MC_Oosterlee", kSabrMcParams, CALC_SABR1D_STD_MC_Oosterlee_Sabr, kSabrMcResults,
    quorvel_chk_accepts<sabr1d_std_call_euro_only>, CHK_mc, quorvel_method_init<kSabrMcParams>);
