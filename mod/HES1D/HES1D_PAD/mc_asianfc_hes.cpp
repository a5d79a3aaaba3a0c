// Fixed-strike Asian call or put on the continuous average under Heston by
// functional quantization: both Brownian motions are replaced by weighted
// smooth paths of a quantizer read from a data file, the equations are
// integrated along every pair of paths by Runge-Kutta steps, and the prices
// of a fine and a coarse quantizer are extrapolated; near the money the
// direct price is blended with the one from put-call parity.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/paths.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

namespace {

enum FcParam { FC_OPTIMAL = 0, FC_STEPS = 1 };
enum FcFlag { FC_PRODUCT = 0, FC_OPTIMAL_QUANTIZER = 1 };

QuorvelEnumMember opt_flag_members[] = {
    {"Product Quantizer", FC_PRODUCT, 0, {}},
    {"optimal Quantizer", FC_OPTIMAL_QUANTIZER, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum OptFlag = {sizeof(QuorvelEnumMember), opt_flag_members, "OptFlag"};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Optimal Flag", &OptFlag, FC_OPTIMAL_QUANTIZER),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 16)});
constexpr auto kFcOptimal = quorvel_param<int>(kParams, FC_OPTIMAL, "Optimal Flag");
constexpr auto kFcSteps = quorvel_param<long>(kParams, FC_STEPS, "TimeStepNumber");

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};

// Reads the grid of N points of dimension d from the data file "<N>.txt"
// into grid (column-wise: column 0 the weights, column l the l-th
// coordinates). Returns 0, UNABLE_TO_OPEN_FILE, or BAD_TESSELATION_FORMAT
// when the file holds fewer than N complete records of finite numbers.
int read_grid(int N, int d, std::vector<double> *grid) {
  char name[1024];
  if (std::snprintf(name, sizeof name, "%s%s%d.txt", quorvel_data_dir, path_sep, N) >=
      static_cast<int>(sizeof name)) {
    Fprintf(0, "Unable to open the quantizer file of %d points\n", N);
    return UNABLE_TO_OPEN_FILE;
  }
  std::unique_ptr<FILE, FileCloser> f(std::fopen(name, "r"));
  if (!f) {
    Fprintf(0, "Unable to open file %s\n", name);
    return UNABLE_TO_OPEN_FILE;
  }
  grid->assign(static_cast<size_t>(N) * (d + 1), 0.0);
  for (int i = 0; i < N; i++)
    for (int l = 0; l <= d; l++) {
      double x = 0;
      if (std::fscanf(f.get(), "%lf", &x) != 1 || !std::isfinite(x)) {
        Fprintf(0, "Quantizer file %s: %d records of %d numbers expected\n", name, N, d + 1);
        return BAD_TESSELATION_FORMAT;
      }
      (*grid)[static_cast<size_t>(l) * N + i] = x;
    }
  return 0;
}

}  // namespace

int RK4(const double *grid, int N, int d, int M, const Hes1dFcModel &m, double *variance,
        double *average) {
  const double T = m.T;
  const double delta = T / (2.0 * M), Delta = T / M;
  // The grid holds the coordinates of the Brownian motion on [0, 1]; the one
  // on [0, T] is sqrt(T) B(t/T), whose derivative carries pi sqrt(2/T).
  const double c = M_PI * std::sqrt(2.0 / T);
  const size_t rows = 2 * static_cast<size_t>(M);
  std::vector<double> D0(rows * N), Dm(rows * N), D1(rows * N);
  const auto derivative = [&](int i, double t) {
    double s = 0;
    for (int l = 1; l <= d; l++)
      s += grid[static_cast<size_t>(l) * N + i] * (l - 0.5) * std::cos((l - 0.5) * M_PI * t / T);
    return c * s;
  };
  for (size_t n = 0; n < rows; n++)
    for (int i = 0; i < N; i++) {
      D0[n * N + i] = derivative(i, n * delta);
      Dm[n * N + i] = derivative(i, n * delta + delta / 2);
      D1[n * N + i] = derivative(i, n * delta + delta);
    }
  // The variance along each path (Stratonovich form).
  const auto g = [&](double v, double u) {
    return (m.kappa * m.theta - m.sigma * m.sigma / 4 - m.kappa * v) +
           m.sigma * std::sqrt(std::fmax(v, 0.0)) * u;
  };
  for (int i = 0; i < N; i++) {
    double v = m.V0;
    variance[i] = v;
    for (size_t n = 0; n < rows; n++) {
      const double k1 = g(v, D0[n * N + i]);
      const double k2 = g(v + delta * k1 / 2, Dm[n * N + i]);
      const double k3 = g(v + delta * k2 / 2, Dm[n * N + i]);
      const double k4 = g(v + delta * k3, D1[n * N + i]);
      v += delta * (k1 + 2 * k2 + 2 * k3 + k4) / 6;
      variance[(n + 1) * N + i] = v;
    }
  }
  // The asset and its average for each pair: path i drives the variance and
  // the correlated part, path j the independent part.
  const double rho_bar = std::sqrt(1 - m.rho * m.rho);
  const double drift = m.r - m.q - m.rho * m.sigma / 4;
  const auto f = [&](double v, double a, double b) {
    const double vp = std::fmax(v, 0.0);
    return std::sqrt(vp) * (m.rho * a + rho_bar * b) + (drift - vp / 2);
  };
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++) {
      double S = m.S0, I = 0;
      for (int l = 0; l < M; l++) {
        const size_t a = 2 * static_cast<size_t>(l), b = a + 1;
        const double f1 = f(variance[a * N + i], D0[a * N + i], D0[a * N + j]);
        const double fm = f(variance[b * N + i], D0[b * N + i], D0[b * N + j]);
        const double f2 = f(variance[(b + 1) * N + i], D1[b * N + i], D1[b * N + j]);
        const double k1 = S * f1;
        const double k2 = (S + Delta * k1 / 2) * fm;
        const double k3 = (S + Delta * k2 / 2) * fm;
        const double k4 = (S + Delta * k3) * f2;
        I += S * Delta + Delta * Delta * (k1 + k2 + k3) / 6;
        S += Delta * (k1 + 2 * k2 + 2 * k3 + k4) / 6;
      }
      average[static_cast<size_t>(i) * N + j] = I / T;
    }
  return 0;
}

namespace {

struct FcPrices {
  double C, P, DC, DP;
};

// Call, put and their deltas on one quantizer of N points.
int quantized_prices(int N, int d, int M, double K, const Hes1dFcModel &m, FcPrices *out) {
  std::vector<double> grid;
  if (int err = read_grid(N, d, &grid)) return err;
  const size_t nv = (2 * static_cast<size_t>(M) + 1) * N, na = static_cast<size_t>(N) * N;
  if (quorvel_check_budget(
          quorvel_bytes(static_cast<long long>(nv + na + 6 * (nv - N)), sizeof(double))) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  std::vector<double> variance(nv), average(na);
  RK4(grid.data(), N, d, M, m, variance.data(), average.data());
  double call = 0, put = 0, cd = 0, pd = 0;
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++) {
      const double w = grid[i] * grid[j], A = average[static_cast<size_t>(i) * N + j];
      if (A > K) {
        call += w * (A - K);
        cd += w * A / m.S0;
      } else {
        put += w * (K - A);
        pd += w * A / m.S0;
      }
    }
  const double B = std::exp(-m.r * m.T);
  *out = {B * call, B * put, B * cd, -B * pd};
  return 0;
}

}  // namespace

int CALC_HES1D_PAD_MC_AsianFunctionalQuantization_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  const long M = kFcSteps(met->Par);
  const bool optimal = kFcOptimal(met->Par) == FC_OPTIMAL_QUANTIZER;
  if (M < 1 || M > (1L << 20)) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %ld\n", 1L << 20);
    return COMPUTATION_FAILED;
  }
  if (date_past_maturity(0.0, in.T, DATE_BEFORE_MATURITY, 0))
    return COMPUTATION_FAILED;  // reason printed by the callee
  const int N1 = optimal ? 400 : 966, d1 = optimal ? 6 : 4;
  const int N2 = optimal ? 100 : 96, d2 = optimal ? 4 : 3;
  const Hes1dFcModel m{in.S, in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho, in.T};
  const double K = in.K();
  FcPrices fine, coarse;
  if (int err = quantized_prices(N1, d1, static_cast<int>(M), K, m, &fine)) return err;
  if (int err = quantized_prices(N2, d2, static_cast<int>(M), K, m, &coarse)) return err;
  const auto extrapolate = [&](double x1, double x2) {
    if (optimal) {
      const double l1 = std::log(N1), l2 = std::log(N2);
      return (l1 * x1 - l2 * x2) / (l1 - l2);
    }
    return (x1 / 0.035195 - x2 / 0.051276) / (1 / 0.035195 - 1 / 0.051276);
  };
  const double C = extrapolate(fine.C, coarse.C), P = extrapolate(fine.P, coarse.P);
  const double DC = extrapolate(fine.DC, coarse.DC), DP = extrapolate(fine.DP, coarse.DP);

  // The strike window around the expected average, and the discounted mean
  // of the average for put-call parity.
  const double r = in.r, q = in.q, T = in.T, S0 = in.S, B = std::exp(-r * T);
  const double EA = std::fabs(q - r) < 1e-4 ? S0 : S0 * std::expm1((r - q) * T) / ((r - q) * T);
  const double K_hi = std::fmax(K, 1.05 * EA), K_lo = std::fmin(K, 0.95 * EA);
  const Hes1dPadMeanAverage DA = hes1d_pad_discounted_average(S0, r, q, T);
  // At a strike on a window edge only one side counts; an empty window
  // (a zero strike and a zero expected average) keeps the direct value.
  double price, delta;
  const double width = K_hi - K_lo;
  if (!(width > 0)) {
    price = in.fixed_call() ? C : P;
    delta = in.fixed_call() ? DC : DP;
  } else if (in.fixed_call()) {
    price = ((P + DA.value - K * B) * (K_hi - K) + C * (K - K_lo)) / width;
    delta = ((DP + DA.delta) * (K_hi - K) + DC * (K - K_lo)) / width;
  } else {
    price = ((C - DA.value + K * B) * (K - K_lo) + P * (K_hi - K)) / width;
    delta = (DP * (K_hi - K) + (DC - DA.delta) * (K - K_lo)) / width;
  }
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod HES1D_PAD_MC_AsianFunctionalQuantization_Heston =
    quorvel_method("MC_AsianFC_Hes", kParams, CALC_HES1D_PAD_MC_AsianFunctionalQuantization_Heston,
                   quorvel_price_delta, quorvel_chk_accepts<hes1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init<kParams>);
