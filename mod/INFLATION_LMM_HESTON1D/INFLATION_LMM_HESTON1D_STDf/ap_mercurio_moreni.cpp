// The inflation-indexed caplet under the inflation LIBOR market model with
// Heston volatility: a damped Fourier integral of the characteristic
// function of the log of the period's index ratio. The variance is affine
// once the drift that the change to the payment measure adds to it is
// frozen at time 0, so the characteristic function is the exponential of
// two chained Riccati solutions: over the caplet's period (the index
// forward of the period's end correlated with the variance), then from 0
// to the period's start (the difference of the two index forwards, which
// carries no correlation with the variance).
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/INFLATION_LMM_HESTON1D/INFLATION_LMM_HESTON1D_STDf/inflation_lmm_heston1d_stdf.h"

using cplx = std::complex<double>;

namespace {

QuorvelEnumMember freezing_tec_members[] = {
    {"Technique 1", FREEZING_TECHNIQUE_1, 0, {}},
    {"Technique 2", FREEZING_TECHNIQUE_2, 0, {}},
    {nullptr, 0, 0, {}},
};

enum Param { FREEZING = 0, NPAR };
enum Result { PRICE = 0, NRES };

constexpr double kAlpha = 1.5;
constexpr double kStep = 0.04;          // integration step
constexpr double kFirstRange = 20.46;   // first upper limit tried
constexpr double kLastRange = 1e7;      // beyond it the integral is refused
constexpr double kDecay = 1e-13;        // relative size of the neglected tail
constexpr int kMaxIntervals = 1 << 17;  // Simpson intervals at most

// ln(1 + z), accurate when |z| is small.
cplx log1p(cplx z) {
  return {0.5 * std::log1p(2.0 * z.real() + std::norm(z)), std::atan2(z.imag(), 1.0 + z.real())};
}

// The solution at time t of B' = q - beta B + sigma^2 B^2/2, B(0) = b,
// and A(t) = m integral_0^t B, written with exp(-d t), Re d >= 0, so that
// nothing overflows for long horizons or large |u|. The smaller root
// (beta - d)/sigma^2 is formed as 2 q/(beta + d), and the logarithm as a
// log1p, so that a small volatility of the variance loses no digits.
void riccati(cplx beta, cplx q, double m, double s2, cplx b, double t, cplx *A, cplx *B) {
  const cplx d = std::sqrt(beta * beta - 2.0 * s2 * q);
  const cplx plus = beta + d, minus = beta - d;
  const cplx r_minus =
      std::abs(plus) > 0.0 && std::abs(plus) >= std::abs(minus) ? 2.0 * q / plus : minus / s2;
  const cplx e = std::exp(-d * t);
  const cplx k = s2 / (2.0 * d) * (b - r_minus);
  const cplx w = 1.0 - k * (1.0 - e);
  *B = r_minus + (b - r_minus) * e / w;
  *A = m * (r_minus * t - 2.0 / s2 * log1p(-k * (1.0 - e)));
}

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Freezing Technique", &freezing_tec, FREEZING_TECHNIQUE_1)});
static_assert(kParams.n == NPAR);
constexpr auto kFreezing = quorvel_param<int>(kParams, FREEZING, "Freezing Technique");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

}  // namespace

QuorvelEnum freezing_tec = {sizeof(QuorvelEnumMember), freezing_tec_members, "freezing_tec"};

int inflation_lmm_heston_caplet(const VAR *model, const InflationMarketCurves *c, int n,
                                double delta, int technique, InflationLmmHestonCaplet *cap) {
  *cap = {};
  cap->sigma = kIlmmhSigmaV(model);
  cap->kappa = kIlmmhKappa(model);
  cap->theta = kIlmmhTheta(model);
  cap->v0 = kIlmmhV0(model);
  cap->sigma_I = kIlmmhSigmaCpi(model);
  cap->sigma_F = kIlmmhSigmaNominal(model);
  cap->rho_FV = kIlmmhRhoFv(model);
  cap->rho_IV = kIlmmhRhoIv(model);
  cap->rho_I = kIlmmhRhoI(model);
  cap->n = n;
  cap->delta = delta;
  if (!(cap->sigma > 0.0)) {
    Fprintf(0, "The volatility of the variance must be positive\n");
    return UNTREATED_CASE;
  }
  // The forward index ratio of the period: I_k(0) = I(0) (1 + ZCSRT[k])^(k delta).
  cap->L = n * delta * std::log1p(c->ZCSRT[n]) - (n - 1) * delta * std::log1p(c->ZCSRT[n - 1]);
  // The drift of the variance under the payment measure, frozen at time 0.
  double S = 0.0;
  for (int i = 1; i <= n; i++) {
    const double F = (c->PNT[i - 1] / c->PNT[i] - 1.0) / delta;
    S += cap->rho_FV * cap->sigma_F * std::sqrt(cap->v0) * delta * F / (1.0 + delta * F);
  }
  cap->S = S;
  switch (technique) {
    case FREEZING_TECHNIQUE_1:
      cap->kappa_star = cap->kappa;
      cap->m_star = cap->kappa * cap->theta - cap->sigma * S;
      break;
    case FREEZING_TECHNIQUE_2:
      if (!(cap->v0 > 0.0)) {
        Fprintf(0, "\"Technique 2\" divides by the current variance: it must be positive\n");
        return UNTREATED_CASE;
      }
      cap->kappa_star = cap->kappa + cap->sigma * S / cap->v0;
      cap->m_star = cap->kappa * cap->theta;
      break;
    default:
      Fprintf(0, "Unknown freezing technique %d\n", technique);
      return UNTREATED_CASE;
  }
  return QUORVEL_OK;
}

InflationLmmHestonStages CalculateParameters(const InflationLmmHestonCaplet &cap, cplx u) {
  const cplx I(0.0, 1.0);
  const double s2 = cap.sigma * cap.sigma, sI2 = cap.sigma_I * cap.sigma_I;
  InflationLmmHestonStages st;
  // The last period: the index forward of its end, correlated with the variance.
  const cplx beta = cap.kappa_star - I * u * cap.sigma * cap.sigma_I * cap.rho_IV;
  const cplx q = -0.5 * sI2 * (u * u + I * u);
  riccati(beta, q, cap.m_star, s2, 0.0, cap.delta, &st.AY, &st.BY);
  // From 0 to the period's start: the difference of the two index forwards.
  const cplx q2 = -sI2 * (1.0 - cap.rho_I) * u * u;
  riccati(cap.kappa_star, q2, cap.m_star, s2, st.BY, (cap.n - 1) * cap.delta, &st.AX, &st.BX);
  return st;
}

cplx Phi(const InflationLmmHestonCaplet &cap, cplx u) {
  const InflationLmmHestonStages st = CalculateParameters(cap, u);
  return std::exp(st.AY + st.AX + cap.v0 * st.BX + cplx(0.0, 1.0) * u * cap.L);
}

cplx Integrated_Function(const InflationLmmHestonCaplet &cap, double u, double alpha) {
  const cplx iu(0.0, u);
  return Phi(cap, cplx(u, -(alpha + 1.0))) / ((alpha + iu) * (alpha + 1.0 + iu));
}

int Fft(const InflationLmmHestonCaplet &cap, double K, double alpha, cplx *R) {
  const double k = std::log1p(K);
  // The upper limit: the characteristic function decays like a Gaussian of
  // the log ratio's variance, so its size says when the tail is negligible.
  const double top = std::abs(Phi(cap, cplx(0.0, -(alpha + 1.0))));
  double U = kFirstRange;
  while (!(std::abs(Phi(cap, cplx(U, -(alpha + 1.0)))) <= kDecay * top)) {
    U *= 2.0;
    if (U > kLastRange || !std::isfinite(top)) {
      Fprintf(0,
              "The characteristic function does not decay by u = %g: the index variance is "
              "too small for the Fourier integral\n",
              kLastRange);
      return UNTREATED_CASE;
    }
  }
  int m = static_cast<int>(std::ceil(U / kStep));
  m += m % 2;
  if (m > kMaxIntervals) m = kMaxIntervals;
  const double h = U / m;
  cplx sum = 0.0;
  for (int j = 0; j <= m; j++) {
    const double u = j * h;
    const double w = (j == 0 || j == m) ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0);
    sum += w * std::exp(cplx(0.0, -k * u)) * Integrated_Function(cap, u, alpha);
  }
  // Twice the half-line integral: its real part is the whole line's.
  *R = 2.0 * h / 3.0 * sum;
  return QUORVEL_OK;
}

int inflation_lmm_heston_caplet_price(const VAR *model, double T, double K, double delta,
                                      double T_f, int technique, double *price) {
  InflationMarketCurves c;
  if (int err = inflation_market_read(&c, T)) return err;
  const double t0 = kIlmmhCurrentDate(model);
  int n = 0;
  if (int err = inflation_reset_count(T - (T_f - t0), delta, &n)) return err;
  if (n < 1) {
    Fprintf(0,
            "The caplet needs a whole reset period between the first reset date and the "
            "contract maturity\n");
    return UNTREATED_CASE;
  }
  inflation_market_grid(&c, n, delta);
  InflationLmmHestonCaplet cap;
  if (int err = inflation_lmm_heston_caplet(model, &c, n, delta, technique, &cap)) return err;
  cplx R;
  if (int err = Fft(cap, K, kAlpha, &R)) return err;
  const double value = std::exp(-kAlpha * std::log1p(K)) * c.PNT[n] * 0.5 / M_PI * R.real();
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_INFLATION_LMM_HESTON1D_STDf_AP_MM(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  return inflation_lmm_heston_caplet_price(static_cast<const VAR *>(Mod),
                                           kStdfContractMaturity(opt), kStdfCapRate(opt),
                                           kStdfResetPeriod(opt), kStdfFirstResetDate(opt),
                                           kFreezing(met->Par), &kResultPrice(met->Res));
}

static constexpr QuorvelAccepts INFLATION_LMM_HESTON1D_STDf_AP_MM_accepts =
    quorvel_accepts({"InflationIndexedCap"});

PricingMethod INFLATION_LMM_HESTON1D_STDf_AP_MM = quorvel_method(
    "AP_MercurioMoreni_InflationLMMHeston", kParams, CALC_INFLATION_LMM_HESTON1D_STDf_AP_MM,
    kResults, quorvel_chk_accepts<INFLATION_LMM_HESTON1D_STDf_AP_MM_accepts>, CHK_ok,
    quorvel_method_init<kParams>);
