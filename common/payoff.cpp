// The standard payoff functions and the option and method checks.
#include "common/payoff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/planning.h"
#include "kova/kova_normal.h"

namespace {

inline double P(const VAR *par, int k) { return par[k].Vvalue.V_DOUBLE; }
inline double pos(double a) { return a > 0.0 ? a : 0.0; }
inline double nan_value() { return std::numeric_limits<double>::quiet_NaN(); }
inline bool empty(const KovaVect *x) { return x == nullptr || x->size < 1; }

double mean(const KovaVect *x) {
  double s = 0.0;
  for (int i = 0; i < x->size; i++) s += x->array[i];
  return s / x->size;
}
double geometric_mean(const KovaVect *x) {
  double prod = 1.0;
  for (int i = 0; i < x->size; i++) prod *= x->array[i];
  return std::exp(std::log(prod) / x->size);
}
double spread_rest(const KovaVect *x) {
  double s = 0.0;
  for (int i = 1; i < x->size; i++) s += x->array[i];
  return x->array[0] - s;
}

int count_bad(Planning *p, VAR *par) { return ChkParVar(p, par); }

// The names under which Monte Carlo methods hold their number of sampled
// paths (the outer one, whose spread gives the error).
constexpr const char *kSampleCountNames[] = {
    "N iterations",  "N Iterations", "Nb iterations",   "Iterations",
    "N Simulation",  "N Simulations", "N Sim.Primal",   "N iterations Primal",
    "PathNumber",    "Path Number",   "Number of paths", "Total Number of iterations"};

bool is_sample_count(const char *name) {
  if (name == nullptr) return false;
  for (const char *known : kSampleCountNames)
    if (std::strcmp(name, known) == 0) return true;
  return false;
}

// One rule for every Monte Carlo method: its number of sampled paths is at
// least 2, the fewest with a standard error, and at most the work budget's
// count of draws.
int sample_counts_check(const VAR *par) {
  int bad = 0;
  for (int i = 0; i < QUORVEL_METHOD_NPAR && par[i].Vtype != QUORVEL_NULLTYPE; i++) {
    if (!is_sample_count(par[i].Vname)) continue;
    const int kind = quorvel_storage_kind(par[i].Vtype);
    const long n = kind == QUORVEL_STORE_LONG  ? par[i].Vvalue.V_LONG
                   : kind == QUORVEL_STORE_INT ? par[i].Vvalue.V_INT
                                               : kQuorvelMcMinSamples;
    if (n >= kQuorvelMcMinSamples && n <= kQuorvelMcMaxSamples) continue;
    Fprintf(0,
            "Bad value %ld for %s: it must be from %ld to %ld (an error needs two samples, and "
            "more would take over a minute)\n",
            n, par[i].Vname, kQuorvelMcMinSamples, kQuorvelMcMaxSamples);
    bad++;
  }
  return bad;
}

// The values' own checks and the rule of the sample counts.
int mc_check(Planning *p, VAR *par) { return ChkParVar(p, par) + sample_counts_check(par); }

// The whole numbers a method counts with besides its "a whole number"
// counts: its integer, positive and at-least-two values (not its flags,
// enumerations or small fixed ranges). Their lower ends are their types'.
bool is_int_count(int type) {
  return type == QUORVEL_INTEGERTYPE || type == QUORVEL_POSINTTYPE ||
         type == QUORVEL_ATLEASTTWOTYPE;
}

// The value of a method's count, whatever its storage.
long count_value(const VAR &v) {
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_LONG ? v.Vvalue.V_LONG : v.Vvalue.V_INT;
}

// The rule of every count ("a whole number") of every method: at least 1,
// since no paths, steps or terms compute nothing, and at most the work
// budget's count of updates, since each counted item costs at least one;
// a method's own check may take fewer. Its other whole numbers (steps,
// dates, points) take at most as many. The sample counts of a Monte Carlo
// method (its check the Monte Carlo one, or its name "MC_...") have their
// rule above instead; the work of its paths times its steps is its own
// check's.
int method_counts_check(const PricingMethod *met, bool samples_checked) {
  const char *name = met->Name != nullptr ? met->Name : "The method";
  const bool simulation =
      samples_checked || (met->Name != nullptr && std::strncmp(met->Name, "MC_", 3) == 0);
  int bad = samples_checked || !simulation ? 0 : sample_counts_check(met->Par);
  for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Par[i].Vtype != QUORVEL_NULLTYPE; i++) {
    const VAR &v = met->Par[i];
    const bool count = v.Vtype == QUORVEL_COUNTTYPE;
    if ((!count && !is_int_count(v.Vtype)) || (simulation && is_sample_count(v.Vname))) continue;
    const char *label = v.Vname != nullptr ? v.Vname : "";
    const long n = count_value(v);
    if (count) {
      if (quorvel_count_range_check(name, label, n, 1, kQuorvelMaxCount,
                                    "(0 computes nothing, and more would take over a minute)") != 0)
        bad++;
    } else if (n > kQuorvelMaxCount) {
      Fprintf(0, "%s: \"%s\" is %ld; it takes at most %ld (more would take over a minute)\n", name,
              label, n, kQuorvelMaxCount);
      bad++;
    }
  }
  return bad;
}

int callspread_check(Planning *p, VAR *par) {
  int bad = ChkParVar(p, par);
  if (par[0].Vtype != QUORVEL_NULLTYPE && par[1].Vtype != QUORVEL_NULLTYPE &&
      par[0].Vvalue.V_DOUBLE > par[1].Vvalue.V_DOUBLE) {
    Fprintf(2, "%s: lower than %s\n", par[1].Vname, par[0].Vname);
    bad += 1;
  }
  return bad;
}

}  // namespace

double Call(VAR *par, double x) { return pos(x - P(par, 0)); }
double Put(VAR *par, double x) { return pos(P(par, 0) - x); }
double CallSpread(VAR *par, double x) { return pos(x - P(par, 0)) - pos(x - P(par, 1)); }
double Butterfly(VAR *par, double x) {
  return pos(x - P(par, 0)) + pos(x - P(par, 1)) - 2.0 * pos(x - 0.5 * (P(par, 0) + P(par, 1)));
}
double Digit(VAR *par, double x) { return x >= P(par, 0) ? P(par, 1) : 0.0; }
double Zero(VAR *, double) { return 0.0; }
double Const(VAR *par, double) { return P(par, 0); }
double ConstLim(VAR *par, double) { return P(par, 3); }
double DigitSpecialPayoff(VAR *par, double x) {
  const double K = P(par, 0), T = P(par, 1);
  const double s = 0.2 * std::sqrt(T);
  const double m = 0.09531017980432493 * T;  // ln 1.1 per unit of time
  const double L = std::log(x / K);
  double d;
  if (K * std::exp(0.5 * s * s + m) > x)
    d = 0.5 * s + (L + m) / s;
  else
    d = std::sqrt(11.531017980432491 * L);
  return x * cdf_nor(d);
}

double BestOf(VAR *par, double x, double y) { return pos(std::max(x - P(par, 0), y - P(par, 1))); }
double CallMax(VAR *par, double x, double y) { return pos(std::max(x, y) - P(par, 0)); }
double Geom(VAR *par, double x, double y) { return pos(std::sqrt(x * y) - P(par, 0)); }
double Arim(VAR *par, double x, double y) { return pos(0.5 * (x + y) - P(par, 0)); }
double CallBasket_2d(VAR *par, double x, double y) { return pos(0.5 * (x + y) - P(par, 0)); }
double PutBasket_2d(VAR *par, double x, double y) { return pos(P(par, 0) - 0.5 * (x + y)); }
double PutMin(VAR *par, double x, double y) { return pos(P(par, 0) - std::min(x, y)); }
double Exchange(VAR *par, double x, double y) { return pos(x - P(par, 0) * y); }
double Zero2d(VAR *, double, double) { return 0.0; }
double Const2d(VAR *par, double, double) { return P(par, 0); }
double Call_2arg(VAR *par, double x, double) { return pos(x - P(par, 0)); }
double Put_2arg(VAR *par, double x, double) { return pos(P(par, 0) - x); }
double Call_OverSpot2(VAR *par, double, double y) { return pos(y - P(par, 0)); }
double Put_OverSpot2(VAR *par, double, double y) { return pos(P(par, 0) - y); }
double Call_StrikeSpot2(VAR *, double x, double y) { return pos(x - y); }
double Put_StrikeSpot2(VAR *, double x, double y) { return pos(y - x); }
double CallSpread2d(VAR *par, double x, double y) { return pos(x - y - P(par, 0)); }
double PutSpread2d(VAR *par, double x, double y) { return pos(P(par, 0) - x + y); }
double Minimum(VAR *par, double x, double) { return std::min(x, P(par, 4)); }
double Maximum(VAR *par, double x, double) { return std::max(x, P(par, 4)); }
double Asian(VAR *par, double x, double y) {
  return (x * P(par, 2) + (y - P(par, 2) - P(par, 0)) * P(par, 4)) / y;
}

double CallBasket_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(mean(x) - P(par, 0));
}
double PutBasket_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(P(par, 0) - mean(x));
}
double CallMax_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(*std::max_element(x->array, x->array + x->size) - P(par, 0));
}
double PutMin_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(P(par, 0) - *std::min_element(x->array, x->array + x->size));
}
double CallGeom_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(geometric_mean(x) - P(par, 0));
}
double PutGeom_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(P(par, 0) - geometric_mean(x));
}
double CallMultiSpread_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(spread_rest(x) - P(par, 0));
}
double PutMultiSpread_nd(VAR *par, const KovaVect *x) {
  return empty(x) ? nan_value() : pos(P(par, 0) - spread_rest(x));
}

// A check of a payoff's parameters, and of a method's, which adds the rule
// of every method's counts.
#define QUORVEL_DEFINE_CHECK(NAME, BODY)                                   \
  int NAME(int, Planning *p, NumFunc_1 *f) { return BODY(p, f->Par); }     \
  int NAME(int, Planning *p, NumFunc_2 *f) { return BODY(p, f->Par); }     \
  int NAME(int, Planning *p, NumFunc_nd *f) { return BODY(p, f->Par); }    \
  int NAME(int, Planning *p, PricingMethod *met) {                         \
    return BODY(p, met->Par) + method_counts_check(met, BODY == mc_check); \
  }

static int accept_all(Planning *, VAR *) { return 0; }

QUORVEL_DEFINE_CHECK(CHK_ok, accept_all)
QUORVEL_DEFINE_CHECK(CHK_call, count_bad)
QUORVEL_DEFINE_CHECK(CHK_digit, count_bad)
QUORVEL_DEFINE_CHECK(CHK_callspread, callspread_check)
QUORVEL_DEFINE_CHECK(CHK_tree, count_bad)
QUORVEL_DEFINE_CHECK(CHK_mc, mc_check)
QUORVEL_DEFINE_CHECK(CHK_fdiff, count_bad)
QUORVEL_DEFINE_CHECK(CHK_split, count_bad)
QUORVEL_DEFINE_CHECK(CHK_psor, count_bad)
QUORVEL_DEFINE_CHECK(CHK_mcBaldi, mc_check)
#undef QUORVEL_DEFINE_CHECK

int CHK_ok(int, Planning *, DynamicTest *) { return 0; }
