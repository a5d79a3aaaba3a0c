// Maximum and minimum options under the Wishart model by Monte Carlo with
// random-order splitting: the covariance matrix as the square of a Gaussian
// factor with floor(alpha) rows, and Euler steps of the log-prices.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"

namespace {

enum McBpParam { MCBP_ITERATIONS = 0, MCBP_STEPS = 1, MCBP_GENERATOR = 2, MCBP_CONFIDENCE = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 10),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});

int WISHART2D_STD2D_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

// C = A B for 2 x 2 matrices stored row by row.
void mul(const double *A, const double *B, double *C) {
  const double c0 = A[0] * B[0] + A[1] * B[2], c1 = A[0] * B[1] + A[1] * B[3];
  const double c2 = A[2] * B[0] + A[3] * B[2], c3 = A[2] * B[1] + A[3] * B[3];
  C[0] = c0;
  C[1] = c1;
  C[2] = c2;
  C[3] = c3;
}

// Square root of a symmetric positive semi-definite 2 x 2 matrix by its
// closed form; the zero matrix has the zero root.
void sqrt_sym(const double *A, double *R) {
  const double d = std::sqrt(std::fmax(A[0] * A[3] - A[1] * A[1], 0.0));
  const double t = std::sqrt(std::fmax(A[0] + A[3] + 2 * d, 0.0));
  if (!(t > 0)) {
    R[0] = R[1] = R[2] = R[3] = 0;
    return;
  }
  R[0] = (A[0] + d) / t;
  R[1] = R[2] = A[1] / t;
  R[3] = (A[3] + d) / t;
}

// exp(s b) into E.
int mat_exp(const double *b, double s, double *E) {
  KovaMat *A = kova_mat_create(2, 2), *X = kova_mat_create(2, 2);
  if (A == nullptr || X == nullptr) {
    kova_mat_free(&A);
    kova_mat_free(&X);
    return MEMORY_ALLOCATION_FAILURE;
  }
  for (int k = 0; k < 4; k++) A->array[k] = s * b[k];
  kova_mat_exp(X, A);
  for (int k = 0; k < 4; k++) E[k] = X->array[k];
  kova_mat_free(&A);
  kova_mat_free(&X);
  return QUORVEL_OK;
}

// Sigma = integral over [0, len] of exp(s b) Q^T Q exp(s b^T) ds, by
// five-point Gauss-Legendre (the integrand is smooth on a short interval).
int half_step_covariance(const double *b, const double *Q, double len, double *Sigma) {
  static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                              0.9061798459386640};
  static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                              0.4786286704993665, 0.2369268850561891};
  const double QT[4] = {Q[0], Q[2], Q[1], Q[3]};
  double QTQ[4];
  mul(QT, Q, QTQ);
  for (int k = 0; k < 4; k++) Sigma[k] = 0;
  for (int i = 0; i < 5; i++) {
    const double s = len * (x[i] + 1) / 2;
    double E[4], ET[4], tmp[4];
    if (int err = mat_exp(b, s, E)) return err;
    ET[0] = E[0];
    ET[1] = E[2];
    ET[2] = E[1];
    ET[3] = E[3];
    mul(E, QTQ, tmp);
    mul(tmp, ET, tmp);
    for (int k = 0; k < 4; k++) Sigma[k] += w[i] * len / 2 * tmp[k];
  }
  return QUORVEL_OK;
}

// One half step of X: W' = W E + G R with W holding the rows of sqrt(X)
// and n - 2 zero rows, then X = W'^T W'.
void half_step(double *X, const double *E, const double *R, int n, int gen) {
  double W[4];
  sqrt_sym(X, W);
  double x11 = 0, x12 = 0, x22 = 0;
  for (int i = 0; i < n; i++) {
    const double w1 = i < 2 ? W[2 * i] : 0.0, w2 = i < 2 ? W[2 * i + 1] : 0.0;
    const double g1 = kova_rand_normal(gen), g2 = kova_rand_normal(gen);
    const double a = w1 * E[0] + w2 * E[2] + g1 * R[0] + g2 * R[2];
    const double c = w1 * E[1] + w2 * E[3] + g1 * R[1] + g2 * R[3];
    x11 += a * a;
    x12 += a * c;
    x22 += c * c;
  }
  X[0] = x11;
  X[1] = X[2] = x12;
  X[3] = x22;
}

// One log-Euler step of both prices with X frozen.
void assets(double *S, const double *X, const double *q, int gen, double r, double h) {
  double A[4];
  sqrt_sym(X, A);
  const double sh = std::sqrt(h);
  const double G1 = kova_rand_normal(gen) * sh, G2 = kova_rand_normal(gen) * sh;
  const double s1 = S[0] * std::exp((r - q[0] - X[0] / 2) * h + A[0] * G1 + A[1] * G2);
  const double s2 = S[1] * std::exp((r - q[1] - X[3] / 2) * h + A[2] * G1 + A[3] * G2);
  S[0] = s1;
  S[1] = s2;
}

}  // namespace

int MCBaldiPisaniWishart(const Wishart2dInputs &in, NumFunc_2 *payoff, double T, double c, long N,
                         long M, int gen, double out[4]) {
  if (!(in.alpha >= 2)) {
    Fprintf(0, "alpha must be at least 2: the factor holds the two rows of the root of X\n");
    return UNTREATED_CASE;
  }
  if (!(in.alpha < 1e6)) {
    Fprintf(0, "alpha must stay below 1e6\n");
    return UNTREATED_CASE;
  }
  const double h = T / static_cast<double>(M);
  const int n = static_cast<int>(std::floor(in.alpha));
  double Sigma[4], R[4], E[4], F[4];
  if (int err = half_step_covariance(in.b, in.Q, h / 2, Sigma)) return err;
  Sigma[1] = Sigma[2] = (Sigma[1] + Sigma[2]) / 2;
  sqrt_sym(Sigma, R);
  if (int err = mat_exp(in.b, h / 2, E)) return err;
  const double QQT[4] = {
      in.Q[0] * in.Q[0] + in.Q[1] * in.Q[1], in.Q[0] * in.Q[2] + in.Q[1] * in.Q[3],
      in.Q[2] * in.Q[0] + in.Q[3] * in.Q[1], in.Q[2] * in.Q[2] + in.Q[3] * in.Q[3]};
  for (int k = 0; k < 4; k++) F[k] = (in.alpha - n) * h * QQT[k];
  const double z = kova_inv_cdfnor(1 - (1 - c) / 2);

  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  double sum = 0, sum2 = 0;
  for (long p = 0; p < N; p++) {
    double X[4] = {in.X0[0], in.X0[1], in.X0[2], in.X0[3]};
    double S[2] = {in.S0[0], in.S0[1]};
    for (long m = 0; m < M; m++) {
      const bool assets_first = kova_rand_uni(gen) < 0.5;
      if (assets_first) assets(S, X, in.q, gen, in.r, h);
      half_step(X, E, R, n, gen);
      for (int k = 0; k < 4; k++) X[k] += F[k];
      half_step(X, E, R, n, gen);
      if (!assets_first) assets(S, X, in.q, gen, in.r, h);
    }
    const double f = payoff->Compute(payoff->Par, S[0], S[1]);
    sum += f;
    sum2 += f * f;
  }
  const double nn = static_cast<double>(N), D = std::exp(-in.r * T);
  const double m = sum / nn;
  const double e = N > 1 ? std::sqrt(std::fmax(sum2 / nn - m * m, 0.0)) / std::sqrt(nn - 1) : 0.0;
  out[0] = D * m;
  out[1] = D * e;
  out[2] = out[0] - z * out[1];
  out[3] = out[0] + z * out[1];
  return quorvel_finite({out[0], out[1]});
}

int CALC_WISHART2D_STD2D_MC_BaldiPisani_Wishart(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Wishart2dInputs in;
  if (int err = wishart2d_inputs(static_cast<const VAR *>(Mod), &in)) return err;
  const double T = opt[STD2D_MATURITY].Vvalue.V_DOUBLE - in.t0;
  const VAR *par = met->Par;
  double out[WISHART2D_RES_N];
  const int err =
      MCBaldiPisaniWishart(in, opt[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2, T,
                           par[MCBP_CONFIDENCE].Vvalue.V_DOUBLE, par[MCBP_ITERATIONS].Vvalue.V_LONG,
                           par[MCBP_STEPS].Vvalue.V_LONG, par[MCBP_GENERATOR].Vvalue.V_INT, out);
  if (err != 0) return err;
  for (int k = 0; k < WISHART2D_RES_N; k++) met->Res[k].Vvalue.V_DOUBLE = out[k];
  return 0;
}

int CHK_OPT_WISHART2D_STD2D_MC_BaldiPisani_Wishart(Option *opt, Model *) {
  return wishart2d_std2d_accepts(opt);
}

PricingMethod WISHART2D_STD2D_MC_BaldiPisani_Wishart = quorvel_method(
    "MC_BaldiPisani_Wishart", kParams, CALC_WISHART2D_STD2D_MC_BaldiPisani_Wishart, kResults,
    CHK_OPT_WISHART2D_STD2D_MC_BaldiPisani_Wishart, CHK_mc, WISHART2D_STD2D_Init);
