// Discretely monitored down-and-out call by the z-transform of the
// monitoring-date recursion: the transform is written with the Wiener-Hopf
// factor L+ of 1 - q e^(-xi^2) and inverted in the number of dates. The
// rebate paid at the monitoring date of the breach is added by the
// continuity correction.
#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"

namespace {

using cplx = std::complex<double>;
const cplx I(0, 1);

// The method's own values of pi and 2 pi.
constexpr double kPi = 3.1415926535897936;
constexpr double kTwoPi = 6.283185307179587;

enum FasParam {
  FAS_FIRST_SUM = 0,
  FAS_SECOND_SUM,
  FAS_THIRD_SUM,
  FAS_QUADRATURE_POINTS,
  FAS_QUADRATURE_BOUND,
};

constexpr QuorvelVarList kParams = quorvel_list({
    quorvel_int_var("Number of Series Points of First Sum", QUORVEL_INTEGERTYPE, 15),
    quorvel_int_var("Number of Series Points of Second Sum", QUORVEL_INTEGERTYPE, 15),
    quorvel_int_var("Number of Series Points of Third Sum", QUORVEL_INTEGERTYPE, 15),
    quorvel_int_var("Number of Quadrature Points for LPlus", QUORVEL_INTEGERTYPE, 50),
    quorvel_real_var("Upper Bound in the Integral for LPlus", QUORVEL_REALTYPE, 10.0),
});
constexpr auto kFirstSum =
    quorvel_param<int>(kParams, FAS_FIRST_SUM, "Number of Series Points of First Sum");
constexpr auto kSecondSum =
    quorvel_param<int>(kParams, FAS_SECOND_SUM, "Number of Series Points of Second Sum");
constexpr auto kThirdSum =
    quorvel_param<int>(kParams, FAS_THIRD_SUM, "Number of Series Points of Third Sum");
constexpr auto kQuadraturePoints =
    quorvel_param<int>(kParams, FAS_QUADRATURE_POINTS, "Number of Quadrature Points for LPlus");
constexpr auto kQuadratureBound =
    quorvel_param<double>(kParams, FAS_QUADRATURE_BOUND, "Upper Bound in the Integral for LPlus");

// The roots: the principal square root of log q + 2 pi i j, with a
// positive imaginary part.
cplx mu(int j, cplx q) {
  const cplx root = std::sqrt(std::log(q) + kTwoPi * static_cast<double>(j) * I);
  return root.imag() > 0 ? root : -root;
}

struct Setup {
  double x, k, alpha, sp, s, H;
  int n1, n2, n3;
  std::vector<double> y, w;  // Gauss-Legendre nodes and weights on [0, B]
};

// L+(xi; q) from the tabulated quadrature.
cplx lplus(const Setup &st, cplx xi, cplx q) {
  cplx sum = 0;
  for (size_t p = 0; p < st.y.size(); p++) {
    const double y2 = st.y[p] * st.y[p];
    sum += st.w[p] * std::log(1.0 - q * std::exp(-y2)) / (y2 - xi * xi);
  }
  return std::exp(xi / (kPi * I) * sum);
}

// The transforms at q of the price and of its spot derivative; they share
// the roots, the factors L+ and the inner sum of the double series.
struct Transforms {
  cplx price, delta;
};

Transforms transform(const Setup &st, cplx q) {
  const int n23 = std::max({st.n2, st.n3, 0});
  std::vector<cplx> roots(2 * n23 + 1), factor(2 * n23 + 1), term(2 * n23 + 1);
  const double a = st.alpha, sp = st.sp, s = st.s;
  for (int j = -n23; j <= n23; j++) {
    const cplx m = mu(j, q);
    roots[j + n23] = m;
    factor[j + n23] = lplus(st, m, q);
    term[j + n23] = factor[j + n23] * std::exp(I * m * st.k / sp) /
                    (m * (m + I * a * sp) * (m + I * (a - 1) * sp));
  }
  cplx A = 0, Ad = 0;
  for (int j = -st.n1; j <= st.n1; j++) {
    const cplx m = mu(j, q);
    const cplx e = std::exp(I * m * std::fabs(st.x - st.k) / sp);
    const cplx den = (m - I * a * sp * s) * (m - I * (a - 1) * sp * s);
    A += e / (m * den);
    Ad += (a / m + I * s / sp) * e / den;
  }
  cplx D = 0, Dd = 0;
  for (int l = -st.n2; l <= st.n2; l++) {
    const cplx ml = roots[l + n23];
    cplx inner = 0;
    for (int v = -st.n3; v <= st.n3; v++) inner += term[v + n23] / (roots[v + n23] + ml);
    const cplx outer = factor[l + n23] * std::exp(I * ml * st.x / sp) * inner;
    D += outer / ml;
    Dd += outer * (I / sp + a / ml);
  }
  const double G = std::exp((1 - a) * st.k) * st.H * sp;
  return {-(I * G / 2.0) * A - (I * G / 4.0) * D, -(I * G / 2.0) * Ad - (I * G / 4.0) * Dd};
}

// Inversion of the two z-transforms at n dates.
void invert(const Setup &st, int n, double *f, double *fd) {
  const double rho = std::pow(10.0, -8.0 / (2 * n));
  const Transforms plus = transform(st, rho), minus = transform(st, -rho);
  const double sign = n % 2 == 0 ? 1 : -1;
  double sum = plus.price.real() + sign * minus.price.real();
  double sumd = plus.delta.real() + sign * minus.delta.real();
  for (int m = 1; m < n; m++) {
    const Transforms t = transform(st, std::polar(rho, kPi * m / n));
    const double w = m % 2 == 0 ? 2 : -2;
    sum += w * t.price.real();
    sumd += w * t.delta.real();
  }
  const double scale = 2 * n * std::pow(rho, n);
  *f = sum / scale;
  *fd = sumd / scale;
}

// The sizes against what the transform needs: each series at least one
// term (an empty one gave 15.67 or 17.2 for 15.64); the factor L+
// integrates log(1 - q e^(-y^2)), whose scale in y is 1, so the quadrature
// takes at least 3 points per unit of its upper bound, and the bound at
// least 2 (e^(-4) of the integrand left; at the defaults 5 points gave
// 6.10 for 11.42, a bound of 1000 over 50 points 4.08); the work, about
// (2 N1 + 1 + Q (2 max(N2, N3) + 1) + (2 N2 + 1)(2 N3 + 1)) terms for each of
// the 2n transforms, within about a minute.
int fas_sizes_check(const Bs1dLimdiscInputs &in, const VAR *par) {
  const char *name = "AP_FusaiAbrahamsSgarra";
  constexpr double kMaxTerms = 2e9;
  const double per_transform = kMaxTerms / (2.0 * std::max(in.intervals, 1));
  const char *sums[] = {"Number of Series Points of First Sum",
                        "Number of Series Points of Second Sum",
                        "Number of Series Points of Third Sum"};
  const int counts[] = {kFirstSum(par), kSecondSum(par), kThirdSum(par)};
  for (int i = 0; i < 3; i++)
    if (int e = quorvel_count_range_check(
            name, sums[i], counts[i], 1,
            std::min<long long>(quorvel_count_within(std::sqrt(per_transform), 2), INT_MAX),
            "terms on each side (more would take over a minute at these monitoring dates)"))
      return e;
  const double bound = kQuadratureBound(par);
  if (!(bound >= 2) || !(bound <= 1e6))
    return quorvel_refuse_param(name, "Upper Bound in the Integral for LPlus", bound,
                                "it takes from 2 to 1e6 (the integrand decays like e^(-y^2))");
  const int points = kQuadraturePoints(par);
  const double terms_per_point = 2.0 * std::max(counts[1], counts[2]) + 1;
  return quorvel_count_range_check(
      name, "Number of Quadrature Points for LPlus", points,
      static_cast<long long>(std::ceil(3 * bound - 1e-9)),
      std::min<long long>(quorvel_count_within(per_transform, terms_per_point), INT_MAX),
      "(3 for each unit of the upper bound of the integral resolve e^(-y^2); more would take "
      "over a minute)");
}

int compute(const Bs1dLimdiscInputs &in, PricingMethod *met) {
  const VAR *par = met->Par;
  Setup st;
  const double sigma = in.sigma, r = in.r, T = in.maturity - in.t;
  const int n = in.intervals;
  const double dt = T / n;
  st.H = in.H;
  st.x = std::log(in.S / in.H);
  st.k = std::log(in.K / in.H);
  st.alpha = -(r - sigma * sigma / 2) / (sigma * sigma);
  st.sp = sigma * std::sqrt(dt / 2);
  st.s = st.x >= st.k ? 1 : -1;
  st.n1 = kFirstSum(par);
  st.n2 = kSecondSum(par);
  st.n3 = kThirdSum(par);
  const int points = kQuadraturePoints(par);
  const int n23 = std::max({st.n2, st.n3, 0});
  // The root tables and the quadrature rule; counts below 1 leave a sum
  // (or the quadrature) empty.
  quorvel_reserve(quorvel_size_sum(quorvel_bytes(2LL * n23 + 1, 2 * sizeof(cplx)),
                                   quorvel_bytes(2LL * points + 2, sizeof(double))));
  if (points >= 1) {
    std::vector<double> x1(points + 1), w1(points + 1);
    gauleg(x1.data(), w1.data(), points, 0, kQuadratureBound(par));
    st.y.assign(x1.begin() + 1, x1.end());
    st.w.assign(w1.begin() + 1, w1.end());
  }

  double f = 0, fd = 0;
  invert(st, n, &f, &fd);
  const double a = st.alpha, var = sigma * sigma;
  const double ea = a * a * var * T / 2, eb = (a - 1) * (a - 1) * var * T / 2;
  const double J = var * a * a / 2 + (r - var / 2) * a - r;
  if (st.x >= st.k) {
    const double scale = std::exp(-a * st.x) * st.H;
    f += scale * (std::exp(eb + st.x) - std::exp(ea + st.k));
    fd += scale * (a * std::exp(ea + st.k) + (1 - a) * std::exp(eb + st.x) +
                   a * (std::exp(eb + st.x) - std::exp(ea + st.k)));
  }
  double rebate = 0, rebate_delta = 0;
  bs1d_limdisc_rebate_corrected(in, &rebate, &rebate_delta);
  const double price = std::exp(a * st.x + T * J) * f + rebate;
  const double delta = std::exp(T * J + (a - 1) * st.x) * fd / st.H + rebate_delta;
  if (const int code = quorvel_finite({price, delta})) return code;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

}  // namespace

int CALC_BS1D_LIMDISC_AP_FusaiAbrahamsSgarra(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(Opt, Mod);
  if (in.q > 0 || in.H > in.K) {
    // The reason goes to the standard error stream, where callers read it.
    fprintf(stderr, "Untreated case\n\n\n");
    return 1;
  }
  if (const int e = fas_sizes_check(in, met->Par)) return e;
  return quorvel_guard([&] { return compute(in, met); });
}

static constexpr QuorvelAccepts BS1D_LIMDISC_AP_FusaiAbrahamsSgarra_accepts =
    quorvel_accepts({"CallDownOutDiscEuro"});

PricingMethod BS1D_LIMDISC_AP_FusaiAbrahamsSgarra = quorvel_method(
    "AP_FusaiAbrahamsSgarra", kParams, CALC_BS1D_LIMDISC_AP_FusaiAbrahamsSgarra,
    quorvel_price_delta, quorvel_chk_accepts<BS1D_LIMDISC_AP_FusaiAbrahamsSgarra_accepts>, CHK_ok,
    quorvel_method_init<kParams>);
