// The expected cost of the optimal execution by simulation: the order flow
// of the other participants is drawn by thinning of the Hawkes intensities,
// and the trader follows the feedback strategy (the optimal trade for the
// current position, price deviation and intensity imbalance) on a time grid
// and at each market order, then liquidates what is left at maturity.
#include <algorithm>
#include <cmath>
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
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HAWKES_TRADING/HAWKES_TRADING_STDt/hawkes_trading_stdt.h"
#include "opt/STDt/STDt.h"

namespace {

enum McParam { MC_ITERATIONS = 0, MC_STEP = 1, MC_GENERATOR = 2, MC_CONFIDENCE = 3 };
enum McResult { MC_COST = 0, MC_INF_COST = 1, MC_SUP_COST = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 1000),
                  quorvel_real_var("Discretization step", QUORVEL_POSITIVETYPE, 0.0002778),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kMcIterations = quorvel_param<long>(kParams, MC_ITERATIONS, "N iterations");
constexpr auto kMcStep = quorvel_param<double>(kParams, MC_STEP, "Discretization step");
constexpr auto kMcGenerator = quorvel_param<int>(kParams, MC_GENERATOR, "RandomGenerator");
constexpr auto kMcConfidence = quorvel_param<double>(kParams, MC_CONFIDENCE, "Confidence Value");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Cost"), quorvel_result("Inf Cost"), quorvel_result("Sup Cost")});
constexpr auto kResultCost = quorvel_param<double>(kResults, MC_COST, "Cost");
constexpr auto kResultInfCost = quorvel_param<double>(kResults, MC_INF_COST, "Inf Cost");
constexpr auto kResultSupCost = quorvel_param<double>(kResults, MC_SUP_COST, "Sup Cost");

// Limits of one path: recorded orders, and candidates of the thinning.
constexpr long kMaxOrders = 100000;
constexpr long kMaxCandidates = 100000000;
// Grid steps and orders over all the paths of a run: some 30 nanoseconds
// each, under a minute.
constexpr double kMaxWork = 1.5e9;

// The market orders of one path on (0, T): times and signed sizes (buys
// positive), ended by an entry at T of size 0. Returns false when the path
// was cut short by one of the limits (its orders so far are kept).
bool order_flow(const HawkesTradingInputs &p, double T, int gen, std::vector<double> &times,
                std::vector<double> &sizes) {
  times.clear();
  sizes.clear();
  double s = 0.0, b = p.lb0, c = p.ls0;
  double bound = std::max(p.lb0, p.mu) + std::max(p.ls0, p.mu);
  const double rate = p.m > 0.0 ? 1.0 / p.m : 0.0;
  for (long candidates = 0; candidates < kMaxCandidates; candidates++) {
    const double E = kova_rand_exp(bound, gen);
    s += E;
    // Both intensities relax to the baseline; their sum never rises above
    // the bound before the next order.
    const double decay = std::exp(-p.kappa * E);
    b = p.mu + (b - p.mu) * decay;
    c = p.mu + (c - p.mu) * decay;
    const double U = kova_rand_uni(gen);
    if (s >= T) {
      times.push_back(T);
      sizes.push_back(0.0);
      return true;
    }
    if (U <= b / bound) {
      times.push_back(s);
      sizes.push_back(rate > 0.0 ? kova_rand_exp(rate, gen) : 0.0);
      b += p.phi;
      c += p.psi;
    } else if (U <= (b + c) / bound) {
      times.push_back(s);
      sizes.push_back(rate > 0.0 ? -kova_rand_exp(rate, gen) : 0.0);
      b += p.psi;
      c += p.phi;
    }
    if (static_cast<long>(times.size()) >= kMaxOrders) break;
    bound = std::max(b + c, 2.0 * p.mu);
  }
  times.push_back(T);
  sizes.push_back(0.0);
  return false;
}

// The state of the trader along a path.
struct Trader {
  double X, P, D, I, C;
};

int CALC_HAWKES_TRADING_STDt_MC_AlfonsiBlanc(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const HawkesTradingInputs p = hawkes_trading_inputs(static_cast<const VAR *>(Mod));
  const long N = kMcIterations(met->Par);
  const double h0 = kMcStep(met->Par);
  const int gen = kMcGenerator(met->Par);
  const double alpha = kMcConfidence(met->Par);
  if (int err = quorvel_mc_sample_check("MC_AlfonsiBlanc", N, alpha)) return err;
  if (!(h0 > 0.0)) {
    Fprintf(0, "MC_AlfonsiBlanc: the discretization step must be greater than 0\n");
    return COMPUTATION_FAILED;
  }
  const double T = kStdtMaturity(opt);
  const double X = kStdtInitialPosition(opt);
  const double h = std::max(h0, T / 1000001.0);
  // A path walks its grid and its market orders, some (initial buy and
  // sell intensities) x T of them.
  const double path_work = std::ceil(T / h) + std::max(p.lb0 + p.ls0, 0.0) * T;
  if (int err = quorvel_count_range_check(
          "MC_AlfonsiBlanc", "N iterations", N, 2, quorvel_count_within(kMaxWork, path_work),
          "(at least 2 for a confidence interval; more would take over a minute with this "
          "Maturity and Discretization step)"))
    return err;
  if (kova_rand_init(gen, 1, N) != 0) {
    Fprintf(0, "MC_AlfonsiBlanc: the random generator %d cannot be started\n", gen);
    return COMPUTATION_FAILED;
  }
  kova_rand_sseed(gen, 0);
  const double z = kova_inv_cdfnor(1.0 - (1.0 - alpha) / 2.0);
  const double q = p.q, eps = p.eps, nu = p.nu;
  const double jump = p.phi - p.psi;

  return quorvel_guard([&]() -> int {
    // The two order arrays of a path.
    if (int err = quorvel_check_budget(quorvel_bytes(2 * (kMaxOrders + 1), sizeof(double))))
      return err;
    std::vector<double> times, sizes;
    times.reserve(kMaxOrders + 1);
    sizes.reserve(kMaxOrders + 1);

    // The block trade at time 0 starts every path.
    const double xi0 = hawkes_optimal_trade(p, T, X, p.D0, p.lb0 - p.ls0);
    const Trader start{X + xi0, p.P0 + eps * xi0 / q, p.D0 + (1.0 - eps) * xi0 / q, p.lb0 - p.ls0,
                       xi0 * xi0 / (2.0 * q) + (p.D0 + p.P0) * xi0};
    const double grid_rho = std::exp(-p.rho * h), grid_kappa = std::exp(-p.kappa * h);
    // Sums of the costs about the cost of the first block, which keeps the
    // variance free of cancellation.
    double sum = 0.0, sum2 = 0.0;
    long cut = 0;
    for (long path = 0; path < N; path++) {
      if (!order_flow(p, T, gen, times, sizes)) cut++;
      Trader s = start;
      double t = 0.0;
      std::size_t next = 0;
      while (t < T - h) {
        double t_next, half;
        if (times[next] < t + h) {
          // A market order: its impact, the jump of the imbalance, and a
          // block trade in answer, charged half its quadratic cost.
          const double zt = times[next], v = sizes[next];
          s.D = (1.0 - nu) * v / q + s.D * std::exp(-p.rho * (zt - t));
          s.P += nu * v / q;
          s.I = s.I * std::exp(-p.kappa * (zt - t)) + (v > 0.0 ? jump : v < 0.0 ? -jump : 0.0);
          t_next = zt;
          half = 0.5;
          next++;
        } else {
          t_next = t + h;
          s.D *= grid_rho;
          s.I *= grid_kappa;
          half = 0.0;
        }
        const double xi = hawkes_optimal_trade(p, T - t_next, s.X, s.D, s.I);
        s.C += half * xi * xi / q + (s.P + s.D) * xi;
        s.D += (1.0 - eps) * xi / q;
        s.P += eps * xi / q;
        s.X += xi;
        t = t_next;
      }
      // What is left is sold at maturity.
      s.C += s.X * s.X / (2.0 * q) - (std::exp(-p.rho * (T - t)) * s.D + s.P) * s.X;
      const double dev = s.C - start.C;
      sum += dev;
      sum2 += dev * dev;
    }
    if (cut > 0)
      Fprintf(0,
              "MC_AlfonsiBlanc: %ld of %ld order flows reached %ld orders (or %ld candidates) "
              "before maturity and were priced with the orders drawn so far\n",
              cut, N, kMaxOrders, kMaxCandidates);
    const double n = static_cast<double>(N);
    const double mean_dev = sum / n;
    const double cost = start.C + mean_dev;
    const double var = std::max(sum2 / n - mean_dev * mean_dev, 0.0) * n / (n - 1.0);
    const double w = z * std::sqrt(var) / std::sqrt(n);
    kResultCost(met->Res) = cost;
    kResultInfCost(met->Res) = cost - w;
    kResultSupCost(met->Res) = cost + w;
    if (int err = quorvel_finite({cost, cost - w, cost + w})) {
      Fprintf(0, "MC_AlfonsiBlanc gave a cost that is not a number for these inputs\n");
      return err;
    }
    return 0;
  });
}

}  // namespace

static constexpr QuorvelAccepts HAWKES_TRADING_STDt_MC_AlfonsiBlanc_accepts =
    quorvel_accepts({"OptimalExecution"});

PricingMethod HAWKES_TRADING_STDt_MC_AlfonsiBlanc =
    quorvel_method("MC_AlfonsiBlanc", kParams, CALC_HAWKES_TRADING_STDt_MC_AlfonsiBlanc, kResults,
                   quorvel_chk_accepts<HAWKES_TRADING_STDt_MC_AlfonsiBlanc_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
