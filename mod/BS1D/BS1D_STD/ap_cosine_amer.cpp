// American put by the Fourier-cosine expansion: Bermudan puts with 8, 16, 32
// and 64 exercise dates by the backward cosine recursion, extrapolated to
// continuous exercise. The continuation coefficients of each date are a
// Toeplitz plus a Hankel product, done with FFTs of length 2N.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_complex.h"
#include "kova/kova_fft.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

constexpr char kHelp[] = "ap_cosine_bs_amer";

constexpr int kTerms = 256;
constexpr double kHalfWidth = 8.0;

// Cosine coefficient of the put payoff K (1 - e^y) on [c, e] within [a, b].
double put_coefficient(int k, double a, double b, double c, double e, double K) {
  const double u = k * M_PI / (b - a);
  const double chi =
      (std::cos(u * (e - a)) * std::exp(e) - std::cos(u * (c - a)) * std::exp(c) +
       u * std::sin(u * (e - a)) * std::exp(e) - u * std::sin(u * (c - a)) * std::exp(c)) /
      (1.0 + u * u);
  const double psi = k == 0 ? e - c : (std::sin(u * (e - a)) - std::sin(u * (c - a))) / u;
  return 2.0 / (b - a) * K * (psi - chi);
}

// Terms of the cosine sum of coefficients V at the point x, discounted over
// one period: out_k = e^{-r dt} V_k Re(phi_k e^{i u_k (x - a)}).
void VecRe(const std::vector<double> &V, const std::vector<double> &u,
           const std::vector<dcomplex> &phi, std::vector<double> &out, double r, double dt,
           double x, double a) {
  const double disc = std::exp(-r * dt);
  for (int k = 0; k < kTerms; k++) {
    const double arg = u[k] * (x - a);
    out[k] = disc * V[k] * (phi[k].r * std::cos(arg) - phi[k].i * std::sin(arg));
  }
}

// Owned work storage of one recursion.
struct FftWork {
  KovaVectComplex *ms = nullptr, *mc = nullptr, *w = nullptr;
  double *wspace = nullptr;
  ~FftWork() {
    kova_vect_complex_free(&ms);
    kova_vect_complex_free(&mc);
    kova_vect_complex_free(&w);
    std::free(wspace);
  }
  bool allocate(int n) {
    ms = kova_vect_complex_create(n);
    mc = kova_vect_complex_create(n);
    w = kova_vect_complex_create(n);
    wspace = kova_fft_alloc_wspace("kova_fft_inplace", n);
    return ms != nullptr && mc != nullptr && w != nullptr && wspace != nullptr;
  }
};

// Bermudan put with M exercise dates spaced dt; V holds the maturity
// coefficients and is overwritten. Returns 0, or 2 when work storage cannot
// be allocated.
// What the dates share: the rate, the expansion range [a, b], spot and strike.
struct CosineProblem {
  double r, a, b, S, K;
};

int stepback(int M, double dt, const CosineProblem &p, std::vector<double> &V,
             const std::vector<double> &u, const std::vector<dcomplex> &phi, double *result) {
  const double r = p.r, a = p.a, b = p.b, S = p.S, K = p.K;
  const int N = kTerms, N2 = 2 * N;
  FftWork work;
  if (!work.allocate(N2)) return MEMORY_ALLOCATION_FAILURE;
  std::vector<double> terms(N), G(N), C(N);
  std::vector<dcomplex> m(N2);
  const double disc = std::exp(-r * dt);
  double xs = 0.0;
  for (int date = M - 1; date >= 1; date--) {
    // Exercise point: where the continuation value meets the payoff.
    for (int it = 0; it < 5; it++) {
      double c = 0.0, dc = 0.0;
      for (int k = 0; k < N; k++) {
        const double arg = u[k] * (xs - a), co = std::cos(arg), si = std::sin(arg);
        c += disc * V[k] * (phi[k].r * co - phi[k].i * si);
        // Re(i u phi e^{i arg}) = -u Im(phi e^{i arg}).
        dc += -disc * V[k] * u[k] * (phi[k].r * si + phi[k].i * co);
      }
      double g = c, dg = dc;
      if (xs <= 0.0) {
        g = c - K * (1.0 - std::exp(xs));
        dg = dc + K * std::exp(xs);
      }
      const double next = xs - g / dg;
      if (!std::isfinite(next)) break;
      xs = next;
    }
    xs = std::fmin(std::fmax(xs, a), b);
    for (int k = 0; k < N; k++) G[k] = put_coefficient(k, a, b, a, xs, K);
    // Continuation coefficients on [xs, b].
    m[0] = dcomplex{0.0, M_PI * (b - xs) / (b - a)};
    for (int j = 1; j < N2; j++) {
      const double sign = (j % 2 == 0) ? 1.0 : -1.0, arg = j * M_PI * (xs - a) / (b - a);
      m[j] = dcomplex{(sign - std::cos(arg)) / j, -std::sin(arg) / j};
    }
    for (int j = 0; j < N2; j++) {
      work.ms->array[j] = dcomplex{0.0, 0.0};
      work.w->array[j] = dcomplex{0.0, 0.0};
      work.mc->array[j] = m[N2 - 1 - j];
    }
    work.ms->array[0] = m[0];
    for (int j = 1; j < N; j++) {
      work.ms->array[j] = dcomplex{-m[j].r, m[j].i};  // -conj(m_j)
      work.ms->array[N2 - j] = m[j];
    }
    for (int k = 0; k < N; k++) work.w->array[k] = dcomplex{phi[k].r * V[k], phi[k].i * V[k]};
    kova_fft_inplace_with_wspace(work.ms, work.wspace);
    kova_fft_inplace_with_wspace(work.mc, work.wspace);
    kova_fft_inplace_with_wspace(work.w, work.wspace);
    for (int j = 0; j < N2; j++) {
      work.ms->array[j] = Cmul(work.ms->array[j], work.w->array[j]);
      const dcomplex p = Cmul(work.mc->array[j], work.w->array[j]);
      work.mc->array[j] = (j % 2 == 0) ? p : dcomplex{-p.r, -p.i};
    }
    kova_ifft_inplace_with_wspace(work.ms, work.wspace);
    kova_ifft_inplace_with_wspace(work.mc, work.wspace);
    for (int k = 0; k < N; k++) {
      C[k] = disc / M_PI * (work.ms->array[k].i + work.mc->array[N - 1 - k].i);
      V[k] = G[k] + C[k];
    }
  }
  VecRe(V, u, phi, terms, r, dt, std::log(S / K), a);
  double v = 0.0;
  for (int k = 0; k < N; k++) v += terms[k];
  *result = v;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_AP_Cosine_Amer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  // The expansion needs a range of positive width.
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const double S = in.S, K = in.K(), T = in.T, r = in.r, d = in.q, sigma = in.sigma;
  const double x0 = std::log(S / K), mu = r - d - sigma * sigma / 2.0;
  const double a = x0 + mu * T - kHalfWidth * sigma * std::sqrt(T);
  const double b = x0 + mu * T + kHalfWidth * sigma * std::sqrt(T);
  // The put payoff is positive on [a, min(0, b)] and zero above 0.
  const double e0 = std::fmin(std::fmax(0.0, a), b);
  std::vector<double> u(kTerms), V(kTerms);
  std::vector<dcomplex> phi(kTerms);
  for (int k = 0; k < kTerms; k++) u[k] = k * M_PI / (b - a);
  double v[4];
  const int dates[4] = {8, 16, 32, 64};
  for (int n = 0; n < 4; n++) {
    const int M = dates[n];
    const double dt = T / M;
    for (int k = 0; k < kTerms; k++) {
      const double mod = std::exp(-0.5 * sigma * sigma * dt * u[k] * u[k]), arg = u[k] * mu * dt;
      phi[k] = dcomplex{mod * std::cos(arg), mod * std::sin(arg)};
      V[k] = put_coefficient(k, a, b, a, e0, K);
    }
    phi[0].r *= 0.5;
    phi[0].i *= 0.5;
    const int status = stepback(M, dt, {r, a, b, S, K}, V, u, phi, &v[n]);
    if (status != 0) return status;
  }
  const double price = (64.0 * v[3] - 56.0 * v[2] + 14.0 * v[1] - v[0]) / 21.0;
  if (int err = bs1d_finite_check(met, price)) return err;
  kResPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts BS1D_STD_AP_Cosine_Amer_accepts = quorvel_accepts({"PutAmer"});

PricingMethod BS1D_STD_AP_Cosine_Amer = quorvel_method(
    "AP_Cosine_Amer", quorvel_no_params, CALC_BS1D_STD_AP_Cosine_Amer,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<BS1D_STD_AP_Cosine_Amer_accepts>,
    CHK_ok, quorvel_method_init_help<quorvel_no_params, kHelp>);
