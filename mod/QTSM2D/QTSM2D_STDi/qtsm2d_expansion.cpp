// The eigenfunction expansion of the quadratic model's pricing semigroup and
// the Riccati integration of its bond prices.
//
// A Gaussian ground state (the stationary solution of the matrix Riccati
// equation) removes the quadratic discounting and leaves an Ornstein-Uhlenbeck
// semigroup. In that process's normalised eigen-coordinates the polynomials
// of each total degree g form an invariant block of dimension g + 1, whose
// eigenvectors are known in closed form; the call is the sum over the degrees
// of the payoff's projections on those blocks, each damped by e^(-nu T0).
#include <cmath>
#include <numbers>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_vector.h"
#include "mod/QTSM2D/QTSM2D_STDi/qtsm2d_stdi.h"

namespace qtsm2d {

namespace {

Mat2 mul(const Mat2 &a, const Mat2 &b) {
  Mat2 r{};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
  return r;
}
Mat2 tr(const Mat2 &a) { return {{{a.m[0][0], a.m[1][0]}, {a.m[0][1], a.m[1][1]}}}; }
Mat2 add(const Mat2 &a, const Mat2 &b, double s = 1.0) {
  Mat2 r{};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) r.m[i][j] = a.m[i][j] + s * b.m[i][j];
  return r;
}
Vec2 mul(const Mat2 &a, const Vec2 &x) {
  return {{a.m[0][0] * x.v[0] + a.m[0][1] * x.v[1], a.m[1][0] * x.v[0] + a.m[1][1] * x.v[1]}};
}
Vec2 add(const Vec2 &a, const Vec2 &b, double s = 1.0) {
  return {{a.v[0] + s * b.v[0], a.v[1] + s * b.v[1]}};
}
double dot(const Vec2 &a, const Vec2 &b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1]; }
double det(const Mat2 &a) { return a.m[0][0] * a.m[1][1] - a.m[0][1] * a.m[1][0]; }
double frob(const Mat2 &a) {
  return std::sqrt(a.m[0][0] * a.m[0][0] + a.m[0][1] * a.m[0][1] + a.m[1][0] * a.m[1][0] +
                   a.m[1][1] * a.m[1][1]);
}
// The inverse; a singular matrix gives non-finite entries, caught by the
// callers' finiteness checks.
Mat2 inv(const Mat2 &a) {
  const double D = det(a);
  return {{{a.m[1][1] / D, -a.m[0][1] / D}, {-a.m[1][0] / D, a.m[0][0] / D}}};
}
// Lower Cholesky factor of a symmetric matrix; false when it is not positive
// definite.
bool chol(const Mat2 &a, Mat2 *L) {
  if (!(a.m[0][0] > 0.0)) return false;
  const double l11 = std::sqrt(a.m[0][0]), l21 = a.m[1][0] / l11;
  const double r = a.m[1][1] - l21 * l21;
  if (!(r > 0.0)) return false;
  *L = {{{l11, 0.0}, {l21, std::sqrt(r)}}};
  return true;
}

// The 4 x 4 system in (Z11, Z12, Z21, Z22) of the equation M'Z + ZM = R
// (transposed false) or MZ + ZM' = R (transposed true). Returns false when it
// is singular.
bool lyapunov(const Mat2 &M, const Mat2 &R, bool transposed, Mat2 *Z) {
  const Mat2 P = transposed ? tr(M) : M;
  const double a11 = P.m[0][0], a12 = P.m[0][1], a21 = P.m[1][0], a22 = P.m[1][1];
  const double rows[16] = {2 * a11, a21, a21,       0.0, a12, a11 + a22, 0.0, a21,
                           a12,     0.0, a11 + a22, a21, 0.0, a12,       a12, 2 * a22};
  const double rhs[4] = {R.m[0][0], R.m[1][0], R.m[0][1], R.m[1][1]};
  KovaMat *S = kova_mat_create_from_ptr(4, 4, rows);
  KovaVect *b = kova_vect_create_from_ptr(4, rhs);
  KovaVect *z = kova_vect_create(4);
  if (S == nullptr || b == nullptr || z == nullptr) {
    kova_mat_free(&S);
    kova_vect_free(&b);
    kova_vect_free(&z);
    throw std::bad_alloc();
  }
  const int status = kova_mat_syslin(z, S, b);
  *Z = {{{z->array[0], z->array[2]}, {z->array[1], z->array[3]}}};
  kova_mat_free(&S);
  kova_vect_free(&b);
  kova_vect_free(&z);
  return status == 0 && std::isfinite(frob(*Z));
}

// The state of the exercise-region integrand.
struct RegionIntegrand {
  Mat2 D, A, La_inv;
  Vec2 b, tB;
  double bound;
  int pow1, pow2;
};

double ipow(double x, int p) {
  double r = 1.0;
  for (int i = 0; i < p; i++) r *= x;
  return r;
}

// The payoff against the monomial u1^pow1 u2^pow2 in polar coordinates
// (s = rho^2 / 2, phi) around the centre tB of the exercise region: with
// v = L1' w the bond at the option date is e^(-f) e^(-|v - tB|^2 / 2), so
// v = tB + rho (cos phi, sin phi).
double Integrand(double s, double phi, void *params) {
  const RegionIntegrand &I = *static_cast<const RegionIntegrand *>(params);
  const double rho = std::sqrt(2.0 * s);
  const Vec2 w =
      mul(I.La_inv, Vec2{{rho * std::cos(phi) + I.tB.v[0], rho * std::sin(phi) + I.tB.v[1]}});
  const Vec2 u = mul(I.D, w);
  const double q = dot(w, mul(I.A, w));
  return ipow(u.v[0], I.pow1) * ipow(u.v[1], I.pow2) * std::exp(-0.5 * q - dot(I.b, w)) *
         (std::exp(-s) - I.bound);
}

int fail(const char *what) {
  Fprintf(0, "AP_EigenfunctionExpansion_ZBO: %s\n", what);
  return COMPUTATION_FAILED;
}

// Tolerances of the exercise-region moments.
constexpr double kMomentAbsTol = 1e-13, kMomentRelTol = 1e-10;

// Newton iterations for the stationary Riccati matrix before giving up.
constexpr int kNewtonCap = 100;

}  // namespace

void Riccati(BondExponents *e, const Mat2 &K, const Mat2 &G, const Vec2 &theta, double d0,
             double tau, const Vec2 &d) {
  const Mat2 Kt = tr(K);
  struct State {
    Mat2 A;
    Vec2 b;
  };
  struct Rate {
    Mat2 A;
    Vec2 b;
    double c;
  };
  auto F = [&](const State &s) -> Rate {
    const Mat2 fa = add(add(add(mul(s.A, s.A), mul(Kt, s.A), -1.0), mul(s.A, K), -1.0), G, -1.0);
    const Vec2 fb = add(add(mul(s.A, add(theta, s.b)), mul(Kt, s.b), -1.0), d, -1.0);
    const double fc =
        0.5 * (s.A.m[0][0] + s.A.m[1][1]) + 0.5 * dot(s.b, s.b) + dot(theta, s.b) - d0;
    return {fa, fb, fc};
  };
  auto step = [](const State &s, const Rate &r, double h) -> State {
    return {add(s.A, r.A, h), add(s.b, r.b, h)};
  };
  // Whole steps of kRiccatiStep up to the horizon; the remainder, if any, as
  // one shorter last step.
  const double span = tau > 0.0 ? tau : 0.0;
  const long whole = static_cast<long>(std::floor(span / kRiccatiStep));
  const double rest = span - whole * kRiccatiStep;
  State s{e->A, e->beta};
  double cc = 0.0;
  auto rk4 = [&](double h) {
    const Rate r1 = F(s), r2 = F(step(s, r1, h / 2)), r3 = F(step(s, r2, h / 2)),
               r4 = F(step(s, r3, h));
    for (int i = 0; i < 2; i++) {
      for (int j = 0; j < 2; j++)
        s.A.m[i][j] += h / 6 * (r1.A.m[i][j] + 2 * r2.A.m[i][j] + 2 * r3.A.m[i][j] + r4.A.m[i][j]);
      s.b.v[i] += h / 6 * (r1.b.v[i] + 2 * r2.b.v[i] + 2 * r3.b.v[i] + r4.b.v[i]);
    }
    cc += h / 6 * (r1.c + 2 * r2.c + 2 * r3.c + r4.c);
  };
  for (long n = 0; n < whole; n++) rk4(kRiccatiStep);
  if (rest > 1e-12 * kRiccatiStep) rk4(rest);
  e->A = s.A;
  e->beta = s.b;
  e->c += cc;
}

double bond(const Mat2 &A, const Vec2 &beta, double c, const Vec2 &x) {
  return std::exp(0.5 * dot(x, mul(A, x)) + dot(beta, x) + c);
}

namespace {

// Refuses an expansion order below 1 and maturities whose bond prices would
// take minutes of Riccati steps, then reserves the working tables (the
// generating polynomials dominate). 0 or COMPUTATION_FAILED after a message.
int check_sizes(int N, double T0, double T1) {
  if (N < 1) return fail("the expansion order \"TimeStepNumber\" must be at least 1");
  // The bond prices integrate their Riccati equations in steps of
  // kRiccatiStep up to the bond's maturity: a horizon beyond kMaxHorizon
  // would take minutes of steps.
  if (!(T0 <= kMaxHorizon && T1 <= kMaxHorizon)) {
    Fprintf(0,
            "AP_EigenfunctionExpansion_ZBO: the option and bond maturities must be at most %g "
            "years (the bond prices' Riccati equations are integrated in steps of %g years)\n",
            kMaxHorizon, kRiccatiStep);
    return COMPUTATION_FAILED;
  }
  // (N + 1) in 64 bits: N may be the largest int.
  const long long n1 = static_cast<long long>(N) + 1, half = n1 / 2;
  quorvel_reserve(quorvel_size_bytes(
      quorvel_size_sum(
          quorvel_size_product({2, half, N, n1}),
          quorvel_size_sum(quorvel_size_product({6, n1, n1}), quorvel_size_product({4, n1}))),
      sizeof(double)));
  return 0;
}

// The model in unit-volatility coordinates (theta, Sigma d, the start x0 and
// G = Sigma Gamma Sigma) and the centre a of the ground state, with the
// constant terms q1, q2, q3 the shift leaves in the spectrum.
struct UnitCoordinates {
  Vec2 th, dt, x0, a, bb;
  Mat2 G, Kt;
  double q1, q2, q3;
};

// 0 or COMPUTATION_FAILED after a message.
int unit_coordinates(const Vec2 &theta, const Mat2 &Sigma, const Mat2 &K, const Vec2 &d,
                     const Mat2 &Gamma, const Vec2 &y, UnitCoordinates *u) {
  Mat2 L;
  if (!chol(Sigma, &L)) return fail("the matrix Sigma must be positive definite");
  const Mat2 Si = inv(Sigma);
  const Vec2 th = mul(Si, theta), dt = mul(Sigma, d), x0 = mul(Si, y);
  const Mat2 G = mul(mul(Sigma, Gamma), Sigma);
  const Mat2 Kt = tr(K);

  // Shift of the state to the centre of the ground state.
  Mat2 KKG = add(mul(Kt, K), G), LK;
  if (!chol(KKG, &LK)) return fail("the matrix K'K + Sigma Gamma Sigma must be positive definite");
  // The centre a cancels the terms of the transformed potential that are
  // linear in the shifted state w = x + a: (K'K + G) a = d - K' theta.
  const Vec2 a = mul(inv(KKG), add(dt, mul(Kt, th), -1.0));
  const Vec2 Ka = mul(K, a);
  const Vec2 b = add(Ka, th, 1.0);
  u->th = th;
  u->dt = dt;
  u->x0 = x0;
  u->a = a;
  u->bb = {{-b.v[0], -b.v[1]}};
  u->G = G;
  u->Kt = Kt;
  u->q1 = dot(a, mul(G, a));
  u->q2 = dot(b, b);
  u->q3 = dot(dt, a);
  return 0;
}

// The stationary Riccati matrix X (X X - G + X K + K' X = 0) by Newton's
// method from the Lyapunov start. 0 or COMPUTATION_FAILED after a message.
int stationary_riccati(const Mat2 &K, const Mat2 &Kt, const Mat2 &G, Mat2 *Ainf) {
  Mat2 X;
  if (!lyapunov(K, G, false, &X)) return fail("the Lyapunov equation of K is singular");
  if (frob(X) > 1e-15) {
    int it = 0;
    for (;; it++) {
      if (it == kNewtonCap) return fail("the stationary Riccati iteration did not converge");
      const Mat2 R = add(add(add(mul(X, X), G, -1.0), mul(X, K)), mul(Kt, X));
      Mat2 Z;
      if (!lyapunov(add(X, K), R, false, &Z)) return fail("the Riccati Newton step is singular");
      Z = add(Mat2{}, Z, -1.0);
      X = add(X, Z);
      if (frob(Z) <= 1e-15 || frob(Z) <= 1e-15 * frob(X)) break;
    }
  }
  *Ainf = X;
  return 0;
}

// The Ornstein-Uhlenbeck process left by the ground state: its inverse
// stationary covariance, the eigenvalues of that and the map Dm to the
// normalised eigen-coordinates, and the coupling c of the two coordinates
// in the block operator with dlam = lam1 - lam0 and delta = sqrt(dlam^2 - c^2).
struct EigenCoordinates {
  Mat2 Yi, Dm;
  double lam[2];
  double c, dlam, delta;
};

// 0 or COMPUTATION_FAILED after a message.
int eigen_coordinates(const Mat2 &K, const Mat2 &Ainf, EigenCoordinates *ec) {
  // Covariance of the Ornstein-Uhlenbeck process.
  const Mat2 B = add(K, Ainf);
  Mat2 Y;
  const Mat2 twoI = {{{2.0, 0.0}, {0.0, 2.0}}};
  if (!lyapunov(B, twoI, true, &Y)) return fail("the covariance equation is singular");
  Mat2 LY;
  if (!chol(Y, &LY)) return fail("the stationary covariance is not positive definite");
  const Mat2 Yi = inv(Y);

  // Eigen-coordinates of Y^-1.
  const double p = Yi.m[0][0], q = Yi.m[0][1], r = Yi.m[1][0], s = Yi.m[1][1];
  const double t = p + s, Dl = p * s - r * q, disc = std::sqrt(std::fmax(t * t - 4 * Dl, 0.0));
  const double lam[2] = {(t - disc) / 2, (t + disc) / 2};
  Vec2 eta[2];
  for (int i = 0; i < 2; i++) {
    // (1, -r / (s - lambda)) unless s is the eigenvalue itself (a diagonal
    // Y^-1), where the other row of the eigen-equation gives the vector.
    if (std::fabs(s - lam[i]) > 1e-12 * std::fabs(t))
      eta[i] = {{1.0, -r / (s - lam[i])}};
    else if (std::fabs(p - lam[i]) > 1e-12 * std::fabs(t))
      eta[i] = {{-q / (p - lam[i]), 1.0}};
    else
      eta[i] = i == 0 ? Vec2{{1.0, 0.0}} : Vec2{{0.0, 1.0}};
  }
  const double e0n = std::sqrt(dot(eta[0], eta[0])), e1n = std::sqrt(dot(eta[1], eta[1]));
  const Mat2 U = {
      {{-eta[0].v[0] / e0n, eta[1].v[0] / e1n}, {-eta[0].v[1] / e0n, eta[1].v[1] / e1n}}};
  const Mat2 Lh = {{{std::sqrt(lam[0]), 0.0}, {0.0, std::sqrt(lam[1])}}};
  const Mat2 Lmh = {{{1.0 / std::sqrt(lam[0]), 0.0}, {0.0, 1.0 / std::sqrt(lam[1])}}};
  const Mat2 Dm = mul(Lh, tr(U));
  const Mat2 Mh = mul(mul(Dm, add(B, Yi, -1.0)), mul(U, Lmh));
  // The coupling of the two eigen-coordinates in the block operator: the
  // coefficient of z^k stands for H_(g-k)(u1) H_k(u2), which makes the
  // coupling 2 Mh21 (= -2 Mh12).
  const double c = 2.0 * Mh.m[1][0], dlam = lam[1] - lam[0];
  if (!(dlam * dlam - c * c >= 0.0))
    return fail("the model's matrices give complex eigenvalues of the expansion blocks");
  ec->Yi = Yi;
  ec->Dm = Dm;
  ec->lam[0] = lam[0];
  ec->lam[1] = lam[1];
  ec->c = c;
  ec->dlam = dlam;
  ec->delta = std::sqrt(dlam * dlam - c * c);
  return 0;
}

// Polynomials as coefficient vectors.
using Poly = std::vector<double>;

Poly times(const Poly &x, const Poly &f) {
  Poly r(x.size() + f.size() - 1, 0.0);
  for (size_t i = 0; i < x.size(); i++)
    for (size_t j = 0; j < f.size(); j++) r[i + j] += x[i] * f[j];
  return r;
}

// The tables of an expansion of order N: the coefficients h[k][a] of the
// Hermite polynomials and their normalisers, and the generating polynomials
// of the blocks' eigenvectors, T_m = (c + 2 dlam z + c z^2)^m and the
// (rescaled) P_{m,j} and Q_{m,j}.
struct ExpansionTables {
  std::vector<std::vector<double>> h;
  std::vector<double> nrm;
  std::vector<Poly> T;
  std::vector<std::vector<Poly>> P, Q;
  double pz = 0.0;  // the rescaled linear factor's constant c / (dlam + delta)
};

void expansion_tables(int N, long long n1, long long half, int cs, double c, double dlam,
                      double delta, ExpansionTables *x) {
  std::vector<std::vector<double>> &h = x->h;
  h.assign(n1, std::vector<double>(n1, 0.0));
  h[0][0] = 1.0;
  h[1][1] = 2.0;
  for (int kk = 2; kk <= N; kk++) {
    h[kk][0] = -h[kk - 1][1];
    for (int aa = 1; aa < kk; aa++)
      h[kk][aa] = 2 * h[kk - 1][aa - 1] - (aa + 1) * h[kk - 1][aa + 1];
    h[kk][kk] = 2 * h[kk - 1][kk - 1];
  }
  std::vector<double> &nrm = x->nrm;
  nrm.assign(n1, 0.0);
  nrm[0] = std::pow(std::numbers::pi, 0.25);
  for (int kk = 1; kk <= N; kk++) nrm[kk] = nrm[kk - 1] * std::sqrt(double(kk));
  std::vector<Poly> &T = x->T;
  T.assign(cs, Poly{});
  T[0] = {1.0};
  for (int m = 1; m < cs; m++) T[m] = times(T[m - 1], {c, 2 * dlam, c});
  // Q_{m,j} = T_m ((dlam + delta) + c z)^(j+1) and P_{m,j} = T_m ((dlam - delta) + c z)^(j+1)
  // divided by c^(j+1): as dlam - delta = c^2 / (dlam + delta), the linear
  // factor is c / (dlam + delta) + z, which stays a non-zero polynomial when
  // c vanishes (uncoupled eigen-coordinates, where P_{m,j} itself would be 0
  // and its block singular); a column's scale does not change the price.
  const double pz = c / (dlam + delta);
  x->pz = pz;
  std::vector<std::vector<Poly>> &P = x->P, &Q = x->Q;
  P.assign(half, {});
  Q.assign(half, {});
  for (int m = 0; 2 * m < N; m++) {
    const int nj = N - 2 * m;
    P[m].resize(nj);
    Q[m].resize(nj);
    for (int j = 0; j < nj; j++) {
      P[m][j] = times(j == 0 ? T[m] : P[m][j - 1], {pz, 1.0});
      Q[m][j] = times(j == 0 ? T[m] : Q[m][j - 1], {dlam + delta, c});
    }
  }
}

// The moments M[p][q] of the payoff against u1^p u2^q over the exercise
// region, for the bond at the option date exp(x' A1 x / 2 + b1 . x + c1)
// of the exponents e1 (so -A1 = L1 L1') and the strike k, in the shifted
// state around the centre a. 0 or COMPUTATION_FAILED after a message.
int exercise_moments(int N, long long n1, const BondExponents &e1, const Vec2 &a, const Mat2 &Dm,
                     const Mat2 &Am, const Vec2 &bb, double k,
                     std::vector<std::vector<double>> *moments) {
  const Mat2 &A1 = e1.A;
  const Vec2 &b1 = e1.beta;
  const double c1 = e1.c;
  Mat2 L1;
  if (!chol(add(Mat2{}, A1, -1.0), &L1))
    return fail(
        "the bond's exponent must be concave in the state (option maturity before the bond's)");
  const Mat2 L1i = inv(L1);
  RegionIntegrand I;
  I.D = Dm;
  I.A = Am;
  I.b = bb;
  I.La_inv = tr(L1i);
  I.tB = mul(L1i, add(b1, mul(A1, a), -1.0));
  const double f = -c1 - 0.5 * dot(a, mul(A1, a)) + dot(b1, a) - 0.5 * dot(I.tB, I.tB);
  I.bound = k * std::exp(f);
  const double J = std::fabs(std::exp(-f) * det(Dm) / (L1.m[0][0] * L1.m[1][1]));
  std::vector<std::vector<double>> &M = *moments;
  M.assign(n1, std::vector<double>(n1, 0.0));
  if (!(std::log(I.bound) > 0.0)) {
    const double smax = -std::log(I.bound);
    // The moments of high degree feed the terms that a short option
    // maturity hardly damps: a coarse rule (one 21-point pass per
    // direction) leaves them so inexact that prices at half a year are off
    // by percents and at a few days are meaningless, so the tolerances are
    // tight.
    KovaFunc2D F = {Integrand, &I};
    for (int pp = 0; pp <= N; pp++)
      for (int qq = 0; qq <= N; qq++) {
        I.pow1 = pp;
        I.pow2 = qq;
        double v = 0.0, err = 0.0;
        int neval = 0;
        kova_integration_GK2D(&F, 0.0, smax, 0.0, 2 * std::numbers::pi, kMomentAbsTol,
                              kMomentRelTol, &v, &err, &neval);
        M[pp][qq] = J * v;
      }
  }
  return 0;
}

// The projections proj[g][i] of the payoff on H_(g-i)(u1) H_i(u2), from its
// moments M.
std::vector<std::vector<double>> payoff_projections(int N, long long n1, const ExpansionTables &x,
                                                    const std::vector<std::vector<double>> &M) {
  const std::vector<std::vector<double>> &h = x.h;
  const std::vector<double> &nrm = x.nrm;
  std::vector<std::vector<double>> proj(n1, std::vector<double>(n1, 0.0));
  for (int g = 0; g <= N; g++)
    for (int i = 0; i <= g; i++) {
      double sum = 0.0;
      for (int aa = 0; aa <= i; aa++)
        for (int l = 0; l <= g - i; l++) sum += h[i][aa] * M[aa][l] * h[g - i][l];
      const double nn = nrm[i] * nrm[g - i];
      proj[g][i] = sum / (std::pow(2.0, g / 2.0) * nn * nn);
    }
  return proj;
}

// The Hermite polynomials H_0 .. H_N at x, into H.
void hermite_values(int N, const ExpansionTables &x, double at, std::vector<double> &H) {
  const std::vector<std::vector<double>> &h = x.h;
  auto hermite = [&](int kk, double xx) {
    double v = 0.0;
    for (int aa = kk; aa >= 0; aa--) v = v * xx + h[kk][aa];
    return v;
  };
  for (int kk = 0; kk <= N; kk++) H[kk] = hermite(kk, at);
}

// What the blocks share: the tables, the eigenvalue bases e[m] and the
// block eigenvalues' slopes mup and mum, the columns' scales w, ap and am,
// the payoff's projections and the Hermite values at the start point.
struct BlockInputs {
  const ExpansionTables *x;
  const std::vector<double> *e;
  double mup, mum;
  double w, ap, am;
  const std::vector<std::vector<double>> *proj;
  const std::vector<double> *H1, *H2;
  double T0;
};

// The block of degree g: its eigenvectors' columns solved against the
// payoff's projection, each damped by e^(-nu T0), against the start vector.
// 0 or COMPUTATION_FAILED after a message when the block is singular.
int block_value(int g, const BlockInputs &in, double *out) {
  const std::vector<Poly> &T = in.x->T;
  const std::vector<std::vector<Poly>> &P = in.x->P, &Q = in.x->Q;
  const std::vector<double> &e = *in.e;
  const double mup = in.mup, mum = in.mum, w = in.w, ap = in.ap, am = in.am, T0 = in.T0;
  auto nu_plus = [&](int m, int j) { return mup * (j + 1) + e[m]; };
  auto nu_minus = [&](int m, int j) { return mum * (j + 1) + e[m]; };
  const int n = g + 1;
  std::vector<double> V(n * n, 0.0), nu(n);
  auto column = [&](int col, const Poly &poly, double factor, double eig) {
    for (int kk = 0; kk < n && kk < static_cast<int>(poly.size()); kk++)
      V[kk * n + col] = poly[kk] * factor;
    nu[col] = eig;
  };
  const int hh = g % 2 == 1 ? (g + 1) / 2 : g / 2;
  const int jshift = g % 2 == 1 ? 0 : 1, offset = g % 2 == 1 ? hh : hh + 1;
  if (g % 2 == 0) column(hh, T[hh], std::pow(w, -hh / 2.0), e[hh]);
  for (int aa = 0; aa < hh; aa++) {
    const int m = hh - 1 - aa, j = 2 * aa + jshift;
    const double wf = std::pow(w, (aa + 1 - hh) / 2.0);
    column(aa, Q[m][j], std::pow(ap, -(2 * aa + 1) / 2.0) * wf, nu_minus(m, j));
    column(aa + offset, P[m][j], std::pow(am, -(2 * aa + 1) / 2.0) * wf, nu_plus(m, j));
  }
  KovaMat *Vm = kova_mat_create_from_ptr(n, n, V.data());
  KovaVect *pv = kova_vect_create(n);
  KovaVect *z = kova_vect_create(n);
  if (Vm == nullptr || pv == nullptr || z == nullptr) {
    kova_mat_free(&Vm);
    kova_vect_free(&pv);
    kova_vect_free(&z);
    throw std::bad_alloc();
  }
  // Entry i pairs with H_(g-i)(u1) H_i(u2), as the start vector does.
  const std::vector<std::vector<double>> &proj = *in.proj;
  const std::vector<double> &H1 = *in.H1, &H2 = *in.H2;
  for (int i = 0; i < n; i++) pv->array[i] = proj[g][g - i];
  const int status = kova_mat_syslin(z, Vm, pv);
  double value = 0.0;
  for (int i = 0; i < n; i++) {
    double row = 0.0;
    for (int col = 0; col < n; col++)
      row += V[i * n + col] * std::exp(-nu[col] * T0) * z->array[col];
    value += H1[g - i] * H2[i] / std::pow(2.0, g / 2.0) * row;
  }
  kova_mat_free(&Vm);
  kova_vect_free(&pv);
  kova_vect_free(&z);
  if (status != 0) return fail("an expansion block is singular");
  *out = value;
  return 0;
}

}  // namespace

int Price(int N, const ExpansionModel &m, double T0, double T1, double k, double *call,
          double *put) {
  const Vec2 &theta = m.theta, &d = m.d, &y = m.y;
  const Mat2 &Sigma = m.Sigma, &K = m.K, &Gamma = m.Gamma;
  const double d0 = m.d0;
  *call = *put = 0.0;
  if (const int err = check_sizes(N, T0, T1)) return err;
  // (N + 1) in 64 bits: N may be the largest int.
  const long long n1 = static_cast<long long>(N) + 1, half = n1 / 2;

  // 1-2. Unit-volatility coordinates, and the shift of the state to the
  // centre of the ground state.
  UnitCoordinates u;
  if (const int err = unit_coordinates(theta, Sigma, K, d, Gamma, y, &u)) return err;
  const Vec2 &th = u.th, &dt = u.dt, &x0 = u.x0, &a = u.a, &bb = u.bb;
  const Mat2 &G = u.G, &Kt = u.Kt;
  const double q1 = u.q1, q2 = u.q2, q3 = u.q3;

  // 3. Stationary Riccati matrix.
  Mat2 Ainf;
  if (const int err = stationary_riccati(K, Kt, G, &Ainf)) return err;

  // 4-5. The Ornstein-Uhlenbeck process's eigen-coordinates.
  EigenCoordinates ec;
  if (const int err = eigen_coordinates(K, Ainf, &ec)) return err;
  const Mat2 &Yi = ec.Yi, &Dm = ec.Dm;
  const double *lam = ec.lam;
  const double c = ec.c, dlam = ec.dlam, delta = ec.delta;
  const Mat2 Am = add(add(Yi, Yi), Ainf, -1.0);
  const Vec2 w0 = add(x0, a);
  const Vec2 xi = mul(Dm, w0);

  // 6. Spectrum.
  const double E0 =
      0.5 * (Ainf.m[0][0] + Ainf.m[1][1] - Yi.m[0][0] - Yi.m[1][1]) + 0.5 * (q1 + q2) + d0 - q3;
  const double mup = (lam[0] + lam[1] + delta) / 2, mum = (lam[0] + lam[1] - delta) / 2;
  const int cs = 1 + N / 2;
  std::vector<double> e(cs);
  for (int m = 0; m < cs; m++) e[m] = (m + 0.5) * (lam[0] + lam[1]) + E0;

  // 7. Hermite coefficients and normalisers, generating polynomials.
  ExpansionTables x;
  expansion_tables(N, n1, half, cs, c, dlam, delta, &x);

  // 8. Bond-price exponents.
  BondExponents e1, e0, e2;
  Riccati(&e1, K, G, th, d0, T1 - T0, dt);
  Riccati(&e0, K, G, th, d0, T0, dt);
  Riccati(&e2, K, G, th, d0, T1, dt);
  const Mat2 &A0 = e0.A, &A2 = e2.A;
  const Vec2 &b0 = e0.beta, &b2 = e2.beta;
  const double c0 = e0.c, c2 = e2.c;
  const double P0 = bond(A0, b0, c0, x0), P1 = bond(A2, b2, c2, x0);

  // 9. Moments of the payoff over the exercise region.
  std::vector<std::vector<double>> M;
  if (const int err = exercise_moments(N, n1, e1, a, Dm, Am, bb, k, &M)) return err;

  // 10. Hermite projections of the payoff.
  const std::vector<std::vector<double>> proj = payoff_projections(N, n1, x, M);

  // 11. Hermite values at the start point.
  std::vector<double> H1(n1), H2(n1);
  hermite_values(N, x, xi.v[0], H1);
  hermite_values(N, x, xi.v[1], H2);

  // 12. One block per degree.
  const BlockInputs blocks{.x = &x,
                           .e = &e,
                           .mup = mup,
                           .mum = mum,
                           .w = 4 * dlam * dlam + 2 * c * c,
                           .ap = (dlam + delta) * (dlam + delta) + c * c,
                           .am = 1.0 + x.pz * x.pz,  // of the rescaled P_{m,j}
                           .proj = &proj,
                           .H1 = &H1,
                           .H2 = &H2,
                           .T0 = T0};
  double total = 0.0;
  for (int g = 0; g <= N; g++) {
    double value = 0.0;
    if (const int err = block_value(g, blocks, &value)) return err;
    total += value;
  }

  // 13-14. Call, and the put by parity.
  *call = std::exp(dot(bb, w0) - 0.5 * dot(w0, mul(Ainf, w0))) * total;
  *put = k * P0 - P1 + *call;
  if (!std::isfinite(*call) || !std::isfinite(*put))
    return fail("the expansion gave a price that is not finite");
  return 0;
}

}  // namespace qtsm2d
