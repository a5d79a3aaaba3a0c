// CDO tranche spreads under the self-exciting intensity model. The
// transform of the cumulative loss is affine in the starting intensity; its
// two coefficients come from an explicit Euler scheme, and the expected call
// payoffs E[(X_t - K)^+] at the tranche strikes (the pool size times the
// attachment points) from a Bromwich inversion on a vertical line. The
// default leg integrates the tranche loss by parts on 50 steps, the premium
// leg sums the outstanding tranche notional at the coupon dates.
//
// The inversion integrates over the frequencies by the trapezoidal rule
// (half weight at frequency 0, where 1/z^2 peaks at 1/0.05^2) up to the
// frequency 49.99: with full weight there and only 100 frequencies, up to
// 0.99, the expected calls were high by about 0.64 E[e^{0.05 X}] e^{-0.05 K}
// plus a truncation error of order 1/(pi 0.99), and the tranche spreads far
// from the model's.
#include <cmath>
#include <complex>
#include <string_view>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

enum Result { RES_PRICES = 0, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_storage_var("Price(bp)", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
static_assert(kResults.n == NRES);

using Cplx = std::complex<double>;

constexpr double kContour = 0.05;
constexpr double kFrequencyStep = 0.01;
// Steps of the default leg's integral over [0, T].
constexpr int kLegSteps = 50;
// More coupon dates than this would take hours (one transform each).
constexpr double kMaxCouponDates = 10000;

// The mark table of the method: losses 0.2 and 0.4, each with probability
// 1/2.
constexpr double kMarks[2] = {0.2, 0.4};
constexpr double kMarkProbs[2] = {0.5, 0.5};

}  // namespace

void hawkes_loss_transform(const HawkesLossModel &m, double x0, double t, int nfreq,
                           std::vector<Cplx> *psi) {
  psi->resize(nfreq);
  const double dt = t / kHawkesEulerSteps;
  // The second mark twice the first (the method's 0.2 and 0.4): its
  // exponential is the square of the first's.
  const bool doubled = m.marks[1] == 2.0 * m.marks[0];
  for (int b = 0; b < nfreq; b++) {
    const double zr = kContour, zi = kFrequencyStep * b;
    double br = 0.0, bi = 0.0, ar = 0.0, ai = 0.0;
    // The Euler steps in real arithmetic: one or two complex exponentials
    // per step, no library complex operations on the hot path.
    for (int s = 0; s < kHawkesEulerSteps; s++) {
      const double wr = zr + m.delta * br, wi = zi + m.delta * bi;
      const double e0 = std::exp(m.marks[0] * wr);
      const double u0r = e0 * std::cos(m.marks[0] * wi), u0i = e0 * std::sin(m.marks[0] * wi);
      double u1r, u1i;
      if (doubled) {
        u1r = u0r * u0r - u0i * u0i;
        u1i = 2.0 * u0r * u0i;
      } else {
        const double e1 = std::exp(m.marks[1] * wr);
        u1r = e1 * std::cos(m.marks[1] * wi);
        u1i = e1 * std::sin(m.marks[1] * wi);
      }
      const double thr = m.probs[0] * u0r + m.probs[1] * u1r;
      const double thi = m.probs[0] * u0i + m.probs[1] * u1i;
      // theta(w) - 1 - kappa beta: an event adds its mark to the loss X
      // and delta times the mark to the intensity.
      const double fr = thr - 1.0 - m.kappa * br;
      const double fi = thi - m.kappa * bi;
      ar += m.kappa * m.c * dt * br;
      ai += m.kappa * m.c * dt * bi;
      br += dt * fr;
      bi += dt * fi;
    }
    (*psi)[b] = std::exp(Cplx(ar + m.lambda0 * br + zr * x0, ai + m.lambda0 * bi + zi * x0));
  }
}

double hawkes_expected_call(const std::vector<Cplx> &psi, double K) {
  double s = 0.0;
  for (int b = static_cast<int>(psi.size()) - 1; b >= 0; b--) {
    const Cplx z(kContour, kFrequencyStep * b);
    const double term = std::real(psi[b] * std::exp(-K * z) / (z * z));
    s += b == 0 ? 0.5 * term : term;
  }
  return kFrequencyStep * s / M_PI;
}

void IFFTtStrike(const KovaVect *strikes, KovaVect *out, const KovaVect *state,
                 const KovaMat *marks, double lambda0, double kappa, double delta, double c,
                 double t) {
  const HawkesLossModel m{{marks->array[0], marks->array[1]},
                          {marks->array[2], marks->array[3]},
                          lambda0,
                          kappa,
                          delta,
                          c};
  std::vector<Cplx> psi;
  hawkes_loss_transform(m, state->array[0], t, kHawkesFrequencies, &psi);
  for (int i = 0; i < 2; i++) out->array[i] = hawkes_expected_call(psi, strikes->array[i]);
}

int CALC_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = opt[STDNDC_MATURITY].Vvalue.V_DOUBLE;
  const KovaVect *points = opt[STDNDC_TRANCHES].Vvalue.V_VECT;
  const int per_year = opt[STDNDC_COUPONS].Vvalue.V_INT;
  const int n = mod[HAWKES_INTENSITY_COMPANIES].Vvalue.V_INT;
  const double r = mod[HAWKES_INTENSITY_INTEREST].Vvalue.V_DOUBLE;
  const HawkesLossModel m{{kMarks[0], kMarks[1]},
                          {kMarkProbs[0], kMarkProbs[1]},
                          mod[HAWKES_INTENSITY_LAMBDA_0].Vvalue.V_DOUBLE,
                          mod[HAWKES_INTENSITY_LONG_RUN_VARIANCE].Vvalue.V_DOUBLE,
                          mod[HAWKES_INTENSITY_LOSS_IMPACT].Vvalue.V_DOUBLE,
                          mod[HAWKES_INTENSITY_MEAN_REVERSION].Vvalue.V_DOUBLE};
  if (int err = cdo_tranches_check("EGG_CDO_Pricing", points)) return err;
  int N = 0;
  if (int err = cdo_coupon_dates("EGG_CDO_Pricing", per_year, T, kMaxCouponDates, &N)) return err;
  const int m_tranches = points->size - 1;
  if (int err = cdo_tranche_prices_resize(&met->Res[RES_PRICES].Vvalue.V_VECT, m_tranches))
    return err;
  KovaVect *prices = met->Res[RES_PRICES].Vvalue.V_VECT;
  return quorvel_guard([&]() -> int {
    // Strikes of the attachment points; tranche j lies between j and j + 1.
    std::vector<double> strikes(points->size);
    for (int j = 0; j < points->size; j++) strikes[j] = n * points->array[j];
    std::vector<Cplx> psi;
    std::vector<double> calls(points->size);
    auto calls_at = [&](double t) {
      hawkes_loss_transform(m, 0.0, t, kHawkesFrequencies, &psi);
      for (int j = 0; j < points->size; j++) calls[j] = hawkes_expected_call(psi, strikes[j]);
    };
    // The tranche loss starts at 0 (X_0 = 0 lies below every strike).
    std::vector<double> dleg(m_tranches, 0.0), pleg(m_tranches, 0.0);
    calls_at(T);
    for (int j = 0; j < m_tranches; j++) dleg[j] = std::exp(-r * T) * (calls[j] - calls[j + 1]);
    const double h = T / kLegSteps;
    for (int i = 0; i < kLegSteps; i++) {
      const double t = i * h;
      calls_at(t);
      for (int j = 0; j < m_tranches; j++)
        dleg[j] += std::exp(-r * t) * r * h * (calls[j] - calls[j + 1]);
    }
    const double period = T / N;
    for (int i = 0; i < N; i++) {
      const double u = i * period;
      calls_at(u);
      for (int j = 0; j < m_tranches; j++)
        pleg[j] += std::exp(-r * u) *
                   ((strikes[j + 1] - strikes[j]) - (calls[j] - calls[j + 1])) * period;
    }
    for (int j = 0; j < m_tranches; j++) prices->array[j] = 10000.0 * dleg[j] / pleg[j];
    for (int j = 0; j < m_tranches; j++)
      if (int err = quorvel_finite({prices->array[j]})) return err;
    return QUORVEL_OK;
  });
}

int CHK_OPT_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg(Option *opt, Model *) {
  return opt != nullptr && opt->Name != nullptr && std::string_view(opt->Name) == "CDO" ? 0 : 1;
}

// The "Price(bp)" vector holds one entry per tranche of the option.
int HAWKES_INTENSITY_STDNDc_Init(PricingMethod *met, Option *opt) {
  quorvel_method_defaults(met, quorvel_no_params);
  if (opt != nullptr && opt->OptionParams != nullptr)
    cdo_tranche_prices_init(&met->Res[RES_PRICES].Vvalue.V_VECT,
                            opt->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT);
  return 0;
}

PricingMethod HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg = quorvel_method(
    "EGG_CDO_Pricing", quorvel_no_params, CALC_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg,
    kResults, CHK_OPT_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg, CHK_ok,
    HAWKES_INTENSITY_STDNDc_Init);
