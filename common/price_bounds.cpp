// The bounds helpers shared by the option families and the check of a
// method's price against its option's bounds.
#include "common/price_bounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/price_results.h"
#include "kova/kova_normal.h"

namespace {

// A null name becomes an empty string, so callers can search it without a test. The cast to
// unsigned char is needed because std::tolower is undefined for negative char values.
std::string lower_case(const char *s) {
  std::string t = s != nullptr ? s : "";
  for (char &c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

bool contains(const std::string &text, const char *part) {
  return text.find(part) != std::string::npos;
}

// The list ends at the first entry of code 0 or after n entries, whichever comes first, so a
// completely filled array without an end mark is not overrun.
int count_of(const VAR *list, int n) {
  int k = 0;
  while (k < n && list[k].Vtype != QUORVEL_NULLTYPE) k++;
  return k;
}

// An entry that is not stored as a double counts as not found, which lets callers read V_DOUBLE
// from the result without checking the type again.
VAR *find_real(VAR *list, int n, const char *label) {
  VAR *v = quorvel_find_var(list, count_of(list, n), label);
  if (v == nullptr || quorvel_storage_kind(v->Vtype) != QUORVEL_STORE_DOUBLE) return nullptr;
  return v;
}

// Models whose "Spot" is the spot of an energy market, not the price of a
// traded asset: its discounted value is no martingale (it reverts to a
// seasonal level), so a call on it is not bounded by it.
constexpr const char *kUntradedSpot[] = {"OU1D", "JUMP1D"};

// A false answer removes the spot as an upper bound for calls and Asian calls. The exercise value
// at the spot is still used, since it needs no martingale argument.
bool spot_traded(const Model *m) {
  for (const char *id : kUntradedSpot)
    if (std::strcmp(m->ID, id) == 0) return false;
  return true;
}

// A continuous rate from a rate in per cent a year, ln(1 + R/100): the
// catalogue's convention. A model that uses R/100 instead has a rate at
// least as large, so a bound discounted with this one stays sure.
bool continuous_rate(double percent, double *r) {
  // At -100 per cent or below the logarithm has no finite value, so the rate is refused and *r
  // keeps its old value. For example, 5 per cent gives ln(1.05), about 0.0488.
  if (!std::isfinite(percent) || percent <= -100.0) return false;
  *r = std::log1p(percent / 100.0);
  return true;
}

}  // namespace

// Keeps the tightest of the floors offered: after 0 and then 3 the bound is 3, and a later 2
// changes nothing. On a tie the first reason stays. The scale grows even when the value is not
// kept, because it measures the size of the numbers involved and sets the rounding slack.
void PriceBounds::at_least(double value, const std::string &why) {
  if (!std::isfinite(value)) return;
  if (!has_lower || value > lower) {
    lower = value;
    lower_why = why;
  }
  has_lower = true;
  scale = std::max(scale, std::fabs(value));
}

// Mirror of at_least: the smallest ceiling wins, and infinite or NaN values are dropped, so an
// overflowed bound never replaces a usable one.
void PriceBounds::at_most(double value, const std::string &why) {
  if (!std::isfinite(value)) return;
  if (!has_upper || value < upper) {
    upper = value;
    upper_why = why;
  }
  has_upper = true;
  scale = std::max(scale, std::fabs(value));
}

// Records a number to be quoted in the failure message, once per name; a repeated name is ignored
// even if its value differs. Only levels, such as spots and strikes, feed the scale. Rates are in
// per cent and would distort it.
void PriceBounds::input(const char *name, double value, bool is_level) {
  for (const Input &in : inputs)
    if (in.name == name) return;
  inputs.push_back({name, value});
  if (is_level && std::isfinite(value)) scale = std::max(scale, std::fabs(value));
}

ModelFacts quorvel_model_facts(const Model *m, PriceBounds *b) {
  ModelFacts f;
  VAR *list = m->ModelParams;
  // Without a positive nvar the list length is unknown, so a generous cap is used and the end mark
  // of code 0 is relied on to stop the scan.
  const int n = m->nvar > 0 ? m->nvar : QUORVEL_METHOD_NPAR * 4;
  if (list == nullptr) return f;
  if (const VAR *v = find_real(list, n, "Current Date")) f.current_date = v->Vvalue.V_DOUBLE;
  if (const VAR *v = find_real(list, n, "Spot")) {
    f.has_spot = true;
    f.spot_traded = spot_traded(m);
    f.spot = v->Vvalue.V_DOUBLE;
    if (b != nullptr) b->input("Spot", f.spot, true);
  }
  // Rates: a flat rate by its name; a model without any rate, yield,
  // curve or bond parameter prices at a zero rate; any other form of rate
  // (stochastic, a curve, a rate in another unit) allows no sure discount.
  bool other_rate = false, other_dividend = false, dividend_nonneg = true;
  const int count = count_of(list, n);
  for (int i = 0; i < count; i++) {
    const std::string name = lower_case(list[i].Vname);
    // These two names are handled by their own lookups below. Without the skip, "annual interest
    // rate" would match "rate" and disqualify itself as a flat rate.
    if (name == "annual interest rate" || name == "annual dividend rate") continue;
    // Dividends are tested before rates, so a name holding both words counts as a dividend and
    // does not spoil the interest rate.
    if (contains(name, "divid")) {
      other_dividend = true;
      // A single dividend parameter whose type does not guarantee a non-negative value is enough
      // to lose the RATE_NONNEG conclusion.
      if (list[i].Vtype != QUORVEL_NONNEGTYPE) dividend_nonneg = false;
    } else if (contains(name, "rate") || contains(name, "yield") || contains(name, "curve") ||
               contains(name, "libor") || contains(name, "bond") || contains(name, "interest")) {
      other_rate = true;
    }
  }
  if (const VAR *v = find_real(list, n, "Annual Interest Rate")) {
    // The flat rate is accepted only if no other rate-like parameter exists and the conversion
    // succeeds; otherwise f.rate keeps its initial value. The percentage is recorded either way,
    // so a message can show it.
    if (!other_rate && continuous_rate(v->Vvalue.V_DOUBLE, &f.r)) f.rate = RATE_FLAT;
    if (b != nullptr) b->input("Annual Interest Rate", v->Vvalue.V_DOUBLE, false);
  } else if (!other_rate) {
    f.rate = RATE_NONE;
  }
  if (const VAR *v = find_real(list, n, "Annual Dividend Rate")) {
    if (!other_dividend && continuous_rate(v->Vvalue.V_DOUBLE, &f.q)) f.dividend = RATE_FLAT;
    if (b != nullptr) b->input("Annual Dividend Rate", v->Vvalue.V_DOUBLE, false);
  } else if (!other_dividend) {
    f.dividend = RATE_NONE;
  } else if (dividend_nonneg) {
    // The dividend's form is unknown but its sign is not. That suffices for an upper bound,
    // because non-negative dividends can only lower the value of receiving the asset later.
    f.dividend = RATE_NONNEG;
  }
  return f;
}

// *value is written only on success, so a caller may preset a default. The number is recorded as a
// level and therefore enlarges the scale of b.
bool quorvel_model_real(const Model *m, const char *label, double *value, PriceBounds *b) {
  if (m == nullptr || m->ModelParams == nullptr) return false;
  const VAR *v = find_real(m->ModelParams, m->nvar > 0 ? m->nvar : QUORVEL_METHOD_NPAR * 4, label);
  if (v == nullptr) return false;
  *value = v->Vvalue.V_DOUBLE;
  if (b != nullptr) b->input(label, *value, true);
  return true;
}

// The pointer leads into the option's own record, so writing through it changes the option.
VAR *quorvel_option_var(const Option *o, const char *label) {
  if (o == nullptr || o->OptionParams == nullptr) return nullptr;
  const int n = o->nvar > 0 ? o->nvar : QUORVEL_METHOD_NPAR * 4;
  return quorvel_find_var(o->OptionParams, count_of(o->OptionParams, n), label);
}

bool quorvel_option_real(const Option *o, const char *label, double *value) {
  const VAR *v = quorvel_option_var(o, label);
  if (v == nullptr || quorvel_storage_kind(v->Vtype) != QUORVEL_STORE_DOUBLE) return false;
  *value = v->Vvalue.V_DOUBLE;
  return true;
}

// An option without an "Amer" entry, or with one of another type, is treated as European.
bool quorvel_option_american(const Option *o) {
  const VAR *v = quorvel_option_var(o, "Amer");
  return v != nullptr && v->Vtype == QUORVEL_BOOLTYPE && v->Vvalue.V_INT != 0;
}

// A date already past gives a time of 0 and so a discount factor of 1, instead of a negative time
// that would turn discounting into growth.
bool quorvel_option_time(const Option *o, const ModelFacts &f, const char *label, double *t) {
  double date = 0;
  if (!quorvel_option_real(o, label, &date)) return false;
  *t = std::max(0.0, date - f.current_date);
  return true;
}

// Gives the most that one unit of money, paid by time t, is worth today. An American holder picks
// the moment, and exp(-r s) is monotone in s, so the maximum lies at one of the two ends. At 5 per
// cent over 2 years the factor is about 0.907 for European and 1 for American; at -1 per cent it
// is about 1.020 for both. False means no sure factor exists, and *factor is untouched.
bool quorvel_unit_discount(const ModelFacts &f, double t, bool american, double *factor) {
  if (f.rate == RATE_NONE) {
    *factor = 1;
    return true;
  }
  if (f.rate != RATE_FLAT) return false;
  const double d = std::exp(-f.r * t);
  *factor = american ? std::max(1.0, d) : d;
  return true;
}

// The same reasoning with the dividend yield, for one unit of the asset. For RATE_NONNEG the
// factor 1 is a ceiling rather than an exact value, so the result serves upper bounds only.
bool quorvel_asset_discount(const ModelFacts &f, double t, bool american, double *factor) {
  if (f.dividend == RATE_NONE || f.dividend == RATE_NONNEG) {
    *factor = 1;
    return true;
  }
  if (f.dividend != RATE_FLAT) return false;
  const double d = std::exp(-f.q * t);
  *factor = american ? std::max(1.0, d) : d;
  return true;
}

bool quorvel_vanilla_bounds(const NumFunc_1 *payoff, const ModelFacts &f, double t, bool american,
                            PriceBounds *b) {
  // The payoff is recognised by comparing its Compute pointer with the standard functions. Any
  // other function returns false and leaves b unchanged. True means the payoff was recognised,
  // even if an unknown rate left it without an upper bound.
  if (payoff == nullptr) return false;
  const VAR *par = payoff->Par;
  auto level = [&](int k) { return par[k].Vvalue.V_DOUBLE; };
  auto note = [&](int k) {
    if (par[k].Vname != nullptr) b->input(par[k].Vname, level(k), true);
  };
  double unit = 0, asset = 0;
  const bool unit_known = quorvel_unit_discount(f, t, american, &unit);
  const bool asset_known = quorvel_asset_discount(f, t, american, &asset);
  const char *paid = american ? "paid when the holder chooses" : "paid at maturity";
  if (payoff->Compute == Call) {
    note(PAYOFF_STRIKE);
    b->at_least(0, "the least a non-negative payoff can be worth");
    if (f.has_spot && f.spot_traded && asset_known)
      b->at_most(f.spot * asset, american ? "the most an American call can be worth (the spot, "
                                            "or the spot grown at a negative dividend yield)"
                                          : "the most a call can be worth (the spot discounted by "
                                            "the dividend yield)");
    return true;
  }
  if (payoff->Compute == Put) {
    note(PAYOFF_STRIKE);
    b->at_least(0, "the least a non-negative payoff can be worth");
    if (unit_known)
      b->at_most(level(PAYOFF_STRIKE) * unit,
                 std::string("the most a put can be worth (the strike ") + paid + ", discounted)");
    return true;
  }
  if (payoff->Compute == CallSpread || payoff->Compute == Butterfly) {
    note(PAYOFF_STRIKE);
    note(PAYOFF_SECOND);
    b->at_least(0, "the least a non-negative payoff can be worth");
    // With levels 90 and 110 the width is 20, so the undiscounted ceiling is 20 for the call
    // spread and 10 for the butterfly. Levels in reverse order give a width of 0.
    const double width = std::max(0.0, level(PAYOFF_SECOND) - level(PAYOFF_STRIKE));
    const double height = payoff->Compute == CallSpread ? width : width / 2;
    const std::string what = payoff->Compute == CallSpread
                                 ? "the most a call spread can be worth (its width "
                                 : "the most a butterfly can be worth (its height ";
    if (unit_known) b->at_most(height * unit, what + paid + ", discounted)");
    return true;
  }
  if (payoff->Compute == Digit) {
    note(PAYOFF_STRIKE);
    note(PAYOFF_SECOND);
    // A negative payment removes the floor of 0, and the ceiling then becomes 0, the value when
    // nothing is paid.
    const double pays = level(PAYOFF_SECOND);
    if (pays >= 0) b->at_least(0, "the least a non-negative payoff can be worth");
    if (unit_known)
      b->at_most(
          std::max(0.0, pays) * unit,
          std::string("the most a digital can be worth (its payment ") + paid + ", discounted)");
    return true;
  }
  return false;
}

void quorvel_barrier_bounds(const NumFunc_1 *payoff, double rebate, const ModelFacts &f, double t,
                            bool american, PriceBounds *b) {
  // The vanilla bounds go into a separate record because they do not carry over as they stand: the
  // ceiling must first be raised by the rebate, and the floor holds only if the rebate is not
  // negative. An unrecognised payoff adds nothing to b.
  PriceBounds vanilla;
  if (!quorvel_vanilla_bounds(payoff, f, t, american, &vanilla)) return;
  for (const PriceBounds::Input &in : vanilla.inputs) b->input(in.name.c_str(), in.value, true);
  b->input("Rebate", rebate, true);
  if (rebate >= 0 && vanilla.has_lower) b->at_least(0, vanilla.lower_why);
  // The payment moment is uncertain, so the factor is requested as if American, giving the larger
  // of paying now and paying at t. A vanilla ceiling of 100 with a rebate of 5 and a factor of 1
  // gives 105. A negative rebate does not lower the ceiling.
  double unit = 0;
  // The rebate is paid when the limit is touched, or at maturity.
  if (vanilla.has_upper && quorvel_unit_discount(f, t, true, &unit))
    b->at_most(vanilla.upper + std::max(0.0, rebate) * unit,
               "the most a barrier option can be worth (its vanilla's bound plus its rebate, "
               "discounted)");
}

void quorvel_asian_call_bound(double average, const ModelFacts &f, double t, PriceBounds *b) {
  double unit = 0, asset = 0;
  // Both factors must be known, since the asset grows at one rate and the payment is discounted at
  // another. If either is missing, no bound is added.
  if (!f.has_spot || !f.spot_traded || !quorvel_unit_discount(f, t, false, &unit) ||
      !quorvel_asset_discount(f, t, false, &asset))
    return;
  // e^{-rT} E[S_u] = S e^{-qu - r(T-u)} lies between the factors at u = 0
  // and u = T; the past average is paid discounted too.
  const double factor = std::max(unit, asset);
  // The final average mixes the past average with future spots, so the larger of the two covers
  // every mixture. With spot 100, average 110 and factors 0.95 and 0.98 the ceiling is 110 * 0.98
  // = 107.8.
  b->input("Average", average, true);
  b->at_most(std::max(f.spot, average) * factor,
             "the most an Asian call can be worth (the larger of the spot and the average so "
             "far, discounted)");
}

void quorvel_exercise_bound(const NumFunc_1 *payoff, const ModelFacts &f, PriceBounds *b) {
  if (payoff == nullptr || payoff->Compute == nullptr || !f.has_spot) return;
  // Compute takes a modifiable parameter list while the payoff is const, so it is given a local
  // copy of the entries.
  VAR par[QUORVEL_PAYOFF_NPAR];
  std::copy(payoff->Par, payoff->Par + QUORVEL_PAYOFF_NPAR, par);
  const double v = payoff->Compute(par, f.spot);
  if (!std::isfinite(v)) return;
  // Named as the bound even where it equals the payoff's own floor.
  if (!b->has_lower || v >= b->lower) {
    // The fields are set directly because at_least would keep the older reason on a tie, as when
    // an out-of-the-money call gives 0 against a floor of 0.
    b->has_lower = true;
    b->lower = v;
    // quorvel_check_price_bounds searches this text for "exercise value" to recognise the bound,
    // so those words must stay in step with that search.
    b->lower_why = "the exercise value at the spot, the least an American option can be worth";
    b->scale = std::max(b->scale, std::fabs(v));
  }
}

bool quorvel_price_bounds_of(const Model *m, const Option *o, PriceBounds *b) {
  if (m == nullptr || o == nullptr || m->ModelParams == nullptr || o->OptionParams == nullptr)
    return false;
  // The option's ID selects the family's own function, which fills b through the helpers above.
  // False covers both an unknown family and one that could state no bound.
  const QuorvelFamilyBounds bounds = quorvel_family_bounds(o->ID);
  if (bounds == nullptr) return false;
  bounds(o, m, b);
  return b->has_lower || b->has_upper;
}

namespace {

// The result that is the method's price, and whether the option's bounds
// apply to it (see common/price_results.h).
const VAR *price_result(const PricingMethod *met) {
  const VAR *res = met->Res;
  const int n = count_of(res, QUORVEL_METHOD_NPAR);
  // The match is exact, and entries with a nonzero Vreadonly are passed over, so such an entry
  // named "Price" is not taken for the price.
  auto find = [&](const char *label) -> const VAR * {
    for (int i = 0; i < n; i++)
      if (res[i].Vreadonly == 0 && res[i].Vname != nullptr && std::strcmp(res[i].Vname, label) == 0)
        return &res[i];
    return nullptr;
  };
  if (const VAR *v = find("Price")) return v;
  // A method without a "Price" result is checked only if its declared label is marked as bounded;
  // null here makes the whole check pass silently.
  const QuorvelDeclaredLabel *d = quorvel_declared_label(met->Name);
  if (d == nullptr || d->label == nullptr || !d->bounded) return nullptr;
  return find(d->label);
}

const VAR *named_result(const PricingMethod *met, const char *label) {
  const int n = count_of(met->Res, QUORVEL_METHOD_NPAR);
  for (int i = 0; i < n; i++)
    if (met->Res[i].Vname != nullptr && std::strcmp(met->Res[i].Vname, label) == 0 &&
        quorvel_storage_kind(met->Res[i].Vtype) == QUORVEL_STORE_DOUBLE)
      return &met->Res[i];
  return nullptr;
}

// The standard error of a Monte Carlo price: its declared result, or the
// half-width of its confidence interval over the normal quantile of its
// level. 0 for a method that reports neither.
double standard_error(const PricingMethod *met, const char *label) {
  for (size_t i = 0; i < quorvel_error_results_size; i++) {
    const QuorvelErrorResult &e = quorvel_error_results[i];
    // An entry without a method name applies to every method. The first entry whose result is
    // present decides, so the table's order matters.
    if (e.method != nullptr && (met->Name == nullptr || std::strcmp(e.method, met->Name) != 0))
      continue;
    if (const VAR *v = named_result(met, e.name)) {
      // The reported figure may be a multiple of the standard error: 0.3 with a multiple of 2
      // gives 0.15. A quotient that is not finite counts as 0, leaving only the rounding slack.
      const double s = std::fabs(v->Vvalue.V_DOUBLE) / e.multiple;
      return std::isfinite(s) ? s : 0;
    }
  }
  const std::string inf_name = std::string("Inf ") + label, sup_name = std::string("Sup ") + label;
  const VAR *inf = named_result(met, inf_name.c_str()), *sup = named_result(met, sup_name.c_str());
  if (inf == nullptr || sup == nullptr) return 0;
  double level = 0.95;
  const int n = count_of(met->Par, QUORVEL_METHOD_NPAR);
  for (int i = 0; i < n; i++)
    if (met->Par[i].Vname != nullptr && std::strcmp(met->Par[i].Vname, "Confidence Value") == 0 &&
        quorvel_storage_kind(met->Par[i].Vtype) == QUORVEL_STORE_DOUBLE) {
      const double v = met->Par[i].Vvalue.V_DOUBLE;
      // A level outside the open interval from 0 to 1 has no usable quantile, so 0.95 is kept.
      if (v > 0 && v < 1) level = v;
    }
  // The interval is two-sided, so half of the remaining probability lies in each tail: level 0.95
  // needs the quantile at 0.975, about 1.96. An interval from 9.8 to 10.2 then gives 0.4 / 3.92,
  // about 0.102.
  const double z = kova_inv_cdfnor(1 - (1 - level) / 2);
  const double s = std::fabs(sup->Vvalue.V_DOUBLE - inf->Vvalue.V_DOUBLE) / (2 * z);
  return std::isfinite(s) ? s : 0;
}

std::string inputs_text(const PriceBounds &b) {
  std::string text;
  char buf[64];
  for (const PriceBounds::Input &in : b.inputs) {
    std::snprintf(buf, sizeof buf, "%g", in.value);
    text += (text.empty() ? "" : ", ") + in.name + " " + buf;
  }
  return text;
}

// Standard errors a Monte Carlo price may lie beyond a bound by noise.
constexpr double kStandardErrors = 4;
// Rounding, as a fraction of the scale of the prices involved.
constexpr double kRounding = 1e-6;

}  // namespace

// A return of 0 means no violation was found, which includes the cases where no price result or no
// bound exists. The price is located first, then the bounds are built, loosened where needed, and
// widened by the slack.
int quorvel_check_price_bounds(const Model *m, const Option *o, const PricingMethod *met) {
  if (met == nullptr) return 0;
  const VAR *price = price_result(met);
  if (price == nullptr) return 0;
  PriceBounds b;
  if (!quorvel_price_bounds_of(m, o, &b)) return 0;
  // A method asked for one exercise date prices the option's European
  // (exercised at maturity only): the exercise value at the spot bounds it
  // no more; a payoff that is never negative still does.
  if (b.has_lower && contains(b.lower_why, "exercise value"))
    for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Par[i].Vtype != QUORVEL_NULLTYPE; i++) {
      const VAR &par = met->Par[i];
      std::string label = par.Vname != nullptr ? par.Vname : "";
      for (char &c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The name is matched in lower case and by part, so a label such as "Number of Exercise
      // Dates" qualifies; the value must be exactly 1.
      if (contains(label, "exercise date") &&
          quorvel_storage_kind(par.Vtype) == QUORVEL_STORE_INT && par.Vvalue.V_INT == 1) {
        b.lower = 0;
        b.lower_why = "the least a non-negative payoff can be worth";
      }
    }
  // Scalar and vector prices share one loop. A vector is tested only when the family declared its
  // bounds valid for each entry; other result types pass unchecked.
  std::vector<double> values;
  if (quorvel_storage_kind(price->Vtype) == QUORVEL_STORE_DOUBLE) {
    values.push_back(price->Vvalue.V_DOUBLE);
  } else if (price->Vtype == QUORVEL_VECTORTYPE && b.entrywise && price->Vvalue.V_VECT != nullptr) {
    const KovaVect *v = price->Vvalue.V_VECT;
    values.assign(v->array, v->array + v->size);
  } else {
    return 0;
  }
  // With a scale of 100 and a standard error of 0.05 the slack is 0.0001 + 0.2 = 0.2001, so a
  // floor of 10 rejects prices under 9.7999. A deterministic method gets only the rounding part.
  const double slack = kRounding * b.scale + kStandardErrors * standard_error(met, price->Vname);
  const char *name = met->Name != nullptr ? met->Name : "The method";
  for (double v : values) {
    if (!std::isfinite(v)) continue;  // the not-finite check reports it
    const bool below = b.has_lower && v < b.lower - slack;
    const bool above = b.has_upper && v > b.upper + slack;
    if (!below && !above) continue;
    // The first violating value is reported with the bound, its reason and the inputs behind it,
    // and the check ends there, so a vector yields at most one message.
    Fprintf(0, "%s: the price %g is %s %g, %s (%s)\n", name, v, below ? "below" : "above",
            below ? b.lower : b.upper, below ? b.lower_why.c_str() : b.upper_why.c_str(),
            inputs_text(b).c_str());
    return COMPUTATION_FAILED;
  }
  return 0;
}
