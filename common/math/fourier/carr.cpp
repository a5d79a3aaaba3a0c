// Carr-Madan Fourier pricer with a Black-Scholes control variate.
#include "common/math/fourier/carr.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/fourier_batch.h"
#include "common/math/fourier/fourier_tools.h"
#include "common/math/levy/levy_complex.h"
#include "kova/kova_bs.h"
#include "kova/kova_fft.h"

using levy_cx::cx;
using levy_cx::from;
using levy_cx::I;
using levy_cx::to;

namespace {

constexpr double kAlpha = CARR_DAMPING_ALPHA;
constexpr int kNodes = 2048;
constexpr int kGrid = 8192;
// Frequency step of CarrMethod.
constexpr double kCarrEta = M_PI / 20.48;

inline cx ln_bs(cx u, double t, double sigma) { return -0.5 * sigma * sigma * t * (u * u + I * u); }

// Simpson weights 1/3, 4/3, 2/3, ..., the last node taking 2/3.
inline double simpson_weight(int j, int n) {
  if (j == 0) return 1.0 / 3.0;
  if (j == n - 1) return 2.0 / 3.0;
  return (j & 1) ? 4.0 / 3.0 : 2.0 / 3.0;
}

int refuse(const char *msg, const char *where, int code) {
  std::fprintf(stderr, "%s in function %s \n", msg, where);
  return code;
}

}  // namespace

dcomplex ln_phi_BS(dcomplex u, double t, double sigma) { return to(ln_bs(from(u), t, sigma)); }

namespace {

// The node factors of CarrMethod, w_j/a_j and w_j/(a_j (a_j + 1)) with
// a_j = alpha + i v_j and w_j the Simpson weight, as (re, im) pairs: they
// depend on the node only, so they are computed once per process.
struct CarrNodeFactors {
  double q[2 * kNodes], p[2 * kNodes];
  CarrNodeFactors() {
    for (int j = 0; j < kNodes; ++j) {
      const cx a(kAlpha, j * kCarrEta);
      const cx qj = simpson_weight(j, kNodes) / a, pj = qj / (a + 1.0);
      q[2 * j] = qj.real();
      q[2 * j + 1] = qj.imag();
      p[2 * j] = pj.real();
      p[2 * j + 1] = pj.imag();
    }
  }
};

// Node factors of a grid of n nodes (n > kNodes), the last node taking the
// closing weight.
void node_factors(int n, std::vector<double> &q, std::vector<double> &p) {
  q.resize(2 * static_cast<std::size_t>(n));
  p.resize(2 * static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const cx a(kAlpha, j * kCarrEta);
    const cx qj = simpson_weight(j, n) / a, pj = qj / (a + 1.0);
    q[2 * j] = qj.real();
    q[2 * j + 1] = qj.imag();
    p[2 * j] = pj.real();
    p[2 * j + 1] = pj.imag();
  }
}

// Largest frequency grid: 2^19 nodes reach v = 2^19 pi / 20.48 (80000),
// enough for a log-price variance sigma^2 T down to about 1e-8.
constexpr int kMaxNodes = 1 << 19;
// The sum is complete when what it leaves out, estimated as 8 times the
// terms of the last eighth of the grid (the rest of a sum whose terms fall
// like v^-2 is 8 times that), is at most this share of the spot for the
// price and this amount for the delta.
constexpr double kPriceTail = 1e-7, kDeltaTail = 1e-5;
// Smallest log-moneyness ln(K/S0) - (r - d) T priced (a spot 8.9e6 times the
// strike): beyond, the price loses its digits (at -18.4 it is off by 7e-9 of
// the spot, at -20.7 it has none).
constexpr double kMinLogMoneyness = -16.0;

// The terms of one grid of n nodes: Q_j and P_j, the node factors included.
// With line_model the characteristic function is evaluated over the whole
// line at once; nodes the line evaluation leaves out (and every node
// without it) go through ln_cf one by one.
void carr_terms(void *model, Levy_ln_cf_fn ln_cf, const HestonLineModel *line_model, int n,
                const double *qf, const double *pf, double T, double k, double sigma,
                std::vector<double> &work) {
  const FourierLine line{0.0, kCarrEta, -(kAlpha + 1.0), n};
  work.assign(4 * static_cast<std::size_t>(n), std::numeric_limits<double>::quiet_NaN());
  double *lre = work.data(), *lim = lre + n, *Q = lim + n, *P = Q + n;
  if (line_model != nullptr) heston_ln_phi_line(*line_model, T, line, lre, lim);
  const auto node = [&](int j) { return cx(j * kCarrEta, line.c); };
  for (int j = 0; j < n; ++j) {
    if (std::isnan(lre[j]) || std::isnan(lim[j])) {
      const cx l = from(ln_cf(model, to(node(j)), T));
      lre[j] = l.real();
      lim[j] = l.imag();
    }
  }
  // e^(-i k v_j) enters each exponential as the phase -k v_j.
  carr_line_terms(lre, lim, line, T, sigma, k, qf, pf, Q, P);
  for (int j = 0; j < n; ++j) {
    if (std::isnan(Q[j]) || std::isnan(P[j])) {
      const cx u = node(j), shift(0.0, -k * u.real());
      const cx D = levy_cx::exp_finite(cx(lre[j], lim[j]) + shift) -
                   levy_cx::exp_finite(ln_bs(u, T, sigma) + shift);
      Q[j] = (D * cx(qf[2 * j], qf[2 * j + 1])).real();
      P[j] = (D * cx(pf[2 * j], pf[2 * j + 1])).real();
    }
  }
}

// The sum of CarrMethod on the grid of 2048 nodes. At short maturities the
// characteristic functions (the model's and the control's) have not decayed
// by its last frequency: the grid is then doubled until the terms of its
// last eighth are negligible, and refused with a message when even the
// largest grid is not enough.
int carr_sum(void *model, Levy_ln_cf_fn ln_cf, const HestonLineModel *line_model, double *price_out,
             double *delta_out, double K, double payoff, const CarrMarket &m) {
  const double S0 = m.S0, T = m.T, r = m.r, d = m.d, sigma = m.sigma;
  static const CarrNodeFactors factors;
  const double k = std::log(K / S0) - (r - d) * T;
  // The frequency step gives the damped price a period of 40.96 in the
  // log-strike, and the damping exp(-alpha k) magnifies what wraps round
  // from the far side: below kMinLogMoneyness the call deep in the money
  // (or the put far out of it) is lost to that error.
  if (!(k >= kMinLogMoneyness)) {
    std::fprintf(stderr,
                 "Carr-Madan: the log-moneyness ln(Strike/Spot) - (r - d) T is %g (spot %g, "
                 "strike %g); it must be at least %g, the range the frequency grid resolves\n",
                 k, S0, K, kMinLogMoneyness);
    return COMPUTATION_FAILED;
  }
  const double damp = std::exp(-d * T) * std::exp(-kAlpha * k) / 20.48;
  std::vector<double> work, qf, pf;
  double sum_P = 0.0, sum_Q = 0.0;
  for (int n = kNodes;; n *= 2) {
    if (n > kNodes) node_factors(n, qf, pf);
    carr_terms(model, ln_cf, line_model, n, n > kNodes ? qf.data() : factors.q,
               n > kNodes ? pf.data() : factors.p, T, k, sigma, work);
    const double *Q = work.data() + 2 * static_cast<std::size_t>(n), *P = Q + n;
    sum_P = sum_Q = 0.0;
    double tail_P = 0.0, tail_Q = 0.0;
    for (int j = 0; j < n; ++j) {
      sum_Q += Q[j];
      sum_P += P[j];
      if (j >= n - n / 8) {
        tail_Q += std::fabs(Q[j]);
        tail_P += std::fabs(P[j]);
      }
    }
    // A non-finite term leaves the sums as they are (the caller sees it).
    if (!(8.0 * damp * tail_P > kPriceTail || 8.0 * damp * tail_Q > kDeltaTail)) break;
    if (2 * n > kMaxNodes) {
      std::fprintf(stderr,
                   "Carr-Madan: the characteristic function does not decay within the "
                   "frequency grid at the maturity %g: no accurate price\n",
                   T);
      return COMPUTATION_FAILED;
    }
  }
  double c_bs, delta_bs;
  kova_cf_call_bs(S0, K, T, r, d, sigma, &c_bs, &delta_bs);
  double price = c_bs + S0 * damp * sum_P;
  double delta = delta_bs + damp * sum_Q;
  if (payoff == 2) {
    price = price - S0 * std::exp(-d * T) + K * std::exp(-r * T);
    delta = delta - std::exp(-d * T);
  }
  *price_out = price;
  *delta_out = delta;
  return 0;
}

}  // namespace

int CarrMethod(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out, double K,
               double payoff, const CarrMarket &m) {
  return carr_sum(model, ln_cf, nullptr, price_out, delta_out, K, payoff, m);
}

int CarrMethod_old_verison(void *model, Levy_ln_cf_fn ln_cf, double *price_out, double *delta_out,
                           double K, double payoff, const CarrMarket &m) {
  const double S0 = m.S0, T = m.T, r = m.r, d = m.d, sigma = m.sigma;
  const double kp = std::log(K / (S0 * std::exp(-d * T)));
  const double ph = r * T - kp;
  const double eta = M_PI / 10.24;
  KovaVectComplex *vp = kova_vect_complex_create(kNodes);
  KovaVectComplex *vd = kova_vect_complex_create(kNodes);
  if (vp == nullptr || vd == nullptr || vp->size != kNodes || vd->size != kNodes) {
    kova_vect_complex_free(&vp);
    kova_vect_complex_free(&vd);
    return MEMORY_ALLOCATION_FAILURE;
  }
  for (int j = 0; j < kNodes; ++j) {
    const double v = (j - 1023.5) * eta;
    const cx u(v, -1.0);
    const cx e = std::polar(1.0, ph * v);
    const cx E = (std::exp(from(ln_cf(model, to(u), T))) - std::exp(ln_bs(u, T, sigma))) * e;
    const cx dterm = simpson_weight(j, kNodes) * E / (I * v);
    vd->array[j] = to(dterm);
    vp->array[j] = to(dterm / (1.0 + I * v));
  }
  kova_fft_inplace(vp);
  kova_fft_inplace(vd);
  double c_bs, delta_bs;
  kova_cf_call_bs(S0, K, T, r, d, sigma, &c_bs, &delta_bs);
  const double scale = 2.0 * 314.0058672801908 / (2.0 * M_PI) / 2047.0;
  double price = c_bs + scale * S0 * std::exp(-d * T) * vp->array[0].r;
  double delta = delta_bs + std::exp(-d * T) * (eta / (2.0 * M_PI)) * vd->array[0].r;
  if (payoff == 2) {
    price = price - S0 * std::exp(-d * T) + K * std::exp(-r * T);
    delta = delta - std::exp(-d * T);
  }
  kova_vect_complex_free(&vp);
  kova_vect_complex_free(&vd);
  *price_out = price;
  *delta_out = delta;
  return 0;
}

int CarrMethod_VectStrike(KovaVect *strikes_out, KovaVect *prices_out, void *model,
                          Levy_ln_cf_fn ln_cf, double b, double payoff, const CarrMarket &m) {
  const double S0 = m.S0, T = m.T, r = m.r, d = m.d, sigma = m.sigma;
  const double lambda = 2.0 * b / kGrid;
  const double eta = 2.0 * M_PI / (kGrid * lambda);
  KovaVectComplex *x = kova_vect_complex_create(kGrid);
  if (x == nullptr || x->size != kGrid || kova_vect_resize(strikes_out, kGrid) != 0 ||
      kova_vect_resize(prices_out, kGrid) != 0 || strikes_out->size != kGrid ||
      prices_out->size != kGrid) {
    kova_vect_complex_free(&x);
    return MEMORY_ALLOCATION_FAILURE;
  }
  for (int j = 0; j < kGrid; ++j) {
    const double v = j * eta;
    const cx u(v, -(kAlpha + 1.0));
    const cx e = std::polar(1.0, b * v);
    const cx num = (std::exp(from(ln_cf(model, to(u), T))) - std::exp(ln_bs(u, T, sigma))) * e;
    const cx a(kAlpha, v);
    const double w = 3.0 - ((j & 1) ? -1.0 : 1.0) - (j == 0 ? 1.0 : 0.0);
    x->array[j] = to(std::conj(w * num / (a * (a + 1.0))));
  }
  kova_ifft_inplace(x);
  const double fwd = (r - d) * T;
  for (int m = 0; m < kGrid; ++m) {
    const double km = -b + m * lambda;
    const double Km = S0 * std::exp(km + fwd);
    double c_bs, delta_bs;
    kova_cf_call_bs(S0, Km, T, r, d, sigma, &c_bs, &delta_bs);
    double price =
        c_bs + (2.0 * S0 / (3.0 * lambda)) * std::exp(-kAlpha * km - d * T) * x->array[m].r;
    if (payoff == 2) price = price - S0 * std::exp(-d * T) + Km * std::exp(-r * T);
    strikes_out->array[m] = Km;
    prices_out->array[m] = price;
  }
  kova_vect_complex_free(&x);
  return 0;
}

int CarrMethod_onStrikeList(const KovaVect *strikes, KovaVect *prices_out, void *model,
                            double payoff, const CarrMarket &m) {
  const double S0 = m.S0;
  const int n = strikes->size;
  if (n <= 0) return 0;
  if (prices_out->size < n)
    return refuse(" Carr method: the price vector is shorter than the strike list !", "carr",
                  COMPUTATION_FAILED);
  const double *K = strikes->array;
  // Half-width twice the widest log-moneyness of the list, but at least
  // 4 pi: the frequency step of the grid is pi/b, and a step above 0.25
  // leaves Simpson's rule errors in the second digit of the prices.
  const double b = std::fmax(
      2.0 * std::fmax(std::log(K[n - 1] / S0), std::fabs(std::log(K[0] / S0))), 4.0 * M_PI);
  const char *too_small = " Carr method domain size is too small for interpolation after FFT !";
  if (!std::isfinite(b)) return refuse(too_small, "carr", COMPUTATION_FAILED);
  KovaVect *G = kova_vect_new();
  KovaVect *P = kova_vect_new();
  int status = CarrMethod_VectStrike(
      G, P, model, Levy_diffusion_ln_characteristic_function_with_cast, b, payoff, m);
  if (status == 0) {
    const int last = G->size - 1;
    int i = 0, i_prev = 0;
    for (int j = 0; j < n;) {
      const double kj = K[j];
      if (G->array[i] <= kj && kj < G->array[i + 1]) {
        double value, deriv;
        if (i_prev == i) {
          // First grid interval: only two distinct points, linear interpolation.
          const double s = (kj - G->array[i]) / (G->array[i + 1] - G->array[i]);
          value = P->array[i] + s * (P->array[i + 1] - P->array[i]);
        } else {
          quadratic_interpolation(&value, &deriv, P->array[i_prev], P->array[i], P->array[i + 1],
                                  G->array[i_prev], G->array[i], G->array[i + 1], kj);
        }
        prices_out->array[j] = value;
        ++j;
      } else {
        i_prev = i;
        ++i;
        if (i + 1 > last) {
          status = refuse(too_small, "carr", COMPUTATION_FAILED);
          break;
        }
      }
    }
  }
  kova_vect_free(&G);
  kova_vect_free(&P);
  return status;
}

int CarrMethod_Vanilla_option(option_eqd *option, Levy_process *process, double sigma) {
  if (option->product != 1)
    return refuse(" Carr method works only for european option !", "carr",
                  OPTION_IRRELEVANT_TO_THIS_METHOD);
  return CarrMethod(process, Levy_process_ln_characteristic_function_with_cast, &option->price,
                    &option->delta, option->strike, option->payoff,
                    {option->spot, option->maturity, option->rate, option->dividend, sigma});
}

int CarrMethod_Vanilla_option_LD(option_eqd *option, Levy_diffusion *diffusion, double sigma) {
  if (option->product != 1)
    return refuse(" Carr method works only for european option !", "carr",
                  OPTION_IRRELEVANT_TO_THIS_METHOD);
  HestonLineModel line;
  const bool has_line = Levy_diffusion_heston_line_model(diffusion, &line);
  return carr_sum(diffusion, Levy_diffusion_ln_characteristic_function_with_cast,
                  has_line ? &line : nullptr, &option->price, &option->delta, option->strike,
                  option->payoff,
                  {option->spot, option->maturity, option->rate, option->dividend, sigma});
}
