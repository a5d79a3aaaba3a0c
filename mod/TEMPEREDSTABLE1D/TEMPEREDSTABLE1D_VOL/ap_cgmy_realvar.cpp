// Calls and puts on the realised variance V_T (the quadratic variation of
// the log-price over T years) of the tempered stable model, by inversion
// of the Laplace transform of V_T along the line Re z = a:
//   E[(k - V_T)^+] = (1/2 pi) int e^(z k) L(z)/z^2 du,  z = a + i u,
// sampled at M = 2^m points u_j = -M eta/2 + j eta with the weights 1/3,
// 4/3, 2/3, ..., 4/3, 1/3, at the strike k0 = K^2 T/10000 itself (the value
// a transform over the strikes k0 + l 2 pi/(M eta) gives at l = 0). The
// call follows by parity, E[(V_T - k)^+] = v T - k + E[(k - V_T)^+].
//
// The exponent of L is, for each side of the Levy measure,
//   l(z) = int_0^inf (1 - e^(-z y^2)) y^(-1-alpha) e^(-lambda y) dy,
// written by parts through I(p) = int_0^inf y^p e^(-lambda y - z y^2) dy,
// whose integrand is rotated by pi/4 towards its decay when |Im z| is large
// against Re z.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_specfun.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

using cplx = std::complex<double>;

enum RealVarParam { PAR_SHIFT = 0, PAR_STEP = 1, PAR_LOG_POINTS = 2 };

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Shifting parameter for Laplace transform:", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("Step of discretization for Laplace transform: ", QUORVEL_UNITRANGETYPE, 0.5),
     quorvel_int_var("The log of Nb of points for Laplace transform", QUORVEL_INTEGERTYPE, 12)});
constexpr auto kParShift =
    quorvel_param<double>(kParams, PAR_SHIFT, "Shifting parameter for Laplace transform:");
constexpr auto kParStep =
    quorvel_param<double>(kParams, PAR_STEP, "Step of discretization for Laplace transform: ");
constexpr auto kParLogPoints =
    quorvel_param<int>(kParams, PAR_LOG_POINTS, "The log of Nb of points for Laplace transform");

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price, in annual volatility points")});
constexpr auto kResultPrice =
    quorvel_param<double>(kResults, RES_PRICE, "Price, in annual volatility points");

// Every point costs eight adaptive integrals: 2^16 points take about ten
// seconds, more gain nothing.
constexpr int kMaxLogPoints = 16;

// The integrand of one part of I(p): t^p e^(-lambda t - c t^2) f(b t^2 + d t)
// with f = cos or sin; 0 at t = 0.
struct Integrand {
  double p, lambda, c, b, d;
  bool sine;
};

double intfun(double t, void *params) {
  const Integrand &g = *static_cast<const Integrand *>(params);
  if (t <= 0.0) return 0.0;
  const double e = std::pow(t, g.p) * std::exp(-g.lambda * t - g.c * t * t);
  const double phase = g.b * t * t + g.d * t;
  return e * (g.sine ? std::sin(phase) : std::cos(phase));
}

double intfunre(Integrand g, double B, bool *ok) {
  g.sine = false;
  KovaFunc F = {intfun, &g};
  double res = 0.0, err = 0.0;
  int neval = 0;
  if (kova_integration_qag(&F, 0.0, B, 1e-14, 1e-10, 0, &res, &err, &neval) != 0) *ok = false;
  return res;
}

double intfunim(Integrand g, double B, bool *ok) {
  g.sine = true;
  KovaFunc F = {intfun, &g};
  double res = 0.0, err = 0.0;
  int neval = 0;
  if (kova_integration_qag(&F, 0.0, B, 1e-14, 1e-10, 0, &res, &err, &neval) != 0) *ok = false;
  return res;
}

// I(p) = int_0^inf y^p e^(-lambda y - z y^2) dy at z = a + i u.
cplx iint(double lambda, double u, double a, double p, bool *ok) {
  if (std::fabs(u) <= 0.8 * a) {
    const Integrand g = {p, lambda, a, u, 0.0, false};
    return {intfunre(g, 50.0, ok), -intfunim(g, 50.0, ok)};
  }
  // y = sqrt(2) e^(-i sigma pi/4) t turns e^(-z y^2) into
  // e^(-2|u| t^2 + 2 i sigma a t^2).
  const double sigma = u > 0.0 ? 1.0 : -1.0, au = std::fabs(u);
  const double B = std::max(std::sqrt(std::max(0.0, -std::log(2.0 * au * 1e-15)) / (2.0 * au)),
                            std::fabs(lambda / u));
  const Integrand g = {p, lambda, 2.0 * au, 2.0 * a, lambda, false};
  const cplx rot =
      std::pow(2.0, (p + 1.0) / 2.0) * std::polar(1.0, -sigma * (p + 1.0) * M_PI / 4.0);
  return rot * cplx(intfunre(g, B, ok), sigma * intfunim(g, B, ok));
}

// l(z) of one side with index alpha, tempering lambda, G = Gamma(2 - alpha).
cplx logint(double lambda, double u, double a, double alpha, double G, bool *ok) {
  const cplx z(a, u);
  const double J = 1.0 / ((1.0 - alpha) * alpha);
  const double tail = std::pow(lambda, alpha) * G * J;
  if (alpha < 1.0)
    return (lambda * lambda * J + 2.0 * z / alpha) * iint(lambda, u, a, 1.0 - alpha, ok) +
           2.0 * z * lambda * J * iint(lambda, u, a, 2.0 - alpha, ok) - tail;
  return 2.0 * z / (alpha * (2.0 - alpha)) * (lambda * lambda / (1.0 - alpha) + 2.0 * z) *
             iint(lambda, u, a, 3.0 - alpha, ok) +
         (lambda * lambda + 2.0 * z * (3.0 - 2.0 * alpha)) * lambda * J / (2.0 - alpha) *
             iint(lambda, u, a, 2.0 - alpha, ok) -
         tail;
}

}  // namespace

cplx cphi(const Ts1dModelInputs &m, double u, double a, double T, bool *ok) {
  cplx e = 0.0;
  if (m.c_plus != 0.0)
    e += m.c_plus * logint(m.lambda_plus, u, a, m.alpha_plus, kova_tgamma(2.0 - m.alpha_plus), ok);
  if (m.c_minus != 0.0)
    e += m.c_minus *
         logint(m.lambda_minus, u, a, m.alpha_minus, kova_tgamma(2.0 - m.alpha_minus), ok);
  return std::exp(-T * e);
}

int ts1d_realvar_puts(const Ts1dModelInputs &m, double T, double a, double eta, int log_points,
                      const std::vector<double> &k0, std::vector<double> *puts) {
  const long M = 1L << log_points;
  quorvel_reserve(static_cast<std::size_t>(M) * sizeof(cplx));
  // L(conj z) = conj L(z), and u_(M-j) = -u_j: the transform is evaluated
  // on u >= 0 (j = M/2 .. M-1) and at j = 0, u = -M eta/2.
  std::vector<cplx> L(M);
  bool ok = true;
  const double u0 = -M * eta / 2.0;
  for (long j = M / 2; j < M; j++) L[j] = cphi(m, u0 + j * eta, a, T, &ok);
  for (long j = 1; j < M / 2; j++) L[j] = std::conj(L[M - j]);
  L[0] = std::conj(cphi(m, -u0, a, T, &ok));
  if (!ok) {
    Fprintf(2, "AP_CGMY_REALVAR: an integral of the Laplace transform missed its tolerance\n");
    return COMPUTATION_FAILED;
  }
  puts->assign(k0.size(), 0.0);
  for (std::size_t s = 0; s < k0.size(); s++) {
    double sum = 0.0;
    for (long j = 0; j < M; j++) {
      const double w = (j == 0 || j == M - 1) ? 1.0 / 3.0 : (j % 2 == 1 ? 4.0 / 3.0 : 2.0 / 3.0);
      const cplx z(a, u0 + j * eta);
      sum += w * (std::exp(z * k0[s]) * L[j] / (z * z)).real();
    }
    (*puts)[s] = eta / (2.0 * M_PI) * sum;
  }
  return 0;
}

int ap_cgmy_realvar(int is_call, int m, double *output, const Ts1dModelInputs &md, double K,
                    double T, double a, double eta) {
  const double r = md.r;
  // Spot, dividend and current date are not read.
  const Ts1dModelInputs in{
      0.0,       r,          0.0, md.alpha_plus, md.alpha_minus, md.lambda_plus, md.lambda_minus,
      md.c_plus, md.c_minus, 0.0};
  const double D = std::exp(-r * T);
  const double k0 = K * K * T / 10000.0;
  std::vector<double> put;
  if (int err = ts1d_realvar_puts(in, T, a, eta, m, {k0}, &put)) return err;
  double price = D * put[0];
  if (is_call) price += D * (ts1d_variance_rate(in) * T - k0);
  // The inversion leaves a price that is worth nothing at or slightly
  // below 0.
  *output = price > 0.0 ? 100.0 * std::sqrt(price / T) : 0.0;
  return quorvel_finite({price});
}

int CALC_TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  if (int err = ts1d_vol_inputs(Opt, Mod, false, "AP_CGMY_REALVAR", &in)) return err;
  const double a = kParShift(met->Par);
  const double eta = kParStep(met->Par);
  const int m = kParLogPoints(met->Par);
  if (!(a > 0.0) || !std::isfinite(a) || !(eta > 0.0) || m < 2 || m > kMaxLogPoints) {
    Fprintf(0,
            "AP_CGMY_REALVAR needs a positive shift and step and between 2 and %d as the log "
            "of the number of points\n",
            kMaxLogPoints);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&] {
    const Ts1dModelInputs &md = in.m;
    return ap_cgmy_realvar(in.is_call() ? 1 : 0, m, &kResultPrice(met->Res), md, in.K, in.T, a,
                           eta);
  });
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR_accepts =
    quorvel_accepts({"CallRealVarEuro", "PutRealVarEuro"});

PricingMethod TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR =
    quorvel_method("AP_CGMY_REALVAR", kParams, CALC_TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR, kResults,
                   quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
