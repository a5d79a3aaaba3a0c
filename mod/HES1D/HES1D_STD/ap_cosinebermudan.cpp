// Bermudan calls and puts, exercisable at M equally spaced dates up to
// maturity, by a two-dimensional Fourier-cosine scheme: the log-price is
// expanded in 128 cosine terms and the variance is discretised on 128
// Gauss-Legendre nodes in log-variance. One step of the joint transition is
// the transition density of the variance times the characteristic function
// of the log-price given both variance endpoints. The value is carried back
// date by date; at each date and variance node the exercise point is found
// by Newton's method and the continuation value's cosine coefficients are
// integrated in closed form over the continuation region.
#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bessel.h"
#include "kova/kova_roots.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

using cplx = std::complex<double>;

enum { CB_STEPS = 0 };
enum { CB_PRICE = 0 };

constexpr int kTerms = 128;        // cosine terms in the log-price
constexpr int kNodes = 128;        // Gauss-Legendre nodes in the log-variance
constexpr double kHalfWidth = 12;  // log-price range: 12 standard deviations

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Bermudan Steps", QUORVEL_INTEGERTYPE, 20)});
constexpr auto kCbSteps = quorvel_param<int>(kParams, CB_STEPS, "Bermudan Steps");

constexpr char kHelp[] = "ap_cosine_bermhes1d";

cplx to_cplx(dcomplex z) { return cplx(z.r, z.i); }

// The scheme's state for one call.
struct Scheme {
  int flag;  // +1 call, -1 put
  double K, r, q, kappa, theta, sigma, rho, dt, qB;
  double a, b;
  double y[kNodes], w[kNodes], v[kNodes];
  std::vector<cplx> psi;   // [k][j][l]: one step from node j to node l
  std::vector<double> V;   // [k][j]: coefficients of the value at a date
  std::vector<double> C;   // [k][j]: coefficients of the continuation value
  std::vector<cplx> beta;  // [k][j]
  int node = 0;            // the node whose exercise point Newton seeks

  double u(int k) const { return k * M_PI / (b - a); }
};

// Cosine integrals of e^x and of 1 against cos(u_k (x - a)) over [c, d].
double chi(const Scheme &s, int k, double c, double d) {
  const double u = s.u(k);
  return (std::exp(d) * (u * std::sin(u * (d - s.a)) + std::cos(u * (d - s.a))) -
          std::exp(c) * (u * std::sin(u * (c - s.a)) + std::cos(u * (c - s.a)))) /
         (1.0 + u * u);
}
double psi_int(const Scheme &s, int k, double c, double d) {
  if (k == 0) return d - c;
  const double u = s.u(k);
  return (std::sin(u * (d - s.a)) - std::sin(u * (c - s.a))) / u;
}

// Cosine coefficients of the exercise value over the exercise region of the
// point xs: for a call [max(xs, 0), max(b, 0)], for a put
// [min(a, 0), min(xs, 0)] (empty when the ends cross).
double payoff_coef(const Scheme &s, int k, double xs) {
  if (s.flag > 0) {
    const double c = std::fmax(xs, 0.0), d = std::fmax(s.b, 0.0);
    if (!(c < d)) return 0.0;
    return 2.0 / (s.b - s.a) * s.K * (chi(s, k, c, d) - psi_int(s, k, c, d));
  }
  const double c = std::fmin(s.a, 0.0), d = std::fmin(xs, 0.0);
  if (!(c < d)) return 0.0;
  return -2.0 / (s.b - s.a) * s.K * (chi(s, k, c, d) - psi_int(s, k, c, d));
}

// Log of the transition density of the log-variance over dt from v_j to
// v_l, without the Bessel factor I_qB(z2), z2 = 2 cd sqrt(v_l v_j e1).
double log_density_base(const Scheme &s, double vj, double vl, double e1, double cd) {
  return std::log(cd) - cd * (vl + vj * e1) + (s.qB / 2.0) * std::log(vl / (vj * e1)) +
         std::log(vl);
}

// Density of the log-variance at T given V0, minus 1e-7 (the level that
// sets the ends of the variance range).
struct DensityAtT {
  double c, e, V0, qB;
};
double fdensity(double y, void *params) {
  const DensityAtT &p = *static_cast<const DensityAtT *>(params);
  const double v = std::exp(y), ev = p.e * p.V0, z = 2.0 * p.c * std::sqrt(v * ev);
  // I_q(z) e^(-c (v + e V0)) = I_q(z) e^(-z) e^(-c (sqrt v - sqrt(e V0))^2).
  const double d = std::sqrt(v) - std::sqrt(ev);
  const double f = p.c * std::exp(-p.c * d * d + (p.qB / 2.0) * std::log(v / ev)) *
                   kova_bessel_i_scaled(p.qB, z) * v;
  return f - 1e-7;
}

void fill_psi(Scheme &s) {
  const double dt = s.dt, kappa = s.kappa, s2 = s.sigma * s.sigma;
  const double e1 = std::exp(-kappa * dt), cd = 2.0 * kappa / ((1.0 - e1) * s2);
  const size_t J = kNodes;
  // k = 0: the transition density of the log-variance.
  std::vector<double> base(J * J);
  for (size_t j = 0; j < J; j++)
    for (size_t l = 0; l < J; l++) {
      const double vj = s.v[j], vl = s.v[l], z2 = 2.0 * cd * std::sqrt(vl * vj * e1);
      base[j * J + l] = log_density_base(s, vj, vl, e1, cd);
      s.psi[j * J + l] = std::exp(base[j * J + l] + z2) * kova_bessel_i_scaled(s.qB, z2);
    }
  const cplx i(0.0, 1.0);
  std::vector<cplx> bessel(J * J);
  for (int k = 1; k < kTerms; k++) {
    const double u = s.u(k);
    const cplx au = (s.rho * kappa / s.sigma - 0.5) * u + i * (1.0 - s.rho * s.rho) * u * u / 2.0;
    const cplx gamma = std::sqrt(kappa * kappa - 2.0 * s2 * i * au);
    const cplx eg = std::exp(-gamma * dt), sqeg = std::exp(-gamma * dt / 2.0);
    const cplx log_pre =
        std::log(gamma * (1.0 - e1) / (kappa * (1.0 - eg))) - (gamma - kappa) * dt / 2.0;
    const cplx expo = (kappa * (1.0 + e1) / (1.0 - e1) - gamma * (1.0 + eg) / (1.0 - eg)) / s2;
    const cplx zc = 4.0 * gamma * sqeg / (s2 * (1.0 - eg));
    // I_qB of complex argument, symmetric in (j, l): scaled values and the
    // real parts of their arguments.
    for (size_t j = 0; j < J; j++)
      for (size_t l = j; l < J; l++) {
        const cplx z1 = zc * std::sqrt(s.v[j] * s.v[l]);
        const cplx I = to_cplx(kova_complex_bessel_i_scaled(s.qB, dcomplex{z1.real(), z1.imag()}));
        bessel[j * J + l] = bessel[l * J + j] = I;
      }
    const cplx drift = i * u * ((s.r - s.q) * dt - (s.rho / s.sigma) * kappa * s.theta * dt);
    for (size_t j = 0; j < J; j++)
      for (size_t l = 0; l < J; l++) {
        const double vj = s.v[j], vl = s.v[l];
        const cplx z1 = zc * std::sqrt(vj * vl);
        const cplx E = base[j * J + l] + std::fabs(z1.real()) + (vj + vl) * expo + log_pre + drift +
                       i * u * (s.rho / s.sigma) * (vl - vj);
        s.psi[(k * J + j) * J + l] = std::exp(E) * bessel[j * J + l];
      }
  }
}

void compute_beta(Scheme &s) {
  const size_t J = kNodes;
  for (size_t k = 0; k < static_cast<size_t>(kTerms); k++)
    for (size_t j = 0; j < J; j++) {
      const cplx *p = &s.psi[(k * J + j) * J];
      cplx sum = 0.0;
      for (size_t l = 0; l < J; l++) sum += s.w[l] * s.V[k * J + l] * p[l];
      s.beta[k * J + j] = sum;
    }
}

// Continuation minus exercise value at log-moneyness x for the node
// s.node, and its derivative.
void fdf(double x, double *f, double *df, void *params) {
  const Scheme &s = *static_cast<const Scheme *>(params);
  const size_t J = kNodes, j = s.node;
  const cplx i(0.0, 1.0);
  cplx sum = s.beta[j] / 2.0, dsum = 0.0;
  for (int k = 1; k < kTerms; k++) {
    const double u = s.u(k);
    const cplx t = s.beta[k * J + j] * std::exp(i * u * (x - s.a));
    sum += t;
    dsum += i * u * t;
  }
  const double g = std::exp(-s.r * s.dt), ex = std::exp(x);
  const bool in = s.flag * (ex - 1.0) >= 0.0;
  *f = g * sum.real() - s.K * std::fmax(s.flag * (ex - 1.0), 0.0);
  *df = g * dsum.real() - (in ? s.K * s.flag * ex : 0.0);
}

double f_only(double x, void *params) {
  double f = 0.0, df = 0.0;
  fdf(x, &f, &df, params);
  return f;
}

// Exercise points of every node at one date, by Newton's method from the
// previous points. The points keep to the side of the no-arbitrage bound
// x_b = ln((1 - e^(-r dt))/(1 - e^(-q dt))): the continuation value is at
// least e^(-q dt) S - e^(-r dt) K, so a call is never exercised below x_b
// (never at all without dividends) and a put never above it; spurious roots
// of the truncated expansion near the far end of the range are discarded so. Where Newton's method
// does not settle inside [a, b], the point is the end of the range when the continuation value
// beats exercise there (no exercise region: b for a call, a for a put), else the root bracketed
// between that end and 0, where the exercise value vanishes.
void exercise_points(Scheme &s, double *xs) {
  const double er = 1.0 - std::exp(-s.r * s.dt), eq = 1.0 - std::exp(-s.q * s.dt);
  // The bound in [a, b]; a call with eq <= 0 or a put with er <= 0 has none.
  double bound;
  if (s.flag > 0)
    bound = eq > 0.0 && er > 0.0 ? std::log(er / eq) : (eq > 0.0 ? s.a : s.b);
  else
    bound = eq > 0.0 && er > 0.0 ? std::log(er / eq) : (er > 0.0 ? s.b : s.a);
  bound = std::fmin(std::fmax(bound, s.a), s.b);
  auto keep = [&](double x) { return s.flag > 0 ? std::fmax(x, bound) : std::fmin(x, bound); };
  for (int j = 0; j < kNodes; j++) {
    s.node = j;
    KovaFuncDeriv F{fdf, &s};
    double x = xs[j];
    const int status = kova_root_newton(&F, xs[j], 1e-8, 1e-7, 10, &x);
    if (status == 0 && std::isfinite(x) && x >= s.a && x <= s.b) {
      xs[j] = keep(x);
      continue;
    }
    const double end = s.flag > 0 ? s.b : s.a;
    KovaFunc G{f_only, &s};
    if (f_only(end, &s) >= 0.0 || f_only(0.0, &s) < 0.0) {
      xs[j] = keep(end);
      continue;
    }
    double root = end;
    kova_root_bisection(&G, std::fmin(end, 0.0), std::fmax(end, 0.0), 1e-12, 1e-10, 100, &root);
    xs[j] = keep(std::isfinite(root) ? root : end);
  }
}

// Cosine coefficients of the continuation value e^(-r dt) Re sum' beta_n
// e^(i u_n (x - a)) over the continuation region of each node: [xs, b] for a
// put, [a, xs] for a call.
void continuation(Scheme &s, const double *xs) {
  const size_t J = kNodes;
  const cplx i(0.0, 1.0);
  const double g = std::exp(-s.r * s.dt), L = s.b - s.a;
  // E[m] = integral over [t1, t2] of e^(i m pi t/L), m = -(N-1) .. 2(N-1).
  std::vector<cplx> E(3 * kTerms);
  for (size_t j = 0; j < J; j++) {
    const double t1 = s.flag < 0 ? xs[j] - s.a : 0.0, t2 = s.flag < 0 ? L : xs[j] - s.a;
    for (int m = -(kTerms - 1); m <= 2 * (kTerms - 1); m++) {
      const double om = m * M_PI / L;
      E[m + kTerms] =
          m == 0 ? cplx(t2 - t1) : (std::exp(i * om * t2) - std::exp(i * om * t1)) / (i * om);
    }
    for (int k = 0; k < kTerms; k++) {
      cplx sum = 0.0;
      for (int n = 0; n < kTerms; n++) {
        const cplx bn = n == 0 ? s.beta[j] / 2.0 : s.beta[n * J + j];
        sum += bn * (E[n + k + kTerms] + E[n - k + kTerms]) / 2.0;
      }
      s.C[k * J + j] = g * 2.0 / L * sum.real();
    }
  }
}

void value_coefficients(Scheme &s, const double *xs, bool with_continuation) {
  const size_t J = kNodes;
  for (int k = 0; k < kTerms; k++)
    for (size_t j = 0; j < J; j++)
      s.V[k * J + j] = payoff_coef(s, k, xs[j]) + (with_continuation ? s.C[k * J + j] : 0.0);
}

}  // namespace

int ApCosineBermudanHeston(const Hes1dInputs &in, int M, double *ptprice) {
  Scheme s;
  s.flag = in.is_call() ? 1 : -1;
  s.K = in.K();
  s.r = in.r;
  s.q = in.q;
  s.kappa = in.kappa;
  s.theta = in.theta;
  s.sigma = in.sigma;
  s.rho = in.rho;
  const double T = in.T, V0 = in.V0, kappa = in.kappa, s2 = in.sigma * in.sigma;
  s.dt = T / M;
  s.qB = 2.0 * kappa * in.theta / s2 - 1.0;
  // Range of the log-variance: where its density at T exceeds 1e-7.
  const double e = std::exp(-kappa * T);
  const double mu_y = std::log(in.theta * (1.0 - e) + V0 * e);
  DensityAtT dens{2.0 * kappa / (s2 * (1.0 - e)), e, V0, s.qB};
  KovaFunc F{fdensity, &dens};
  // The brackets [mu_y - 20/(qB + 1), mu_y] and [lo + 0.001, mu_y + 10/(qB +
  // 1)]; an outer end where the density is still above the level moves out
  // by doubling its distance (a narrow density, large qB, has its ends far
  // inside the first brackets only when it is wide).
  auto outer = [&](double start, double dist) {
    for (int i = 0; i < 40 && fdensity(start + dist, &dens) > 0.0; i++) dist *= 2.0;
    return start + dist;
  };
  double lo = NAN, hi = NAN;
  kova_root_bisection(&F, outer(mu_y, -20.0 / (s.qB + 1.0)), mu_y, 1e-9, 1e-8, 50, &lo);
  if (std::isfinite(lo))
    kova_root_bisection(&F, lo + 0.001, outer(mu_y, 10.0 / (s.qB + 1.0)), 1e-9, 1e-8, 50, &hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    Fprintf(0, "The variance range of the cosine scheme cannot be bracketed for these inputs\n");
    return COMPUTATION_FAILED;
  }
  // The range also holds ln V0 inside its nodes, so that the price is read
  // between two nodes.
  const double y0 = std::log(V0), width = hi - lo;
  lo = std::fmin(lo, y0 - 1e-3 * width);
  hi = std::fmax(hi, y0 + 1e-3 * width);
  double gy[kNodes + 1], gw[kNodes + 1];
  gauleg(gy, gw, kNodes, lo, hi);
  for (int j = 0; j < kNodes; j++) {
    s.y[j] = gy[j + 1];
    s.w[j] = gw[j + 1];
    s.v[j] = std::exp(s.y[j]);
  }
  // Log-price range around the mean, 12 standard deviations each side.
  const double x0 = std::log(in.S / s.K);
  const double c1 = in.r * T + (in.theta - V0) * (1.0 - e) / (2.0 * kappa) - in.theta * T / 2.0;
  const double c2 = hes1d_cosine_c2(T, V0, kappa, in.theta, in.sigma, in.rho);
  s.a = x0 + c1 - kHalfWidth * std::sqrt(std::fabs(c2));
  s.b = x0 + c1 + kHalfWidth * std::sqrt(std::fabs(c2));

  const size_t J = kNodes, NJ = static_cast<size_t>(kTerms) * J;
  quorvel_reserve(quorvel_size_product({static_cast<long long>(NJ), static_cast<long long>(J),
                                        static_cast<long long>(sizeof(cplx))}));
  s.psi.assign(NJ * J, 0.0);
  s.V.assign(NJ, 0.0);
  s.C.assign(NJ, 0.0);
  s.beta.assign(NJ, 0.0);
  fill_psi(s);

  // Maturity: the payoff over the whole range.
  std::vector<double> xs(kNodes, s.flag > 0 ? s.a : s.b);
  value_coefficients(s, xs.data(), false);
  for (int m = M - 1; m >= 1; m--) {
    compute_beta(s);
    if (m == M - 1) std::fill(xs.begin(), xs.end(), 0.0);
    exercise_points(s, xs.data());  // exercise points at date m
    continuation(s, xs.data());
    value_coefficients(s, xs.data(), true);
  }
  compute_beta(s);
  const double g = std::exp(-s.r * s.dt);
  const cplx i(0.0, 1.0);
  double value[kNodes];
  for (size_t j = 0; j < J; j++) {
    cplx sum = s.beta[j] / 2.0;
    for (int k = 1; k < kTerms; k++) sum += s.beta[k * J + j] * std::exp(i * s.u(k) * (x0 - s.a));
    value[j] = g * sum.real();
  }
  // Linear interpolation in the log-variance (ln V0 lies inside the nodes).
  int j = 0;
  while (j < kNodes - 2 && s.y[j + 1] < y0) j++;
  const double t = (y0 - s.y[j]) / (s.y[j + 1] - s.y[j]);
  *ptprice = (1.0 - t) * value[j] + t * value[j + 1];
  return quorvel_finite({*ptprice});
}

int CALC_HES1D_STD_AP_CosineBermudan(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const int M = kCbSteps(met->Par);
  if (M < 1) {
    Fprintf(0, "\"Bermudan Steps\" must be at least 1\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(in.sigma > 0.0)) {
    Fprintf(0, "\"Volatility of Variance\" must not be 0 or negative for the cosine scheme\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.kappa > 0.0) || !(in.theta > 0.0) || !(in.V0 > 0.0) || !(std::fabs(in.rho) < 1.0)) {
    Fprintf(0,
            "The cosine scheme needs positive \"Mean Reversion\", \"Long-Run Variance\" and "
            "\"Current Variance\", and |\"Rho\"| < 1\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard(
      [&]() { return ApCosineBermudanHeston(in, M, &kResPrice(met->Res)); });
}

// Never offered by the menus.
int CHK_OPT_HES1D_STD_AP_CosineBermudan(Option *, Model *) { return -1; }

PricingMethod HES1D_STD_AP_CosineBermudan =
    quorvel_method("AP_CosineBermudan", kParams, CALC_HES1D_STD_AP_CosineBermudan,
                   quorvel_list({quorvel_result("Price")}), CHK_OPT_HES1D_STD_AP_CosineBermudan,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
