#include "common/math/kou_laplace/kou_series.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/kou_laplace/kou_special.h"
#include "common/math/kou_laplace/kou_transforms.h"

namespace {

constexpr int MAX_TERMS = KOU_SERIES_MAX_TERMS;
constexpr double TIME_STEP = 0.01;
constexpr long TIME_MAX_STEPS = 1000000;
const long double SQRT2PI = std::sqrt(static_cast<long double>(6.283185307179586));

void set_status(int *status, int value) {
  if (status) *status = value;
}

void refuse(const char *msg, int *status) {
  if (msg) Fprintf(0, "%s\n", msg);
  set_status(status, COMPUTATION_FAILED);
}

// Checks a distribution block and the number of terms.
bool valid_block(const long double *par, int N) {
  for (int i = 0; i < 8; ++i)
    if (!std::isfinite(par[i])) return false;
  return N >= 1 && N <= MAX_TERMS && par[1] > 0 && par[2] >= 0 && par[3] >= 0 && par[3] <= 1 &&
         par[4] > 0 && par[5] > 0;
}

// Poisson weights, jump-sum mixture weights and the normalised level shared
// by the three series. P and Q are indexed [n][k], 1 <= k <= n <= N.
struct Series {
  int N;
  long double mu, sigma, lambda, p, q, eta1, eta2, a, T;
  long double s, c, z0;
  std::vector<long double> pi, P, Q;
  long double &Pnk(int n, int k) { return P[n * (N + 1) + k]; }
  long double &Qnk(int n, int k) { return Q[n * (N + 1) + k]; }
};

void build_series(const long double *par, int N, Series *S) {
  S->N = N;
  S->mu = par[0];
  S->sigma = par[1];
  S->lambda = par[2];
  S->p = par[3];
  S->q = 1 - par[3];
  S->eta1 = par[4];
  S->eta2 = par[5];
  S->a = par[6];
  S->T = par[7];
  const long double lT = S->lambda * S->T;
  S->pi.assign(N + 1, 0.0L);
  S->pi[0] = std::exp(-lT);
  for (int n = 1; n <= N; ++n) S->pi[n] = S->pi[n - 1] * lT / n;
  S->P.assign((N + 1) * (N + 1), 0.0L);
  S->Q.assign((N + 1) * (N + 1), 0.0L);
  // Powers 0..N of p, q, w1, w2 and q w2, built by repeated multiplication
  // (one table per call instead of several power-function calls per term).
  const long double w1 = S->eta1 / (S->eta1 + S->eta2), w2 = S->eta2 / (S->eta1 + S->eta2);
  std::vector<long double> pp(N + 1), qp(N + 1), w1p(N + 1), w2p(N + 1), qw2p(N + 1);
  pp[0] = qp[0] = w1p[0] = w2p[0] = qw2p[0] = 1.0L;
  for (int i = 1; i <= N; ++i) {
    pp[i] = pp[i - 1] * S->p;
    qp[i] = qp[i - 1] * S->q;
    w1p[i] = w1p[i - 1] * w1;
    w2p[i] = w2p[i - 1] * w2;
    qw2p[i] = qw2p[i - 1] * (S->q * w2);
  }
  // Binomial coefficients C(m, j), 0 <= j <= m <= N, by Pascal's triangle
  // (exact in extended precision well beyond the terms used).
  std::vector<long double> binom((N + 1) * (N + 1), 0.0L);
  for (int m = 0; m <= N; ++m) {
    binom[m * (N + 1)] = 1.0L;
    for (int j = 1; j <= m; ++j)
      binom[m * (N + 1) + j] = binom[(m - 1) * (N + 1) + j - 1] + binom[(m - 1) * (N + 1) + j];
  }
  for (int n = 1; n <= N; ++n) {
    S->Pnk(n, n) = pp[n];
    S->Qnk(n, n) = qp[n];
    for (int k = 1; k < n; ++k) {
      long double P = 0.0L, Q = 0.0L;
      for (int i = k; i < n; ++i) {
        const long double b1 = binom[(n - k - 1) * (N + 1) + (i - k)];
        const long double b2 = binom[n * (N + 1) + i];
        P += b2 * pp[i] * w1p[i - k] * qw2p[n - i] * b1;
        Q += b1 * b2 * w1p[n - i] * w2p[i - k] * pp[n - i] * qp[i];
      }
      S->Pnk(n, k) = P;
      S->Qnk(n, k) = Q;
    }
  }
  S->s = S->sigma * std::sqrt(S->T);
  S->c = S->a - S->mu * S->T;
  S->z0 = S->c / S->s;
}

// E[F((sign G_k - c)/s)] for G_k of the law Gamma(k, eta), k = 1..kmax
// (out[k]; out[0] unused), F the standard normal distribution function
// (density false) or its density: with u = eta G_k, the integrals over u of
// F((sign u/eta - c)/s) u^(k-1) e^(-u)/(k-1)! by 12-point Gauss-Legendre
// panels shared by every k. The panels are 2 wide up to where the largest
// gamma law ends, and are refined to the spread eta s of F around the point
// where F's argument is 0 when that spread is narrower.
std::vector<long double> gamma_normal_expectations(int kmax, long double eta, long double c,
                                                   long double s, int sign, bool density) {
  static const std::vector<double> rule = [] {
    std::vector<double> xw(26);
    gauleg(xw.data(), xw.data() + 13, 12, -1.0, 1.0);
    return xw;
  }();
  const double *xs = rule.data() + 1, *ws = rule.data() + 14;
  const long double H = 2.0L, kk = kmax;
  const long double top = kk + 14 * std::sqrt(kk) + 45;
  std::vector<long double> cuts;
  for (long double u = 0; u < top; u += H) cuts.push_back(u);
  cuts.push_back(top);
  const long double width = eta * s, centre = sign * c * eta;
  if (width < H && centre > -10 * width && centre < top + 10 * width) {
    for (int j = -10; j <= 10; ++j) {
      const long double u = centre + j * width;
      if (u > 0 && u < top) cuts.push_back(u);
    }
    std::sort(cuts.begin(), cuts.end());
  }
  std::vector<long double> out(kmax + 1, 0.0L);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const long double a = cuts[i], b = cuts[i + 1];
    if (!(b > a)) continue;
    const long double half = (b - a) / 2, mid = (a + b) / 2;
    for (int j = 0; j < 12; ++j) {
      const long double u = mid + half * xs[j];
      // F and e^(-u) in double precision: each node's share is rounded to
      // 1e-16 relative, well below the accuracy of the rule.
      const double z = static_cast<double>((sign * u / eta - c) / s);
      const double f = density ? std::exp(-z * z / 2) / 2.5066282746310002
                               : std::erfc(-z * 0.70710678118654752) / 2;
      // The gamma densities at u, k = 1, 2, ...: e^(-u), then times u/(k-1).
      long double g = half * ws[j] * f * std::exp(-static_cast<double>(u));
      for (int k = 1; k <= kmax; ++k) {
        if (k > 1) g *= u / (k - 1);
        out[k] += g;
      }
    }
  }
  return out;
}

// The gamma expectations E+_k (upward, rate eta1) for k = 1..up and E-_k
// (downward, rate eta2) for k = 1..down, index 0 unused.
struct GammaTerms {
  std::vector<long double> up, down;
};

GammaTerms gamma_terms(const Series &S, int up, int down, bool density) {
  return {gamma_normal_expectations(up, S.eta1, S.c, S.s, 1, density),
          gamma_normal_expectations(down, S.eta2, S.c, S.s, -1, density)};
}

// sum over n = 1..N of pi_n sum over k = 1..n of (P[n][k] E+_k + Q[n][k]
// E-_k).
long double gamma_mixture(Series &S, const GammaTerms &g) {
  long double sum = 0.0L;
  for (int n = 1; n <= S.N; ++n) {
    long double inner = 0.0L;
    for (int k = 1; k <= n; ++k) inner += S.Pnk(n, k) * g.up[k] + S.Qnk(n, k) * g.down[k];
    sum += S.pi[n] * inner;
  }
  return sum;
}

}  // namespace

int kou_series_terms(long double lambda, long double T, int minimum) {
  const long double lT = lambda * T;
  int N = std::max(1, std::min(minimum, MAX_TERMS));
  if (!(lT > 0)) return N;
  // Poisson weights up to N and the mass they leave out.
  long double w = std::exp(-lT), mass = w;
  for (int n = 1; n <= N; ++n) {
    w *= lT / n;
    mass += w;
  }
  while (1 - mass > KOU_SERIES_TAIL && N < MAX_TERMS) {
    ++N;
    w *= lT / N;
    mass += w;
  }
  return 1 - mass > KOU_SERIES_TAIL ? 0 : N;
}

// The series is summed as a mixture over the jump counts: n jumps add up
// to a gamma variable of k upward (downward) exponentials with the weights
// P[n][k] (Q[n][k]), and the normal law of the Brownian part is averaged
// over each gamma law by quadrature. Written through the repeated normal
// integrals, the same sum multiplies terms of order e^(sigma^2 eta^2 T/2)
// that cancel to a probability, and loses every digit once that exponent
// passes a few tens.
long double psiVN(const long double *par, int N, int *status) {
  if (!valid_block(par, N)) {
    refuse("Fonction psiVN : parametres non valides", status);
    return NAN;
  }
  set_status(status, QUORVEL_OK);
  if (par[7] < 1e-16L) return par[6] > 0 ? 0.0L : 1.0L;
  Series S;
  build_series(par, N, &S);
  const long double v =
      S.pi[0] * Hh0(S.z0) / SQRT2PI + gamma_mixture(S, gamma_terms(S, N, N, false));
  if (!std::isfinite(v)) set_status(status, COMPUTATION_FAILED);
  return v;
}

long double dpsiVN(const long double *par, int N, int *status) {
  if (!valid_block(par, N) || !(par[7] > 0)) {
    refuse("Fonction dpsiVN : parametres non valides", status);
    return NAN;
  }
  set_status(status, QUORVEL_OK);
  Series S;
  build_series(par, N, &S);
  const long double v =
      -(S.pi[0] * dnorm(S.z0) + gamma_mixture(S, gamma_terms(S, N, N, true))) / S.s;
  if (!std::isfinite(v)) set_status(status, COMPUTATION_FAILED);
  return v;
}

std::vector<long double> psiVNb(const long double *par, int N, int *status) {
  if (!valid_block(par, N)) {
    refuse("Fonction psiVNb : parametres non valides", status);
    return {NAN, NAN};
  }
  set_status(status, QUORVEL_OK);
  if (par[7] < 1e-16L) {
    if (par[6] > 0) return {0.0L, std::exp(-par[4] * par[6])};
    return {1.0L, 1.0L};
  }
  Series S;
  build_series(par, N, &S);
  const GammaTerms g = gamma_terms(S, N + 1, N, false);
  const long double Pa = S.pi[0] * Hh0(S.z0) / SQRT2PI + gamma_mixture(S, g);

  // With one more upward exponential, n jumps become a mixture of k = 1..n+1
  // upward exponentials (weights P~[n][k]) and j = 1..n downward ones
  // (Q~[n][j]); without jumps the exponential alone.
  const long double w1 = S.eta1 / (S.eta1 + S.eta2), w2 = S.eta2 / (S.eta1 + S.eta2);
  std::vector<long double> w2p(N + 1);
  w2p[0] = 1.0L;
  for (int i = 1; i <= N; ++i) w2p[i] = w2p[i - 1] * w2;
  long double Pb = S.pi[0] * g.up[1];
  for (int n = 1; n <= N; ++n) {
    long double sum = 0.0L;
    for (int k = 1; k <= n; ++k) sum += w2p[k] * S.Qnk(n, k);
    long double inner = sum * g.up[1];
    for (int k = 2; k <= n + 1; ++k) inner += S.Pnk(n, k - 1) * g.up[k];
    for (int j = 1; j <= n; ++j) {
      long double qs = 0.0L;
      for (int i = 0; i <= n - j; ++i) qs += w2p[i] * w1 * S.Qnk(n, j + i);
      inner += qs * g.down[j];
    }
    Pb += S.pi[n] * inner;
  }
  if (!std::isfinite(Pa) || !std::isfinite(Pb)) set_status(status, COMPUTATION_FAILED);
  return {Pa, Pb};
}

long double psiB(const long double *par, const long double &T, int *status) {
  if (!(par[7] > 0)) {
    refuse("Fonction psiB : parametres non valides", status);
    return NAN;
  }
  if (!std::isfinite(T) || T / TIME_STEP > TIME_MAX_STEPS) {
    refuse(nullptr, status);
    return NAN;
  }
  long m = static_cast<long>(std::trunc(T / TIME_STEP));
  if (T - static_cast<long double>(TIME_STEP) * m < 1e-16L) --m;
  const LPsiMA creep(par);
  const LPsiMB jump(par);
  const inverselaplace inv_creep(&creep), inv_jump(&jump);
  long double blk[8] = {par[0], par[1], par[2], par[3], par[4], par[5], par[6] - par[7], 0};
  long double sum = 0.0L;
  for (long i = 1; i <= m; ++i) {
    const long double t = static_cast<long double>(TIME_STEP) * i;
    blk[7] = T - t;
    int s1 = 0, s2 = 0, s3 = 0;
    const int N = kou_series_terms(par[2], T - t, 20);
    if (N == 0) {
      refuse(nullptr, status);
      return NAN;
    }
    const std::vector<long double> P = psiVNb(blk, N, &s1);
    const long double FA = inv_creep.InvLF(t, &s2);
    const long double FB = inv_jump.InvLF(t, &s3);
    if (s1 != 0 || s2 != 0 || s3 != 0) {
      refuse(nullptr, status);
      return NAN;
    }
    sum += (P[0] * FA + P[1] * FB) * TIME_STEP;
  }
  set_status(status, QUORVEL_OK);
  return sum;
}

long double amer_eq::f(const long double &x) const {
  const long double sigma = par[0], lambda = par[1], p = par[2], eta1 = par[3], eta2 = par[4];
  const long double K = par[6], r = par[7], T = par[8], d = par[9], A = par[10], B = par[11];
  const long double q = 1 - p;
  const long double zeta = q * eta2 / (eta2 + 1) + p * eta1 / (eta1 - 1) - 1;
  const long double level = std::log(K / x);
  const long double blk[8] = {
      r - d - sigma * sigma / 2 - lambda * zeta, sigma, lambda, p, eta1, eta2, level, T};
  const long double blk_share[8] = {r - d + sigma * sigma / 2 - lambda * zeta,
                                    sigma,
                                    lambda * (1 + zeta),
                                    p * eta1 / ((1 + zeta) * (eta1 - 1)),
                                    eta1 - 1,
                                    eta2 + 1,
                                    level,
                                    T};
  int s1 = 0, s2 = 0;
  const int N = kou_series_terms(std::max(lambda, lambda * (1 + zeta)), T, 20);
  if (N == 0) return NAN;
  const long double v = psiVN(blk, N, &s1);
  const long double vs = psiVN(blk_share, N, &s2);
  if (s1 != 0 || s2 != 0) return NAN;
  const long double put = K * std::exp(-r * T) * (1 - v) - x * std::exp(-d * T) * (1 - vs);
  return K * A - (x * std::exp(-d * T) + put) * B - K * (A - B) * std::exp(-r * T) * (1 - v);
}
