// European call and put by the Fourier-cosine expansion (100 terms on a
// range of the log-price set by the first two cumulants of the Heston
// log-price), weighted with an approximate discounted characteristic
// function of ln(S_T/S0). The square roots of the variance and of the rate
// in the spot's correlation terms make the model non-affine; the
// approximations replace them by deterministic (key 0) or by Gaussian
// (key 1) proxies built from the non-central chi-square laws of the two
// square-root processes. The rate-variance correlation is taken as 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESCIR1D/HESCIR1D_STD/hescir1d_std.h"
#include "common/method_accepts.h"

namespace {

using cplx = std::complex<double>;
using State = std::array<cplx, 7>;

constexpr int kTerms = 100;
constexpr double kHalfWidth = 10.0;
// Runge-Kutta steps: at least three; more where the Riccati equations are
// stiff (large frequencies or long maturities), so that each step stays in
// the scheme's stability region (|h lambda| below about 2.8 on the axes).
constexpr int kMinRungeKuttaSteps = 3;
constexpr int kMaxRungeKuttaSteps = 100000;
constexpr double kStepStiffness = 2.0;

enum Param { APPROXIMATION = 0, NPAR };
enum ApproximationKey { DETERMINISTIC = 0, STOCHASTIC = 1 };

QuorvelEnumMember approximation_members[] = {
    {"Deterministic approximation", DETERMINISTIC, 0, {}},
    {"Stochastic approximation", STOCHASTIC, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum Approximation = {sizeof(QuorvelEnumMember), approximation_members, "Approximation"};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_enum_var("Approximation method (Rho r V=0)", &Approximation, DETERMINISTIC)});
static_assert(kParams.n == NPAR);
constexpr auto kApproximation =
    quorvel_param<int>(kParams, APPROXIMATION, "Approximation method (Rho r V=0)");

struct ModelValues {
  double kappa_v, theta_v, sigma_v, V0, kappa_r, theta_r, sigma_r, r0, rho_1, rho_2, T;
};

// Deterministic approximation: the variance part is Heston's, the rate part
// the CIR bond's, and the spot-rate correlation enters through the
// expectations sqrt(V0) sqrt(r0).
cplx chf_deterministic(double u, const ModelValues &m) {
  const cplx iu(0.0, u), one(1.0, 0.0);
  const double T = m.T;
  // A moving rate (sigma_r != 0) is the CIR bond's Riccati solution, which
  // holds for every kappa_r >= 0; a frozen one discounts along its drift.
  cplx Br, Arate(0.0, 0.0);
  if (m.sigma_r != 0.0) {
    const double s2 = m.sigma_r * m.sigma_r;
    const cplx dr = std::sqrt(m.kappa_r * m.kappa_r + 2.0 * s2 * (one - iu));
    const cplx gr = (m.kappa_r - dr) / (m.kappa_r + dr), er = std::exp(-dr * T);
    Br = (m.kappa_r - dr) * (one - er) / (s2 * (one - gr * er));
    // The bracket is sigma_r^2 times the integral of B_r over [0, T]: the
    // drift part kappa_r theta_r int B_r and the spot-rate covariance part
    // rho_2 sigma_r sqrt(V0) sqrt(r0) iu int B_r.
    Arate = (m.kappa_r * m.theta_r / s2 +
             m.rho_2 * std::sqrt(m.V0) * std::sqrt(m.r0) * iu / m.sigma_r) *
            ((m.kappa_r - dr) * T - 2.0 * std::log((one - gr * er) / (one - gr)));
  } else if (m.kappa_r != 0.0) {
    // The rate follows its drift from r0 towards theta_r: the r0 part is in
    // B_r, the theta_r part in A (the limit sigma_r -> 0 of the CIR bond).
    const double decay = (1.0 - std::exp(-m.kappa_r * T)) / m.kappa_r;
    Br = (iu - one) * decay;
    Arate = (iu - one) * m.theta_r * (T - decay);
  } else {
    Br = (iu - one) * T;
  }
  const double s2v = m.sigma_v * m.sigma_v;
  const cplx beta = m.kappa_v - m.rho_1 * m.sigma_v * iu;
  const cplx dv =
      std::sqrt((m.rho_1 * m.sigma_v * iu - m.kappa_v) * (m.rho_1 * m.sigma_v * iu - m.kappa_v) -
                s2v * iu * (iu - one));
  const cplx gv = (beta - dv) / (beta + dv), ev = std::exp(-dv * T);
  const cplx Bv = (beta - dv) * (one - ev) / (s2v * (one - gv * ev));
  const cplx A = (m.kappa_v * m.theta_v / s2v) *
                     ((beta - dv) * T - 2.0 * std::log((one - gv * ev) / (one - gv))) +
                 Arate;
  return std::exp(A + m.V0 * Bv + m.r0 * Br);
}

// Mean m and volatility s of the Gaussian proxy of sqrt(X) at the time tau
// from today, X a square-root process dX = kappa (theta - X) dt +
// sigma sqrt(X) dW from x0, through its non-central chi-square law
// c chi2(delta, lambda): m is the tau-derivative of sqrt(c D / 2) and s^2
// the absolute tau-derivative of c (delta + 2 lambda)/(2 (delta + lambda)).
void sqrt_proxy(double tau, double kappa, double theta, double sigma, double x0, double *mean,
                double *vol) {
  *mean = 0.0;
  *vol = 0.0;
  if (sigma == 0.0) return;
  const double s2 = sigma * sigma;
  double c, lambda, dc, dlambda;
  if (kappa != 0.0) {
    const double e = std::exp(-kappa * tau), em1 = std::expm1(kappa * tau);
    c = s2 * (1.0 - e) / (4.0 * kappa);
    lambda = 4.0 * kappa * x0 * e / (s2 * (1.0 - e));
    dc = s2 * e / 4.0;
    dlambda = -4.0 * kappa * kappa * x0 * std::exp(kappa * tau) / (s2 * em1 * em1);
  } else {
    // The limit kappa -> 0 of the same law.
    c = s2 * tau / 4.0;
    lambda = 4.0 * x0 / (s2 * tau);
    dc = s2 / 4.0;
    dlambda = -4.0 * x0 / (s2 * tau * tau);
  }
  const double delta = 4.0 * kappa * theta / s2, dl = delta + lambda;
  if (dl == 0.0) return;
  const double D = 2.0 * lambda - 2.0 + delta * (2.0 + 1.0 / dl);
  const double root = std::sqrt(std::fabs(c * D));
  if (root != 0.0)
    *mean = (D * dc + (2.0 - delta / (dl * dl)) * c * dlambda) / (2.0 * M_SQRT2 * root);
  *vol = std::sqrt(std::fabs((2.0 * lambda + delta) * dl * dc + c * delta * dlambda) / (dl * dl)) /
         M_SQRT2;
}

// Right-hand sides of the stochastic approximation's ODE system at the ODE
// time t (the model seen at tau = T - t from today). The Riccati equations
// of the square-root factors carry the squares of their unknowns.
void derivs(const State &y, State &dy, double t, const ModelValues &m) {
  double tau = m.T - t;
  if (std::fabs(tau) <= 1e-12 * m.T) tau = 0.0;
  double mv, sv, mr, sr;
  if (tau == 0.0) {
    mv = std::sqrt(m.V0), mr = std::sqrt(m.r0), sv = 0.0, sr = 0.0;
  } else {
    if (m.kappa_v != 0.0)
      sqrt_proxy(tau, m.kappa_v, m.theta_v, m.sigma_v, m.V0, &mv, &sv);
    else
      mv = sv = 0.0;
    sqrt_proxy(tau, m.kappa_r, m.theta_r, m.sigma_r, m.r0, &mr, &sr);
  }
  const double kr = m.kappa_r, kv = m.kappa_v, sgr = m.sigma_r, sgv = m.sigma_v;
  const double r1 = m.rho_1, r2 = m.rho_2, hv = 0.5 * sv * sv;
  dy[0] = 0.0;
  dy[1] = (y[0] - 1.0) - kr * y[1] + 0.5 * sgr * sgr * y[1] * y[1] + hv * y[3] * y[3];
  dy[2] = mv * y[3] + sr * sgr * y[1] * y[2] + hv * y[5] * y[3];
  dy[3] = sgr * r2 * y[0] * y[1] + sv * r1 * y[0] * y[3] + sv * sgv * y[4] * y[3] +
          sr * sgr * y[1] * y[3];
  dy[4] = 0.5 * y[0] * (y[0] - 1.0) - kv * y[4] + sgv * r1 * y[0] * y[4] +
          0.5 * sgv * sgv * y[4] * y[4] + r2 * sr * y[0] * y[3] + hv * y[3] * y[3];
  dy[5] = mr * y[3] + sv * r1 * y[0] * y[5] + sv * sgv * y[4] * y[5] + r2 * sr * y[0] * y[2] +
          sv * sr * y[2] * y[3];
  dy[6] = kv * m.theta_v * y[4] + kr * m.theta_r * y[1] + mv * y[5] + mr * y[2] + hv * y[5] * y[5] +
          0.5 * sv * sr * y[2] * y[2];
}

cplx chf_stochastic(double u, const ModelValues &m) {
  State y{};
  y[0] = cplx(0.0, u);
  // Size of the Jacobian of the Riccati right-hand sides at frequency u:
  // the variance equation's |beta| + |d_v| <= 2 (kappa_v + sigma_v |u|) and
  // the rate's kappa_r + |d_r|.
  const double stiffness = 2.0 * (m.kappa_v + m.sigma_v * std::fabs(u)) + 2.0 * m.kappa_r +
                           m.sigma_r * std::sqrt(2.0 * (1.0 + std::fabs(u)));
  const double wanted = std::ceil(m.T * stiffness / kStepStiffness);
  const int steps = wanted > kMaxRungeKuttaSteps
                        ? kMaxRungeKuttaSteps
                        : std::max(kMinRungeKuttaSteps, static_cast<int>(wanted));
  const double h = m.T / steps;
  State k1, k2, k3, k4, z;
  const auto shifted = [&](const State &k, double w) {
    for (int j = 0; j < 7; j++) z[j] = y[j] + w * k[j];
    return z;
  };
  double t = 0.0;
  for (int step = 0; step < steps; step++) {
    if (t + h == t) Fprintf(0, "Step size too small in routine");
    derivs(y, k1, t, m);
    derivs(shifted(k1, h / 2.0), k2, t + h / 2.0, m);
    derivs(shifted(k2, h / 2.0), k3, t + h / 2.0, m);
    derivs(shifted(k3, h), k4, t + h, m);
    for (int j = 0; j < 7; j++) y[j] += (h / 6.0) * (k1[j] + 2.0 * k2[j] + 2.0 * k3[j] + k4[j]);
    t += h;
  }
  return std::exp(y[6] + m.r0 * y[1] + m.V0 * y[4]);
}

// The approximate discounted characteristic function of ln(S_T/S0) at u.
void chf(int key, cplx *out, double u, const ModelValues &m) {
  *out = key == STOCHASTIC ? chf_stochastic(u, m) : chf_deterministic(u, m);
}

constexpr char kHelp[] = "ap_grzelak_oosterlee";

}  // namespace

int ApGrzelakOosterlee(NumFunc_1 *payoff, int key, const Hescir1dInputs &in, double T,
                       double *price, double *delta) {
  const double S0 = in.S0, r0 = in.r0, kappa_r = in.kappa_r, theta_r = in.theta_r,
               sigma_r = in.sigma_r, V0 = in.V0, kappa_v = in.kappa_v, theta_v = in.theta_v,
               sigma_v = in.sigma_v, rho_1 = in.rho_SV, rho_2 = in.rho_Sr;
  // The cumulants divide by kappa_v, the variance part by sigma_v.
  if (kappa_v == 0.0 || sigma_v == 0.0) {
    Fprintf(0,
            "\"Speed of Mean Reversion Variance\" and \"Volatility of Variance\" must not be 0\n");
    return UNTREATED_CASE;
  }
  if (!(S0 > 0.0) || !(T > 0.0) || !(V0 >= 0.0)) {
    Fprintf(
        0,
        "\"Spot\" and the time to maturity must be positive, \"Current Variance\" not negative\n");
    return UNTREATED_CASE;
  }
  const ModelValues m{kappa_v, theta_v, sigma_v, V0,    kappa_r, theta_r,
                      sigma_r, r0,      rho_1,   rho_2, T};
  const double K = kStdPayoffStrike(payoff->Par);
  const bool call = payoff->Compute == Call;
  const double x0 = std::log(S0 / K), E = std::exp(-kappa_v * T);
  // The mean of the integrated rate under the rate's mean reversion,
  // theta_r T + (r0 - theta_r)(1 - exp(-kappa_r T))/kappa_r, centres the
  // range: r0 T put it off the law for a rate far from its long-term mean
  // (an initial rate of 50 priced the call at 667,658 on a spot of 100).
  const double rate_mean =
      kappa_r > 0.0 ? theta_r * T + (r0 - theta_r) * -std::expm1(-kappa_r * T) / kappa_r : r0 * T;
  const double c1 = rate_mean + (theta_v - V0) * (1.0 - E) / (2.0 * kappa_v) - theta_v * T / 2.0;
  const double c2 = std::fabs(hes1d_cosine_c2(T, V0, kappa_v, theta_v, sigma_v, rho_1));
  const double L = kHalfWidth * std::sqrt(c2), a = x0 + c1 - L, b = x0 + c1 + L;
  cosine_call_put(
      call, kTerms, K, S0, a, b,
      [&](double w) {
        cplx phi;
        chf(key, &phi, w, m);
        return phi * std::exp(cplx(0.0, w * x0));
      },
      price, delta);
  return quorvel_finite({*price, *delta});
}

int CALC_HESCIR1D_STD_AP_GrzelakOosterlee(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hescir1dInputs m = hescir1d_model_inputs(Mod);
  return ApGrzelakOosterlee(kStdPayoff(opt), kApproximation(met->Par), m, kStdMaturity(opt) - m.t0,
                            &kResPrice(met->Res), &kResDelta(met->Res));
}

PricingMethod HESCIR1D_STD_AP_GrzelakOosterlee = quorvel_method(
    "AP_GrzelakOosterlee", kParams, CALC_HESCIR1D_STD_AP_GrzelakOosterlee, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
