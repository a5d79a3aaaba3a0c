#include "common/math/kou_laplace/kou_series.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_special.h"
#include "common/math/kou_laplace/kou_transforms.h"

namespace {

constexpr int MAX_TERMS = 20;
constexpr long double GUARD = 1e100L;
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
  long double s, c, z0, A, B;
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
  for (int n = 1; n <= N; ++n)
    S->pi[n] = std::pow(lT, n) * std::exp(-lT) / static_cast<long double>(fact_dia(n));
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
  for (int n = 1; n <= N; ++n) {
    S->Pnk(n, n) = pp[n];
    S->Qnk(n, n) = qp[n];
    for (int k = 1; k < n; ++k) {
      long double P = 0.0L, Q = 0.0L;
      for (int i = k; i < n; ++i) {
        const long double b1 = static_cast<long double>(bin_dia(n - k - 1, i - k));
        const long double b2 = static_cast<long double>(bin_dia(n, i));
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
  const long double root2piT = std::sqrt(S->T * static_cast<long double>(6.283185307179586));
  const long double s2T = S->sigma * S->sigma * S->T;
  S->A = std::exp(s2T * S->eta1 * S->eta1 / 2) / (S->sigma * root2piT);
  S->B = std::exp(s2T * S->eta2 * S->eta2 / 2) / (S->sigma * root2piT);
}

// sum over n = 1..N, k = 1..kmax(n) of (eta s)^k W[n][k] pi_n I[k-1].
template <class Weight>
long double jump_sum(const Series &S, long double eta, const std::vector<long double> &I, int extra,
                     Weight W) {
  long double sum = 0.0L;
  for (int n = 1; n <= S.N; ++n) {
    long double pw = 1.0L;
    for (int k = 1; k <= n + extra; ++k) {
      pw *= eta * S.s;
      sum += pw * W(n, k) * S.pi[n] * I[k - 1];
    }
  }
  return sum;
}

}  // namespace

long double psiVN(const long double *par, int N, int *status) {
  if (!valid_block(par, N)) {
    refuse("Fonction psiVN : parametres non valides", status);
    return NAN;
  }
  set_status(status, QUORVEL_OK);
  if (par[7] < 1e-16L) return par[6] > 0 ? 0.0L : 1.0L;
  Series S;
  build_series(par, N, &S);
  const std::vector<long double> I1 = In(S.c, -S.eta1, -1 / S.s, -S.eta1 * S.s, N);
  const std::vector<long double> I2 = In(S.c, S.eta2, 1 / S.s, -S.eta2 * S.s, N);
  long double H = jump_sum(S, S.eta1, I1, 0, [&S](int n, int k) { return S.Pnk(n, k); });
  long double J = jump_sum(S, S.eta2, I2, 0, [&S](int n, int k) { return S.Qnk(n, k); });
  const long double Phi = Hh0(S.z0) / SQRT2PI;
  long double A = S.A, B = S.B;
  if (!(A <= GUARD)) {
    A = 1;
    H = Phi * (1 - S.pi[0]) * S.p;
  }
  if (!(B <= GUARD)) {
    B = 1;
    J = Phi * (1 - S.pi[0]) * S.q;
  }
  const long double v = A * H + B * J + S.pi[0] * Phi;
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
  const std::vector<long double> I1 = dIn(S.c, -S.eta1, -1 / S.s, -S.eta1 * S.s, N);
  const std::vector<long double> I2 = dIn(S.c, S.eta2, 1 / S.s, -S.eta2 * S.s, N);
  long double H = jump_sum(S, S.eta1, I1, 0, [&S](int n, int k) { return S.Pnk(n, k); });
  long double J = jump_sum(S, S.eta2, I2, 0, [&S](int n, int k) { return S.Qnk(n, k); });
  const long double phi = dnorm(S.z0);
  long double A = S.A, B = S.B;
  if (!(A <= GUARD)) {
    A = 1;
    H = -phi * (1 - S.pi[0]) * S.p / S.s;
  }
  if (!(B <= GUARD)) {
    B = 1;
    J = -phi * (1 - S.pi[0]) * S.q / S.s;
  }
  const long double v = A * H + B * J - phi * S.pi[0] / S.s;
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
  const std::vector<long double> I1 = In(S.c, -S.eta1, -1 / S.s, -S.eta1 * S.s, N + 1);
  const std::vector<long double> I2 = In(S.c, S.eta2, 1 / S.s, -S.eta2 * S.s, N);

  // Weights of the jump sum plus one more upward exponential: P~[n][k],
  // k = 1..n+1, and Q~[n][j], j = 1..n.
  const long double w1 = S.eta1 / (S.eta1 + S.eta2), w2 = S.eta2 / (S.eta1 + S.eta2);
  const int W = N + 2;
  std::vector<long double> Pt((N + 1) * W, 0.0L), Qt((N + 1) * W, 0.0L);
  for (int n = 1; n <= N; ++n) {
    long double sum = 0.0L;
    for (int k = 1; k <= n; ++k) sum += std::pow(w2, k) * S.Qnk(n, k);
    Pt[n * W + 1] = sum;
    for (int k = 2; k <= n + 1; ++k) Pt[n * W + k] = S.Pnk(n, k - 1);
    for (int j = 1; j <= n; ++j) {
      long double qs = 0.0L;
      for (int i = 0; i <= n - j; ++i) qs += std::pow(w2, i) * w1 * S.Qnk(n, j + i);
      Qt[n * W + j] = qs;
    }
  }

  long double H = jump_sum(S, S.eta1, I1, 0, [&S](int n, int k) { return S.Pnk(n, k); });
  long double J = jump_sum(S, S.eta2, I2, 0, [&S](int n, int k) { return S.Qnk(n, k); });
  long double Ht = jump_sum(S, S.eta1, I1, 1, [&Pt, W](int n, int k) { return Pt[n * W + k]; });
  long double Jt = jump_sum(S, S.eta2, I2, 0, [&Qt, W](int n, int k) { return Qt[n * W + k]; });

  const long double Phi = Hh0(S.z0) / SQRT2PI;
  const long double E = S.eta1 * std::exp(S.sigma * S.sigma * S.eta1 * S.eta1 * S.T / 2) / SQRT2PI;
  const long double no_jump = (E <= GUARD) ? E * I0(S.c, -S.eta1, -1 / S.s, -S.eta1 * S.s) : Phi;
  long double A = S.A, B = S.B;
  if (!(A <= GUARD)) {
    A = 1;
    H = Ht = Phi * (1 - S.pi[0]) * S.p;
  }
  if (!(B <= GUARD)) {
    B = 1;
    J = Jt = Phi * (1 - S.pi[0]) * S.q;
  }
  const long double Pa = A * H + B * J + S.pi[0] * Phi;
  const long double Pb = A * Ht + B * Jt + S.pi[0] * no_jump;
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
    const std::vector<long double> P = psiVNb(blk, MAX_TERMS, &s1);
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
  const long double v = psiVN(blk, 7, &s1);
  const long double vs = psiVN(blk_share, 7, &s2);
  if (s1 != 0 || s2 != 0) return NAN;
  const long double put = K * std::exp(-r * T) * (1 - v) - x * std::exp(-d * T) * (1 - vs);
  return K * A - (x * std::exp(-d * T) + put) * B - K * (A - B) * std::exp(-r * T) * (1 - v);
}
