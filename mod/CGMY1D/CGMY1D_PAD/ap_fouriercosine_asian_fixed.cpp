// Discretely monitored fixed-strike arithmetic Asian call and put under the
// CGMY model by a recursive Fourier-cosine scheme. The average runs over
// Mn + 1 prices: the spot and the prices at Mn equally spaced dates up to
// maturity. With R the log-return of one interval, Y_1 = R and
// Y_m = R + log(1 + e^(Y_(m-1))), so that 1 + e^(Y_Mn) is the sum of the
// monitored prices over the spot. The characteristic function of Y_m
// follows from that of Y_(m-1): the density of Y_(m-1) is expanded in a
// cosine series on [a, b]; the transform of log(1 + e^(Y_(m-1))) is the
// series against the matrix of integrals
//   int_a^b (1 + e^y)^(i u_l) cos(u_k (y - a)) dy
// (Clenshaw-Curtis quadrature), times the characteristic function of R.
// The put is the cosine expansion of its payoff in Y_Mn; the call follows
// from put-call parity.
#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_fft.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/PAD/PAD.h"

namespace {

using cplx = std::complex<double>;

enum FcAsianParam { FC_ASIAN_N = 0, FC_ASIAN_MN = 1, FC_ASIAN_NQ = 2, FC_ASIAN_NPAR = 3 };
constexpr QuorvelVarList kParams = quorvel_list({quorvel_int_var("N", QUORVEL_POSINTTYPE, 256),
                                                 quorvel_int_var("Mn", QUORVEL_POSINTTYPE, 52),
                                                 quorvel_int_var("Nq", QUORVEL_POSINTTYPE, 400)});
static_assert(kParams.n == FC_ASIAN_NPAR);
constexpr auto kFcAsianN = quorvel_param<int>(kParams, FC_ASIAN_N, "N");
constexpr auto kFcAsianMn = quorvel_param<int>(kParams, FC_ASIAN_MN, "Mn");
constexpr auto kFcAsianNq = quorvel_param<int>(kParams, FC_ASIAN_NQ, "Nq");

enum FcAsianResult { FC_ASIAN_RES_PRICE = 0, FC_ASIAN_RES_N = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultFcAsianResPrice =
    quorvel_param<double>(kResults, FC_ASIAN_RES_PRICE, "Price");
static_assert(kResults.n == FC_ASIAN_RES_N);

// Range factor of the truncation interval.
constexpr double kRange = 7.0;
// Rounding allowed beyond the unit disc for the recursion's
// characteristic-function values.
constexpr double kDiscSlack = 1e-6;

struct UnresolvedQuadrature {};
// Doublings of N and Nq tried when the recursion leaves the unit disc.
constexpr int kDoublings = 2;

constexpr char kHelp[] = "ap_fouriercosine_cgmy_asianfixed";

// Clenshaw-Curtis weights for the nodes cos(j pi/Nq), j = 0..Nq/2, of
// [-1, 1], each node paired with its mirror: the end points and the
// midpoint (its own mirror) carry half their weight. Nq is even.
std::vector<double> clenshaw_curtis_half_weights(int Nq) {
  std::vector<double> c(static_cast<std::size_t>(Nq));
  for (int j = 0; j <= Nq / 2; j++) c[j] = 2.0 / (1.0 - 4.0 * double(j) * double(j));
  for (int j = Nq / 2 + 1; j < Nq; j++) c[j] = c[Nq - j];
  if (kova_real_fft_inplace(c.data(), Nq) != 0) throw std::bad_alloc();
  // Packed order: R(0), Re R(1), Im R(1), ..., R(Nq/2).
  std::vector<double> w(static_cast<std::size_t>(Nq / 2 + 1));
  w[0] = c[0] / Nq;
  for (int j = 1; j < Nq / 2; j++) w[j] = c[2 * j - 1] / Nq;
  w[Nq / 2] = c[Nq - 1] / Nq;
  w[0] /= 2.0;
  w[Nq / 2] /= 2.0;
  return w;
}

// The interval [a, b] of the cosine expansions, from the cumulants of one
// increment of length dt (they only place the interval), and that
// increment's standard deviation.
struct CosineRange {
  double a, b, sd;
};
CosineRange cosine_range(int Mn, double dt, double r, double q, double C, double G, double M,
                         double Y) {
  const double g2 = kova_tgamma(2.0 - Y), g4 = kova_tgamma(4.0 - Y), gm = kova_tgamma(-Y);
  const double c1 = (r - q) * dt + (std::pow(G, Y - 1.0) - std::pow(M, Y - 1.0)) * Y * gm * C * dt;
  const double c2 = C * dt * g2 * (std::pow(M, Y - 2.0) + std::pow(G, Y - 2.0));
  const double c4 = C * dt * g4 * (std::pow(M, Y - 4.0) + std::pow(G, Y - 4.0));
  const double a = c1 - kRange * std::sqrt(c2 + std::sqrt(c4));
  const double b =
      (Mn * c1 + std::log(double(Mn))) + kRange * std::sqrt(Mn * c2 + std::sqrt(Mn * c4));
  return {a, b, std::sqrt(c2)};
}

}  // namespace

int cgmy_ap_fouriercosine_asianfixed(const NumFunc_2 *payoff, int N, int Mn, int Nq, double *price,
                                     const CgmyPadMarket &mk, const CgmyParams &law) {
  const double S0 = mk.S0, T = mk.T, r = mk.r, q = mk.q;
  const double C = law.C, G = law.G, M = law.M, Y = law.Y;
  const double K = kPadPayoffStrike(payoff->Par);
  const bool call = payoff->Compute == Call_OverSpot2;
  const double dt = T / Mn;
  // The put's region in y is y < eta with eta = log((Mn + 1) K/S0 - 1).
  // When (Mn + 1) K <= S0 the average always exceeds the strike: the put
  // is worthless and no expansion is needed.
  const double disc = std::exp(-r * T);
  double mean_sum = 0.0;
  for (int m = 0; m <= Mn; m++) mean_sum += std::exp((r - q) * m * dt);
  const double forward_average = S0 / (Mn + 1) * mean_sum;
  const double boundary = (Mn + 1) * K / S0 - 1.0;
  double put = 0.0;
  if (boundary > 0.0) try {
      // Working storage: the N x N matrix, the node tables of the matrix
      // product and the vectors of length N.
      const std::size_t half = static_cast<std::size_t>(Nq / 2 + 1);
      quorvel_reserve(quorvel_bytes(static_cast<long long>(N) * N, sizeof(cplx)) +
                      quorvel_bytes(static_cast<long long>(N) * 2 * half, sizeof(cplx)) +
                      quorvel_bytes(static_cast<long long>(N) * 2 * half, sizeof(double)) +
                      quorvel_bytes(static_cast<long long>(N) * 8 + Nq, sizeof(cplx)));
      const double gm = kova_tgamma(-Y);
      const CosineRange range = cosine_range(Mn, dt, r, q, C, G, M, Y);
      const double a = range.a, b = range.b;
      const double width = b - a;
      std::vector<double> u(N);
      for (int k = 0; k < N; k++) u[k] = k * M_PI / width;

      // Characteristic function of R at the frequencies.
      const double omega =
          -C * gm * (std::pow(M - 1.0, Y) - std::pow(M, Y) + std::pow(G + 1.0, Y) - std::pow(G, Y));
      const double mu = r - q + omega;
      std::vector<cplx> phiR(N);
      for (int k = 0; k < N; k++) {
        const cplx iu(0.0, u[k]);
        phiR[k] = std::exp(iu * mu * dt + C * dt * gm *
                                              (std::pow(M - iu, Y) + std::pow(G + iu, Y) -
                                               std::pow(M, Y) - std::pow(G, Y)));
      }

      // The matrix Mat[l][k] = int_a^b (1 + e^y)^(i u_l) cos(u_k (y - a)) dy
      // by Clenshaw-Curtis on the mirrored node pairs. With
      // (1 + e^y)^(i u_l) = e^(i l theta(y)), theta = pi log(1 + e^y)/(b - a),
      // it is the product of the table e^(i l theta_j) with the table of the
      // weighted cosines.
      const std::vector<double> w = clenshaw_curtis_half_weights(Nq);
      const std::size_t nodes = 2 * half;
      std::vector<double> y_a(nodes), theta(nodes), weight(nodes);
      for (std::size_t j = 0; j < half; j++) {
        const double z = std::cos(double(j) * M_PI / Nq);
        const double yp = 0.5 * (a + b) + 0.5 * width * z, ym = 0.5 * (a + b) - 0.5 * width * z;
        // log(1 + e^y) without overflow for large y.
        auto log1pexp = [](double y) {
          return y > 0 ? y + std::log1p(std::exp(-y)) : std::log1p(std::exp(y));
        };
        y_a[2 * j] = yp - a;
        y_a[2 * j + 1] = ym - a;
        theta[2 * j] = M_PI * log1pexp(yp) / width;
        theta[2 * j + 1] = M_PI * log1pexp(ym) / width;
        weight[2 * j] = weight[2 * j + 1] = 0.5 * width * w[j];
      }
      std::vector<double> cosines(static_cast<std::size_t>(N) * nodes);
      for (int k = 0; k < N; k++)
        for (std::size_t j = 0; j < nodes; j++)
          cosines[k * nodes + j] = weight[j] * std::cos(u[k] * y_a[j]);
      std::vector<cplx> mat(static_cast<std::size_t>(N) * N);
      std::vector<cplx> row(nodes);
      for (int l = 0; l < N; l++) {
        for (std::size_t j = 0; j < nodes; j++) row[j] = std::polar(1.0, l * theta[j]);
        for (int k = 0; k < N; k++) {
          const double *ck = &cosines[k * nodes];
          double re = 0.0, im = 0.0;
          for (std::size_t j = 0; j < nodes; j++) {
            re += ck[j] * row[j].real();
            im += ck[j] * row[j].imag();
          }
          mat[static_cast<std::size_t>(l) * N + k] = cplx(re, im);
        }
      }

      // Density coefficients of Y_1, then the recursion.
      std::vector<double> A(N);
      auto coefficients = [&](const std::vector<cplx> &phi) {
        A[0] = 0.5 * phi[0].real();
        for (int k = 1; k < N; k++) A[k] = (phi[k] * std::polar(1.0, -u[k] * a)).real();
      };
      coefficients(phiR);
      std::vector<cplx> phi(N);
      for (int step = 1; step < Mn; step++) {
        phi[0] = 1.0;
        for (int l = 1; l < N; l++) {
          const cplx *ml = &mat[static_cast<std::size_t>(l) * N];
          cplx s = 0.0;
          for (int k = 0; k < N; k++) s += A[k] * ml[k];
          phi[l] = phiR[l] * (2.0 / width) * s;
          // A characteristic function stays within the unit disc: a value
          // beyond it means the quadrature nodes do not resolve the matrix's
          // oscillations (too few Nq for N), and the recursion would amplify
          // the error from step to step.
          if (!(std::abs(phi[l]) <= 1.0 + kDiscSlack)) throw UnresolvedQuadrature();
        }
        coefficients(phi);
      }

      // Cosine coefficients of the put payoff (K - alpha (1 + e^y))^+ on
      // [a, eta]; eta is kept inside [a, b], where the density is expanded.
      const double alpha = S0 / (Mn + 1);
      const double eta = std::clamp(std::log(boundary), a, b);
      const double ea = std::exp(a), ee = std::exp(eta);
      double sum = A[0] * (2.0 / width) * ((eta - a) * (K - alpha) - (ee - ea) * alpha);
      for (int k = 1; k < N; k++) {
        const double uk = u[k], s = std::sin(uk * (eta - a)), c = std::cos(uk * (eta - a));
        const double psi = s / uk;
        const double chi = (ee * (c + uk * s) - ea) / (1.0 + uk * uk);
        sum += A[k] * (2.0 / width) * (psi * (K - alpha) - chi * alpha);
      }
      put = disc * sum;
    } catch (const UnresolvedQuadrature &) {
      return COMPUTATION_FAILED;  // retried with more nodes, its reason printed by the caller
    }
  *price = call ? put + disc * (forward_average - K) : put;
  return 0;
}

int CALC_CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const double T = kJumpPadMaturity(opt) - m.t0;
  const NumFunc_2 *payoff = kPadPayoff(opt);
  const int N = kFcAsianN(met->Par);
  const int Mn = kFcAsianMn(met->Par);
  int Nq = kFcAsianNq(met->Par);
  // Gamma(-Y) has poles at Y = 0 and Y = 1; the model needs Y < 2, G > 0
  // and M > 1 for a finite mean price.
  if (m.Y == 1.0) {
    Fprintf(0, "AP_FourierCosine_CGMY_FixedAsian needs Y different from 1\n");
    return ALPHA_Y_EQUAL_TO_ONE;
  }
  if (!(m.Y > 0.0 && m.Y < 2.0 && m.C > 0.0 && m.G > 0.0 && m.M > 1.0)) {
    Fprintf(0, "AP_FourierCosine_CGMY_FixedAsian needs 0 < Y < 2, C > 0, G > 0 and M > 1\n");
    return COMPUTATION_FAILED;
  }
  if (!(m.S > 0.0 && T > 0.0)) {
    Fprintf(0, "AP_FourierCosine_CGMY_FixedAsian needs a positive spot and maturity\n");
    return COMPUTATION_FAILED;
  }
  if (N < 1 || Mn < 1 || Nq < 2) return STEP_NUMBER_TOO_SMALL;
  // The terms resolve the law of one increment: the highest frequency,
  // (N - 1) pi / (b - a), reaches the reciprocal of its standard deviation
  // (150 terms at the defaults: a weekly step of deviation 0.06 on a range
  // of width 28). Fewer alias the density, and the recursion carries the
  // error over the dates (34.4 at 1 term against 6.88).
  {
    const CosineRange range = cosine_range(Mn, T / Mn, m.r, m.q, m.C, m.G, m.M, m.Y);
    const double least = 1.0 + std::ceil((range.b - range.a) / (M_PI * range.sd));
    char why[200];
    std::snprintf(why, sizeof why,
                  "(the highest frequency reaches 1/%g, the reciprocal of the standard deviation "
                  "of one monitoring interval's log-return, on the range of width %g)",
                  range.sd, range.b - range.a);
    const long long lo = least < 2147483647.0 ? static_cast<long long>(least) : 2147483647LL;
    // At most the terms whose N x N complex matrix fits the memory budget
    // (more are refused by the storage check, as over the budget).
    const long long most = static_cast<long long>(
        std::sqrt(static_cast<double>(quorvel_memory_budget()) / sizeof(cplx)));
    if (N < lo)
      return quorvel_count_range_check("AP_FourierCosine_CGMY_FixedAsian", "N", N, lo, most, why);
  }
  // The quadrature pairs each node with its mirror around a middle node:
  // an odd count is taken to the next even one.
  if (Nq % 2 != 0) {
    if (Nq == INT_MAX) return STEP_NUMBER_TOO_SMALL;
    Nq += 1;
  }
  return quorvel_guard([&]() -> int {
    double price = 0.0;
    // When the terms do not resolve the law of one increment (at the
    // model's defaults, a weekly CGMY step with a standard deviation of
    // 0.06 on a range of width 28, 256 terms leave the price 0.3 % low) or
    // the quadrature does not resolve the terms, both are doubled, a few
    // times at most.
    int status = COMPUTATION_FAILED;
    int terms = N;
    for (int attempt = 0; attempt <= kDoublings && status != 0; attempt++) {
      if (attempt > 0) {
        if (Nq > INT_MAX / 2 || terms > INT_MAX / 2) break;
        Nq *= 2;
        terms *= 2;
      }
      status = cgmy_ap_fouriercosine_asianfixed(payoff, terms, Mn, Nq, &price, {m.S, T, m.r, m.q},
                                                {m.C, m.G, m.M, m.Y});
    }
    if (status != 0) {
      Fprintf(0,
              "AP_FourierCosine_CGMY_FixedAsian: the recursion does not settle with %d "
              "quadrature subintervals and %d cosine terms\n",
              Nq, terms);
      return COMPUTATION_FAILED;
    }
    kResultFcAsianResPrice(met->Res) = price;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian_accepts =
    quorvel_accepts({"AsianCallFixedEuro", "AsianPutFixedEuro"});

PricingMethod CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian = quorvel_method(
    "AP_FourierCosine_CGMY_FixedAsian", kParams, CALC_CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian,
    kResults, quorvel_chk_accepts<CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian_accepts>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
