// Fixed-strike Asian option on the average of n equally spaced dates: a
// lower bound in the manner of Carmona and Durrleman's bound for baskets.
// The option is one on a basket of n + 1 lognormal terms (the strike is
// one of them); exercising on a half-space {<u, Z> >= -d |u|} of the
// driving normals gives a lower bound for every direction u and threshold
// d, which a conjugate-gradient minimisation with line searches maximises.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/conjugate_gradient.h"
#include "common/memory_budget.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum CarmonaDurlemannParam { MONITORING_DATES = 0 };
enum CarmonaDurlemannResult { RES_LOWER_PRICE = 0, RES_LOWER_DELTA = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 200)});
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Lower Price"), quorvel_result("Lower Delta")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

// The basket: terms Eps_i X_i exp(sqrt(tau) Sigma_i Y_i - tau Sigma_i^2/2),
// Y_i = (R Z)_i standard normals with the correlation of the Brownian
// values at the dates. The Cholesky factor R of that correlation,
// sqrt(min(a, b)/max(a, b)), is known: R_aj = 1/sqrt(a) for j <= a (the
// normalised sum of the first a increments), so a row product is a prefix
// sum over u.
struct Basket {
  int n;
  double root_tau;
  std::vector<double> X, Eps, Sigma, inv_root;  // indices 0..n

  // Row products R_i . u for i = 0..n (row 0 is zero).
  void rows(const std::vector<double> &v, std::vector<double> &p) const {
    double prefix = 0;
    p[0] = 0;
    for (int i = 1; i <= n; i++) {
      prefix += v[i];
      p[i] = prefix * inv_root[i];
    }
  }
  double norm(const std::vector<double> &v) const {
    double s = 0;
    for (int j = 0; j <= n; j++) s += v[j] * v[j];
    return std::sqrt(s);
  }

  // v holds u_0..u_n then d. Minus the bound of the half-space of v.
  double cost(const std::vector<double> &v, std::vector<double> &p) const {
    rows(v, p);
    const double nu = norm(v), d = v[n + 1];
    double sum = 0;
    for (int i = 0; i <= n; i++)
      sum += Eps[i] * X[i] * cdf_nor(root_tau * Sigma[i] * p[i] / nu + d);
    return -sum;
  }

  // Its gradient; O(n) by suffix sums over the factor's columns.
  void gradcost(const std::vector<double> &v, std::vector<double> &grad,
                std::vector<double> &p) const {
    rows(v, p);
    const double nu = norm(v), d = v[n + 1];
    double cp = 0, gd = 0;
    std::vector<double> &c = grad;  // c_i, overwritten below from the last index down
    for (int i = 0; i <= n; i++) {
      const double phi = kova_normal_density(root_tau * Sigma[i] * p[i] / nu + d);
      gd += Eps[i] * X[i] * phi;
      c[i] = Eps[i] * X[i] * phi * root_tau * Sigma[i] / nu;
      cp += c[i] * p[i];
    }
    // Column l of R: 1/sqrt(i) for i >= l >= 1, nothing for l = 0.
    double suffix = 0;
    for (int l = n; l >= 0; l--) {
      const double cl = c[l];
      if (l >= 1) suffix += cl * inv_root[l];
      grad[l] = -(l >= 1 ? suffix : 0) + v[l] / (nu * nu) * cp;
    }
    grad[n + 1] = -gd;
  }
};

}  // namespace

int lower_asian(int put, int n, double sigma, double s, double r, double q, double k, double tau,
                double &price, double &delta) {
  if (n < 1) return COMPUTATION_FAILED;
  // Basket (4 n), point, trial point, row products, gradient and the
  // conjugate-gradient vectors (7 n), all of about n entries.
  if (const int c = quorvel_check_budget(quorvel_bytes(11LL * (n + 2LL), sizeof(double))); c != 0)
    return c;
  return quorvel_guard([&]() -> int {
    Basket B{n, std::sqrt(tau), {}, {}, {}, {}};
    B.X.resize(n + 1);
    B.Eps.resize(n + 1);
    B.Sigma.resize(n + 1);
    B.inv_root.resize(n + 1);
    const double sign = put != 0 ? -1 : 1;
    B.X[0] = k * std::exp(-r * tau);
    B.Eps[0] = -sign;
    B.Sigma[0] = 0;
    for (int i = 1; i <= n; i++) {
      const double t = i * tau / n;
      B.X[i] = s / n * std::exp((r - q) * t - r * tau);
      B.Eps[i] = sign;
      B.Sigma[i] = sigma * std::sqrt(static_cast<double>(i) / n);
      B.inv_root[i] = 1 / std::sqrt(static_cast<double>(i));
    }
    std::vector<double> v(n + 2, 1 / std::sqrt(n + 1.0));
    v[n + 1] = 0;
    std::vector<double> rows(n + 1);  // row products of the cost
    const double F = conjugate_gradient::polak_ribiere(
        [&](const std::vector<double> &x) { return B.cost(x, rows); },
        [&](const std::vector<double> &x, std::vector<double> &g) { B.gradcost(x, g, rows); }, v,
        [](const char *text) { std::fputs(text, stderr); });
    price = -F;
    // The derivative with respect to s at the optimum: the terms of the
    // dates are linear in s, the direction and threshold stay.
    std::vector<double> &p = rows;
    B.rows(v, p);
    const double nu = B.norm(v), d = v[n + 1];
    double sum = 0;
    for (int i = 1; i <= n; i++)
      sum += B.Eps[i] * cdf_nor(B.root_tau * B.Sigma[i] * p[i] / nu + d) * B.X[i] / s;
    delta = sum;
    return quorvel_finite({price, delta});
  });
}

int CALC_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  double *price = &met->Res[RES_LOWER_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_LOWER_DELTA].Vvalue.V_DOUBLE;
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_APPROXIMATION, price, delta, &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  double p = 0, d = 0;
  const int status = lower_asian(in.fixed_call() ? 0 : 1, met->Par[MONITORING_DATES].Vvalue.V_INT,
                                 in.sigma, eff.s_eff, in.r, in.q, eff.k_eff, in.tau, p, d);
  if (status != 0) return status;
  *price = p;
  *delta = d;
  return 0;
}

int CHK_OPT_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann(Option *opt, Model *) {
  return bs1d_pad_fixed_asian_option(opt);
}

PricingMethod BS1D_PAD_AP_FixedAsian_CarmonaDurlemann = quorvel_method(
    "AP_FixedAsian_CarmonaDurlemann", kParams, CALC_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann,
    kResults, CHK_OPT_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann, CHK_ok, Init);
