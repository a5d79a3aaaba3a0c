// "bs1d_std_testpatry" and "bs1d_std_testpatry1": hedges driven by the tree
// methods "TR_Patry" and "TR_Patry1", which say at every date whether to
// rebalance and to what holding, within a budget of HedgeNumber
// rebalancings. The first test moves the spot on the method's own binomial
// tree, the second along real-world paths.
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_hedge.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// The tests' parameter lists: the tree test holds the first two entries.
constexpr QuorvelVarList kTestParams = bs1d_hedge_steps_params(1, 100, 10);
// The tree test's list stops at the generator and the path count, so its code must not read or
// write the step and hedge entries of the shared list.
constexpr QuorvelVarList kTreeTestParams = quorvel_list({kTestParams.v[0], kTestParams.v[1]});
constexpr int RES_TIME = 5;  // after the five statistics
// "Time", three copies each of stock, P&L and delta, and six hedge record vectors: 1 + 9 + 6 = 16.
// This must match the vectors in BS1D_PATRY_RESULTS from RES_TIME on.
constexpr int N_VECTORS = 16;

// Puts the method's step and hedge counts and current holding back when
// the run returns.
class MethodRestore {
 public:
  explicit MethodRestore(PricingMethod *met)
      : met_(met),
        steps_(kBs1dPatryStepNumber(met->Par)),
        hedges_(kBs1dPatryHedgeNumber(met->Par)),
        delta_(kBs1dPatryCurrentDelta(met->Par)) {}
  // Runs on error returns too. A full path counts the steps down to 0, and the tree test reads its
  // step count from these fields, so the next run would otherwise start from the leftovers.
  ~MethodRestore() {
    kBs1dPatryStepNumber(met_->Par) = steps_;
    kBs1dPatryHedgeNumber(met_->Par) = hedges_;
    kBs1dPatryCurrentDelta(met_->Par) = delta_;
  }
  MethodRestore(const MethodRestore &) = delete;
  MethodRestore &operator=(const MethodRestore &) = delete;

 private:
  // Not owned; the method must outlive this object.
  PricingMethod *met_;
  int steps_, hedges_;
  double delta_;
};

// Simulates the paths and returns 0 or the first error code. n and H are kept apart from the
// method's own fields because those are counted down along a path and reloaded from n and H for
// the next one.
int simulate(const Bs1dHedgeEnv &e, DynamicTest *t, long n, long H, bool on_tree) {
  PricingMethod *met = e.met;
  const int gen = kBs1dHedgeGenerator(t->Par);
  const long paths = kBs1dHedgePaths(t->Par);
  int code = bs1d_hedge_sizes(n, paths, H);
  if (code != 0) return code;
  if ((code = bs1d_hedge_generator(gen, 1, paths)) != 0) return code;
  const double dt = (e.T - e.t0) / static_cast<double>(n);
  const double sqdt = std::sqrt(dt);
  // The normal factor exp(sigma * sqdt * g) has mean exp(sigma^2 * dt / 2); the second term
  // cancels it, so the spot grows by exp(mu * dt) on average.
  const double drift = std::exp(e.mu * dt - 0.5 * e.sigma * e.sigma * dt);
  const double u = std::exp(e.sigma * sqdt), d = 1.0 / u;
  // Risk-neutral probability of an up move: p_up * u + (1 - p_up) * d = exp((r - q) * dt). It
  // needs u > d, hence a positive sigma * sqdt. With r = q it is 1 / (1 + u), a little under one
  // half.
  const double p_up = (std::exp((e.r - e.q) * dt) - d) / (u - d);
  const Bs1dCarry carry(e.q, e.r, dt);
  auto move = [&](double S) {
    if (on_tree) return kova_rand_uni(gen) > p_up ? d * S : u * S;
    return S * std::exp(e.sigma * sqdt * kova_rand_normal(gen)) * drift;
  };
  // Both lambdas read the method's results when called, so they give the values of the latest
  // e.price.
  auto optimal_delta = [&] { return kBs1dPatryOptimalDelta(met->Res); };
  auto optimal_price = [&] { return kBs1dPatryOptimalPrice(met->Res); };

  Bs1dHedgeSeries s(n, H);
  if ((code = bs1d_hedge_size_results(t, RES_TIME, N_VECTORS, n, H, e.t0, dt)) != 0) return code;

  Bs1dHedgeStats stats;
  for (long path = 0; path < paths; path++) {
    // The previous path leaves its last holding and used-up counts in the method, so all three are
    // reset before the first pricing.
    kBs1dPatryCurrentDelta(met->Par) = 0.0;
    kBs1dPatryStepNumber(met->Par) = static_cast<int>(n);
    kBs1dPatryHedgeNumber(met->Par) = static_cast<int>(H);
    if ((code = e.price(e.t0, e.S0)) != 0) return code;
    // The step count is the number of periods left at the date being priced: with n = 100, the
    // sale is priced with 100, date 1 with 99 and date 99 with 1.
    kBs1dPatryStepNumber(met->Par)--;
    double delta = optimal_delta();
    kBs1dPatryCurrentDelta(met->Par) = delta;
    double S = e.S0, date = e.t0;
    // Cash is carried to the next date at once, so each pass of the loop, and the final
    // settlement, finds it already at its own date.
    double cash = carry(optimal_price() - delta * e.S0, delta, e.S0);
    s.delta[0] = delta;
    s.spot[0] = e.S0;
    s.pl[0] = 0.0;
    s.rec_t[0] = 0.0;
    s.rec_s[0] = e.S0;
    long j = 1;
    for (long k = 1; k < n; k++) {
      S = move(S);
      date += dt;
      if ((code = e.price(date, S)) != 0) return code;
      double next = delta;
      // Zero means rebalance now. The opening trade is not counted against H, which covers the
      // later dates only.
      if (kBs1dPatryHedgeNow(met->Res) == 0) {
        next = optimal_delta();
        // The next pricing starts from this holding, so it has to be stored before the next call
        // of e.price.
        kBs1dPatryCurrentDelta(met->Par) = next;
        kBs1dPatryHedgeNumber(met->Par)--;
        // The method asks for at most H rebalancings; the record holds no more.
        if (j <= H) {
          s.rec_t[j] = date;
          s.rec_s[j] = S;
          j++;
        }
      }
      s.delta[k] = next;
      kBs1dPatryStepNumber(met->Par)--;
      s.spot[k] = S;
      // The trade pays for itself: going from 0.5 to 0.6 at a spot of 100 takes 10 from cash and
      // adds 10 of stock, so rebalancing leaves the P&L of this date unchanged.
      cash -= (next - delta) * S;
      s.pl[k] = cash - optimal_price() + S * next;
      // Must follow the P&L above, which needs cash at date k and not at k + 1.
      cash = carry(cash, next, S);
      delta = next;
    }
    // The last period ends at maturity: the method is not priced again, the holding stays as it is
    // and the payoff e.f(S) replaces the option price.
    S = move(S);
    s.delta[n] = delta;
    s.spot[n] = S;
    const double pl = delta * S + cash - e.f(S);
    s.pl[n] = pl;
    // Entries after the last rebalancing repeat it.
    std::fill(s.rec_t.begin() + j, s.rec_t.end(), s.rec_t[j - 1]);
    std::fill(s.rec_s.begin() + j, s.rec_s.end(), s.rec_s[j - 1]);
    // s is reused by the next path, so it must be complete, tails included, before it is stored.
    // The value of stats.add tells which of the min, max and mean copies this path supplies.
    bs1d_hedge_store(t, RES_TIME, stats.add(pl), s, true);
  }
  stats.write(t, true);
  return 0;
}

// The restorers are built before simulate changes anything and undo it on every return below.
int run(void *Opt, void *Mod, PricingMethod *met, DynamicTest *t, long n, long H, bool on_tree) {
  const Bs1dHedgeEnv e = bs1d_hedge_env(Opt, Mod, met);
  Bs1dModelRestore restore_model(e);
  MethodRestore restore_method(met);
  if (H < 0) return UNTREATED_CASE;
  // The method holds both counts as int, so larger values would not survive the casts in simulate.
  if (n > INT_MAX || H > INT_MAX) return MEMORY_ALLOCATION_FAILURE;
  return quorvel_guard([&] { return simulate(e, t, n, H, on_tree); });
}

namespace tree {
// Defaults are set on the first call only, so later calls keep the values then in place; the
// vectors are seen to on every call.
int BS1D_STD_Init(DynamicTest *t, Option *) {
  static int first = 1;
  if (first != 0) {
    first = 0;
    kBs1dHedgeGenerator(t->Par) = 0;
    kBs1dHedgePaths(t->Par) = 1;
  }
  bs1d_hedge_create_vectors(t);
  return 0;
}
}  // namespace tree

namespace continuous {
// Has its own first-call flag, and also sets the step and hedge counts, which this test's longer
// list holds.
int BS1D_STD_Init(DynamicTest *t, Option *) {
  static int first = 1;
  if (first != 0) {
    first = 0;
    kBs1dHedgeGenerator(t->Par) = 0;
    kBs1dHedgePaths(t->Par) = 1;
    kBs1dHedgeSteps(t->Par) = 100;
    kBs1dHedgeHedges(t->Par) = 10;
  }
  bs1d_hedge_create_vectors(t);
  return 0;
}
}  // namespace continuous

// Shared by both tests. The order is fixed: five statistics, then the vectors from position
// RES_TIME.
#define BS1D_PATRY_RESULTS                                                                         \
  {                                                                                                \
    quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"), quorvel_result("Min_P&l"),              \
        quorvel_result("Max_P&l"), quorvel_result("Median_P&l"), bs1d_hedge_vector("Time"),        \
        bs1d_hedge_vector("Stockmin"), bs1d_hedge_vector("Stockmax"),                              \
        bs1d_hedge_vector("Stockmean"), bs1d_hedge_vector("PLmin"), bs1d_hedge_vector("PLmax"),    \
        bs1d_hedge_vector("PLmean"), bs1d_hedge_vector("deltamin"), bs1d_hedge_vector("deltamax"), \
        bs1d_hedge_vector("deltamean"), bs1d_hedge_vector("HedgeTimemin"),                         \
        bs1d_hedge_vector("HedgeSpotmin"), bs1d_hedge_vector("HedgeTimemax"),                      \
        bs1d_hedge_vector("HedgeSpotmax"), bs1d_hedge_vector("HedgeTimemean"),                     \
        bs1d_hedge_vector("HedgeSpotmean")                                                         \
  }

}  // namespace

int CALC_BS1D_STD_DynamicHedgingSimulatorPatry(void *Opt, void *Mod, PricingMethod *met,
                                               DynamicTest *t) {
  // The tree test hedges with the method's own step and hedge counts.
  return run(Opt, Mod, met, t, kBs1dPatryStepNumber(met->Par), kBs1dPatryHedgeNumber(met->Par),
             true);
}

// Takes the counts from the test's own parameters; simulate writes them into the method for the
// run, and its former counts come back afterwards.
int CALC_BS1D_STD_DynamicHedgingSimulatorPatry1(void *Opt, void *Mod, PricingMethod *met,
                                                DynamicTest *t) {
  return run(Opt, Mod, met, t, kBs1dHedgeSteps(t->Par), kBs1dHedgeHedges(t->Par), false);
}

// Returns 0 to accept the method and 1 to refuse it.
int CHK_TEST_BS1D_STD_MET_testpatry(Option *, Model *, PricingMethod *met) {
  return bs1d_hedge_is_patry(met) ? 0 : 1;
}
int CHK_TEST_BS1D_STD_MET_testpatry1(Option *, Model *, PricingMethod *met) {
  return bs1d_hedge_is_patry1(met) ? 0 : 1;
}

DynamicTest BS1D_STD_testpatry = bs1d_hedge_record(
    "bs1d_std_testpatry", kTreeTestParams, CALC_BS1D_STD_DynamicHedgingSimulatorPatry,
    BS1D_PATRY_RESULTS, CHK_TEST_BS1D_STD_MET_testpatry, CHK_ok, tree::BS1D_STD_Init);

// Needs the full parameter list, since both its initialiser and its run use the step and hedge
// entries.
DynamicTest BS1D_STD_testpatry1 = bs1d_hedge_record(
    "bs1d_std_testpatry1", kTestParams, CALC_BS1D_STD_DynamicHedgingSimulatorPatry1,
    BS1D_PATRY_RESULTS, CHK_TEST_BS1D_STD_MET_testpatry1, CHK_ok, continuous::BS1D_STD_Init);
