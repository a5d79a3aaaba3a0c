// European calls and puts on a uniform log-price grid, the jump part of the
// generator taken as a pseudo-differential operator: each one-sided part
// (lambda I - D)^alpha is the matrix exponential of alpha times the
// logarithm of a one-sided difference operator, written as its series, and
// one time step applies half of the drift and discounting implicitly, the
// exponential of the jump operator, and the same implicit half step again.
// The put is computed; the call follows by parity.
#include <climits>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_specfun.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

enum Param { TIME_STEPS = 0, SPACE_POINTS = 1, SPACE_SCALE = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Time Steps", QUORVEL_POSINTTYPE, 80),
                  quorvel_int_var("Number of Space Points", QUORVEL_POSINTTYPE, 800),
                  quorvel_int_var("Space Scale parameter", QUORVEL_POSINTTYPE, 2)});
static_assert(kParams.n == NPAR);

// The defaults are written on the first initialisation in the process only.
bool g_defaults_written = false;

int Init(PricingMethod *met, Option *) {
  if (!g_defaults_written) {
    g_defaults_written = true;
    met->init = 0;
    quorvel_method_defaults(met, kParams);
  }
  met->init = 1;
  return 0;
}

// Largest grid accepted: the dense matrices cost N'^2 doubles each and the
// exponentials N'^3 operations.
constexpr int kMaxPoints = 4000;

// Dense N x N matrix, row-major.
using Dense = std::vector<double>;

// c (exp(alpha M) - lambda^alpha I) for the one-sided operator M with
// ln(1/h + lambda) on the diagonal and -1/(k (1 + lambda h)^k) on the k-th
// super- (upper) or subdiagonal: the log of (lambda + (I - shift)/h).
int one_sided(int N, double h, double lambda, double alpha, double c, bool upper, Dense &out) {
  KovaMat *A = kova_mat_create_from_zero(N, N), *B = kova_mat_create_from_zero(N, N);
  if (A == nullptr || B == nullptr) {
    kova_mat_free(&A);
    kova_mat_free(&B);
    return MEMORY_ALLOCATION_FAILURE;
  }
  const double diag = alpha * std::log(1.0 / h + lambda);
  std::vector<double> coef(N);
  for (int k = 1; k < N; k++) coef[k] = -alpha / (k * std::pow(1.0 + lambda * h, k));
  for (int m = 0; m < N; m++) {
    A->array[m * N + m] = diag;
    for (int k = 1; k < N; k++) {
      if (upper && m + k < N) A->array[m * N + m + k] = coef[k];
      if (!upper && m + k < N) A->array[(m + k) * N + m] = coef[k];
    }
  }
  kova_mat_exp(B, A);
  const double shift = std::pow(lambda, alpha);
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++) out[i * N + j] = c * (B->array[i * N + j] - (i == j ? shift : 0.0));
  kova_mat_free(&A);
  kova_mat_free(&B);
  return 0;
}

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_AP_ITKIN(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  const Ts1dModelInputs &m = in.m;
  // The operator form covers indices below 1 only; an index of 1 or more
  // would leave that side's jumps out of the propagator.
  if (!(m.alpha_plus < 1.0) || !(m.alpha_minus < 1.0)) {
    Fprintf(2, "AP_ITKIN: AlphaPlus and AlphaMinus must be below 1\n");
    return COMPUTATION_FAILED;
  }
  const int Nt = met->Par[TIME_STEPS].Vvalue.V_INT;
  const int Nin = met->Par[SPACE_POINTS].Vvalue.V_INT;
  const int L = met->Par[SPACE_SCALE].Vvalue.V_INT;
  if (Nt < 1 || Nin < 2 || L < 1) {
    Fprintf(2, "AP_ITKIN: step and point numbers must be positive (at least 2 points)\n");
    return COMPUTATION_FAILED;
  }
  if (Nin > kMaxPoints) return quorvel_check_budget(quorvel_bytes(LLONG_MAX, 8));
  const int N = Nin + (Nin % 2);  // an even number of points
  if (const int err = quorvel_check_budget(quorvel_bytes(6LL * N * N, sizeof(double)))) return err;
  const double T = in.T, r = m.r, S0 = m.S, K = in.K();
  const double dt = T / Nt;
  const Ts1dExponent e = ts1d_exponent(m);
  const double cp = e.g_plus * dt, cm = e.g_minus * dt;
  const double mu = e.drift(m.r, m.d);
  const double h = 2.0 * L / N;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    Dense Ap(static_cast<size_t>(N) * N), Am(static_cast<size_t>(N) * N);
    if (const int err = one_sided(N, h, m.lambda_plus, m.alpha_plus, cp, true, Ap)) return err;
    if (const int err = one_sided(N, h, m.lambda_minus, m.alpha_minus, cm, false, Am)) return err;
    KovaMat *J = kova_mat_create_from_zero(N, N), *E = kova_mat_create_from_zero(N, N);
    if (J == nullptr || E == nullptr) {
      kova_mat_free(&J);
      kova_mat_free(&E);
      return MEMORY_ALLOCATION_FAILURE;
    }
    for (size_t k = 0; k < Ap.size(); k++) J->array[k] = Ap[k] + Am[k];
    kova_mat_exp(E, J);
    kova_mat_free(&J);
    // Implicit upwind half step of the drift and discounting.
    const double a = dt * mu / (2.0 * h);
    const double diag = (a > 0.0 ? 1.0 + a : 1.0 - a) + r * dt / 2.0;
    std::vector<double> v(N), w(N);
    for (int j = 0; j < N; j++) v[j] = std::fmax(0.0, K - S0 * std::exp(-L + j * h));
    auto half_step = [&]() {
      if (mu > 0.0) {
        // diag v_j - a v_(j+1) = rhs_j, solved from the last entry.
        v[N - 1] /= diag;
        for (int j = N - 2; j >= 0; j--) v[j] = (v[j] + a * v[j + 1]) / diag;
      } else {
        // a v_(j-1) + diag v_j = rhs_j, solved from the first entry.
        v[0] /= diag;
        for (int j = 1; j < N; j++) v[j] = (v[j] - a * v[j - 1]) / diag;
      }
    };
    for (int n = 0; n < Nt; n++) {
      half_step();
      for (int i = 0; i < N; i++) {
        double s = 0.0;
        const double *row = E->array + static_cast<size_t>(i) * N;
        for (int j = 0; j < N; j++) s += row[j] * v[j];
        w[i] = s;
      }
      v.swap(w);
      half_step();
    }
    kova_mat_free(&E);
    const double put = v[N / 2];
    price = in.is_call() ? put + S0 * std::exp(-m.d * T) - K * std::exp(-r * T) : put;
    return quorvel_finite({price});
  });
}

int CHK_OPT_TEMPEREDSTABLE1D_STD_AP_ITKIN(Option *opt, Model *) {
  return ts1d_std_accept(opt, {"CallEuro", "PutEuro"});
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_ITKIN = quorvel_method(
    "AP_ITKIN", kParams, CALC_TEMPEREDSTABLE1D_STD_AP_ITKIN,
    quorvel_list({quorvel_result("Price")}), CHK_OPT_TEMPEREDSTABLE1D_STD_AP_ITKIN, CHK_ok, Init);
