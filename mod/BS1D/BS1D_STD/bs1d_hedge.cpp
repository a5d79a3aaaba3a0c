// Shared machinery of the dynamic hedging tests of BS1D_STD.
#include "mod/BS1D/BS1D_STD/bs1d_hedge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"

// The whole name is compared, so TR_Patry1 does not match here, and a null method or a null name
// gives false.
bool bs1d_hedge_is_patry(const PricingMethod *met) {
  return met != nullptr && met->Name != nullptr && strcmp(met->Name, "TR_Patry") == 0;
}
bool bs1d_hedge_is_patry1(const PricingMethod *met) {
  return met != nullptr && met->Name != nullptr && strcmp(met->Name, "TR_Patry1") == 0;
}

int bs1d_hedge_create_vectors(DynamicTest *t) {
  for (int i = 0; i < QUORVEL_TEST_NPAR && t->Res[i].Vtype != QUORVEL_NULLTYPE; i++) {
    // Every vector entry of a results list of varying shape: a slot per position.
    const QuorvelParam<KovaVect *> slot{i, nullptr};
    // An entry that already holds a vector is left alone, so a repeated call keeps the storage in
    // place and goes on after the vectors made before a failure.
    if (t->Res[i].Vtype != QUORVEL_VECTORTYPE || slot(t->Res) != nullptr) continue;
    slot(t->Res) = kova_vect_create(0);
    if (slot(t->Res) == nullptr) return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

// The date and spot are written into the caller's model and stay there, which is why a run holds a
// Bs1dModelRestore. P() and Delta() read the method's own results, so they describe the latest
// call.
int Bs1dHedgeEnv::price(double date, double spot) const {
  kBs1dCurrentDate(mod) = date;
  kBs1dSpot(mod) = spot;
  return met->Compute(opt, mod, met);
}

Bs1dHedgeEnv bs1d_hedge_env(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dHedgeEnv e;
  e.opt = static_cast<VAR *>(Opt);
  e.mod = static_cast<VAR *>(Mod);
  e.met = met;
  // These reads must come before the first price(): t0 and S0 are the values Bs1dModelRestore
  // writes back.
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  e.t0 = m.t0;
  e.S0 = m.S;
  e.mu = kBs1dTrend(e.mod);
  e.sigma = m.sigma;
  e.q = m.q;
  e.r = m.r;
  e.T = kStdMaturity(e.opt);
  e.payoff = kStdPayoff(e.opt);
  e.american = kStdExercise(e.opt);
  return e;
}

Bs1dCarry::Bs1dCarry(double q, double r, double dt)
    : eq(std::expm1(q * dt)), er(std::exp(r * dt)) {}

int bs1d_hedge_generator(int gen, int dim, long paths) {
  if (kova_rand_init(gen, dim, paths) != 0) {
    Fprintf(2, "RandomGenerator %d cannot be used for these paths\n", gen);
    return COMPUTATION_FAILED;
  }
  return 0;
}

int bs1d_hedge_sizes(long n, long paths, long record) {
  if (n < 1) return STEP_NUMBER_TOO_SMALL;
  if (paths < 1) {
    Fprintf(2, "PathNumber must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  // The series are indexed by int (the vector results), and five of each
  // size are held.
  if (n >= INT_MAX || record < 0 || record >= INT_MAX) return MEMORY_ALLOCATION_FAILURE;
  // The count matches Bs1dHedgeSeries: three series of n + 1 entries and two of record + 1. For n
  // = 100 and record = 10 that is 303 + 22 = 325 doubles.
  return quorvel_check_budget(quorvel_bytes(3 * (n + 1) + 2 * (record + 1), sizeof(double)));
}

// The first path fills all three copies; a later one goes into at most one. P&Ls of 1, 3, 2 return
// all three flags, then HEDGE_COPY_MAX, then HEDGE_COPY_MEAN, since 2 equals the new mean while
// ref is still 1.
int Bs1dHedgeStats::add(double pl) {
  if (count == 0) {
    sum = pl;
    sum2 = pl * pl;
    min = max = ref = pl;
    count = 1;
    return HEDGE_COPY_MIN | HEDGE_COPY_MAX | HEDGE_COPY_MEAN;
  }
  sum += pl;
  sum2 += pl * pl;
  count++;
  min = std::min(min, pl);
  max = std::max(max, pl);
  // min and max are already updated here, so equality catches a new extreme and also a tie, whose
  // path then replaces the stored one. Such a path returns before it can become ref.
  if (pl == min) return HEDGE_COPY_MIN;
  if (pl == max) return HEDGE_COPY_MAX;
  const double m = mean();
  // Both distances use the mean of the paths so far, and earlier paths are not reconsidered when
  // it moves. ref changes only together with the flag, so it stays the P&L of the path in the mean
  // copy.
  if ((pl - m) * (pl - m) < (ref - m) * (ref - m)) {
    ref = pl;
    return HEDGE_COPY_MEAN;
  }
  return 0;
}

// This divides by count, not count - 1, and needs at least one add(). P&Ls of 1, 3, 2 give 14/3 -
// 4, about 0.67.
double Bs1dHedgeStats::var() const {
  const double m = mean();
  // Rounding may leave a tiny negative difference where the P&Ls are equal.
  return std::max(0.0, sum2 / static_cast<double>(count) - m * m);
}

// Positions of the hedging test's results: the P&L's mean, variance,
// minimum and maximum, then the median where the test reports it.
enum Bs1dHedgeResult {
  HEDGE_RES_MEAN = 0,
  HEDGE_RES_VARIANCE,
  HEDGE_RES_MIN,
  HEDGE_RES_MAX,
  HEDGE_RES_MEDIAN
};
constexpr QuorvelVarList kHedgeStatistics =
    quorvel_list({quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"), quorvel_result("Min_P&l"),
                  quorvel_result("Max_P&l"), quorvel_result("Median_P&l")});
constexpr auto kHedgeMean = quorvel_param<double>(kHedgeStatistics, HEDGE_RES_MEAN, "Mean_P&l");
constexpr auto kHedgeVariance =
    quorvel_param<double>(kHedgeStatistics, HEDGE_RES_VARIANCE, "Var_P&l");
constexpr auto kHedgeMin = quorvel_param<double>(kHedgeStatistics, HEDGE_RES_MIN, "Min_P&l");
constexpr auto kHedgeMax = quorvel_param<double>(kHedgeStatistics, HEDGE_RES_MAX, "Max_P&l");
constexpr auto kHedgeMedian =
    quorvel_param<double>(kHedgeStatistics, HEDGE_RES_MEDIAN, "Median_P&l");

void Bs1dHedgeStats::write(DynamicTest *t, bool median) const {
  kHedgeMean(t->Res) = mean();
  kHedgeVariance(t->Res) = var();
  kHedgeMin(t->Res) = min;
  kHedgeMax(t->Res) = max;
  // The value written is ref, the P&L of the path held in the mean copy; no sorting of the P&Ls
  // takes place.
  if (median) kHedgeMedian(t->Res) = ref;
}

Bs1dHedgeSeries::Bs1dHedgeSeries(long n, long record)
    : spot(static_cast<size_t>(n + 1)),
      pl(static_cast<size_t>(n + 1)),
      delta(static_cast<size_t>(n + 1)),
      rec_t(static_cast<size_t>(record + 1)),
      rec_s(static_cast<size_t>(record + 1)) {}

namespace {

// Offsets of the vector results from "Time".
enum { V_TIME = 0, V_STOCK = 1, V_PL = 4, V_DELTA = 7, V_HEDGE = 10 };

// The vector result at pos (the positions follow "Time", wherever it is).
KovaVect *vect(DynamicTest *t, int pos) { return QuorvelParam<KovaVect *>{pos, nullptr}(t->Res); }

// The shorter of the two lengths decides, so neither side is overrun; entries of v past the end of
// x keep their values.
void copy_into(KovaVect *v, const std::vector<double> &x) {
  const size_t n = std::min(x.size(), static_cast<size_t>(std::max(v->size, 0)));
  std::copy(x.begin(), x.begin() + static_cast<long>(n), v->array);
}

}  // namespace

int bs1d_hedge_size_results(DynamicTest *t, int time_pos, int vectors, long n, long record,
                            double t0, double dt) {
  // The vectors must exist before the loop, because vect() hands back whatever pointer the slot
  // holds.
  if (bs1d_hedge_create_vectors(t) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int k = 0; k < vectors; k++) {
    // Offsets below V_HEDGE are series by date, the rest are rebalancing records. The full layout
    // takes 1 + 3 + 3 + 3 + 6 = 16 vectors; 7 stop after the P&L copies.
    const long size = k < V_HEDGE ? n + 1 : record + 1;
    if (kova_vect_resize(vect(t, time_pos + k), static_cast<int>(size)) != 0)
      return MEMORY_ALLOCATION_FAILURE;
  }
  KovaVect *time = vect(t, time_pos + V_TIME);
  // Each date is computed from t0 directly, so rounding does not build up over the steps.
  for (int i = 0; i <= n; i++) time->array[i] = t0 + i * dt;
  return 0;
}

void bs1d_hedge_store(DynamicTest *t, int time_pos, int mask, const Bs1dHedgeSeries &s,
                      bool with_record) {
  for (int c = 0; c < 3; c++) {
    // Bit c of the mask selects copy c: 0 for the minimum, 1 for the maximum, 2 for the mean,
    // matching the flags 1, 2 and 4.
    if ((mask & (1 << c)) == 0) continue;
    copy_into(vect(t, time_pos + V_STOCK + c), s.spot);
    copy_into(vect(t, time_pos + V_PL + c), s.pl);
    if (!with_record) continue;
    copy_into(vect(t, time_pos + V_DELTA + c), s.delta);
    // Times and spots alternate from V_HEDGE on, so the maximum's pair (c = 1) sits at offsets 12
    // and 13.
    copy_into(vect(t, time_pos + V_HEDGE + 2 * c), s.rec_t);
    copy_into(vect(t, time_pos + V_HEDGE + 2 * c + 1), s.rec_s);
  }
}
