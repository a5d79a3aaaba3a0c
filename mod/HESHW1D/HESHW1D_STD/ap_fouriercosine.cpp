// European call and put by the Fourier-cosine expansion of the density of
// ln(S_T/K), with an approximate discounted characteristic function: the
// Heston variance part, the Hull-White rate part fitted to the curve through
// the short rate at time 0 and the zero-coupon price at maturity, and the
// spot-rate correlation term in which E[sqrt(V_s)] is replaced by the
// deterministic m_inf + b_v exp(-c_v s). Needs "Rho r V" = 0.
#include <cmath>
#include <complex>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"

namespace {

using cplx = std::complex<double>;

enum ApFourierCosineParam { FC_TERMS = 0, FC_NPAR = 1 };

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("Number of integration steps (power of 2)", QUORVEL_ATLEASTTWOTYPE, 128)});
static_assert(kParams.n == FC_NPAR);
constexpr auto kFcTerms =
    quorvel_param<int>(kParams, FC_TERMS, "Number of integration steps (power of 2)");

constexpr double kHalfWidth = 10.0;

// (1 - exp(-c T))/c, T at c = 0.
double decay_integral(double c, double T) { return c == 0.0 ? T : -std::expm1(-c * T) / c; }

// The model values the characteristic function needs, and the pieces of it
// that do not depend on u.
struct ChfData {
  double kappa, theta, sigma, V0, a, eta, r0, rho_SV, rho_Sr, q, T, x;
  bool file;
  double P0T;    // P(0, T) of the file (unused with the flat curve)
  double J = 0;  // the spot-rate correlation integral
};

// The approximation m_inf + b_v exp(-c_v t) of E[sqrt(V_t)] and the integral
// J of it times (1 - exp(-a (T - s)))/a over [0, T]. The limits at c_v = 0
// and c_v = a are taken. Returns false when the approximation is undefined
// (a negative square root or logarithm).
bool correlation_integral(ChfData *d) {
  const double kappa = d->kappa, theta = d->theta, sigma = d->sigma, V0 = d->V0;
  const double s2 = sigma * sigma;
  const double e1 = std::exp(-kappa), c = s2 * (1.0 - e1) / (4.0 * kappa);
  const double delta = 4.0 * kappa * theta / s2, lambda = 4.0 * kappa * V0 * e1 / (s2 * (1.0 - e1));
  const double m1 =
      (delta == 0.0 || lambda == 0.0)
          ? 0.0
          : std::sqrt(c * (lambda - 1.0) + c * delta + c * delta / (2.0 * (delta + lambda)));
  const double m_inf = std::sqrt(theta - s2 / (8.0 * kappa));
  const double b_v = std::sqrt(V0) - m_inf;
  const double c_v = (b_v != 0.0 && m1 != m_inf) ? -std::log((m1 - m_inf) / b_v) : 0.0;
  if (!std::isfinite(m1) || !std::isfinite(m_inf) || !std::isfinite(c_v)) return false;
  const double a = d->a, T = d->T;
  d->J = (m_inf * T - m_inf * decay_integral(a, T) + b_v * decay_integral(c_v, T) -
          b_v * std::exp(-c_v * T) * decay_integral(a - c_v, T)) /
         a;
  return std::isfinite(d->J);
}

// The discounted characteristic function of ln(S_T/K) at the real u.
cplx chf(const ChfData &m, double u) {
  const cplx i(0.0, 1.0), iu(0.0, u);
  const double kappa = m.kappa, sigma = m.sigma, s2 = sigma * sigma, T = m.T, a = m.a, eta = m.eta;
  // Variance part (sigma and kappa are not 0: checked by the caller).
  const cplx e = kappa - i * m.rho_SV * sigma * u;
  const cplx dd = std::sqrt(e * e + s2 * (u * u + iu));
  const cplx g = (e - dd) / (e + dd), X = std::exp(-dd * T);
  const cplx A = (T / s2) * (e - dd) - (2.0 / s2) * std::log((1.0 - g * X) / (1.0 - g));
  const cplx D = (e - dd) * (1.0 - X) / (s2 * (1.0 - g * X));
  // Rate part; with no rate volatility the rate's variance terms vanish.
  const double Br = decay_integral(a, T);
  double M_over_a = 0.0, Var = 0.0;
  const double base = m.file ? -std::log(m.P0T) : m.r0 * T;
  if (eta == 0.0) {
    M_over_a = base - m.r0 * Br;
  } else {
    const double ea = std::exp(-a * T), e2a = std::exp(-2.0 * a * T);
    const double W = (eta * eta / (2.0 * a)) * ((ea - 1.0) / a + T - (1.0 - e2a) / (2.0 * a) +
                                                (std::exp(a * T) - 1.0) * e2a / a);
    M_over_a = base - m.r0 * Br + W / a;
    Var = eta * eta * (2.0 * a * T - 3.0 + 4.0 * ea - e2a) / (2.0 * a * a * a);
  }
  const cplx R = (iu - 1.0) * M_over_a;
  const cplx ln_phi = R + kappa * m.theta * A + (Var / 2.0) * (iu - 1.0) * (iu - 1.0) -
                      eta * m.rho_Sr * m.J * (u * u + iu) - m.q * T * iu + m.V0 * D +
                      m.r0 * Br * (iu - 1.0) + iu * m.x;
  return std::exp(ln_phi);
}

int untreated(const char *why) {
  Fprintf(0, "AP_FourierCosine: %s\n", why);
  return UNTREATED_CASE;
}

constexpr char kHelp[] = "ap_fouriercosine_heshw1d";

// 2^22 terms price in a few seconds.
constexpr long long kMostTerms = 1LL << 22;

}  // namespace

int AP_FourierCosine_HesHW(int is_call, NumFunc_1 *payoff, const Heshw1dModelInputs &model,
                           double T, int N, double *price, double *delta) {
  const int curve_choice = model.curve_key;
  const char *curve_path = model.curve_path;
  const double S = model.S, q = model.q, y = model.y, kappa_r = model.kappa_r,
               sigma_r = model.sigma_r, V0 = model.V0, kappa_V = model.kappa_V,
               theta_V = model.theta_V, sigma_V = model.sigma_V, rho_Sr = model.rho_Sr,
               rho_SV = model.rho_SV, rho_rV = model.rho_rV;
  if (rho_rV != 0.0) return untreated("\"Rho r V\" must be 0");
  const double K = kStdPayoffStrike(payoff->Par);
  if (!(S > 0.0) || !(K > 0.0) || !(T > 0.0) || !(V0 >= 0.0))
    return untreated(
        "the spot, the strike and the maturity must be positive, the variance not "
        "negative");
  // The truncation range divides by kappa_V, the variance part by sigma_V.
  if (kappa_V == 0.0 || sigma_V == 0.0)
    return untreated(
        "\"Speed of Mean Reversion Variance\" and \"Volatility of Variance\" must not be 0");
  if (kappa_r == 0.0 && sigma_r != 0.0)
    return untreated(
        "\"Interest Rate Speed of Mean Reversion\" must not be 0 with a rate "
        "volatility");

  ChfData m{kappa_V, theta_V, sigma_V, V0, kappa_r,         sigma_r, y,
            rho_SV,  rho_Sr,  q,       T,  std::log(S / K), false,   0.0};
  if (curve_choice == HESHW1D_FILE_CURVE) {
    std::vector<double> tm, Pm;
    const int status = read_curve_points(curve_path, &tm, &Pm);
    if (status != QUORVEL_OK) return status;
    const double last = tm.back();
    if (T > last)
      Fprintf(0, "\nError : time bigger than the last time value entered in %s\n\n", curve_path);
    // The short rate at time 0 from the curve's slope over a short step.
    const double steps = std::floor(100000.0 * last);
    if (!(steps >= 1.0)) return untreated("the curve's last maturity must be at least 0.00001");
    const double h = T / steps;
    const double P0h = curve_file_price(tm, Pm, h);
    m.P0T = curve_file_price(tm, Pm, T);
    if (!(P0h > 0.0) || !(m.P0T > 0.0))
      return untreated("the curve gives a zero-coupon price that is not positive");
    m.r0 = -std::log(P0h) / h;
    m.file = true;
  }
  if (sigma_r != 0.0 && rho_Sr != 0.0 && !correlation_integral(&m))
    return untreated(
        "the approximation of E[sqrt(V)] is undefined for these variance "
        "parameters");

  // The range from the first two cumulants of the Heston log-price.
  const double e = std::exp(-kappa_V * T);
  const double c1 = m.r0 * T + (1.0 - e) * (theta_V - V0) / (2.0 * kappa_V) - theta_V * T / 2.0;
  const double c2 = hes1d_cosine_c2(T, V0, kappa_V, theta_V, sigma_V, rho_SV);
  const double w = kHalfWidth * std::sqrt(std::fabs(c2));
  const double lo = m.x + c1 - w, hi = m.x + c1 + w;
  if (!(hi > lo) || !std::isfinite(hi - lo)) return untreated("the truncation range is empty");
  // The terms must reach the frequencies where the transform has decayed
  // (or, for the approximation whose spot-rate term grows, where it stops
  // decaying); each term costs one evaluation of phi, which bounds the count.
  const long long least = cosine_least_terms(
      lo, hi, [&](double u) { return std::abs(chf(m, u)); }, kMostTerms);
  if (const int err = cosine_terms_check(
          "AP_FourierCosine", "Number of integration steps (power of 2)", N, least, kMostTerms))
    return err;

  // A discounted characteristic function is bounded by its value at 0. The
  // approximation's spot-rate term grows like exp(c u^2) while the Heston
  // part decays only like exp(-c' |u|): past some frequency it breaks that
  // bound and the sum diverges, so those terms are refused.
  double p = 0.0, dp = 0.0, bound = 0.0;
  bool bounded = true;
  cosine_call_put(
      is_call != 0, N, K, S, lo, hi,
      [&](double u) {
        const cplx phi = chf(m, u);
        if (u == 0.0) bound = std::abs(phi) * (1.0 + 1e-9);
        if (!(std::abs(phi) <= bound)) bounded = false;
        return phi;
      },
      &p, &dp);
  if (!bounded)
    return untreated(
        "the approximate characteristic function exceeds its bound at these "
        "frequencies: use fewer integration steps");
  if (int err = quorvel_finite({p, dp})) return err;
  *price = p;
  *delta = dp;
  return QUORVEL_OK;
}

int CALC_HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Heshw1dModelInputs in = heshw1d_model_inputs(static_cast<const VAR *>(Mod));
  NumFunc_1 *payoff = kStdPayoff(opt);
  return AP_FourierCosine_HesHW(
      payoff->Compute == Call, payoff, in, kStdMaturity(opt) - in.t0,
      kFcTerms(met->Par), &kResPrice(met->Res),
      &kResDelta(met->Res));
}

PricingMethod HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D = quorvel_method(
    "AP_FourierCosine", kParams, CALC_HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
