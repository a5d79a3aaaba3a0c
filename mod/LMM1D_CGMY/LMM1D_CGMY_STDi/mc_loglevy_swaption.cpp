// European swaptions under the CGMY LIBOR market model by simulating the
// log-LIBORs under the measure of the last bond. The jumps above 0.001 are
// drawn exactly by thinning a symmetric power-law proposal, the smaller ones
// are dropped; the drift of each log-LIBOR is the compensated cumulant
// function expanded in the products of the LIBOR weights, which are carried
// along as state variables with a drift frozen at the initial curve.
#include <algorithm>
#include <cmath>
#include <complex>
#include <unordered_map>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy/cgmy_exponent.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"

namespace {

// The draws come from generator 0, seeded afresh on every computation, so
// the generator and scheme choices are stored but not offered.
enum Param { GENERATOR = 0, PATHS, SCHEME, NPAR };
enum SkovmandKey { LOG_LEVY = 1, SECOND_ORDER_DRIFT = 2 };

QuorvelEnumMember skovmand_members[] = {
    {"Log Levy", LOG_LEVY, 0, {}},
    {"Second Order Drift Expansion", SECOND_ORDER_DRIFT, 0, {}},
    {nullptr, 0, 0, {}},
};

}  // namespace

QuorvelEnum skovmand_method = {sizeof(QuorvelEnumMember), skovmand_members, "skovmand_method"};

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0, QUORVEL_HIDDEN),
                  quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 12000),
                  quorvel_enum_var("Method", &skovmand_method, LOG_LEVY, QUORVEL_HIDDEN)});
static_assert(kParams.n == NPAR);
constexpr auto kPaths = quorvel_param<long>(kParams, PATHS, "N Simulation");

constexpr int kGen = 0;
constexpr unsigned long kSeed = 25;
// Jumps below this size are dropped.
constexpr double kCut = 0.001;
// The most candidate jumps drawn over all paths (some minutes of work;
// 10^6 paths at the defaults draw about 6 10^8).
constexpr double kMaxCandidates = 1e9;

// w(L) = delta L / (1 + delta L).
inline double weight(double L, double delta) { return delta * L / (1.0 + delta * L); }

}  // namespace

long lmm1d_cgmy_loglevy_steps(double T0, double delta) {
  const double dt = delta / 5.0;
  const double steps = std::trunc(T0) / dt + 1.0;
  return steps < 9.2e18 ? static_cast<long>(steps) : -1;
}

namespace {

// Mean per unit time of the kept jumps (Riemann sums up to 25/m).
double kept_jump_mean(double C, double G, double M, double Y) {
  const double m = std::min(G, M);
  auto g = [&](double x) {
    return C * x * (std::exp(-M * x) - std::exp(-G * x)) * std::pow(x, -(1.0 + Y));
  };
  const double D1 = (4.0 / m - kCut) / 500000.0, D2 = (25.0 / m - 4.0 / m) / 20000.0;
  double S = 0.0;
  for (int k = 1; k < 500000; k++) S += g(kCut + k * D1) * D1;
  for (int k = 0; k < 20000; k++) S += g(4.0 / m + k * D2) * D2;
  return S;
}

// Cumulant tables and drift constants from the initial weights a of the
// LIBORs L with loadings s: V4 and Q2 the first- and second-order terms of
// the drift, V2 the frozen drift of the weights.
struct DriftTables {
  std::vector<double> V4, Q2, c, V2;
};

DriftTables drift_tables(const Lmm1dCgmyInputs &in, const std::vector<double> &s,
                         const std::vector<double> &L, const std::vector<double> &a) {
  const int n = in.n;
  const double delta = in.delta;
  // kt(u) = integral of e^(u x) - 1 - u x over the Levy measure.
  const CgmyExponent psi(in.C, in.G, in.M, in.Y);
  const double mean_rate = cgmy_jump_mean_rate(in.C, in.G, in.M, in.Y);
  std::unordered_map<double, double> kt_cache;
  auto kt = [&](double u) {
    auto it = kt_cache.find(u);
    if (it != kt_cache.end()) return it->second;
    const double v = psi(std::complex<double>(0.0, -u)).real() - u * mean_rate;
    kt_cache.emplace(u, v);
    return v;
  };
  DriftTables t{std::vector<double>(n), std::vector<double>(static_cast<size_t>(n) * n, 0.0),
                std::vector<double>(n), std::vector<double>(n)};
  std::vector<double> &V4 = t.V4, &Q2 = t.Q2, &c = t.c, &V2 = t.V2;
  for (int i = 0; i < n; i++) V4[i] = kt(s[i]);
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) Q2[i * n + j] = kt(s[i] + s[j]) - kt(s[i]) - kt(s[j]);
  for (int i = 0; i < n; i++) {
    double sum2 = 0.0, sum3 = 0.0;
    for (int j = i + 1; j < n; j++) {
      sum2 += a[j] * Q2[i * n + j];
      for (int k = j + 1; k < n; k++) {
        const double R = kt(s[i] + s[j] + s[k]) - kt(s[i] + s[j]) - kt(s[i] + s[k]) -
                         kt(s[j] + s[k]) + kt(s[i]) + kt(s[j]) + kt(s[k]);
        sum3 += a[j] * a[k] * R;
      }
    }
    c[i] = -V4[i] - sum2 - sum3;
    const double q1 = 1.0 + delta * L[i];
    V2[i] = (c[i] + s[i] * mean_rate) * delta * L[i] / (q1 * q1);
  }
  return t;
}

// One path of the log-LIBORs X (and their weights A) over nsteps steps of
// h: at each step q candidate jumps on average, thinned to the measure, and
// the drift expansion. S is the kept jumps' mean per unit time. 0 or
// COMPUTATION_FAILED after a message when a jump count cannot be drawn.
struct PathSteps {
  double S, q;  // the kept jumps' mean per unit time, the candidates a step
  int nsteps;   // steps of the path
  double h;     // their length
};
int loglevy_path(const Lmm1dCgmyInputs &in, const std::vector<double> &s,
                 const std::vector<double> &L, const std::vector<double> &a, const DriftTables &t,
                 const PathSteps &steps, std::vector<double> &X, std::vector<double> &A,
                 std::vector<double> &V3) {
  const double S = steps.S, q = steps.q, h = steps.h;
  const int nsteps = steps.nsteps;
  const int n = in.n;
  const double delta = in.delta, G = in.G, M = in.M, Y = in.Y;
  const std::vector<double> &V4 = t.V4, &Q2 = t.Q2, &V2 = t.V2;
  for (int k = 0; k < n; k++) {
    X[k] = std::log(L[k]);
    A[k] = a[k];
  }
  for (int step = 0; step < nsteps; step++) {
    const long count = kova_rand_poisson(q, kGen);
    if (count < 0) {
      Fprintf(2, "MC_LogLevy_Swaption: the jump count could not be drawn\n");
      return COMPUTATION_FAILED;
    }
    std::fill(V3.begin(), V3.end(), 0.0);
    double SJ = 0.0;
    for (long j = 0; j < count; j++) {
      const double U1 = kova_rand_uni(kGen), U2 = kova_rand_uni(kGen);
      const int bsign = kova_rand_bernoulli(0.5, kGen);
      const double x = kCut * std::pow(U1, -1.0 / Y);
      double J = 0.0;
      if (bsign == 1 && U2 < std::exp(-M * x)) J = x;
      if (bsign == 0 && U2 < std::exp(-G * x)) J = -x;
      if (J == 0.0) continue;
      SJ += J;
      for (int k = 0; k < n; k++)
        V3[k] += weight(L[k] * std::exp(s[k] * J), delta) - weight(L[k], delta);
    }
    for (int k = n - 1; k >= 0; k--) {
      A[k] += h * V2[k] + V3[k];
      double drift = -V4[k];
      for (int j = k + 1; j < n; j++) drift -= A[j] * Q2[k * n + j];
      X[k] += h * drift - h * s[k] * S + s[k] * SJ;
    }
  }
  return 0;
}

}  // namespace

int CALC_LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  Lmm1dCgmyInputs in = lmm1d_cgmy_inputs(Opt, Mod);
  const long N = kPaths(met->Par);
  double *price = &kLmm1dCgmyPrice(met->Res);
  double *error = &kLmm1dCgmyPriceError(met->Res);
  return quorvel_guard([&]() -> int {
    if (int err = lmm1d_cgmy_check(&in)) return err;
    if (N < 1) {
      Fprintf(2, "MC_LogLevy_Swaption needs at least 1 path\n");
      return COMPUTATION_FAILED;
    }
    const double C = in.C, G = in.G, M = in.M, Y = in.Y, delta = in.delta;
    const int n = in.n;
    // The compensated cumulant function is defined below u = M; the drift
    // tables reach three times the loading.
    if (!(3.0 * in.s < M)) {
      Fprintf(2, "MC_LogLevy_Swaption: three times the LIBOR loading must be below M\n");
      return COMPUTATION_FAILED;
    }
    if (int err = quorvel_check_budget(
            quorvel_bytes(quorvel_size_sum(quorvel_size_product({n, n}), 8 * (size_t)n + 8), 8)))
      return err;

    kova_rand_sseed(kGen, kSeed);
    kova_rand_sseed(kGen, kSeed);

    // Dates, bonds of the flat curve, loadings, initial LIBORs and weights.
    const double f = std::log(1.0 + in.L0 * delta) / delta;
    const double Bn = std::exp(-f * (in.T + n * delta));
    std::vector<double> s(n, in.s), L(n, in.L0), a(n), D(static_cast<size_t>(n) + 1);
    for (int k = 0; k < n; k++) a[k] = weight(L[k], delta);
    // The swap receiving K from T_0 to T_n in units of the last bond:
    // -U_0 + K delta (U_1 + .. + U_(n-1)) + (1 + K delta) U_n, U_n = 1.
    D[0] = -1.0;
    for (int k = 1; k < n; k++) D[k] = in.K * delta;
    D[n] = 1.0 + in.K * delta;

    // Time grid: five steps per reset period over the whole years of T_0.
    const long nsteps_l = lmm1d_cgmy_loglevy_steps(in.T, delta);
    if (nsteps_l < 1 || nsteps_l > 100000000L) {
      Fprintf(2, "MC_LogLevy_Swaption: too many time steps (%ld)\n", nsteps_l);
      return COMPUTATION_FAILED;
    }
    const int nsteps = static_cast<int>(nsteps_l);
    const double h = in.T / nsteps;
    const double S = kept_jump_mean(C, G, M, Y);
    const DriftTables t = drift_tables(in, s, L, a);

    // Candidate jumps per step: the proposal's rate 2 C kCut^(-Y) / Y over
    // the step's length.
    const double q = 2.0 * C * std::pow(kCut, -Y) / Y * h;
    // The candidates over all paths bound the run's time.
    const double candidates = static_cast<double>(N) * nsteps * q;
    if (!(candidates <= kMaxCandidates)) {
      Fprintf(2,
              "MC_LogLevy_Swaption: C %g gives %g candidate jumps over the %ld paths, more than "
              "the %g the method draws\n",
              C, candidates, N, kMaxCandidates);
      return COMPUTATION_FAILED;
    }
    std::vector<double> X(n), A(n), V3(n);
    double sum = 0.0, sum2 = 0.0;
    for (long p = 0; p < N; p++) {
      if (int err = loglevy_path(in, s, L, a, t, {S, q, nsteps, h}, X, A, V3)) return err;
      // U_k = prod_(m = k .. n-1) (1 + delta L_m), built from the last rate.
      double U = 1.0, O = D[n];
      for (int k = n - 1; k >= 0; k--) {
        U *= 1.0 + delta * std::exp(X[k]);
        O += D[k] * U;
      }
      const double value = in.receiver ? std::max(O, 0.0) : std::max(-O, 0.0);
      sum += value;
      sum2 += value * value;
    }
    const double Nd = static_cast<double>(N);
    const double mean = sum / Nd, var = std::max(sum2 / Nd - mean * mean, 0.0);
    // Per unit of nominal, then for the option's "Nominal Value".
    *price = in.N0 * Bn * mean;
    *error = in.N0 * 1.96 * std::sqrt(var / Nd) * Bn;
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION = quorvel_method(
    "MC_LogLevy_Swaption", kParams, CALC_LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION, lmm1d_cgmy_results,
    quorvel_chk_accepts<lmm1d_chk_european>, CHK_ok, quorvel_method_init<kParams>);
