// European call under the Merton local-volatility model by an expansion
// around a Merton proxy.
//
// With X = ln S, the model reads dX = (r - q + D(t, X)) dt + sigma(t, X) dW
// + dJ with D = -sigma^2/2 - lambda k. The proxy freezes sigma and D at the
// spot x0: X0_T = x0 + Y_T with Y_t = int_0^t (r - q + D_s) ds + int_0^t
// sigma_s dW + J_t, whose law given n jumps is normal, so the proxy price is
// Merton's series. The first-order term of X - X0 is
//   X1_T = int_0^T E_t Y_t dt + int_0^T B_t Y_t dW_t,
// E = dD/dx = -b sigma^2 and B = dsigma/dx = b sigma, and the correction
// e^(-rT) E[h'(X0_T) X1_T] of the payoff h(x) = (e^x - K)^+ follows from
// Gaussian integration by parts (E[h'(.) int_0^t sigma dW] = int_0^t sigma^2
// E[h''(.)]) and from the jump identity E[J_t g(Y_T)] = lambda t E[xi
// g(Y_T + xi)], E[xi f(xi)] = mu E[f(xi)] + delta^2 E[f'(xi)]:
//   diffusion: Q G1 + U2 G2 + U1 G3,
//   jumps:     W1 G1' + P2 G2' + P1 G3',
// with Gk = e^(-rT) E[h^(k)(X0_T)], the k-th log-spot derivative of the
// proxy price, and Gk' the same with one more jump.
#include <array>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/poisson_series.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/MER1DLOCVOL/MER1DLOCVOL_STD/mer1dlocvol_std.h"

namespace mer1dlocvol {
namespace {

int MER1DLOCVOL_STD_Init(PricingMethod *met, Option *) {
  met->init = 1;
  return 0;
}

enum Mer1dLocVolResult { RES_PRICE = 0 };

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

constexpr int N = MER1DLOCVOL_GRID;
using Table = std::array<double, N>;

// Poisson mass the series leaves out at most.
constexpr double kTail = 1e-14;

int check_inputs(double K, double T, double lambda, double delta, double S, double nu0) {
  if (!(S > 0.0 && K > 0.0 && T > 0.0 && nu0 > 0.0 && lambda >= 0.0 && delta >= 0.0)) {
    Fprintf(0,
            "AP_BGM_MER needs a positive spot, strike, maturity and vega, a non-negative "
            "intensity and jump variance\n");
    return UNTREATED_CASE;
  }
  return 0;
}

// The frozen local volatility and its sensitivities on the grid.
struct Tables {
  Table sigma, B, D, E;
  double Vbar;  // integrated proxy variance
};

Tables tabulate(const BgmInputs &in) {
  const double T = in.T, lambda = in.lambda, r = in.r, q = in.q, mu = in.mu, delta = in.delta;
  const double S = in.S, nu0 = in.nu0, beta0 = in.beta0;
  Tables t;
  const double kbar = std::expm1(mu + 0.5 * delta * delta);
  const double b = beta0 - 1.0;
  Table s2;
  for (int j = 0; j < N; j++) {
    t.sigma[j] = nu0 * std::pow(S, b);
    t.B[j] = b * t.sigma[j];
    s2[j] = t.sigma[j] * t.sigma[j];
    // The log-price drift: it moves the proxy away from the spot, where the
    // local volatility is frozen, as much as the diffusion does.
    t.D[j] = r - q - 0.5 * s2[j] - lambda * kbar;
    t.E[j] = -b * s2[j];
  }
  t.Vbar = Riemann(N, s2.data(), T);
  return t;
}

// int_0^T f(t) (int_0^t g(s) ds) dt for functions constant on each cell.
double nested(const Table &f, const Table &g, double dt) {
  double G = 0.0, sum = 0.0;
  for (int j = 0; j < N; j++) {
    sum += dt * f[j] * G + 0.5 * dt * dt * f[j] * g[j];
    G += dt * g[j];
  }
  return sum;
}

// int_0^T t h(t) dt for h constant on each cell.
double moment(const Table &h, double dt) {
  double sum = 0.0;
  for (int j = 0; j < N; j++) {
    const double t0 = j * dt, t1 = (j + 1) * dt;
    sum += 0.5 * (t1 * t1 - t0 * t0) * h[j];
  }
  return sum;
}

Table product(const Table &f, const Table &g) {
  Table p;
  for (int j = 0; j < N; j++) p[j] = f[j] * g[j];
  return p;
}

// The undiscounted call on a normal log-price of forward F and total
// variance w, and its first three log-spot derivatives.
struct Greeks {
  double c, g1, g2, g3;
};

Greeks call_greeks(double F, double K, double w) {
  const double sw = std::sqrt(w);
  const double d1 = (std::log(F / K) + 0.5 * w) / sw;
  const double Fphi = F * kova_normal_density(d1);
  Greeks g;
  g.g1 = F * cdf_nor(d1);
  g.c = g.g1 - K * cdf_nor(d1 - sw);
  g.g2 = g.g1 + Fphi / sw;
  g.g3 = g.g1 + 2.0 * Fphi / sw - Fphi * d1 / w;
  return g;
}

}  // namespace

double Riemann(int n, const double *values, double L) {
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += L / n * values[i];
  return sum;
}

int Merton(double *out, const BgmInputs &in) {
  const double K = in.K, T = in.T, lambda = in.lambda, r = in.r, q = in.q, mu = in.mu;
  const double delta = in.delta, S = in.S, nu0 = in.nu0;
  if (const int status = check_inputs(K, T, lambda, delta, S, nu0)) return status;
  const Tables t = tabulate(in);
  const double kbar = std::expm1(mu + 0.5 * delta * delta);
  const double a = mu + 0.5 * delta * delta;
  const double A = std::exp((r - q - lambda * kbar) * T);
  double price = 0.0;
  const double disc = std::exp(-r * T);
  poisson_series(lambda * T, kTail, [&](long n, double logw) {
    const double p = std::exp(logw) * disc;
    const double vol = std::sqrt((n * delta * delta + t.Vbar) / T);
    price += p * kova_bs_call(S * A * std::exp(n * a), K, T, 0.0, 0.0, vol);
  });
  *out = price;
  return quorvel_finite({price});
}

int ExpansionTerms(double *out1, double *out2, const BgmInputs &in) {
  const double K = in.K, T = in.T, lambda = in.lambda, r = in.r, q = in.q, mu = in.mu;
  const double delta = in.delta, S = in.S, nu0 = in.nu0;
  if (const int status = check_inputs(K, T, lambda, delta, S, nu0)) return status;
  const Tables t = tabulate(in);
  const double dt = T / N;
  const Table s2 = product(t.sigma, t.sigma), sB = product(t.sigma, t.B);
  const double d2 = delta * delta;
  // Weights of the diffusion part: of G1 (the drift of Y against the drift
  // sensitivity), G2 (drift against volatility sensitivity and Brownian
  // part against drift sensitivity) and G3 (Brownian part against
  // volatility sensitivity).
  const double Q = nested(t.E, t.D, dt);
  const double U2 = nested(sB, t.D, dt) + nested(t.E, s2, dt);
  const double U1 = nested(sB, s2, dt);
  // Weights of the jump part, of G1', G2' and G3'.
  const double W1 = lambda * mu * moment(t.E, dt);
  const double P2 = lambda * (mu * moment(sB, dt) + d2 * moment(t.E, dt));
  const double P1 = lambda * d2 * moment(sB, dt);
  const double a = mu + 0.5 * d2;
  const double A = std::exp((r - q - lambda * std::expm1(a)) * T);
  double first = 0.0, second = 0.0;
  const double disc = std::exp(-r * T);
  poisson_series(lambda * T, kTail, [&](long n, double logw) {
    const double p = std::exp(logw) * disc;
    const Greeks g = call_greeks(S * A * std::exp(n * a), K, t.Vbar + n * d2);
    first += p * (Q * g.g1 + U2 * g.g2 + U1 * g.g3);
    if (lambda > 0.0) {
      const Greeks h = call_greeks(S * A * std::exp((n + 1) * a), K, t.Vbar + (n + 1) * d2);
      second += p * (W1 * h.g1 + P2 * h.g2 + P1 * h.g3);
    }
  });
  *out1 = first;
  *out2 = second;
  return quorvel_finite({first, second});
}

}  // namespace mer1dlocvol

int CALC_MER1DLOCVOL_STD_AP_BGM_MER(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Mer1dLocVolModelInputs m = mer1dlocvol_model_inputs(Mod);
  const double K = kStdPayoffStrike(kStdPayoff(opt)->Par);
  const double T = kStdMaturity(opt) - m.t0;
  // The jump log-size has mean "Mean of Jumps" and variance "Variance of
  // Jumps".
  if (!(m.v >= 0.0)) {
    Fprintf(0, "AP_BGM_MER needs a non-negative variance of jumps\n");
    return UNTREATED_CASE;
  }
  const double delta = std::sqrt(m.v);
  const int status = quorvel_guard([&] {
    double proxy = 0.0, first = 0.0, second = 0.0;
    const mer1dlocvol::BgmInputs in{.K = K,
                                    .T = T,
                                    .lambda = m.lambda,
                                    .r = m.r,
                                    .q = m.q,
                                    .mu = m.m,
                                    .delta = delta,
                                    .S = m.S,
                                    .nu0 = m.nu,
                                    .beta0 = m.beta};
    int status = mer1dlocvol::Merton(&proxy, in);
    if (status != 0) return status;
    status = mer1dlocvol::ExpansionTerms(&first, &second, in);
    if (status != 0) return status;
    const double price = proxy + first + second;
    mer1dlocvol::kResultPrice(met->Res) = price;
    return quorvel_finite({price});
  });
  if (status == COMPUTATION_FAILED)
    Fprintf(0,
            "AP_BGM_MER: the expansion about the Merton price is not finite at Lambda %g, Mean of "
            "Jumps %g and Variance of Jumps %g over %g years (the Poisson series of the jumps "
            "overflows); lower them\n",
            m.lambda, m.m, m.v, T);
  return status;
}

static constexpr QuorvelAccepts MER1DLOCVOL_STD_AP_BGM_MER_accepts = quorvel_accepts({"CallEuro"});

PricingMethod MER1DLOCVOL_STD_AP_BGM_MER =
    quorvel_method("AP_BGM_MER", quorvel_no_params, CALC_MER1DLOCVOL_STD_AP_BGM_MER,
                   mer1dlocvol::kResults, quorvel_chk_accepts<MER1DLOCVOL_STD_AP_BGM_MER_accepts>,
                   CHK_ok, mer1dlocvol::MER1DLOCVOL_STD_Init);
