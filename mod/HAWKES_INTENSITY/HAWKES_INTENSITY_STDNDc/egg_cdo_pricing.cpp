// CDO tranche spreads under the self-exciting intensity model. The
// transform of the cumulative loss X is affine in the starting intensity; its
// two coefficients come from an explicit Euler scheme. The default leg
// integrates the tranche loss by parts on 50 steps, the premium leg sums the
// outstanding tranche notional at the coupon dates.
//
// The marks (0.2 and 0.4) put every loss on the lattice of 0.2: the law of
// X_t is recovered exactly, up to the Euler steps and rounding, by one
// discrete Fourier transform of its transform on the unit circle, and the
// expected tranche losses are sums over it. A truncated Bromwich inversion of
// E[(X_t - K)^+] (IFFTtStrike) converges like 1/frequency at the atoms of
// that law: it put the equity tranche's expected loss 19% high at 0.1 years
// (the atom at X = 0 sits at its strike 0) and left errors of 1e-5 in the
// tails, which gave the senior tranche a negative spread. Expected tranche
// losses within the inversion's
// rounding noise of [0, width] are taken into it; beyond, the pricing fails.
#include <algorithm>
#include <cmath>
#include <complex>
#include <string_view>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_fft.h"
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

enum Result { RES_PRICES = 0, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_storage_var("Price(bp)", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
constexpr auto kResultPrices = quorvel_param<KovaVect *>(kResults, RES_PRICES, "Price(bp)");
static_assert(kResults.n == NRES);

using Cplx = std::complex<double>;

constexpr double kContour = 0.05;
constexpr double kFrequencyStep = 0.01;
// Steps of the default leg's integral over [0, T].
constexpr int kLegSteps = 50;
// More coupon dates than this would take hours (one transform each).
constexpr double kMaxCouponDates = 10000;
// The lattice of the loss: its first size, its largest, the mass its top
// quarter may hold, and the rounding noise of the inversion per unit of the
// lattice's range.
constexpr int kLatticeStart = 256;
constexpr int kLatticeMax = 1 << 18;
constexpr double kLatticeTopMass = 1e-13;
constexpr double kNoise = 1e-12;
// The lattice reaches at least this many times the mean loss.
constexpr double kLatticeMeans = 8.0;

// The mark table of the method: losses 0.2 and 0.4, each with probability
// 1/2.
constexpr double kMarks[2] = {0.2, 0.4};
constexpr double kMarkProbs[2] = {0.5, 0.5};

}  // namespace

namespace {

// The coefficients (alpha, beta) of the transform at one frequency z, and
// one explicit Euler step of their Riccati equations, in real arithmetic:
// one or two complex exponentials per step, no library complex operations
// on the hot path.
struct Riccati {
  double br = 0.0, bi = 0.0, ar = 0.0, ai = 0.0;

  void step(const HawkesLossModel &m, double zr, double zi, double dt) {
    // The second mark twice the first (the method's 0.2 and 0.4): its
    // exponential is the square of the first's.
    const bool doubled = m.marks[1] == 2.0 * m.marks[0];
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
    // theta(w) - 1 - kappa beta: an event adds its mark to the loss X and
    // delta times the mark to the intensity.
    const double fr = thr - 1.0 - m.kappa * br;
    const double fi = thi - m.kappa * bi;
    ar += m.kappa * m.c * dt * br;
    ai += m.kappa * m.c * dt * bi;
    br += dt * fr;
    bi += dt * fi;
  }

  Cplx transform(const HawkesLossModel &m, double x0, double zr, double zi) const {
    return std::exp(Cplx(ar + m.lambda0 * br + zr * x0, ai + m.lambda0 * bi + zi * x0));
  }
};

}  // namespace

std::complex<double> hawkes_transform_at(const HawkesLossModel &m, double x0, double t, double zr,
                                         double zi, int steps) {
  const double dt = t / steps;
  Riccati e;
  for (int s = 0; s < steps; s++) e.step(m, zr, zi, dt);
  return e.transform(m, x0, zr, zi);
}

void hawkes_loss_transform(const HawkesLossModel &m, double x0, double t, int nfreq,
                           std::vector<Cplx> *psi) {
  psi->resize(nfreq);
  for (int b = 0; b < nfreq; b++)
    (*psi)[b] = hawkes_transform_at(m, x0, t, kContour, kFrequencyStep * b, kHawkesEulerSteps);
}

double hawkes_lattice_unit(const HawkesLossModel &m) {
  const double ratio = m.marks[1] / m.marks[0];
  return m.marks[0] > 0.0 && ratio >= 1.0 && ratio == std::round(ratio) ? m.marks[0] : 0.0;
}

int hawkes_lattice_laws(const HawkesLossModel &m, const std::vector<double> &times, double h, int N,
                        int steps, std::vector<std::vector<double>> *laws) {
  if (h <= 0.0 || N < 2 || steps < 1) {
    Fprintf(0,
            "EGG_CDO_Pricing: the loss lattice needs a positive unit, at least 2 points and a "
            "step (unit %g, %d points, %d steps)\n",
            h, N, steps);
    return COMPUTATION_FAILED;
  }
  const int count = static_cast<int>(times.size());
  double horizon = 0.0;
  for (double t : times) horizon = std::fmax(horizon, t);
  // The times in increasing order; the march reaches each with whole steps
  // of dt, then one shorter step taken on a copy.
  std::vector<int> order(count);
  for (int i = 0; i < count; i++) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return times[a] < times[b]; });
  const double dt = horizon > 0.0 ? horizon / steps : 0.0;
  // E[e^{i w X_t}] at w_k = 2 pi k / (N h); X_t real: the upper half is the
  // conjugate of the lower one.
  std::vector<std::vector<Cplx>> c(count, std::vector<Cplx>(N));
  for (int k = 0; k <= N / 2; k++) {
    const double w = 2.0 * M_PI * k / (N * h);
    Riccati e;
    long done = 0;
    for (int i : order) {
      const double t = times[i];
      const long whole = dt > 0.0 ? static_cast<long>(std::floor(t / dt + 1e-9)) : 0;
      for (; done < whole && done < steps; done++) e.step(m, 0.0, w, dt);
      Riccati at = e;
      const double rest = t - done * dt;
      if (rest > 1e-12 * horizon) at.step(m, 0.0, w, rest);
      c[i][k] = at.transform(m, 0.0, 0.0, w);
      if (k > 0 && k < N - k) c[i][N - k] = std::conj(c[i][k]);
    }
  }
  std::vector<double> wsave(4 * static_cast<size_t>(N) + 15);
  cffti(N, wsave.data());
  laws->assign(count, std::vector<double>(N));
  for (int i = 0; i < count; i++) {
    cfftf(N, reinterpret_cast<double *>(c[i].data()), wsave.data());
    for (int j = 0; j < N; j++) (*laws)[i][j] = c[i][j].real() / N;
  }
  return 0;
}

int hawkes_lattice_law(const HawkesLossModel &m, double t, double h, int N, int steps,
                       std::vector<double> *law) {
  std::vector<std::vector<double>> laws;
  if (int err = hawkes_lattice_laws(m, {t}, h, N, steps, &laws)) return err;
  *law = std::move(laws[0]);
  return 0;
}

double hawkes_expected_loss(const HawkesLossModel &m, double t) {
  const double mark = m.probs[0] * m.marks[0] + m.probs[1] * m.marks[1];
  // E[lambda]' = kappa c - g E[lambda], g = kappa - delta E[mark]; E[X]' =
  // E[mark] E[lambda].
  const double g = m.kappa - m.delta * mark;
  if (std::fabs(g * t) < 1e-8)
    return mark * (m.lambda0 * t + 0.5 * (m.kappa * m.c - g * m.lambda0) * t * t);
  const double level = m.kappa * m.c / g;
  return mark * (level * t + (m.lambda0 - level) * -std::expm1(-g * t) / g);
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
  // opt/STDNDc/STDNDc.h declares no slots for the CDO options: read raw.
  const double T = opt[STDNDC_MATURITY].Vvalue.V_DOUBLE;        // no slot: see above
  const KovaVect *points = opt[STDNDC_TRANCHES].Vvalue.V_VECT;  // no slot: see above
  const int per_year = opt[STDNDC_COUPONS].Vvalue.V_INT;        // no slot: see above
  const int n = kHawkesIntensityCompanies(mod);
  const double r = kHawkesIntensityInterest(mod);
  const HawkesLossModel m{{kMarks[0], kMarks[1]},          {kMarkProbs[0], kMarkProbs[1]},
                          kHawkesIntensityLambda0(mod),    kHawkesIntensityLongRunVariance(mod),
                          kHawkesIntensityLossImpact(mod), kHawkesIntensityMeanReversion(mod)};
  if (int err = cdo_tranches_check("EGG_CDO_Pricing", points)) return err;
  int N = 0;
  if (int err = cdo_coupon_dates("EGG_CDO_Pricing", per_year, T, kMaxCouponDates, &N)) return err;
  const int m_tranches = points->size - 1;
  if (int err = cdo_tranche_prices_resize(&kResultPrices(met->Res), m_tranches)) return err;
  KovaVect *prices = kResultPrices(met->Res);
  return quorvel_guard([&]() -> int {
    // Strikes of the attachment points; tranche j lies between j and j + 1.
    std::vector<double> strikes(points->size);
    for (int j = 0; j < points->size; j++) strikes[j] = n * points->array[j];
    // The times of the legs: the maturity, the left ends of the default
    // leg's steps and of the coupon periods.
    std::vector<double> times{T};
    const double h = T / kLegSteps, period = T / N;
    for (int i = 0; i < kLegSteps; i++) times.push_back(i * h);
    for (int i = 0; i < N; i++) times.push_back(i * period);
    // The lattice that holds the loss at the maturity, where it is largest:
    // first from its mean, then doubled until its top quarter holds no mass
    // (none then folds back onto small losses).
    const double unit = hawkes_lattice_unit(m);
    const double mean = hawkes_expected_loss(m, T);
    int L = kLatticeStart;
    while (L < kLatticeMax && L * unit < kLatticeMeans * mean) L *= 2;
    std::vector<std::vector<double>> laws;
    for (;;) {
      double top = kLatticeTopMass + 1.0;
      if (L * unit >= kLatticeMeans * mean) {
        std::vector<double> law;
        if (int err = hawkes_lattice_law(m, T, unit, L, kHawkesLawEulerSteps, &law)) return err;
        top = 0.0;
        for (int j = 3 * L / 4; j < L; j++) top += std::fabs(law[j]);
      }
      if (top <= kLatticeTopMass) break;
      if (L >= kLatticeMax) {
        Fprintf(0,
                "EGG_CDO_Pricing: the loss at the maturity (mean %g) reaches beyond %g (%d "
                "lattice points of %g): the intensity's self-excitation is too strong to price\n",
                mean, L * unit, L, unit);
        return COMPUTATION_FAILED;
      }
      L *= 2;
    }
    if (int err = cdo_check_work("EGG_CDO_Pricing",
                                 (L / 2 + 1.0) * (kHawkesLawEulerSteps + times.size()) +
                                     times.size() * (L * (std::log2(L) + points->size))))
      return err;
    if (int err = hawkes_lattice_laws(m, times, unit, L, kHawkesLawEulerSteps, &laws)) return err;
    // Rounding noise of the inversion: the probabilities carry about 1e-16
    // each; a tranche's expected loss, a sum over the lattice weighted by
    // losses up to L h, within kNoise L h of its true value.
    const double noise = kNoise * L * unit;
    // Expected tranche losses at times[i]; false (after a message) when one
    // leaves [0, width] by more than the noise.
    std::vector<double> loss(m_tranches);
    auto losses_at = [&](int i) {
      const std::vector<double> &law = laws[i];
      std::vector<double> calls(points->size, 0.0);
      for (int j = 0; j < L; j++)
        for (int k = 0; k < points->size; k++)
          calls[k] += std::fmax(j * unit - strikes[k], 0.0) * law[j];
      for (int k = 0; k < m_tranches; k++) {
        const double width = strikes[k + 1] - strikes[k], x = calls[k] - calls[k + 1];
        if (x < -noise || x > width + noise) {
          Fprintf(0,
                  "EGG_CDO_Pricing: the expected loss %g of tranche %d at %g years lies outside "
                  "[0, %g] by more than the inversion's noise (%g)\n",
                  x, k + 1, times[i], width, noise);
          return false;
        }
        // Within the noise of 0 or of the width, the loss is 0 or the width.
        loss[k] = x <= noise ? 0.0 : x >= width - noise ? width : x;
      }
      return true;
    };
    // The tranche loss starts at 0 (X_0 = 0 lies below every strike).
    std::vector<double> dleg(m_tranches, 0.0), pleg(m_tranches, 0.0);
    if (!losses_at(0)) return COMPUTATION_FAILED;  // reason printed by the callee
    for (int j = 0; j < m_tranches; j++) dleg[j] = std::exp(-r * T) * loss[j];
    for (int i = 0; i < kLegSteps; i++) {
      if (!losses_at(1 + i)) return COMPUTATION_FAILED;  // reason printed by the callee
      for (int j = 0; j < m_tranches; j++) dleg[j] += std::exp(-r * i * h) * r * h * loss[j];
    }
    for (int i = 0; i < N; i++) {
      if (!losses_at(1 + kLegSteps + i)) return COMPUTATION_FAILED;  // reason printed by the callee
      for (int j = 0; j < m_tranches; j++)
        pleg[j] += std::exp(-r * i * period) * ((strikes[j + 1] - strikes[j]) - loss[j]) * period;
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
    cdo_tranche_prices_init(&kResultPrices(met->Res),
                            opt->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT);  // no STDNDc slot
  return 0;
}

PricingMethod HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg = quorvel_method(
    "EGG_CDO_Pricing", quorvel_no_params, CALC_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg,
    kResults, CHK_OPT_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg, CHK_ok,
    HAWKES_INTENSITY_STDNDc_Init);
