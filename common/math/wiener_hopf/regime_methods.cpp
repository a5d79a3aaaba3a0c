// The regime-switching Kou and tempered stable methods' common steps.
#include "common/math/wiener_hopf/regime_methods.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/regime_switching.h"
#include "kova/kova_matrix.h"
#include "kova/kova_specfun.h"
#include "kova/kova_vector.h"

namespace {

// The free function takes the address of the pointer it is given, so the deleter passes that of
// its own parameter copy rather than reaching into the unique_ptr.
struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;
struct MatDeleter {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
using Mat = std::unique_ptr<KovaMat, MatDeleter>;

// The columns of a regime file as the readers return them.
struct RegimeData {
  int n = 0;
  Vect col[8];
  Mat Q;
};

// Both readers hand back raw pointers, and all of them go into the owners before the result is
// looked at, so whatever a failed read leaves behind is released with d. A Kou file fills seven
// columns and leaves the eighth null. On failure d->n may already be set and must not be relied
// on.
bool read_regimes(const RsRequest &req, RegimeData *d) {
  RegimeColumns read;
  int ok;
  if (req.model == WhExponent::Kou)
    ok = readparamskou_rs(&read, req.path);
  else
    ok = readparamstsl_rs(&read, req.path);
  d->n = read.n;
  for (int i = 0; i < 8; ++i) d->col[i].reset(read.col[i]);
  d->Q.reset(read.generator);
  return ok != 0 && read.generator != nullptr;
}

// Has n + 1 entries like the columns from the readers. Returns null when the allocation fails, so
// the caller must test the result before using it.
Vect filled(int n, double v) {
  Vect x(kova_vect_create_from_zero(n + 1));
  if (x)
    for (int i = 0; i <= n; ++i) x->array[i] = v;
  return x;
}

// One value of a regime row and the interval it must lie in.
struct RegimeRule {
  // The text in range completes the message "it must be ..." and is not derived from lo, hi and
  // the open flags, so a changed bound needs its text changed as well.
  const char *name;
  double lo, hi;
  bool lo_open, hi_open;
  const char *range;
};

// Kou row: rate %, dividend %, sigma, eta+ (read negated), eta-, lambda, p.
constexpr RegimeRule kKouRules[7] = {
    {"interest rate (%)", -100, HUGE_VAL, true, true, "above -100"},
    {"dividend rate (%)", -100, HUGE_VAL, true, true, "above -100"},
    {"sigma", 0, HUGE_VAL, false, true, "at least 0"},
    {"eta+", 1, HUGE_VAL, true, true, "above 1"},
    {"eta-", 0, HUGE_VAL, true, true, "positive"},
    {"lambda", 0, HUGE_VAL, false, true, "at least 0"},
    {"p", 0, 1, false, false, "between 0 and 1"}};
// Tempered stable row: rate %, dividend %, alpha+, alpha-, lambda+ (read
// negated), lambda-, C+, C-.
constexpr RegimeRule kTsRules[8] = {
    {"interest rate (%)", -100, HUGE_VAL, true, true, "above -100"},
    {"dividend rate (%)", -100, HUGE_VAL, true, true, "above -100"},
    {"alpha+", 0, 2, true, true, "strictly between 0 and 2, other than 1"},
    {"alpha-", 0, 2, true, true, "strictly between 0 and 2, other than 1"},
    {"lambda+", 1, HUGE_VAL, true, true, "above 1"},
    {"lambda-", 0, HUGE_VAL, true, true, "positive"},
    {"C+", 0, HUGE_VAL, false, true, "at least 0"},
    {"C-", 0, HUGE_VAL, false, true, "at least 0"}};

// An open end refuses the bound itself and a closed one accepts it: p = 0 and p = 1 pass, while an
// order of 2 or an eta+ of 1 is refused. NaN and infinities are refused first, whatever the
// interval.
bool inside(const RegimeRule &r, double v) {
  if (!std::isfinite(v)) return false;
  if (r.lo_open ? !(v > r.lo) : !(v >= r.lo)) return false;
  if (r.hi_open ? !(v < r.hi) : !(v <= r.hi)) return false;
  return true;
}

// Reports every value of the regime rows outside its interval (an order of
// exactly 1, whose exponent has another form, included); the count.
int regime_values_bad(const RegimeData &d, WhExponent model, const char *path) {
  const bool kou = model == WhExponent::Kou;
  const RegimeRule *rules = kou ? kKouRules : kTsRules;
  // negated is the 0-based column whose sign the reader flipped, and must match the index the
  // readers pass. Flipping it back lets the rule and the message use the number as written in the
  // file: eta+ = 3 is stored as -3 and tested as 3.
  const int columns = kou ? 7 : 8, negated = kou ? 3 : 4;
  int bad = 0;
  for (int j = 0; j < d.n; ++j)
    for (int c = 0; c < columns; ++c) {
      double v = d.col[c]->array[j];
      if (c == negated) v = -v;
      // The value 1 lies inside the interval (0, 2), so the interval test alone would let it
      // through.
      const bool order_one = !kou && (c == 2 || c == 3) && v == 1.0;
      if (!inside(rules[c], v) || order_one) {
        Fprintf(0, "\nBad value %g for %s of regime %d in %s: it must be %s\n", v, rules[c].name,
                j + 1, path, rules[c].range);
        ++bad;
      }
    }
  return bad;
}

}  // namespace

// Keeps omega strictly between -decay_down and decay_up of every regime, given decay_up above 1
// and decay_down above 0, so the exponents evaluated at omega stay finite. Upper with downward
// rates 5 and 0.6 gives max(-1, -0.3) = -0.3; lower with upward rates 4 and 1.5 gives min(2, 1.25)
// = 1.25.
double rs_damping(bool upper, const double *decay_up, const double *decay_down, int n) {
  double omega = upper ? -1.0 : 2.0;
  for (int j = 0; j < n; ++j) {
    if (upper)
      omega = std::fmax(omega, decay_down[j] > 1.0 ? -1.0 : -decay_down[j] / 2.0);
    else
      omega = std::fmin(omega, decay_up[j] > 2.0 ? 2.0 : (1.0 + decay_up[j]) / 2.0);
  }
  return omega;
}

// Works in a fixed order: read, check the state and the values, choose one omega, turn the columns
// into drifts and killing rates, then call the pricer. The columns are overwritten on the way, by
// this function and by the pricers, which is harmless because each call reads its own copy from
// the file.
int rs_levy_price(const RsRequest &req, double *price, double *delta) {
  *price = *delta = 0.0;
  RegimeData d;
  if (req.path == nullptr || !read_regimes(req, &d)) {
    std::printf("An error occured while reading file!\n");
    std::fflush(stdout);
    return UNABLE_TO_OPEN_FILE;
  }
  const int n = d.n;
  if (req.state < 1 || req.state > n) {
    Fprintf(2, "Output state number must be from 1 to %d\n", n);
    return UNTREATED_CASE;
  }
  // Has to precede the arithmetic below: it is what keeps the logarithms of the rates, the
  // division by eta+ - 1 and the powers of lambda+ - 1 defined.
  if (regime_values_bad(d, req.model, req.path) != 0) return UNTREATED_CASE;
  // R and D point into the columns themselves, so the continuous rates written through them below
  // are what the pricer receives as interest and dividend.
  double *R = d.col[0]->array, *D = d.col[1]->array;
  const bool kou = req.model == WhExponent::Kou;
  // Kou: sigma, -eta+, eta-, lambda, p; tempered stable: alpha+, alpha-,
  // -lambda+, lambda-, C+, C-.
  std::unique_ptr<double[]> up(new double[n]), down(new double[n]);
  for (int j = 0; j < n; ++j) {
    // The minus sign undoes the reader's negation, so up and down both hold positive decay rates.
    up[j] = kou ? -d.col[3]->array[j] : -d.col[4]->array[j];
    down[j] = kou ? d.col[4]->array[j] : d.col[5]->array[j];
  }
  // One damping for all regimes, found before any regime's killing rate.
  bool upper;
  switch (req.product) {
    case RsProduct::KnockOut:
      upper = req.up;
      break;
    case RsProduct::American:
      upper = req.call;
      break;
    // The digital is priced as an up barrier at the strike, so it takes the upper damping whatever
    // req.up says.
    default:
      upper = true;
  }
  const double omega = rs_damping(upper, up.get(), down.get(), n);

  Vect mu = filled(n, 0), rho = filled(n, 0), strike = filled(n, req.K),
       rebate = filled(n, req.rebate), pr = filled(n, 0), de = filled(n, 0);
  Vect lp_kou = filled(n, 0), lm_kou = filled(n, 0);
  if (!mu || !rho || !strike || !rebate || !pr || !de || !lp_kou || !lm_kou)
    return MEMORY_ALLOCATION_FAILURE;
  KovaVect *P1, *P2, *P3, *P4, *lambda_minus, *lambda_plus;
  for (int j = 0; j < n; ++j) {
    // Annual percentages become continuous rates: 5 turns into ln 1.05, about 0.0488.
    const double r = std::log(1.0 + R[j] / 100.0), q = std::log(1.0 + D[j] / 100.0);
    R[j] = r;
    D[j] = q;
    if (kou) {
      const double sigma = d.col[2]->array[j], ep = up[j], em = down[j];
      const double lam = d.col[5]->array[j], p = d.col[6]->array[j];
      const double lplus = p * lam, lminus = (1.0 - p) * lam;
      lp_kou->array[j] = lplus;
      lm_kou->array[j] = lminus;
      // The drift that makes the price grow at r - q on average within the regime: the variance
      // term and the mean effect of the upward and downward jumps are taken out.
      const double m = r - q - sigma * sigma / 2.0 - lplus / (ep - 1.0) + lminus / (em + 1.0);
      // The Levy exponent at omega, drift term included; at omega = 1 it would equal r - q. The
      // damped process is killed at r minus this value.
      const double kappa = m * omega + sigma * sigma * omega * omega / 2.0 +
                           lplus * omega / (ep - omega) - lminus * omega / (em + omega);
      mu->array[j] = m;
      rho->array[j] = r - kappa;
    } else {
      const double ap = d.col[2]->array[j], am = d.col[3]->array[j], lp = up[j], lm = down[j];
      // The Gamma function has poles at 0, -1 and -2, which is why orders of 0, 1 and 2 must have
      // been refused by now. The products replace C+ and C- in their columns, which are passed on
      // as c_plus and c_minus.
      const double cp = d.col[6]->array[j] * kova_tgamma(-ap);
      const double cm = d.col[7]->array[j] * kova_tgamma(-am);
      d.col[6]->array[j] = cp;
      d.col[7]->array[j] = cm;
      mu->array[j] = r - q + cm * (std::pow(lm, am) - std::pow(1.0 + lm, am)) +
                     cp * (std::pow(lp, ap) - std::pow(lp - 1.0, ap));
      // Unlike the Kou branch, this leaves out the drift term mu * omega, because the pricers
      // subtract it for tempered stable regimes; including it here would count it twice.
      rho->array[j] = r + cm * (std::pow(lm, am) - std::pow(lm + omega, am)) +
                      cp * (std::pow(lp, ap) - std::pow(lp - omega, ap));
    }
  }
  // The decay column negated by the reader is passed on as it is, since the pricers expect
  // lambda_minus below 0. For Kou both nu vectors are the same sigma column.
  if (kou) {
    P1 = d.col[2].get();
    P2 = d.col[2].get();
    P3 = lp_kou.get();
    P4 = lm_kou.get();
    lambda_minus = d.col[3].get();
    lambda_plus = d.col[4].get();
  } else {
    P1 = d.col[2].get();
    P2 = d.col[3].get();
    P3 = d.col[6].get();
    P4 = d.col[7].get();
    lambda_minus = d.col[4].get();
    lambda_plus = d.col[5].get();
  }
  // Relative to the strike: with K = 100 the sweeps over the regimes stop once no value moves by
  // more than 1e-5.
  constexpr double kTolerance = 1e-7;
  // The record only borrows its vectors and the generator; their owners in this function must
  // outlive the pricer call.
  WhRegimeInputs in{.exponent = req.model,
                    .payoff = req.call ? WhPayoff::Call : WhPayoff::Put,
                    .side = req.up ? WhBarrierSide::Up : WhBarrierSide::Down,
                    .method = req.method,
                    .regimes = n,
                    .drift = mu.get(),
                    .killing = rho.get(),
                    .lambda_minus = lambda_minus,
                    .lambda_plus = lambda_plus,
                    .nu_plus = P1,
                    .nu_minus = P2,
                    .c_plus = P3,
                    .c_minus = P4,
                    .interest = d.col[0].get(),
                    .dividend = d.col[1].get(),
                    .strike = strike.get(),
                    .rebate = rebate.get(),
                    .generator = d.Q.get(),
                    .steps = req.steps,
                    .omega = omega,
                    .spot = req.S0,
                    .maturity = req.T,
                    .h = req.h,
                    .scale = req.scale,
                    .tolerance = kTolerance,
                    .barrier = req.L};
  int status;
  switch (req.product) {
    case RsProduct::KnockOut:
      status = fastwienerhopf_rs(in, pr.get(), de.get());
      break;
    case RsProduct::Digital:
      // The first touch of the strike from below: an up barrier at the
      // strike that pays the rebate only.
      in.payoff = WhPayoff::TouchDigital;
      in.side = WhBarrierSide::Up;
      in.barrier = req.K;
      status = fastwienerhopf_rs(in, pr.get(), de.get());
      break;
    default:
      status = fastwienerhopfamerican_rs(in, pr.get(), de.get());
  }
  // The outputs still hold the zeros set on entry when the pricer refuses.
  if (status != 0) return status;
  *price = pr->array[req.state - 1];
  *delta = de->array[req.state - 1];
  if (!std::isfinite(*price) || !std::isfinite(*delta)) {
    Fprintf(0, "The regime-switching Wiener-Hopf pricer gave a price or delta that is not finite "
               "(%g, %g) in state %d\n",
            *price, *delta, req.state);
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Only the model and path of the request matter to the reader. A result of 1 can mean either an
// unreadable file or a single refused value, so callers can tell good from bad but not the cause.
int rs_regime_file_bad(WhExponent model, const char *path) {
  RsRequest req;
  req.model = model;
  req.path = path;
  RegimeData d;
  if (path == nullptr || !read_regimes(req, &d)) return 1;
  return regime_values_bad(d, model, path);
}
