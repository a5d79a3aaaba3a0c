// The accuracy table's files: references, reasons and their bands, the
// markdown table, the judgement of a row against its reference, the reading
// of a run's results, the property checks over the whole table and the
// state of the sources each price was computed from.
#include "tools/catalogue/accuracy.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/price_results.h"
#include "kova/kova_normal.h"

namespace {

std::string trim(const std::string &s) { return trim_text(s); }

// The fields of a line split at '|', each trimmed.
std::vector<std::string> fields(const std::string &line) {
  // There is one field more than there are bars, empty ones included. "| a | b |" gives "", "a",
  // "b", "", and parse_accuracy_table relies on the two empty ends to recognise a table row.
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t bar = line.find('|', from);
    out.push_back(
        trim(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return out;
}

// Calls f(line number, fields) for each line of a curated file that is not
// blank or a comment ('#').
template <class F>
void for_each_entry(const std::string &text, F f) {
  // n counts the skipped lines too, so it is the line number an editor shows. record_stored_states
  // counts the same way to find the line of a choice again.
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n++;
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    f(n, fields(line));
  }
}

// The whole text must be one finite number: "1e-6" passes, while "5 bp", "nan" and "inf" are
// refused. *value may have changed when the answer is false, except for empty text, which leaves
// it alone.
bool read_number(const std::string &text, double *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(*value);
}

// A computed number as the table prints it: enough digits to read it back.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// A table cell: no bar (it would split the cell) and no line break.
std::string cell(std::string text) {
  for (char &c : text)
    if (c == '|')
      c = '/';
    else if (c == '\n' || c == '\r')
      c = ' ';
  return trim(text);
}

std::string err_prefix(int line) { return "line " + std::to_string(line) + ": "; }

// Shell pattern on the whole name, case-sensitive, with no flags set, so '*' also matches a '/'. A
// pattern without wildcards matches just its own text.
bool glob(const std::string &pattern, const std::string &name) {
  return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// A source state as the table writes it: 16 hex digits.
bool hex_state(const std::string &text) {
  // Capitals are refused because hex() writes lower case and states are compared as plain text.
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
         });
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// "<method>" or "<method> on <option>".
void read_method_field(const std::string &text, ReferenceChoice *choice) {
  // Without " on ", substr(0, npos) takes the whole text as the method and the option stays empty,
  // which batch_text() reads as the group's own option.
  const size_t on = text.find(" on ");
  choice->method = trim(text.substr(0, on));
  choice->method_option = on == std::string::npos ? "" : trim(text.substr(on + 4));
}

// Half a unit in the last digit of a printed number; an integer is exact.
// The program prints a real with six decimals only where they show it
// within a thousandth of its value (otherwise in the general form with six
// significant digits): so a small value in the six-decimal form, 0.000025
// for a fee of 2.49957e-5, lies within a thousandth of what it shows, and
// 0.000000 is exactly 0.
double token_rounding(const std::string &t) {
  // Examples: 12.345 has three decimals and gives 0.0005. 1.5e-3 has one decimal and exponent -3,
  // so 0.5 * 10^-4 = 0.00005. 0.000025 has six decimals and gives the smaller of 5e-7 and about
  // 2.5e-8.
  const size_t e = t.find_first_of("eE");
  const std::string mantissa = t.substr(0, e);
  const size_t dot = mantissa.find('.');
  // Just a number with neither a dot nor an exponent is exact. 4e2 is not: it shows one digit, and
  // its half unit is 50.
  if (dot == std::string::npos && e == std::string::npos) return 0;
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(t.c_str() + e + 1);
  const double half_unit = 0.5 * std::pow(10.0, exponent - decimals);
  if (e != std::string::npos || decimals != 6) return half_unit;
  // |x - shown| <= 1e-3 |x| gives |x - shown| <= 1e-3 |shown| / (1 - 1e-3).
  return std::min(half_unit, std::fabs(std::strtod(t.c_str(), nullptr)) * 1e-3 / 0.999);
}

std::string percent(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3g%%", v);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- numbers

double Quantity::rounding(size_t i) const { return i < text.size() ? token_rounding(text[i]) : 0; }

std::string Quantity::joined() const {
  std::string s;
  for (size_t i = 0; i < text.size(); i++) s += (i == 0 ? "" : " ") + text[i];
  return s;
}

// Commas count as blanks, so "1.5, 2.5" and "1.5 2.5" read alike. The words are kept beside the
// values because rounding() needs the digits as printed. Empty text is refused, and a bad word
// returns false with the words before it already stored in *q.
bool read_quantity(const std::string &text, Quantity *q) {
  q->text.clear();
  q->value.clear();
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', ' ');
  std::istringstream in(t);
  for (std::string word; in >> word;) {
    double v = 0;
    if (!read_number(word, &v)) return false;
    q->text.push_back(word);
    q->value.push_back(v);
  }
  return !q->value.empty();
}

// ------------------------------------------------------------------ units

const std::vector<PriceUnit> &price_units() {
  // The number of an entry is its floor, the least tolerance accuracy_tolerance() grants to a
  // price without a standard error. For "spot" the floor of 0.01 rules up to a reference of 1;
  // beyond that 1% of the reference is larger.
  static const std::vector<PriceUnit> units = {
      {"spot", 0.01, "a price in the currency of a spot of 100"},
      {"notional", 1e-6,
       "a price per unit of notional: bonds, bond options, caps, floors, swaptions, credit legs"},
      {"bp", 0.5, "a spread or a tranche price in basis points"},
      {"spread", 5e-5, "a spread as a fraction a year: 0.5 bp"},
      {"fee", 1e-6, "a fee as a fraction a year: 0.01 bp"},
      {"variance points", 0.5, "a variance in ten-thousandths (400 at a volatility of 20%)"},
      {"volatility points", 0.01, "a volatility in percent"},
      {"volatility", 1e-4, "a volatility as a fraction"},
      {"correlation", 1e-4, "a correlation"},
      {"fx", 1e-4, "a price per unit of a foreign currency worth about 1"},
  };
  return units;
}

// A name may end in "/<power of ten>", which divides the floor: "bp/100" has the floor 0.5 / 100 =
// 0.005. Null for an unknown base name, an unreadable divisor, one below 10 or one that is no
// power of ten.
const PriceUnit *price_unit(const std::string &name) {
  // Units are few and live as long as the program: each name is resolved
  // once and kept.
  static std::map<std::string, PriceUnit> known;
  // The pointer handed out leads into the map, whose entries stay in place while others are added,
  // so a caller may keep it. A name that fails is not kept and is worked out again at the next
  // call.
  const auto k = known.find(name);
  if (k != known.end()) return &k->second;
  const size_t slash = name.find('/');
  const std::string base = trim(name.substr(0, slash));
  double divisor = 1;
  if (slash != std::string::npos) {
    if (!read_number(trim(name.substr(slash + 1)), &divisor) || divisor < 10) return nullptr;
    // A power of ten, so that the tick stays a round number.
    const double exponent = std::log10(divisor);
    // log10 may miss a whole number by rounding, hence the small slack. 1000 gives 3 and passes;
    // 50 gives about 1.699 and is refused.
    if (std::fabs(exponent - std::round(exponent)) > 1e-9) return nullptr;
  }
  for (const PriceUnit &u : price_units()) {
    if (u.name != base) continue;
    PriceUnit scaled = u;
    scaled.name = name;
    scaled.floor = u.floor / divisor;
    if (slash != std::string::npos)
      scaled.what = u.what + ", ticked " + number(divisor) + " times finer";
    return &known.emplace(name, scaled).first->second;
  }
  return nullptr;
}

double accuracy_tolerance(double reference, double reference_std_error, bool has_std_error,
                          double std_error, double floor, double rounding) {
  const double size = std::fabs(reference);
  const double extra = 3 * std::fabs(reference_std_error) + rounding;
  if (!has_std_error) return std::max(0.01 * size, floor) + extra;
  return 3 * std::fabs(std_error) + std::max(0.005 * size, floor / 2) + extra;
}

// Tells whether lying within the tolerance proves little. A reference of zero has no size to
// compare with and counts as wide. With a standard error, its own part is held to 1% and removed
// before the rest is held to 2%. A reference of 0.3 on a floor of 0.01 is wide: 0.01 exceeds
// 0.006.
bool wide_tolerance(double reference, double tolerance, bool has_std_error, double std_error) {
  const double size = std::fabs(reference);
  if (!(size > 0)) return true;
  if (!has_std_error) return tolerance > 0.02 * size;
  return std::fabs(std_error) > 0.01 * size || tolerance - 3 * std::fabs(std_error) > 0.02 * size;
}

// ------------------------------------------------------------- references

std::string ReferenceChoice::source() const {
  const std::string on = method_option.empty() ? "" : " on " + method_option;
  switch (kind) {
    case CLOSED:
      return "closed form " + method + on;
    case RUN: {
      // Each parameter line begins with "m ", which read_references() enforces, so substr(2)
      // leaves the name and the value.
      std::string text = method + on + " with";
      for (size_t i = 0; i < method_lines.size(); i++)
        text += (i == 0 ? " " : ", ") + method_lines[i].substr(2);
      // A run of the group's own method that has no second route says why
      // on the row, so that the table shows what the row cannot catch.
      if (states_no_route()) text += "; " + note;
      return text;
    }
    case VALUE:
      // parse_accuracy_table() recognises a stored value by this prefix, so the two texts must
      // change together.
      return "stored value: " + note;
    case NONE:
      return "none: " + note;
  }
  return "";
}

// Builds the input of one batch run: asset, action, model, option, method, then the parameter
// lines. A reference taken from another option names that option here in place of the group's own.
std::string ReferenceChoice::batch_text(const QuorvelAsset &asset) const {
  std::string text = std::string("pro ") + asset.label + "\nact p\nmod " + model + "\n";
  text += "opt " + (method_option.empty() ? option : method_option) + "\n" + method + "\n";
  // The batch reader matches whole parameter names, so the lines keep the
  // order of the reference file.
  for (const std::string &line : method_lines) text += line + "\n";
  return text;
}

// Returns the first parameter line that the run's output does not confirm, or "" when all of them
// were taken. A line counts as taken when the output echoes its name after '#' with the wanted
// number; otherwise the run may have priced at other sizes than the reference claims.
std::string ReferenceChoice::missing_override(const std::string &output) const {
  for (const std::string &line : method_lines) {
    // The value follows the last blank, since a name may hold blanks itself: "m Nb of Steps 400"
    // splits into "Nb of Steps" and 400. A line with no blank after its "m " has no value and is
    // returned at once.
    const size_t last = line.find_last_of(' ');
    if (last == std::string::npos || last <= 2) return line;
    // A name may end in blanks ("Nb.of Integration Points "): the line then
    // holds two blanks before the value, and the echo "#<name>: <value>".
    const std::string name = trim(line.substr(2, last - 2));
    double wanted = 0;
    if (!read_number(line.substr(last + 1), &wanted)) return line;
    bool taken = false;
    std::istringstream in(output);
    // The search goes on past an echo of the same name with another number, so one matching echo
    // anywhere in the output is enough.
    for (std::string out; !taken && std::getline(in, out);) {
      const size_t colon = out.find(':');
      if (out.empty() || out[0] != '#' || colon == std::string::npos ||
          trim(out.substr(1, colon - 1)) != name)
        continue;
      double shown = 0;
      // The gap allowed is 1e-9 of the wanted number, or 1e-9 itself for numbers smaller than 1,
      // because the echo has been through printed text.
      taken = read_number(trim(out.substr(colon + 1)), &shown) &&
              std::fabs(shown - wanted) <= 1e-9 * std::max(1.0, std::fabs(wanted));
    }
    if (!taken) return line;
  }
  return "";
}

// True when the row's reference is a run of the same method on the same option with other
// parameters. Such a row is compared with itself, so an error both runs share does not show in its
// deviation.
bool AccuracyReferences::judged_by_own_run(const std::string &model, const std::string &option,
                                           const std::string &method) const {
  const ReferenceChoice *c = choice_of(model, option, method);
  return c != nullptr && c->kind == ReferenceChoice::RUN && c->method == method &&
         (c->method_option.empty() || c->method_option == option);
}

// A reference written for one method goes before that of the group, which is kept under an empty
// method name. An empty method asks for the group's alone. Null when there is none; the pointer
// leads into choices.
const ReferenceChoice *AccuracyReferences::choice_of(const std::string &model,
                                                     const std::string &option,
                                                     const std::string &method) const {
  if (!method.empty()) {
    const auto own = choices.find({model, option, method});
    if (own != choices.end()) return &own->second;
  }
  const auto group = choices.find({model, option, ""});
  return group != choices.end() ? &group->second : nullptr;
}

// The last matching rule wins, so general patterns belong first in the file and exceptions after
// them. A rule limited to certain methods does not match an empty method. With no match the result
// is "", for which unit_floor() falls back to 0.01.
std::string AccuracyReferences::unit_of(const std::string &model, const std::string &option,
                                        const std::string &method) const {
  std::string unit;
  for (const UnitRule &r : units)
    if (glob(r.model, model) && glob(r.option, option) &&
        (r.method.empty() || (!method.empty() && glob(r.method, method))))
      unit = r.unit;
  return unit;
}

// Here the first matching rule wins, the reverse of unit_of(), so a narrow pattern must come
// before a broad one.
const BoundRule *AccuracyReferences::bound_of(const std::string &method) const {
  for (const BoundRule &r : bounds)
    if (glob(r.method, method)) return &r;
  return nullptr;
}

bool AccuracyReferences::exempt(const std::string &check, const std::string &model,
                                const std::string &option) const {
  for (const PropertyExemption &e : exemptions)
    if (e.check == check && glob(e.model, model) && glob(e.option, option)) return true;
  return false;
}

namespace {

// The names check_properties() asks exempt() about. A new check needs its name here too, or
// read_directive() refuses the lines that exempt a group from it; the error text there repeats the
// list.
const char *const kChecks[] = {"american", "exercise", "parity", "bond", "cap", "bounds", "dual"};

bool known_check(const std::string &name) {
  for (const char *c : kChecks)
    if (name == c) return true;
  return false;
}

// The directive lines of the references file; false when the line is not
// one (a group's line).
bool read_directive(int n, const std::vector<std::string> &f, AccuracyReferences *refs,
                    std::vector<std::string> *errors) {
  // A directive with mistakes still returns true once its error is recorded. With false,
  // read_references() would go on to read the same line as a reference and report it a second
  // time.
  const std::string &key = f[0];
  auto bad = [&](const std::string &what) { errors->push_back(err_prefix(n) + what); };
  if (key == "unit") {
    if (f.size() != 4 || f[1].empty() || f[2].empty()) {
      bad("expected unit | <model glob> | <option glob> [for <method glob>] | <unit>");
    } else if (price_unit(f[3]) == nullptr) {
      std::string known;
      for (const PriceUnit &u : price_units())
        known += std::string(known.empty() ? "" : ", ") + u.name;
      bad("unknown unit \"" + f[3] + "\" (" + known +
          ", each optionally followed by /<a power of ten>)");
    } else {
      UnitRule r;
      r.model = f[1];
      // "Put* for MC*" gives the option pattern "Put*" and the method pattern "MC*". Without " for
      // " the whole field is the option and the method stays empty, which unit_of() takes as no
      // limit on the method.
      const size_t for_at = f[2].find(" for ");
      r.option = trim(f[2].substr(0, for_at));
      if (for_at != std::string::npos) r.method = trim(f[2].substr(for_at + 5));
      r.unit = f[3];
      r.line = n;
      refs->units.push_back(r);
    }
    return true;
  }
  if (key == "parity") {
    if (f.size() != 4 || f[1].empty() || f[2].empty() || f[3].empty())
      bad("expected parity | <model glob> | <call option> | <put option>");
    else
      refs->parity.push_back({f[1], f[2], f[3], n});
    return true;
  }
  if (key == "bound") {
    // The last field names the parameter holding the number of exercise dates. pair_facts() reads
    // it, and the dual check compares two bounds only where both numbers are known and equal.
    if (f.size() != 4 || f[1].empty() || (f[2] != "upper" && f[2] != "lower") || f[3].empty())
      bad("expected bound | <method glob> | upper or lower | <exercise dates parameter>");
    else
      refs->bounds.push_back({f[1], f[2] == "upper", f[3], n});
    return true;
  }
  if (key == "exercise") {
    const std::string prefix = "bond ";
    // f[3] is looked at only when there are four fields. Otherwise on is npos, and the test below
    // reports the line.
    const size_t on = f.size() == 4 ? f[3].find(" on ") : std::string::npos;
    if (f.size() != 4 || f[1].empty() || f[2].empty() || f[3].rfind(prefix, 0) != 0 ||
        on == std::string::npos) {
      bad("expected exercise | <model glob> | <option glob> | bond <method> on <option>");
    } else {
      ExerciseRule r;
      r.model = f[1];
      r.option = f[2];
      // The method stands between "bond " and " on ": "bond Tree on ZCBond" gives the method
      // "Tree" and the bond option "ZCBond".
      r.method = trim(f[3].substr(prefix.size(), on - prefix.size()));
      r.bond_option = trim(f[3].substr(on + 4));
      r.line = n;
      refs->exercise.push_back(r);
    }
    return true;
  }
  if (key == "samples") {
    // The last field names the parameter of the method that counts its samples. pair_facts() takes
    // the first rule whose pattern fits and whose parameter holds a number.
    if (f.size() != 3 || f[1].empty() || f[2].empty())
      bad("expected samples | <method glob> | <parameter counting the samples>");
    else
      refs->samples.push_back({f[1], f[2], n});
    return true;
  }
  if (key == "noproperty") {
    // The reason is compulsory and the check must be one of kChecks, so a mistyped check is
    // reported here and does not become an exemption without effect.
    if (f.size() != 5 || !known_check(f[1]) || f[2].empty() || f[3].empty() || f[4].empty())
      bad("expected noproperty | <check> | <model glob> | <option glob> | <why>, the check one "
          "of american, exercise, parity, bond, cap, bounds, dual");
    else
      refs->exemptions.push_back({f[1], f[2], f[3], f[4], n});
    return true;
  }
  return false;
}

}  // namespace

// Directives are tried first, so a model cannot bear the name of one of their keys, such as "unit"
// or "bound". A bad line adds its message to *errors and is left out, and reading goes on to the
// next one.
AccuracyReferences read_references(const std::string &text, std::vector<std::string> *errors) {
  AccuracyReferences refs;
  for_each_entry(text, [&](int n, const std::vector<std::string> &f) {
    if (read_directive(n, f, &refs, errors)) return;
    ReferenceChoice choice;
    choice.line = n;
    if (f.size() < 4 || f[0].empty() || f[1].empty()) {
      errors->push_back(err_prefix(n) + "expected <model> | <option> | <kind> | ...");
      return;
    }
    choice.model = f[0];
    // "<option> for <method>" gives one method its own reference, stored beside the group's under
    // the method's name, where choice_of() looks first.
    const size_t for_at = f[1].find(" for ");
    choice.option = trim(f[1].substr(0, for_at));
    if (for_at != std::string::npos) choice.for_method = trim(f[1].substr(for_at + 5));
    const std::string &kind = f[2];
    bool ok = true;
    if (kind == "closed") {
      choice.kind = ReferenceChoice::CLOSED;
      read_method_field(f[3], &choice);
      ok = !choice.method.empty() && f.size() <= 5;
      if (f.size() == 5) choice.note = f[4];
    } else if (kind == "run") {
      choice.kind = ReferenceChoice::RUN;
      read_method_field(f[3], &choice);
      if (f.size() >= 5) {
        std::istringstream lines(f[4]);
        for (std::string l; std::getline(lines, l, ';');)
          if (!trim(l).empty()) choice.method_lines.push_back(trim(l));
      }
      // source() and missing_override() cut the first two characters off each line without looking
      // at them, so "m " must be there. A run also needs at least one such line.
      for (const std::string &l : choice.method_lines) ok = ok && l.rfind("m ", 0) == 0;
      ok = ok && !choice.method.empty() && !choice.method_lines.empty() && f.size() <= 6;
      if (f.size() == 6) choice.note = f[5];
    } else if (kind == "value") {
      choice.kind = ReferenceChoice::VALUE;
      // "<values>" or "<values> +- <standard errors>", one per value.
      const size_t pm = f[3].find("+-");
      // "1.5, 2.5 +- 0.01, 0.02" gives two values and two standard errors. The counts must agree,
      // because judge_row() asks for the error of each component by its index.
      ok = read_quantity(trim(f[3].substr(0, pm)), &choice.value);
      if (pm != std::string::npos) {
        Quantity errs;
        ok = ok && read_quantity(trim(f[3].substr(pm + 2)), &errs) &&
             errs.value.size() == choice.value.value.size();
        choice.std_error = errs.value;
      }
      // "<source>" and the state of the sources it was computed for.
      ok = ok && (f.size() == 5 || f.size() == 6) && !f[4].empty();
      if (f.size() >= 5) choice.note = f[4];
      // The state may be left out. stale_stored_values() then reports the value as recording none,
      // as soon as a present state is known for it.
      if (f.size() == 6) {
        choice.state = f[5];
        ok = ok && hex_state(choice.state);
      }
    } else if (kind == "none") {
      choice.kind = ReferenceChoice::NONE;
      choice.note = f[3];
      ok = f.size() == 4 && !choice.note.empty();
    } else {
      errors->push_back(err_prefix(n) + "unknown kind \"" + kind + "\" (closed, run, value, none)");
      return;
    }
    if (!ok) {
      errors->push_back(err_prefix(n) + "malformed " + kind + " reference");
      return;
    }
    // The key has the " for " part split off, so a group's reference and one for a single method
    // can stand side by side. Of two lines with the same key the first is kept and the second
    // reported.
    const RowKey key{choice.model, choice.option, choice.for_method};
    if (refs.choices.count(key) != 0) {
      errors->push_back(err_prefix(n) + "second reference of " + choice.model + " " +
                        choice.option +
                        (choice.for_method.empty() ? "" : " for " + choice.for_method));
      return;
    }
    refs.choices[key] = choice;
  });
  return refs;
}

// ------------------------------------------------------- reasons and bands

bool read_band(const std::string &text, Band *band, std::string *message) {
  *band = Band{};
  // text keeps the whole wording, marker included, for messages and for the table; body is the
  // part that is parsed. "low 1%..5%; moves away at raised sizes" sets moves_away and leaves "low
  // 1%..5%".
  band->text = trim(text);
  std::string body = band->text;
  const std::string moves = "; moves away at raised sizes";
  if (body.size() > moves.size() && body.compare(body.size() - moves.size(), moves.size(), moves) == 0) {
    band->moves_away = true;
    body = trim(body.substr(0, body.size() - moves.size()));
  }
  std::istringstream in(body);
  std::string kind;
  in >> kind;
  std::string rest;
  std::getline(in, rest);
  rest = trim(rest);
  // A size with or without '%'; every size of a band in the same terms.
  auto size = [&](std::string s, double *v, bool *relative) {
    s = trim(s);
    *relative = !s.empty() && s.back() == '%';
    if (*relative) s.pop_back();
    // Negative sizes are refused: the direction of a band comes from the word low or high and not
    // from a sign.
    return read_number(trim(s), v) && *v >= 0;
  };
  if (kind == "low" || kind == "high") {
    band->kind = kind == "low" ? Band::LOW : Band::HIGH;
    const size_t dots = rest.find("..");
    // Both limits must be percentages or neither: "low 1%..5%" and "low 0.1..0.5" pass, while "low
    // 1..5%" is refused because r1 and r2 differ.
    bool r1 = false, r2 = false;
    if (dots == std::string::npos || !size(rest.substr(0, dots), &band->from, &r1) ||
        !size(rest.substr(dots + 2), &band->to, &r2) || r1 != r2 || band->from > band->to) {
      *message = "\"" + band->text + "\": expected " + kind + " A%..B% or " + kind +
                 " A..B with 0 <= A <= B";
      return false;
    }
    band->relative = r1;
    return true;
  }
  if (kind == "noise") {
    band->kind = Band::NOISE;
    // A noise band has an upper limit alone. check() compares the size of the deviation with it
    // and does not read from.
    if (!size(rest, &band->to, &band->relative)) {
      *message = "\"" + band->text + "\": expected noise B% or noise B";
      return false;
    }
    return true;
  }
  if (kind == "value") {
    band->kind = Band::VALUE;
    const size_t pm = rest.find("+-");
    if (pm == std::string::npos || !read_number(trim(rest.substr(0, pm)), &band->value) ||
        !read_number(trim(rest.substr(pm + 2)), &band->width) || band->width < 0) {
      *message = "\"" + band->text + "\": expected value X +- E";
      return false;
    }
    return true;
  }
  if (kind == "fails") {
    band->kind = Band::FAILS;
    // The quotes need at least one character between them. An empty text would be found in
    // whatever failure the row reports, and the band would then check nothing.
    if (rest.size() < 3 || rest.front() != '"' || rest.back() != '"') {
      *message = "\"" + band->text + "\": expected fails \"<text of the failure>\"";
      return false;
    }
    band->failure = rest.substr(1, rest.size() - 2);
    return true;
  }
  if (kind == "wide") {
    band->kind = Band::WIDE;
    if (!rest.empty()) {
      *message =
          "\"" + band->text + "\": wide takes nothing after it (its reason states the cause)";
      return false;
    }
    return true;
  }
  *message = "\"" + band->text +
             "\": a band starts with low, high, noise, value, fails or wide (e.g. low 1%..5%)";
  return false;
}

// Returns "" when the band holds, else the complaint. The deviation is price minus reference, so
// LOW turns its sign: "low 1%..5%" with reference 10 and deviation -0.3 gives d = -3, and 3 lies
// between 1 and 5.
std::string Band::check(double price, double deviation, double reference) const {
  if (kind == FAILS) return "priced, where its band says it fails";
  if (kind == WIDE) return "a wide reason states no band";
  // A value band judges the price itself and ignores the deviation and the reference. That is why
  // reason_problem() can use it on a row without a reference, passing zeros for both.
  if (kind == VALUE) {
    if (std::fabs(price - value) <= width) return "";
    return "price " + number(price) + " not in " + text;
  }
  double d = deviation;
  std::string shown = number(deviation);
  if (relative) {
    // There is no percentage of a zero reference, so the band fails with a message before the
    // division.
    if (reference == 0) return "a band in percent on a zero reference";
    d = 100 * deviation / std::fabs(reference);
    shown = percent(d);
  }
  bool in = false;
  if (kind == LOW) in = -d >= from && -d <= to;
  if (kind == HIGH) in = d >= from && d <= to;
  if (kind == NOISE) in = std::fabs(d) <= to;
  return in ? "" : "deviation " + shown + " not " + text;
}

// Reads the reasons under the key model, option and method. A line without a readable band is
// reported and left out, as is a second reason for a row, so the first one stays in force.
std::map<RowKey, Reason> read_reasons(const std::string &text, std::vector<std::string> *errors) {
  std::map<RowKey, Reason> reasons;
  for_each_entry(text, [&](int n, const std::vector<std::string> &f) {
    if (f.size() != 5 || f[0].empty() || f[1].empty() || f[2].empty() || f[4].empty()) {
      errors->push_back(err_prefix(n) +
                        "expected <model> | <option> | <method> | <band> | <reason>");
      return;
    }
    Reason r;
    r.line = n;
    r.text = f[4];
    std::string why;
    if (!read_band(f[3], &r.band, &why)) {
      errors->push_back(err_prefix(n) + "no band: " + why);
      return;
    }
    const RowKey key{f[0], f[1], f[2]};
    if (reasons.count(key) != 0) {
      errors->push_back(err_prefix(n) + "second reason for " + f[0] + " " + f[1] + " " + f[2]);
      return;
    }
    reasons[key] = r;
  });
  return reasons;
}

// ------------------------------------------------------------ judgement

RowJudgement judge_row(const AccuracyRow &row, const GroupReference &ref, double unit_floor) {
  // Decides the status from the numbers alone, in this order: failed, no reference, different
  // sizes, then the tolerance of each component, then the run with more samples. Reasons play no
  // part here; reason_problem() weighs the judgement against them.
  RowJudgement j;
  if (!row.priced) {
    j.status = RowStatus::FAILED;
    return j;
  }
  if (!ref.available) {
    j.status = RowStatus::NO_REFERENCE;
    return j;
  }
  const size_t n = row.price.value.size();
  if (n != ref.value.value.size()) {
    // Vectors of different lengths cannot be compared component by component, so the deviation is
    // NAN. shape_mismatch makes reason_problem() refuse the row whatever band it has.
    j.status = RowStatus::OUTSIDE;
    j.shape_mismatch = true;
    j.deviation = NAN;
    return j;
  }
  // The one reported standard error belongs to one number. A vector result is therefore judged as
  // if it had none.
  const bool with_error = row.has_std_error && n == 1;
  double worst = -1;
  for (size_t i = 0; i < n; i++) {
    const double p = row.price.value[i], r = ref.value.value[i], d = p - r;
    const double tol = accuracy_tolerance(r, ref.std_error_of(i), with_error, row.std_error,
                                          unit_floor, row.price.rounding(i) + ref.rounding_of(i));
    // The order price, deviation, reference is that of the parameters of Band::check(), to which
    // reason_problem() passes these three numbers.
    if (std::fabs(d) > tol) j.outside.push_back({p, d, r});
    // A component worth less than its unit's tick is judged at the floor.
    if ((n == 1 || std::fabs(r) >= 100 * unit_floor) &&
        wide_tolerance(r, tol, with_error, row.std_error))
      j.wide = true;
    // The worst component is the one farthest out in units of its own tolerance: 0.02 off with a
    // tolerance of 0.01 goes before 0.5 off with a tolerance of 1. worst starts at -1 so that a
    // component with no deviation is recorded too.
    const double ratio = std::fabs(d) / tol;
    if (ratio > worst) {
      worst = ratio;
      j.deviation = d;
      j.tolerance = tol;
      j.reference = r;
      j.price = p;
      // -1 marks a price that is a single number. The table prints the index, counted from 1, for
      // vectors alone.
      j.component = n > 1 ? static_cast<int>(i) : -1;
    }
  }
  j.status = j.outside.empty() ? RowStatus::WITHIN : RowStatus::OUTSIDE;
  // The noise check: the same pricing with 16 times the samples, judged
  // with its own (smaller) standard error, so that a bias cannot hide
  // behind the noise of the default sample.
  const double r = ref.value.value[0];
  // On a reference of 10, a standard error of 0.15 asks for the run with more samples and one of
  // 0.05 does not.
  j.needs_check = with_error && std::fabs(row.std_error) > 0.01 * std::fabs(r);
  // A check that was run is judged even when needs_check is false. It is compared with the same
  // reference, but with its own standard error and its own rounding.
  if (row.checked && row.check.priced && row.check.price.value.size() == 1 && n == 1) {
    const double p = row.check.price.value[0];
    j.check_deviation = p - r;
    j.check_tolerance =
        accuracy_tolerance(r, ref.std_error_of(0), row.check.has_std_error, row.check.std_error,
                           unit_floor, row.check.price.rounding(0) + ref.rounding_of(0));
    if (std::fabs(j.check_deviation) > j.check_tolerance) {
      // A row that passed at its defaults can fail here. Its outside list is then empty, and
      // reason_problem() uses that to tell the two cases apart in its message.
      j.check_outside = true;
      j.status = RowStatus::OUTSIDE;
    }
  }
  // The raised-size run: a row outside its tolerance must not move away
  // from the reference as its sizes grow, beyond the two runs' noise.
  j.needs_raised = j.status == RowStatus::OUTSIDE;
  // needs_raised is set after the noise check, so a row that fails only that check needs the
  // raised run as well. The comparison is left out when the raised run has another number of
  // components.
  if (j.needs_raised && row.raised_checked && row.raised.priced &&
      row.raised.price.value.size() == n) {
    // Standard errors are combined only when both runs have one. Otherwise the unit's floor is
    // used as the noise.
    const bool both_errors = with_error && row.raised.has_std_error;
    double worst = -INFINITY;
    j.raised_deviation = NAN;
    for (size_t i = 0; i < n; i++) {
      const double r = ref.value.value[i];
      const double d = row.price.value[i] - r, dr = row.raised.price.value[i] - r;
      const double rounding = row.price.rounding(i) + row.raised.price.rounding(i);
      const double noise =
          both_errors
              ? std::max(std::hypot(row.std_error, row.raised.std_error) + rounding, unit_floor / 2)
              : unit_floor + rounding;
      // A component the raised run leaves within its tolerance does not fail.
      const double tol =
          accuracy_tolerance(r, ref.std_error_of(i), both_errors, row.raised.std_error, unit_floor,
                             row.raised.price.rounding(i) + ref.rounding_of(i));
      // How much farther out the raised run is than noise explains. With a multiple of 3,
      // deviations of 0.10 at the defaults and 0.25 when raised and a noise of 0.02 give 0.25 -
      // 0.10 - 0.06 = 0.09, so the row moves away. A component back within its tolerance gets
      // minus infinity and cannot count.
      const double excess = std::fabs(dr) <= tol
                                ? -INFINITY
                                : std::fabs(dr) - std::fabs(d) - kRaisedNoiseMultiple * noise;
      // The isnan test lets the first component in even when its excess is minus infinity, so the
      // numbers of the raised run are filled in for rows that do not move away as well.
      if (excess > worst || std::isnan(j.raised_deviation)) {
        worst = excess;
        j.raised_deviation = dr;
        j.raised_default_deviation = d;
        j.raised_noise = noise;
      }
    }
    j.raised_farther = worst > 0;
  }
  return j;
}

const char *row_status_name(RowStatus status) {
  switch (status) {
    case RowStatus::WITHIN:
      return "within";
    case RowStatus::OUTSIDE:
      return "outside";
    case RowStatus::FAILED:
      return "failed";
    case RowStatus::NO_REFERENCE:
      return "no reference";
  }
  return "";
}

// Returns "" when the row may stand, or the first objection found. The order matters: a missing
// check with more samples and a move away from the reference are tested before the band, so a
// fitting band does not cover them up.
std::string reason_problem(const AccuracyRow &row, const RowJudgement &j, const Reason *reason) {
  if (j.status == RowStatus::FAILED) {
    if (reason == nullptr) return "failed without a reason";
    if (reason->band.kind != Band::FAILS)
      return "failed, where its band (" + reason->band.text + ") expects a price";
    // The band states a part of the failure text, which may occur anywhere in it. A method that
    // begins to fail for another cause is therefore reported.
    if (!has(row.failure, reason->band.failure))
      return "failed otherwise than its band states (" + reason->band.text + ")";
    return "";
  }
  if (reason != nullptr && reason->band.kind == Band::FAILS)
    return "priced, where its band says it fails (" + reason->band.text + ")";
  // The noise check, which no reason replaces.
  if (j.needs_check && !row.checked)
    return "its standard error exceeds 1% of the reference and it lacks the check with 16 times "
           "its samples (declare its samples parameter and price it again)";
  if (j.needs_check && !row.check.priced)
    return "its check with 16 times the samples did not price: " + row.check.failure;
  if (j.status == RowStatus::WITHIN) {
    // A close match needs no reason, and one left behind is itself a problem: its band would
    // describe a deviation that is no longer there.
    if (!j.wide) return reason == nullptr ? "" : "within its tolerance: its reason is stale";
    if (reason == nullptr)
      return "within a tolerance too wide to judge it (a standard error above 1% or a tolerance "
             "above 2% of the reference) without a stated cause";
    // This is the one place where a "wide" band is accepted. On a row that failed, has no
    // reference or lies outside its tolerance it is refused.
    if (reason->band.kind == Band::WIDE) return "";
    const std::string why = reason->band.check(j.price, j.deviation, j.reference);
    return why.empty() ? "" : "outside its band: " + why;
  }
  if (j.status == RowStatus::NO_REFERENCE) {
    if (reason == nullptr) return "";
    // Without a reference there is no deviation, so low, high and noise have nothing to measure. A
    // value band on a single number still has the price.
    if (reason->band.kind != Band::VALUE || row.price.value.size() != 1)
      return "a reason on a row without a reference checks nothing (only a value band can)";
    const std::string why = reason->band.check(row.price.value[0], 0, 0);
    return why.empty() ? "" : "outside its band: " + why;
  }
  // Outside its tolerance (at the defaults, or in its noise check).
  if (j.shape_mismatch) return "its price and its reference have different sizes";
  // No band holds a deviation that grows with the sizes: the band is a
  // measured convergence, not a width that holds today's number.
  if (reason != nullptr && reason->band.moves_away && j.needs_raised && row.raised_checked &&
      row.raised.priced && !j.raised_farther)
    return "its band says it moves away at raised sizes, where its raised-size run does not (the "
           "marker is stale)";
  if (j.raised_farther && (reason == nullptr || !reason->band.moves_away))
    return "outside its band: the raised-size run is farther from the reference than the default "
           "run (deviation " +
           number(j.raised_deviation) + " at raised sizes, " + number(j.raised_default_deviation) +
           " at the defaults, noise " + number(j.raised_noise) + ")";
  if (reason == nullptr)
    return j.outside.empty() ? "its check with 16 times the samples lies outside its tolerance "
                               "without a reason"
                             : "outside its tolerance without a reason";
  if (reason->band.kind == Band::WIDE)
    return "outside its tolerance, where a wide reason states no band";
  // The band must hold for each component outside its tolerance and not just for the worst one the
  // table shows.
  for (const std::vector<double> &o : j.outside) {
    const std::string why = reason->band.check(o[0], o[1], o[2]);
    if (!why.empty()) return "outside its band: " + why;
  }
  if (j.check_outside) {
    const double p = row.check.price.value[0];
    // check_deviation is p minus the reference, so p - check_deviation gives the reference back
    // for a band in percent.
    const std::string why = reason->band.check(p, j.check_deviation, p - j.check_deviation);
    if (!why.empty()) return "its check with 16 times the samples lies outside its band: " + why;
  }
  return "";
}

// A reference written for this method is returned at once, wherever it stands in the list; the
// group's is remembered meanwhile and returned if none turns up. Null when the group has neither.
const GroupReference *AccuracyTable::reference_of(const std::string &model,
                                                  const std::string &option,
                                                  const std::string &method) const {
  const GroupReference *group = nullptr;
  for (const GroupReference &r : references)
    if (r.model == model && r.option == option) {
      if (!method.empty() && r.for_method == method) return &r;
      if (r.for_method.empty()) group = &r;
    }
  return group;
}

// ------------------------------------------------------- property checks

namespace {

// The floor of the unit chosen for the row, or 0.01, the floor of "spot", when no rule gives it a
// known unit.
double unit_floor(const AccuracyReferences &refs, const std::string &model,
                  const std::string &option, const std::string &method = "") {
  const PriceUnit *u = price_unit(refs.unit_of(model, option, method));
  return u != nullptr ? u->floor : 0.01;
}

bool scalar_price(const AccuracyRow &r) { return r.priced && r.price.value.size() == 1; }

bool scalar_reference(const GroupReference *r) {
  return r != nullptr && r->available && r->value.value.size() == 1;
}

// The tolerance of a row's price (or of a reference, row null) against a
// value taken as exact.
double row_tolerance(double against, const AccuracyRow *row, const GroupReference *ref,
                     double floor) {
  // against is the other side of the comparison and is taken as exact, so its size sets the
  // percentage part. A row is used when given; ref is read only without one and must then not be
  // null.
  if (row != nullptr)
    return accuracy_tolerance(against, 0, row->has_std_error, row->std_error, floor,
                              row->price.rounding(0));
  return accuracy_tolerance(against, ref->std_error_of(0), false, 0, floor, ref->rounding_of(0));
}

}  // namespace

// Tests relations that must hold between prices, whatever the tolerances against the references
// say. Each breach becomes one Violation. An empty method means that the group's reference broke
// the relation; format_accuracy_table() lists those apart from the rows.
std::vector<Violation> check_properties(const AccuracyTable &table, const AccuracyReferences &refs,
                                        const PropertyFacts &facts) {
  std::vector<Violation> out;
  auto add = [&](const std::string &model, const std::string &option, const std::string &method,
                 const char *check, const std::string &text) {
    out.push_back({model, option, method, check, text});
  };
  // Groups come from the rows and from the references, so a reference is tested even when no row
  // of its group was priced.
  std::set<GroupKey> groups;
  for (const AccuracyRow &r : table.rows) groups.insert({r.model, r.option});
  for (const GroupReference &r : table.references) groups.insert({r.model, r.option});
  auto rows_of = [&](const std::string &model, const std::string &option) {
    std::vector<const AccuracyRow *> rows;
    for (const AccuracyRow &r : table.rows)
      if (r.model == model && r.option == option) rows.push_back(&r);
    return rows;
  };

  // A lower limit for every row of a group and for its reference: the
  // price less its tolerance must not lie below it.
  auto at_least = [&](const std::string &model, const std::string &option, double limit,
                      double limit_error, double limit_rounding, const char *check,
                      const std::string &what) {
    // Example: a limit of 6.00 without an error of its own, a floor of 0.01 and a price printed
    // with two decimals give 0.06 + 0.005 = 0.065. A price of 5.94 passes and 5.93 is reported.
    const double floor = unit_floor(refs, model, option);
    const GroupReference *ref = table.reference_of(model, option);
    if (scalar_reference(ref)) {
      const double tol =
          row_tolerance(limit, nullptr, ref, floor) + 3 * limit_error + limit_rounding;
      if (ref->value.value[0] < limit - tol)
        add(model, option, "", check,
            "reference " + ref->value.text[0] + " below " + what + " " + number(limit) +
                " beyond the tolerance " + number(tol));
    }
    for (const AccuracyRow *r : rows_of(model, option)) {
      if (!scalar_price(*r)) continue;
      const double tol = row_tolerance(limit, r, nullptr, floor) + 3 * limit_error + limit_rounding;
      if (r->price.value[0] < limit - tol)
        add(model, option, r->method, check,
            r->price.text[0] + " below " + what + " " + number(limit) + " beyond the tolerance " +
                number(tol));
    }
  };

  for (const GroupKey &g : groups) {
    const std::string &model = g.first, &option = g.second;
    const size_t amer = option.find("Amer");
    // An American option is worth at least its European twin.
    if (amer != std::string::npos && !refs.exempt("american", model, option)) {
      // The twin has the same name with "Amer" turned into "Euro", in the same model. Without a
      // single-number reference for that name the test is left out.
      std::string euro = option;
      euro.replace(amer, 4, "Euro");
      const GroupReference *e = table.reference_of(model, euro);
      if (scalar_reference(e))
        at_least(model, option, e->value.value[0], e->std_error_of(0), e->rounding_of(0),
                 "american", "the European " + euro);
    }
    // An American option is worth at least its immediate exercise.
    const GroupReference *ref = table.reference_of(model, option);
    if (amer != std::string::npos && ref != nullptr && std::isfinite(ref->exercise) &&
        !refs.exempt("exercise", model, option))
      at_least(model, option, ref->exercise, 0, 0, "exercise", "the immediate exercise value");
    // A zero-coupon bond lies in (0, 1].
    if (option == "ZeroCouponBond" && !refs.exempt("bond", model, option)) {
      auto outside = [](const Quantity &q) {
        // The upper end allows for the printed rounding and the lower end does not: a bond printed
        // as 0.000000 is outside. The negated form also counts a NaN as outside.
        return !(q.value[0] > 0 && q.value[0] <= 1 + q.rounding(0));
      };
      if (scalar_reference(ref) && outside(ref->value))
        add(model, option, "", "bond", "reference " + ref->value.text[0] + " outside (0, 1]");
      for (const AccuracyRow *r : rows_of(model, option))
        if (scalar_price(*r) && outside(r->price))
          add(model, option, r->method, "bond", r->price.text[0] + " outside (0, 1]");
    }
    // A cap is worth at least its caplet.
    if ((option == "Cap" || option == "InflationIndexedCap") &&
        !refs.exempt("cap", model, option)) {
      // "Cap" becomes "Caplet" and "InflationIndexedCap" becomes "InflationIndexedCaplet".
      const std::string caplet = option + "let";
      const GroupReference *c = table.reference_of(model, caplet);
      if (scalar_reference(c))
        at_least(model, option, c->value.value[0], c->std_error_of(0), c->rounding_of(0), "cap",
                 "the caplet");
    }
    // Credit prices and hedge ratios: finite and not below zero.
    if ((option == "CDO" || option == "CDO_HEDGING" || option == "CreditDefaultSwap") &&
        !refs.exempt("bounds", model, option)) {
      const double floor = unit_floor(refs, model, option);
      for (const AccuracyRow *r : rows_of(model, option)) {
        if (!r->priced) continue;
        // Vector results are looked at component by component here, unlike in the other checks,
        // which skip a price that is not a single number.
        for (size_t i = 0; i < r->price.value.size(); i++) {
          const double v = r->price.value[i];
          if (!std::isfinite(v) || v < -(floor + r->price.rounding(i)))
            add(model, option, r->method, "bounds",
                "component " + std::to_string(i + 1) + " (" + r->price.text[i] +
                    ") below zero beyond the unit's floor");
        }
      }
    }
    // An upper bound is not below a lower bound on the same exercise dates.
    if (!refs.exempt("dual", model, option)) {
      const std::vector<const AccuracyRow *> rows = rows_of(model, option);
      const double floor = unit_floor(refs, model, option);
      for (const AccuracyRow *u : rows) {
        const BoundRule *bu = refs.bound_of(u->method);
        if (bu == nullptr || !bu->upper || !scalar_price(*u)) continue;
        // Bounds can be compared only when both are computed for the same exercise dates. A method
        // whose number of dates is not among the facts takes part in no comparison.
        const auto du = facts.dates.find({model, option, u->method});
        for (const AccuracyRow *l : rows) {
          const BoundRule *bl = refs.bound_of(l->method);
          if (bl == nullptr || bl->upper || !scalar_price(*l)) continue;
          const auto dl = facts.dates.find({model, option, l->method});
          if (du == facts.dates.end() || dl == facts.dates.end() || du->second != dl->second)
            continue;
          // With errors of 0.01 and 0.02 and a floor of 0.01 this is 3 * 0.03 + 0.005 = 0.095,
          // plus the rounding of the two printed prices. A bound without a standard error adds
          // none.
          const double tol =
              3 * ((u->has_std_error ? u->std_error : 0) + (l->has_std_error ? l->std_error : 0)) +
              floor / 2 + u->price.rounding(0) + l->price.rounding(0);
          if (u->price.value[0] < l->price.value[0] - tol)
            add(model, option, u->method, "dual",
                "upper bound " + u->price.text[0] + " below the lower bound " + l->price.text[0] +
                    " of " + l->method + " on the same " + number(du->second) +
                    " exercise dates, beyond their errors (" + number(tol) + ")");
        }
      }
    }
  }

  // Put-call parity, for the references and for each method that prices
  // both options.
  for (const PropertyFacts::Parity &p : facts.parity) {
    // The exemption is looked up under the call's name alone, so a noproperty line for parity must
    // match the call; one that matches the put has no effect.
    if (refs.exempt("parity", p.model, p.call)) continue;
    const double fc = unit_floor(refs, p.model, p.call), fp = unit_floor(refs, p.model, p.put);
    const GroupReference *c = table.reference_of(p.model, p.call);
    const GroupReference *q = table.reference_of(p.model, p.put);
    if (scalar_reference(c) && scalar_reference(q)) {
      // p.value is the discounted forward minus the discounted strike, as property_facts()
      // computes it. Call minus put should equal it, so d is what remains; the two tolerances are
      // added because either price may be off by its own.
      const double d = c->value.value[0] - q->value.value[0] - p.value;
      const double tol = row_tolerance(c->value.value[0], nullptr, c, fc) +
                         row_tolerance(q->value.value[0], nullptr, q, fp);
      if (std::fabs(d) > tol)
        add(p.model, p.call, "", "parity",
            "references: call " + c->value.text[0] + " minus put " + q->value.text[0] +
                " differs from the forward value " + number(p.value) + " by " + number(d) +
                " beyond " + number(tol));
    }
    for (const AccuracyRow *rc : rows_of(p.model, p.call)) {
      if (!scalar_price(*rc)) continue;
      for (const AccuracyRow *rp : rows_of(p.model, p.put)) {
        // Only prices of the same method are paired. A method that prices just one of the two
        // options is not tested here.
        if (rp->method != rc->method || !scalar_price(*rp)) continue;
        // Each price's tolerance against its reference (or itself).
        const double cv = scalar_reference(c) ? c->value.value[0] : rc->price.value[0];
        const double pv = scalar_reference(q) ? q->value.value[0] : rp->price.value[0];
        // cv and pv are the references where there are any, so a price that is far too large does
        // not widen its own tolerance.
        const double tol = row_tolerance(cv, rc, nullptr, fc) + row_tolerance(pv, rp, nullptr, fp);
        const double d = rc->price.value[0] - rp->price.value[0] - p.value;
        if (std::fabs(d) > tol) {
          const std::string text = "call " + rc->price.text[0] + " minus put " + rp->price.text[0] +
                                   " differs from the forward value " + number(p.value) + " by " +
                                   number(d) + " beyond " + number(tol);
          // The difference does not tell which of the two prices is off, so both rows get the
          // message.
          add(p.model, p.call, rc->method, "parity", text);
          add(p.model, p.put, rp->method, "parity", text);
        }
      }
    }
  }
  return out;
}

// ------------------------------------------------------ the table's text

namespace {

// parse_accuracy_table() finds the two parts by these exact lines. With other text here, the rows
// of a table already written would be refused.
constexpr const char *kRowsHeading = "## Prices";
constexpr const char *kReferencesHeading = "## References";
// The order of the columns is fixed in three places that must agree: this header, the row put
// together in format_accuracy_table() and the field numbers in parse_accuracy_table().
constexpr const char *kRowsHeader =
    "| model | option | method | price | reference | deviation | std. error | tolerance | time (s) "
    "| 16x samples | raised sizes | status | check | reason | state |";

// The noise check's cell: "<price> +- <standard error> (<seconds> s)", or
// "failed: <why>" (no standard error: "<price> (<seconds> s)").
std::string check_cell(const AccuracyRow &row) {
  // An empty cell means that the check was never run, which is not the same as a check that
  // failed. read_check_cell() keeps the two apart.
  if (!row.checked) return "";
  const PricedRun &c = row.check;
  if (!c.priced) return cell("failed: " + c.failure);
  return c.price.joined() + (c.has_std_error ? " +- " + number(c.std_error) : "") + " (" +
         fixed(c.seconds, 2) + " s" + (row.check_note.empty() ? "" : "; " + row.check_note) + ")";
}

// A priced run's cell "<price>[ +- <standard error>] (<seconds> s[; <note>])";
// *note receives the note.
void read_run_cell(const std::string &text, PricedRun *c, std::string *note) {
  // Example: "10.45 +- 0.02 (3.10 s; note)" gives the price 10.45, the standard error 0.02, 3.10
  // seconds and the text "note". A cell without " (" is read as a price alone.
  const size_t open = text.find(" (");
  const std::string value = text.substr(0, open);
  const size_t pm = value.find(" +- ");
  c->priced = read_quantity(value.substr(0, pm), &c->price);
  if (pm != std::string::npos)
    c->has_std_error = read_number(trim(value.substr(pm + 4)), &c->std_error);
  if (open != std::string::npos) {
    std::string inner = text.substr(open + 2);
    if (!inner.empty() && inner.back() == ')') inner.pop_back();
    const size_t s = inner.find(" s");
    if (s != std::string::npos) read_number(inner.substr(0, s), &c->seconds);
    const size_t semi = inner.find("; ");
    if (note != nullptr && semi != std::string::npos) *note = inner.substr(semi + 2);
  }
  if (!c->priced) c->failure = "unreadable cell \"" + text + "\"";
}

void read_check_cell(const std::string &text, AccuracyRow *row) {
  // The inverse of check_cell(). After "failed: " just the failure text is stored, so the row
  // counts as checked but its check as not priced, and reason_problem() can report why.
  row->checked = !text.empty();
  if (!row->checked) return;
  PricedRun &c = row->check;
  const std::string failed = "failed: ";
  if (text.rfind(failed, 0) == 0) {
    c.failure = text.substr(failed.size());
    return;
  }
  read_run_cell(text, &c, &row->check_note);
}

// The raised-size run's cell: "<price> +- <standard error> (<seconds> s;
// <sizes>)", "failed: <why>" or "none: <why>" (no size to raise).
std::string raised_cell(const AccuracyRow &row) {
  // Three outcomes must survive writing and reading: not run yet (empty), nothing to raise ("none:
  // "), and run, whether it priced or not. The summary counts each of them separately.
  if (!row.raised_checked) return "";
  if (row.raised_none) return cell("none: " + row.raised_note);
  const PricedRun &c = row.raised;
  if (!c.priced) return cell("failed: " + c.failure);
  return cell(c.price.joined() + (c.has_std_error ? " +- " + number(c.std_error) : "") + " (" +
              fixed(c.seconds, 2) + " s" + (row.raised_note.empty() ? "" : "; " + row.raised_note) +
              ")");
}

void read_raised_cell(const std::string &text, AccuracyRow *row) {
  row->raised_checked = !text.empty();
  if (!row->raised_checked) return;
  const std::string failed = "failed: ", none = "none: ";
  if (text.rfind(none, 0) == 0) {
    row->raised_none = true;
    row->raised_note = text.substr(none.size());
    return;
  }
  if (text.rfind(failed, 0) == 0) {
    row->raised.failure = text.substr(failed.size());
    return;
  }
  read_run_cell(text, &row->raised, &row->raised_note);
}
constexpr const char *kReferencesHeader =
    "| model | option | reference | std. error | unit | exercise | state | source |";

}  // namespace

std::string format_accuracy_table(const AccuracyTable &table, const AccuracyReferences &refs,
                                  const std::map<RowKey, Reason> &reasons,
                                  const std::vector<Violation> &violations,
                                  const std::vector<RowKey> &stale, TableSummary *summary) {
  // Judges each row again from its numbers, so the text cannot disagree with the present
  // references and reasons. The rows go to a string of their own because the totals printed above
  // them are known only after the last one.
  TableSummary s;
  // Messages are collected by model, option and method for the rows' check column. Those with an
  // empty method are picked out again further down, for the references.
  std::map<RowKey, std::vector<std::string>> checks;
  for (const Violation &v : violations)
    checks[{v.model, v.option, v.method}].push_back(v.check + ": " + v.text);
  const std::set<RowKey> stale_rows(stale.begin(), stale.end());
  std::string rows;
  for (const AccuracyRow &row : table.rows) {
    const RowKey key{row.model, row.option, row.method};
    const GroupReference *ref = table.reference_of(row.model, row.option, row.method);
    const GroupReference none;
    const double floor = unit_floor(refs, row.model, row.option, row.method);
    const RowJudgement j = judge_row(row, ref != nullptr ? *ref : none, floor);
    const auto reason = reasons.find(key);
    const std::string problem =
        reason_problem(row, j, reason != reasons.end() ? &reason->second : nullptr);
    s.rows++;
    s.within += j.status == RowStatus::WITHIN;
    s.wide += j.status == RowStatus::WITHIN && j.wide;
    s.checked += row.checked;
    // A row that needs the raised run falls into exactly one of four counts: not run yet, nothing
    // to raise, did not price, or priced. raised_farther is counted on top of these.
    if (j.needs_raised) {
      if (!row.raised_checked)
        s.raised_missing++;
      else if (row.raised_none)
        s.raised_none++;
      else if (!row.raised.priced)
        s.raised_unpriced++;
      else
        s.raised++;
      s.raised_farther += j.raised_farther;
      if (j.raised_farther && reason != reasons.end() && reason->second.band.moves_away)
        s.raised_farther_stated++;
    }
    s.failed += j.status == RowStatus::FAILED;
    s.no_reference += j.status == RowStatus::NO_REFERENCE;
    if (problem.empty()) {
      // A row whose raised-size run moves away is no explained row: it fails
      // its convergence, as its reason states.
      s.explained += j.status == RowStatus::OUTSIDE && !j.raised_farther;
      s.failed_as_stated += j.status == RowStatus::FAILED;
    } else {
      s.outside_bands++;
    }
    // What goes into the check column is not all failure: a row whose raised run does not move
    // away shows the two deviations there for information.
    std::vector<std::string> row_checks;
    if (!problem.empty()) row_checks.push_back(problem);
    if (j.check_outside)
      row_checks.push_back("with 16 times the samples: deviation " + number(j.check_deviation) +
                           " beyond its tolerance " + number(j.check_tolerance));
    if (problem.empty() && j.raised_farther)
      row_checks.push_back("moves away from the reference at raised sizes, as its reason states "
                           "(deviation " + number(j.raised_deviation) + " at raised sizes, " +
                           number(j.raised_default_deviation) + " at the defaults, noise " +
                           number(j.raised_noise) + ")");
    if (j.needs_raised && !row.raised_checked)
      row_checks.push_back("no raised-size run: price it again");
    else if (j.needs_raised && !row.raised_none && !row.raised.priced)
      row_checks.push_back("the raised-size run did not price: " + row.raised.failure);
    else if (j.needs_raised && row.raised.priced && !j.raised_farther)
      row_checks.push_back("raised sizes: deviation " + number(j.raised_deviation) + " against " +
                           number(j.raised_default_deviation) + " at the defaults");
    const auto c = checks.find(key);
    if (c != checks.end()) row_checks.insert(row_checks.end(), c->second.begin(), c->second.end());
    if (stale_rows.count(key) != 0) {
      row_checks.push_back("stale: its sources changed since it was priced");
      s.stale++;
    }
    std::string deviation, tolerance;
    // A failed row, one without a reference and one of the wrong size have no deviation that means
    // anything, so both cells stay empty.
    if ((j.status == RowStatus::WITHIN || j.status == RowStatus::OUTSIDE) && !j.shape_mismatch) {
      if (j.component >= 0) deviation = "[" + std::to_string(j.component + 1) + "] ";
      deviation += number(j.deviation);
      // A percentage of a reference below its unit's floor says nothing.
      if (j.reference != 0 && std::fabs(j.reference) >= floor)
        deviation += " (" + fixed(100 * j.deviation / std::fabs(j.reference), 2) + "%)";
      tolerance = number(j.tolerance);
    }
    std::string status_text = row_status_name(j.status);
    if (j.status == RowStatus::FAILED) status_text += ": " + row.failure;
    std::string check_text;
    // The bold mark is opened before the first message and closed after the last, so the whole
    // cell is one bold text. A row with nothing to say keeps an empty cell.
    for (const std::string &t : row_checks) check_text += (check_text.empty() ? "**" : "; ") + t;
    if (!check_text.empty()) check_text += "**";
    const std::string reason_text =
        reason != reasons.end() ? reason->second.band.text + ": " + reason->second.text : "";
    rows += "| " + row.model + " | " + row.option + " | " + row.method + " | " +
            row.price.joined() + " | " +
            (ref != nullptr && ref->available ? ref->value.joined() : "") + " | " + deviation +
            " | " + (row.has_std_error ? number(row.std_error) : "") + " | " + tolerance + " | " +
            fixed(row.seconds, 2) + " | " + check_cell(row) + " | " + raised_cell(row) + " | " +
            cell(status_text) + " | " + cell(check_text) + " | " + cell(reason_text) + " | " +
            row.state + " |\n";
  }
  // Violations of a group's reference.
  std::string reference_checks;
  // A violation without a method concerns a group's reference, which has no row in the price
  // table, so it is listed above the tables.
  for (const Violation &v : violations)
    if (v.method.empty())
      reference_checks +=
          "- " + v.model + " " + v.option + ": **" + v.check + ": " + cell(v.text) + "**\n";
  s.violations = static_cast<int>(violations.size());

  // This text states in words the numbers used by accuracy_tolerance(), wide_tolerance() and
  // judge_row(), such as 1%, 0.5%, 2% and 3 standard errors. When one of them changes, the text
  // must follow.
  std::string text =
      "# Accuracy of every method at its defaults\n\n"
      "Written by `quorvel-accuracy` (see the README): every registered method on every option "
      "it accepts, priced by `quorvel-cli` at the defaults of the model, the option and the "
      "method, against the reference of its model and option. The references and the unit of "
      "each group are chosen in `docs/accuracy-references.txt` (the source column below); the "
      "reasons of rows outside their tolerance, each with the band its deviation must lie in, "
      "are in `docs/accuracy-reasons.txt`.\n\n"
      "Tolerance: 1% of the reference, at least the floor of the group's unit (0.01 on a spot of "
      "100, 1e-6 of notional, 0.5 bp of a spread...), for methods that report no standard "
      "error; 3 reported standard errors plus 0.5% of the reference, at least half the floor, "
      "for those that do; a reference with a standard error of its own widens either by 3 of "
      "its standard errors, and half a unit in the last printed decimal of the price and of a "
      "printed reference is added (at most a thousandth of a value printed with six decimals, "
      "which `quorvel-cli` prints so only where they show it that closely). The deviation is price "
      "minus reference (and its percentage "
      "of the reference); a vector result is compared component by component and the row shows "
      "the worst one ([k]). The check column names what fails: a band, a property of the whole "
      "table, a stale price. The state is the hash of the sources the price was computed "
      "from (the pricing's files, the framework and the data files they read). A row whose "
      "standard error exceeds 1% of its reference is priced again with 16 times its samples "
      "(the 16x column) and must lie within that run's tolerance too, so that no bias hides "
      "behind its noise. A row outside its tolerance is priced again with every size parameter "
      "of its method raised together (the raised sizes column: steps, nodes, points and dates "
      "4 times, paths 16 times, each halved while the run would pass half the time limit or "
      "where the method refuses it, a power of two kept one and an odd size odd) and fails, "
      "whatever its band, where that run lies farther from the reference than the default run "
      "by more than 3 times their noise (the two standard errors combined, or for a method "
      "without one the unit's floor), with the printed rounding: a band is a measured "
      "convergence, not a width that holds a number. A row within a tolerance too wide to judge it "
      "(a standard error above "
      "1% of the reference or, without one, a tolerance above 2% of it) keeps its place only "
      "with a reason: a band that holds, or the stated cause of the width (wide).\n\n";
  text += "Pairs: " + std::to_string(s.rows) + "; within tolerance: " + std::to_string(s.within) +
          "; outside, within their bands: " + std::to_string(s.explained) +
          "; moving away from the reference at raised sizes, as their reasons state: " +
          std::to_string(s.raised_farther_stated) + "; failed: " + std::to_string(s.failed) +
          " (as their reasons state: " + std::to_string(s.failed_as_stated) + ")" +
          "; without a reference: " + std::to_string(s.no_reference) +
          "; outside their bands: " + std::to_string(s.outside_bands) +
          "; property violations: " + std::to_string(s.violations) +
          "; stale: " + std::to_string(s.stale) + ".\n\n" +
          "Within a tolerance too wide to judge them (a standard error above 1% of the "
          "reference or, without one, a tolerance above 2% of it; each needs a band or a stated "
          "cause): " +
          std::to_string(s.wide) +
          "; priced again with 16 times their samples: " + std::to_string(s.checked) + ".\n\n" +
          "Outside their tolerance and priced again at raised sizes: " + std::to_string(s.raised) +
          " (farther from the reference than at the defaults: " + std::to_string(s.raised_farther) +
          ", of which their reasons state it, failing their convergence: " +
          std::to_string(s.raised_farther_stated) + "); the raised run did not price: " + std::to_string(s.raised_unpriced) +
          "; without a size to raise: " + std::to_string(s.raised_none) +
          "; without a raised-size run: " + std::to_string(s.raised_missing) + ".\n\n";
  if (!reference_checks.empty())
    text += "References that break a property:\n\n" + reference_checks + "\n";
  text += std::string(kRowsHeading) + "\n\n" + kRowsHeader + "\n";
  text += "|---|---|---|--:|--:|--:|--:|--:|--:|--:|--:|---|---|---|---|\n";
  text += rows;
  text += std::string("\n") + kReferencesHeading + "\n\n" + kReferencesHeader + "\n";
  text += "|---|---|--:|--:|---|--:|---|---|\n";
  for (const GroupReference &r : table.references) {
    std::string errs;
    for (size_t i = 0; i < r.std_error.size(); i++) {
      if (i > 0) errs += ' ';
      errs += number(r.std_error[i]);
    }
    text += "| " + r.model + " | " + r.option +
            (r.for_method.empty() ? "" : " for " + r.for_method) + " | " +
            (r.available ? r.value.joined() : "") + " | " + (r.available ? errs : "") + " | " +
            r.unit + " | " + (std::isfinite(r.exercise) ? number(r.exercise) : "") + " | " +
            r.state + " | " + cell(r.source) + " |\n";
  }
  if (summary != nullptr) *summary = s;
  return text;
}

// Reads back what format_accuracy_table() writes. The reference, deviation, tolerance and check
// cells of a row are passed over, because they are worked out again from the prices and the
// references. Bad rows are reported and left out.
AccuracyTable parse_accuracy_table(const std::string &text, std::vector<std::string> *errors) {
  AccuracyTable table;
  std::istringstream in(text);
  // Rows of both tables begin with a bar, so the heading seen last decides how a row is read. A
  // row before the first heading is reported as having the wrong width.
  enum { NONE, ROWS, REFERENCES } part = NONE;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n++;
    if (line == kRowsHeading)
      part = ROWS;
    else if (line == kReferencesHeading)
      part = REFERENCES;
    // A header row (of this table's columns, or of an earlier table's).
    if (line.rfind("| model | option |", 0) == 0) continue;
    if (line.size() < 2 || line[0] != '|' || line == kRowsHeader || line == kReferencesHeader ||
        line.rfind("|---", 0) == 0)
      continue;
    std::vector<std::string> f = fields(line);
    // The leading and the closing bar leave an empty field at each end.
    if (f.size() < 2 || !f.front().empty() || !f.back().empty()) {
      errors->push_back(err_prefix(n) + "not a table row");
      continue;
    }
    f.erase(f.begin());
    f.pop_back();
    // A table written before the raised sizes column has 14 fields.
    if (part == ROWS && f.size() == 14) f.insert(f.begin() + 10, std::string());
    if (part == ROWS && f.size() == 15) {
      AccuracyRow row;
      row.model = f[0];
      row.option = f[1];
      row.method = f[2];
      // An empty price cell holds no number, so read_quantity() answers false and the row counts
      // as not priced. A missing standard error is recognised the same way.
      row.priced = read_quantity(f[3], &row.price);
      row.has_std_error = read_number(f[6], &row.std_error);
      read_number(f[8], &row.seconds);
      // For a row without a price the status cell is the only place that holds the cause. The
      // prefix "failed: " is taken off, because writing the table puts it back.
      if (!row.priced) {
        const std::string prefix = "failed: ";
        row.failure = f[11].rfind(prefix, 0) == 0 ? f[11].substr(prefix.size()) : f[11];
      }
      read_check_cell(f[9], &row);
      read_raised_cell(f[10], &row);
      row.reason = f[13];
      row.state = f[14];
      table.rows.push_back(row);
    } else if (part == REFERENCES && f.size() == 8) {
      GroupReference r;
      r.model = f[0];
      const size_t for_at = f[1].find(" for ");
      r.option = trim(f[1].substr(0, for_at));
      if (for_at != std::string::npos) r.for_method = trim(f[1].substr(for_at + 5));
      r.available = read_quantity(f[2], &r.value);
      Quantity errs;
      // An empty cell leaves std_error empty: the reference has no error of its own.
      if (read_quantity(f[3], &errs)) r.std_error = errs.value;
      r.unit = f[4];
      double e = 0;
      if (read_number(f[5], &e)) r.exercise = e;
      r.state = f[6];
      r.source = f[7];
      // The source text is all the table has to tell a stored value from a computed one; the
      // prefix comes from ReferenceChoice::source().
      r.stored = r.source.rfind("stored value:", 0) == 0;
      table.references.push_back(r);
    } else {
      errors->push_back(err_prefix(n) + "a row of the wrong width");
    }
  }
  return table;
}

// ------------------------------------------------------- reading a run

namespace {

// "<label>: <number>" (scalar) or "#<label>: <numbers>" (vector).
bool result_line_of(const std::string &line, const std::string &label, Quantity *q) {
  std::string rest;
  if (line.rfind(label + ": ", 0) == 0)
    rest = line.substr(label.size() + 2);
  else if (line.rfind("#" + label + ": ", 0) == 0)
    rest = line.substr(label.size() + 3);
  else
    return false;
  if (!read_quantity(rest, q)) return false;
  // A line without '#' must hold exactly one number, while a line with it may hold several.
  // "Price: 1 2" is thus no result, but "#Price: 1 2" is.
  return line[0] == '#' || q->value.size() == 1;
}

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Six significant digits, as the table prints a standard error.
double six_digits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return std::strtod(text, nullptr);
}

}  // namespace

// The order is that of the method's own list, and result_block() depends on it. Results that are
// read-only or have no name are left out.
std::vector<std::string> result_labels(const PricingMethod *method) {
  std::vector<std::string> labels;
  for (int i = 0; i < QUORVEL_METHOD_NPAR && method->Res[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (method->Res[i].Vreadonly == 0 && method->Res[i].Vname != nullptr)
      labels.push_back(method->Res[i].Vname);
  return labels;
}

// Chooses which result is the price: one called "Price" if there is one, otherwise what the
// declarations say for the method. An empty answer means that the row cannot be priced, and *why
// then holds the failure text.
std::string price_label(const std::string &method, const std::vector<std::string> &results,
                        std::string *why) {
  auto among = [&](const std::string &label) {
    return std::find(results.begin(), results.end(), label) != results.end();
  };
  if (among("Price")) return "Price";
  // The declarations the framework's price check reads as well.
  for (size_t i = 0; i < quorvel_declared_labels_size; i++) {
    const QuorvelDeclaredLabel &d = quorvel_declared_labels[i];
    // The first declaration whose pattern fits settles the matter, even when it says that the
    // method reports no price or names a result the method lacks. Later ones are not tried.
    if (!glob(d.method, method)) continue;
    if (d.label == nullptr) {
      *why = std::string("reports ") + d.instead;
      return "";
    }
    if (among(d.label)) return d.label;
    *why = std::string("its declared price \"") + d.label + "\" is not among its results";
    return "";
  }
  std::string list;
  for (const std::string &r : results) list += (list.empty() ? "" : ", ") + r;
  *why = "no \"Price\" among its results (" + list + ") and no price label declared for it";
  return "";
}

// Picks the results out of the program's output by reading upwards from the end, so what a method
// prints while it computes does not get in the way. Empty when nothing fits.
std::vector<ResultLine> result_block(const std::string &output,
                                     const std::vector<std::string> &labels) {
  const std::vector<std::string> lines = split_lines(output);
  size_t at = lines.size();
  int runs = 0;
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i] == "Computing...") {
      runs++;
      at = i;
    }
  std::vector<ResultLine> block;
  // With no "Computing..." line nothing was run, and with several it is unclear whose results come
  // last, so both give an empty block.
  if (runs != 1) return block;
  size_t end = lines.size();
  while (end > at + 1 && trim(lines[end - 1]).empty()) end--;
  // Backwards from the last line: each line a result whose label comes
  // before the next line's in the method's list.
  size_t next_index = labels.size();
  for (size_t i = end; i > at + 1; i--) {
    const std::string &line = lines[i - 1];
    bool found = false;
    // Only labels before the one found last are tried. With "Price" and "Delta" in the list,
    // reading "Delta" at the bottom leaves just "Price" for the line above, so no label is taken
    // twice.
    for (size_t k = next_index; k > 0 && !found; k--) {
      Quantity q;
      if (result_line_of(line, labels[k - 1], &q)) {
        block.push_back({labels[k - 1], q});
        next_index = k - 1;
        found = true;
      }
    }
    // The first line that is no result ends the block, even if results were to follow further up.
    if (!found) break;
  }
  std::reverse(block.begin(), block.end());
  return block;
}

// Fills the price and the standard error of the row from the output of one run. Both are cleared
// first, so nothing of an earlier pricing remains. Where no price is found, failure says at which
// step the reading stopped.
void read_pricing(const std::string &method, const std::vector<std::string> &labels,
                  const std::string &output, AccuracyRow *row) {
  row->priced = false;
  row->has_std_error = false;
  row->price = Quantity{};
  std::string why;
  const std::string label = price_label(method, labels, &why);
  if (label.empty()) {
    row->failure = why;
    return;
  }
  const std::vector<ResultLine> block = result_block(output, labels);
  if (block.empty()) {
    row->failure = "no result block after the computation";
    return;
  }
  auto find = [&](const std::string &name) -> const ResultLine * {
    for (const ResultLine &r : block)
      if (r.label == name) return &r;
    return nullptr;
  };
  const ResultLine *price = find(label);
  if (price == nullptr) {
    row->failure = "no \"" + label + "\" in the result block";
    return;
  }
  row->price = price->value;
  row->priced = true;
  // A standard error is looked for only beside a single number, in line with judge_row(), which
  // does not use one for vectors.
  if (price->value.is_vector()) return;
  for (size_t i = 0; i < quorvel_error_results_size; i++) {
    const QuorvelErrorResult &e = quorvel_error_results[i];
    // An entry without a method applies to all of them. The number reported may be a multiple of
    // the standard error, so it is divided by e.multiple. The first entry found in the block ends
    // the search.
    if (e.method != nullptr && method != e.method) continue;
    const ResultLine *r = find(e.name);
    if (r != nullptr && !r->value.is_vector()) {
      row->has_std_error = true;
      row->std_error = six_digits(r->value.value[0] / e.multiple);
      return;
    }
  }
  // A confidence interval around the price: its half-width over the normal
  // quantile of its level ("Confidence Value" where the method has one,
  // 95% otherwise).
  const ResultLine *inf = find("Inf " + label), *sup = find("Sup " + label);
  if (inf != nullptr && sup != nullptr && !inf->value.is_vector() && !sup->value.is_vector()) {
    double level = 0.95;
    // The level comes from the echo of the parameters, which is not part of the result block, so
    // the whole output is searched. A level that is not between 0 and 1 is ignored and 95% stays.
    for (const std::string &line : split_lines(output)) {
      const std::string echo = "#Confidence Value: ";
      double v = 0;
      if (line.rfind(echo, 0) == 0 && read_number(trim(line.substr(echo.size())), &v) && v > 0 &&
          v < 1)
        level = v;
    }
    // At a level of 0.95 the argument is 0.975 and z about 1.96. Bounds of 10.30 and 10.50 then
    // give 0.20 / 3.92, about 0.051.
    const double z = kova_inv_cdfnor(1 - (1 - level) / 2);
    row->has_std_error = true;
    row->std_error = six_digits((sup->value.value[0] - inf->value.value[0]) / (2 * z));
  }
}

// ------------------------------------------------------------ staleness

namespace {

namespace fs = std::filesystem;

// Reads the bytes as they are. A file that cannot be opened gives the same empty text as an empty
// file.
std::string read_text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// FNV-1a, 64 bits.
std::uint64_t fnv(const std::string &data, std::uint64_t h = 14695981039346656037ull) {
  // h lets a caller go on from an earlier result, as hash() does from file to file. The states
  // kept in the table and in the references file depend on these constants: with another one, they
  // would all look stale.
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Padded with zeros to 16 digits, the width hex_state() demands.
std::string hex(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

bool source_file(const fs::path &p) {
  const std::string e = p.extension().string();
  return e == ".cpp" || e == ".h" || e == ".hpp" || e == ".inc";
}

bool under(const std::string &file, const char *prefix) { return file.rfind(prefix, 0) == 0; }

// Runs a program (found on PATH) with its arguments and no shell; its
// standard output in *out. Returns its exit status, or -1 when it could
// not be run.
int capture(const std::vector<std::string> &args, std::string *out) {
  // The arguments go to the program as they are, so a path with blanks or quotes needs no
  // escaping.
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    // The child gets empty input and its error messages are dropped, so just its standard output
    // reaches the caller.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 2);
    }
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp() fails. _exit() ends the child without running the parent's exit
    // handlers or writing out its copied buffers a second time. The caller sees 127 as the exit
    // status, which it treats like any other status but 0.
    _exit(127);
  }
  // The parent must give up its own copy of the write end: as long as one is open, read() below
  // never reports the end of the output.
  close(fds[1]);
  out->clear();
  char buf[65536];
  for (;;) {
    // The output is read to its end before waitpid(). In the other order, a child that fills the
    // pipe would wait for a reader while the parent waits for the child. A read broken off by a
    // signal is tried again.
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out->append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The objects whose sources are the pricing's: the pricing library's, the
// numerical library's, and the program's library (its pricing step).
bool graph_object(const std::string &object) {
  for (const char *target :
       {"CMakeFiles/quorvel.dir/", "CMakeFiles/kova.dir/", "CMakeFiles/quorvel_frontend.dir/"})
    if (object.find(target) != std::string::npos) return true;
  return false;
}

// A path of the dependency records (relative to the build tree or
// absolute) as a path relative to the source tree; "" outside it or inside
// the build tree (generated files).
std::string source_relative(const fs::path &build, const fs::path &root, const std::string &p) {
  // Links and ".." are resolved first, so a file reached under two spellings gets one name. A
  // relative path is taken from the build tree, where the dependency records were made.
  std::error_code ec;
  const fs::path full =
      fs::weakly_canonical(fs::path(p).is_absolute() ? fs::path(p) : build / p, ec);
  if (ec) return "";
  const fs::path rel = full.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") return "";
  // The build tree may lie inside the source tree, so being below root is not enough. Generated
  // files there are left out as well.
  const fs::path in_build = full.lexically_relative(build);
  if (!in_build.empty() && *in_build.begin() != "..") return "";
  return rel.generic_string();
}

// True when the mangled symbol names a template's instance (its demangled
// name holds a template argument list).
bool template_instance(const std::string &symbol) {
  int status = 0;
  // __cxa_demangle() allocates the name, which is why it is released with free(). For text that is
  // no mangled name the status is not 0 and the answer is false.
  char *name = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
  const bool instance = status == 0 && name != nullptr && std::strchr(name, '<') != nullptr;
  std::free(name);
  return instance;
}

// A weakly defined symbol that more objects define is a header's inline
// function, which every user compiles: a use of it joins no object.
constexpr size_t kMostWeakDefiners = 4;

// The program's pricing step: every row's price passes through it.
constexpr const char *kPricingStep = "frontend/action.cpp";

// The catalogue's records in the sources under mod/ and opt/: where each
// record is defined (a line "PricingMethod <symbol>", "Model <symbol>",
// "Option <symbol>" or "DynamicTest <symbol>": "<type> <symbol>" -> file)
// and the symbols of every record, pricing and table of records.
void scan_records(const std::string &root, std::map<std::string, std::string> *definitions,
                  std::set<std::string> *catalogue) {
  // This works on the text of the sources: a record is seen only when its type begins the line, so
  // one that is indented or declared static is passed over. Either output may be null;
  // read_build_graph() wants just the symbols and SourceIndex just the places.
  std::error_code ec;
  for (const char *dir : {"mod", "opt"}) {
    for (fs::recursive_directory_iterator it(fs::path(root) / dir, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".cpp") continue;
      const std::string rel = fs::relative(it->path(), root).string();
      std::istringstream in(read_text(it->path().string()));
      for (std::string line; std::getline(in, line);) {
        // A record may be defined "constinit" (built by a constexpr helper).
        if (line.rfind("constinit ", 0) == 0) line.erase(0, std::strlen("constinit "));
        for (const char *type : {"PricingMethod ", "Model ", "Option ", "DynamicTest ", "Pricing ",
                                 "Family ", "QuorvelAsset "}) {
          if (line.rfind(type, 0) != 0) continue;
          size_t b = std::strlen(type);
          // A '*' after the type marks a table of pointers to records. Its symbol goes into the
          // catalogue, but it is not the definition of a record.
          const bool table = b < line.size() && line[b] == '*';
          while (b < line.size() && (line[b] == '*' || line[b] == ' ')) b++;
          size_t e = b;
          while (e < line.size() &&
                 (std::isalnum(static_cast<unsigned char>(line[e])) || line[e] == '_'))
            e++;
          if (e == b) continue;
          const std::string symbol = line.substr(b, e - b);
          if (catalogue != nullptr) catalogue->insert(symbol);
          // type ends in a blank, so the key reads "Model <symbol>", which is the text file_of()
          // builds for its lookup.
          if (definitions != nullptr && !table) (*definitions)[std::string(type) + symbol] = rel;
        }
      }
    }
  }
}

}  // namespace

// Two levels up from the running program: /tree/bin/program gives /tree. It reads /proc/self/exe
// and so works where Linux provides that link; otherwise the result is empty.
std::string build_tree_of_this_program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return self.parent_path().parent_path().string();
}

// Gathers, for each object of the build, its source, the files it was compiled from and the
// symbols it defines and uses. The files come from Ninja's records and the symbols from nm. On
// failure g.error is set, and reached_files() refuses to work with the graph.
BuildGraph read_build_graph(const std::string &build_dir, const std::string &root_dir) {
  BuildGraph g;
  std::error_code ec;
  const fs::path build = fs::weakly_canonical(build_dir, ec);
  const fs::path root = fs::weakly_canonical(root_dir, ec);
  scan_records(root.string(), nullptr, &g.catalogue);
  std::string deps;
  if (capture({"ninja", "-C", build.string(), "-t", "deps"}, &deps) != 0 || deps.empty()) {
    g.error = "cannot read the dependency records of the build tree " + build.string() +
              " (\"ninja -t deps\"): the sources of a price are found from a Ninja build";
    return g;
  }
  // "<object>: #deps N, deps mtime M (VALID)" then one indented line per
  // file, the source first.
  std::istringstream in(deps);
  BuildUnit *unit = nullptr;
  bool first_file = false;  // the next file line names the unit's source
  std::set<std::string> files;
  // Completes the current unit; the set has sorted its files and removed doubles. It must run
  // before the next unit is added, because push_back() may move the units and leave the pointer
  // aimed at the old place.
  auto finish = [&] {
    if (unit != nullptr) unit->files.assign(files.begin(), files.end());
    files.clear();
    unit = nullptr;
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // A line that is not indented begins a new object. When the object is not one of the
    // pricing's, unit stays null and the file lines after it are skipped.
    if (line[0] != ' ') {
      finish();
      const size_t colon = line.find(": #deps");
      if (colon == std::string::npos) continue;
      const std::string object = line.substr(0, colon);
      if (!graph_object(object)) continue;
      g.units.push_back({object, "", {}, {}, {}});
      unit = &g.units.back();
      first_file = true;
      continue;
    }
    if (unit == nullptr) continue;
    const std::string rel = source_relative(build, root, trim(line));
    if (first_file) {
      first_file = false;
      // The unit stays in the list with an empty source and is removed below, once no pointer into
      // the list is in use.
      if (rel.empty()) {  // a generated source: not part of the tree
        unit = nullptr;
        continue;
      }
      unit->source = rel;
    }
    if (!rel.empty()) files.insert(rel);
  }
  finish();
  // The units whose source lies in the tree; their symbols, a batch of
  // objects to one "nm" run.
  std::vector<BuildUnit> kept;
  for (BuildUnit &u : g.units)
    if (!u.source.empty()) kept.push_back(std::move(u));
  g.units = std::move(kept);
  std::map<std::string, size_t> at;
  // Filled after the filtering, since that changes the positions. The keys are the very paths
  // handed to nm, which repeats them at the start of its lines.
  for (size_t i = 0; i < g.units.size(); i++) at[(build / g.units[i].object).string()] = i;
  // Batches keep each command line at a bounded length while starting far fewer processes than one
  // nm per object would.
  const size_t batch = 200;
  for (size_t first = 0; first < g.units.size(); first += batch) {
    std::vector<std::string> args = {"nm", "-A", "-P", "-g"};
    for (size_t i = first; i < std::min(g.units.size(), first + batch); i++)
      args.push_back((build / g.units[i].object).string());
    std::string table;
    if (capture(args, &table) != 0) {
      g.error = "cannot read the symbol tables of the objects of " + build.string() +
                " (\"nm\"): build the tree first";
      return g;
    }
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
      // "<object>: <symbol> <type> [<value> <size>]"
      const size_t colon = line.find(": ");
      if (colon == std::string::npos) continue;
      const auto u = at.find(line.substr(0, colon));
      if (u == at.end()) continue;
      std::istringstream fields(line.substr(colon + 2));
      std::string symbol, type;
      if (!(fields >> symbol >> type) || type.size() != 1) continue;
      // 'U' is a symbol the object uses but does not define. The capital letters below are global
      // definitions, and 'W' and 'V' are weak ones, kept apart because several objects may define
      // the same symbol.
      if (type == "U")
        g.units[u->second].uses.push_back(symbol);
      else if (std::strchr("TDRBGSC", type[0]) != nullptr)
        g.units[u->second].defines.push_back(symbol);
      else if (type == "W" || type == "V")
        g.units[u->second].weak.push_back(symbol);
    }
  }
  return g;
}

SourceIndex::SourceIndex(std::string root, BuildGraph graph)
    : root_(std::move(root)), graph_(std::move(graph)) {
  index();
}

// Builds the lookup tables that the other methods read: from a record to its file, from a source
// to its unit and from a symbol to the units that define it. The graph is not changed afterwards,
// so positions in graph_.units stay valid.
void SourceIndex::index() {
  std::error_code ec;
  scan_records(root_, &definitions_, nullptr);
  for (size_t i = 0; i < graph_.units.size(); i++) {
    // emplace() keeps the first entry. When a source is compiled into two objects, or a symbol is
    // defined in two, the unit listed first is the one followed.
    unit_of_source_.emplace(graph_.units[i].source, i);
    for (const std::string &s : graph_.units[i].defines) definer_.emplace(s, i);
    for (const std::string &s : graph_.units[i].weak) weak_definers_[s].push_back(i);
  }
  // Every data file; the notes of the data folder are no input.
  for (fs::recursive_directory_iterator it(fs::path(root_) / "data", ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file() && it->path().filename() != "README.md")
      data_entries_.push_back(fs::relative(it->path(), root_).string());
  std::sort(data_entries_.begin(), data_entries_.end());
}

// Returns the files of the tree that a file includes with quotes; an include in angle brackets has
// no quote and is skipped. The answer is kept, so each file is read for this once.
const std::vector<std::string> &SourceIndex::includes_of(const std::string &file) {
  const auto known = includes_.find(file);
  if (known != includes_.end()) return known->second;
  std::vector<std::string> out;
  std::istringstream in(read_text(root_ + "/" + file));
  const fs::path dir = fs::path(file).parent_path();
  for (std::string line; std::getline(in, line);) {
    const std::string t = trim(line);
    if (t.rfind("#include", 0) != 0) continue;
    const size_t a = t.find('"'), b = a == std::string::npos ? a : t.find('"', a + 1);
    if (b == std::string::npos) continue;
    const std::string name = t.substr(a + 1, b - a - 1);
    std::error_code ec;
    // The places are tried in this order and the first that holds the file wins: the root of the
    // tree, the folder of the including file, then the two folders of libkova. A name found in
    // none of them is left out.
    for (const fs::path &candidate :
         {fs::path(name), dir / name, fs::path("libkova/include") / name,
          fs::path("libkova/src") / name}) {
      const fs::path norm = candidate.lexically_normal();
      if (fs::is_regular_file(fs::path(root_) / norm, ec)) {
        out.push_back(norm.string());
        break;
      }
    }
  }
  return includes_[file] = out;
}

// The source files below a folder, subfolders included. They are sorted because a directory is
// listed in no fixed order. A folder that does not exist gives an empty list.
const std::vector<std::string> &SourceIndex::folder(const std::string &dir) {
  const auto known = folder_files_.find(dir);
  if (known != folder_files_.end()) return known->second;
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(fs::path(root_) / dir, ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file() && source_file(it->path()))
      out.push_back(fs::relative(it->path(), root_).string());
  std::sort(out.begin(), out.end());
  return folder_files_[dir] = out;
}

// Goes from the address of a record to its symbol name through dladdr(), and from there to the
// file where scan_records() saw the definition. "" with *why set when either step fails.
std::string SourceIndex::file_of(const void *record, const char *type, std::string *why) {
  const auto known = record_files_.find(record);
  if (known != record_files_.end()) {
    if (known->second.empty()) *why = std::string("no definition found of the ") + type + " record";
    return known->second;
  }
  // The entry is made, empty, before the lookup. A failure is thereby remembered, and a second
  // call answers from the map with the general message at the top.
  std::string &file = record_files_[record];
  Dl_info info{};
  // dladdr() names the nearest symbol at or below the address. Unless the addresses are equal, the
  // name would be that of a neighbour.
  if (dladdr(record, &info) == 0 || info.dli_sname == nullptr || info.dli_saddr != record) {
    *why = std::string("no symbol names the ") + type + " record";
    return "";
  }
  const auto d = definitions_.find(std::string(type) + " " + info.dli_sname);
  if (d == definitions_.end()) {
    *why = std::string("no definition of ") + type + " " + info.dli_sname + " under mod/ or opt/";
    return "";
  }
  return file = d->second;
}

// Walks from the given sources to everything they link to: each unit adds the files it was
// compiled from, and each symbol it uses leads to the unit that defines it. False with *why set
// when the graph could not be read or a source has no object.
bool SourceIndex::reached_files(const std::vector<std::string> &sources,
                                std::vector<std::string> *files, std::string *why) {
  if (!graph_.error.empty()) {
    *why = graph_.error;
    return false;
  }
  std::vector<size_t> queue;
  std::vector<bool> seen(graph_.units.size(), false);
  for (const std::string &s : sources) {
    const auto u = unit_of_source_.find(s);
    if (u == unit_of_source_.end()) {
      *why = "the build has no object of " + s;
      return false;
    }
    if (!seen[u->second]) {
      // A unit is marked when it enters the queue and not when it leaves it, so it enters once,
      // even when sources use each other in a circle.
      seen[u->second] = true;
      queue.push_back(u->second);
    }
  }
  std::set<std::string> out;
  while (!queue.empty()) {
    // u refers to the unit in the graph and not to the queue, so it stays valid while the queue
    // shrinks and grows below.
    const BuildUnit &u = graph_.units[queue.back()];
    queue.pop_back();
    out.insert(u.files.begin(), u.files.end());
    for (const std::string &symbol : u.uses) {
      // A record, or a table of records, leads on to further records. Following these symbols
      // would join one price to the sources of others, and an edit to one method would make
      // unrelated rows stale.
      if (graph_.catalogue.count(symbol) != 0) continue;
      const auto d = definer_.find(symbol);
      if (d != definer_.end()) {
        if (seen[d->second]) continue;
        seen[d->second] = true;
        queue.push_back(d->second);
        continue;
      }
      // A template instantiated in one source (the user declares the
      // instantiation, the source defines it weakly): that source is
      // reached. An inline function that is not a template's is left out:
      // whether a user calls it or compiles it inline depends on the
      // optimisation, so the sources reached would differ between builds.
      const auto w = weak_definers_.find(symbol);
      if (w == weak_definers_.end() || w->second.size() > kMostWeakDefiners ||
          !template_instance(symbol))
        continue;
      // All the definers are taken, up to the limit, because the object file does not tell which
      // of the weak definitions the linker kept.
      for (size_t k : w->second)
        if (!seen[k]) {
          seen[k] = true;
          queue.push_back(k);
        }
    }
  }
  files->assign(out.begin(), out.end());
  return true;
}

// The files one price depends on: what is reached from the definitions of its method, model and
// option. An empty list means failure, with the cause in *why.
std::vector<std::string> SourceIndex::pricing_files(const Model *model, const Option *option,
                                                    const PricingMethod *method, std::string *why) {
  const std::string method_file = file_of(method, "PricingMethod", why);
  if (method_file.empty()) return {};
  const std::string model_file = file_of(model, "Model", why);
  if (model_file.empty()) return {};
  const std::string option_file = file_of(option, "Option", why);
  if (option_file.empty()) return {};
  std::vector<std::string> roots = {method_file, model_file, option_file};
  // Added only when the build has an object of it, since reached_files() fails on a source it does
  // not know.
  if (unit_of_source_.count(kPricingStep) != 0) roots.push_back(kPricingStep);
  std::vector<std::string> files;
  if (!reached_files(roots, &files, why)) return {};
  return files;
}

// The name of each file goes in beside the hash of its contents, so renaming a file changes the
// result as editing it does. The zero bytes keep a name and what follows from running together.
// The order of the files counts; the callers pass sorted lists.
std::string SourceIndex::hash(const std::vector<std::string> &files) {
  std::uint64_t h = fnv("");
  for (const std::string &f : files) {
    auto c = content_hash_.find(f);
    if (c == content_hash_.end())
      c = content_hash_.emplace(f, hex(fnv(read_text(root_ + "/" + f)))).first;
    h = fnv(f + '\0' + c->second + '\0', h);
  }
  return hex(h);
}

// The data files a source may read, found by comparing the words of its text with the names under
// data/. Comments are searched as well, so a file that is merely mentioned counts too: an edit to
// it then asks for a new price that may not be needed.
const std::vector<std::string> &SourceIndex::data_named(const std::string &source) {
  const auto known = data_named_.find(source);
  if (known != data_named_.end()) return known->second;
  const std::string text = read_text(root_ + "/" + source);
  std::set<std::string> out;
  auto add_entry = [&](const std::string &name) {
    // A file directly in data/, or a folder of it standing for its files.
    const std::string file = "data/" + name, dir = file + "/";
    // The word "vol.dat" finds data/vol.dat, and the word "curves" finds all files below
    // data/curves/.
    for (const std::string &d : data_entries_)
      if (d == file || under(d, dir.c_str())) out.insert(d);
  };
  auto word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  };
  for (size_t i = 0; i < text.size();) {
    if (!word(text[i])) {
      i++;
      continue;
    }
    size_t e = i;
    while (e < text.size() && word(text[e])) e++;
    const std::string token = text.substr(i, e - i);
    if (token.find_first_not_of('.') != std::string::npos) add_entry(token);
    i = e;
  }
  // A name built at run time from a number ("%d.txt"): every data file
  // directly in data/ with its extension.
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    // Digits and 'l' after the '%' are stepped over, so "%d.txt" and "%02ld.txt" are both
    // recognised. A d, i or u and then a dot must follow; "%s.txt" is passed over.
    size_t e = at + 1;
    while (e < text.size() && (std::isdigit(static_cast<unsigned char>(text[e])) || text[e] == 'l'))
      e++;
    if (e >= text.size() || std::strchr("diu", text[e]) == nullptr || e + 1 >= text.size() ||
        text[e + 1] != '.')
      continue;
    size_t x = e + 2;
    while (x < text.size() && std::isalpha(static_cast<unsigned char>(text[x]))) x++;
    // The extension with its dot, ".txt" for "%d.txt". A dot with no letter after it, as at the
    // end of a sentence, has length 1 and is skipped.
    const std::string extension = text.substr(e + 1, x - e - 1);
    if (extension.size() < 2) continue;
    // "data/" has five characters, so a '/' found from there on means that the file lies in a
    // subfolder, and such files are left out.
    for (const std::string &d : data_entries_)
      if (d.find('/', 5) == std::string::npos && d.size() > extension.size() &&
          d.compare(d.size() - extension.size(), extension.size(), extension) == 0)
        out.insert(d);
  }
  return data_named_[source] = std::vector<std::string>(out.begin(), out.end());
}

std::vector<std::string> SourceIndex::data_files(const std::vector<std::string> &sources) {
  std::set<std::string> out;
  for (const std::string &s : sources) {
    const std::vector<std::string> &d = data_named(s);
    out.insert(d.begin(), d.end());
  }
  return std::vector<std::string>(out.begin(), out.end());
}

// Finds the paths of the tree that a note mentions in running text. A folder gives all its source
// files, and a file brings the files it includes. Words that are no existing path are passed over.
std::vector<std::string> SourceIndex::named_files(const std::string &text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::error_code ec;
  for (std::string token; in >> token;) {
    // Strip the punctuation a sentence puts around a path.
    while (!token.empty() && std::strchr("(\"'`", token.front()) != nullptr) token.erase(0, 1);
    while (!token.empty() && std::strchr(".,;:)\"'`", token.back()) != nullptr) token.pop_back();
    // A path needs a '/' and must not be absolute or contain "..". The test for '/' comes first: a
    // word that was all punctuation is empty by now, and front() must not be called on it.
    if (token.find('/') == std::string::npos || token.find("..") != std::string::npos ||
        token.front() == '/')
      continue;
    const fs::path p = fs::path(root_) / token;
    if (fs::is_directory(p, ec)) {
      const std::vector<std::string> &files = folder(fs::path(token).lexically_normal().string());
      out.insert(files.begin(), files.end());
    } else if (fs::is_regular_file(p, ec)) {
      // The file and the local files it includes.
      std::vector<std::string> queue = {fs::path(token).lexically_normal().string()};
      while (!queue.empty()) {
        const std::string f = queue.back();
        queue.pop_back();
        // insert() tells whether the file is new. Skipping known ones also ends the walk when two
        // files include each other.
        if (!out.insert(f).second) continue;
        // Files included from common/ and libkova/ are not followed, so a change to the shared
        // code alone does not make a stored value stale through the files its note names.
        for (const std::string &n : includes_of(f))
          if (!under(n, "common/") && !under(n, "libkova/")) queue.push_back(n);
      }
    }
  }
  return std::vector<std::string>(out.begin(), out.end());
}

// Combines the hash of the sources with that of the data files they name, so a changed data file
// alone gives a new state. "?" when the sources cannot be found; having one character, it equals
// no real state.
std::string SourceIndex::state(const Model *model, const Option *option,
                               const PricingMethod *method, std::string *why) {
  if (method == nullptr) return "?";
  const std::vector<std::string> files = pricing_files(model, option, method, why);
  if (files.empty()) return "?";
  return hex(fnv(hash(files) + '\0' + hash(data_files(files))));
}

// The state of a stored value covers the files of its model and option, the files its note names
// and all the sources of the methods the note names. "?" when one of these cannot be found.
std::string SourceIndex::stored_state(const Model *model, const Option *option,
                                      const std::string &note,
                                      const std::vector<const PricingMethod *> &methods,
                                      std::string *why) {
  const std::string model_file = file_of(model, "Model", why);
  if (model_file.empty()) return "?";
  const std::string option_file = file_of(option, "Option", why);
  if (option_file.empty()) return "?";
  std::set<std::string> files = {model_file, option_file};
  const std::vector<std::string> named = named_files(note);
  files.insert(named.begin(), named.end());
  // A method named in the note was used to compute the value, so the value depends on everything
  // that method's price depends on.
  for (const PricingMethod *m : methods) {
    const std::vector<std::string> f = pricing_files(model, option, m, why);
    if (f.empty()) return "?";
    files.insert(f.begin(), f.end());
  }
  const std::vector<std::string> all(files.begin(), files.end());
  // A stored value differs from a pricing in kind: its state never equals one.
  return hex(fnv(std::string("stored value") + '\0' + hash(all) + '\0' + hash(data_files(all))));
}

std::string pricing_state(SourceIndex &index, const CataloguePair &pair, std::string *why) {
  return index.state(pair.model, pair.option, pair.method, why);
}

// The single quotes keep a shell from splitting a name at its blanks or expanding its wildcards.
std::string reprice_command(const RowKey &row) {
  return "quorvel-accuracy --model '" + row[0] + "' --option '" + row[1] + "' --method '" + row[2] +
         "'";
}

namespace {

// The words of a note that name methods: runs of letters, digits and '_'.
std::set<std::string> note_words(const std::string &note) {
  std::set<std::string> out;
  for (size_t i = 0; i < note.size();) {
    if (!(std::isalnum(static_cast<unsigned char>(note[i])) || note[i] == '_')) {
      i++;
      continue;
    }
    size_t e = i;
    while (e < note.size() && (std::isalnum(static_cast<unsigned char>(note[e])) || note[e] == '_'))
      e++;
    out.insert(note.substr(i, e - i));
    i = e;
  }
  return out;
}

}  // namespace

std::map<RowKey, std::string> stored_states(SourceIndex &index,
                                            const std::vector<CataloguePair> &pairs,
                                            const AccuracyReferences &refs) {
  // The first pair of each model and option supplies the records for the group. The pointers lead
  // into pairs, which is not changed here.
  std::map<GroupKey, const CataloguePair *> groups;
  // The methods of each model by name, for the notes that name them.
  std::map<std::string, std::map<std::string, const PricingMethod *>> methods_of;
  for (const CataloguePair &p : pairs) {
    groups.emplace(GroupKey{p.model->ID, p.option->Name}, &p);
    methods_of[p.model->ID].emplace(p.method->Name, p.method);
  }
  std::map<RowKey, std::string> out;
  for (const auto &[key, choice] : refs.choices) {
    if (choice.kind != ReferenceChoice::VALUE) continue;
    const auto g = groups.find({key[0], key[1]});
    // A group that is not among the pairs gets no entry, and both stale_stored_values() and
    // record_stored_states() pass over values without one.
    if (g == groups.end()) continue;
    std::vector<const PricingMethod *> named;
    const std::map<std::string, const PricingMethod *> &methods = methods_of[key[0]];
    for (const std::string &w : note_words(choice.note)) {
      const auto m = methods.find(w);
      if (m != methods.end()) named.push_back(m->second);
    }
    std::string why;
    out[key] = index.stored_state(g->second->model, g->second->option, choice.note, named, &why);
  }
  return out;
}

// One message for each stored value whose recorded state differs from the present one. The message
// names the line in the references file and the command that records the new state once the value
// has been computed again.
std::vector<std::string> stale_stored_values(const AccuracyReferences &refs,
                                             const std::map<RowKey, std::string> &states) {
  std::vector<std::string> out;
  for (const auto &[key, choice] : refs.choices) {
    const auto s = states.find(key);
    if (choice.kind != ReferenceChoice::VALUE || s == states.end() || choice.state == s->second)
      continue;
    const std::string what = key[0] + " " + key[1] + (key[2].empty() ? "" : " for " + key[2]);
    const std::string line = "line " + std::to_string(choice.line) + " of accuracy-references.txt";
    // No recorded state is no proof of a change, so this case has its own wording and does not ask
    // for a new computation.
    if (choice.state.empty()) {
      out.push_back("the stored value of " + what + " (" + line +
                    ") records no state of its sources (now " + s->second + ")");
      continue;
    }
    // The files its note names are what computes it again.
    std::string how;
    std::istringstream in(choice.note);
    for (std::string w; in >> w;)
      if (w.rfind("tools/references/", 0) == 0 || w.rfind("tests/", 0) == 0) {
        while (!w.empty() && std::strchr(".,;:)", w.back()) != nullptr) w.pop_back();
        if (how.find(w) == std::string::npos) how += (how.empty() ? "" : ", ") + w;
      }
    out.push_back("the stored value of " + what + " (" + line +
                  ") was computed for sources in "
                  "state " +
                  choice.state + ", now " + s->second + ": compute it again (" +
                  (how.empty() ? "as its note states" : how) +
                  "), then record the new state with quorvel-accuracy --record-states --model '" +
                  key[0] + "' --option '" + key[1] + "'");
  }
  return out;
}

// Returns the references file with new states on the chosen lines; the caller has to save it.
// Lines are found by number, so text must be the same text refs was read from. An empty glob sets
// no limit.
std::string record_stored_states(const std::string &text, const AccuracyReferences &refs,
                                 const std::map<RowKey, std::string> &states,
                                 const std::string &model_glob, const std::string &option_glob,
                                 int *changed) {
  std::map<int, std::string> by_line;  // line -> present state
  for (const auto &[key, choice] : refs.choices) {
    const auto s = states.find(key);
    if (choice.kind != ReferenceChoice::VALUE || s == states.end() || choice.state == s->second ||
        (!model_glob.empty() && !glob(model_glob, key[0])) ||
        (!option_glob.empty() && !glob(option_glob, key[1])))
      continue;
    by_line[choice.line] = s->second;
  }
  *changed = 0;
  std::string out;
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n++;
    const auto b = by_line.find(n);
    if (b != by_line.end()) {
      // "<model> | <option> | value | <value> | <source>" and its state.
      const std::vector<std::string> f = fields(line);
      std::string rebuilt;
      // At most five fields are kept, so a former state in the sixth is replaced and not followed
      // by a second one. The fields are joined again with single blanks around the bars.
      for (size_t i = 0; i < 5 && i < f.size(); i++) rebuilt += (i == 0 ? "" : " | ") + f[i];
      line = rebuilt + " | " + b->second;
      (*changed)++;
    }
    // Lines that are not chosen are copied as they are, comments included. The result ends in a
    // line break even if the text did not.
    out += line + "\n";
  }
  return out;
}

// ------------------------------------------------- facts of the catalogue

namespace {

// Names are compared without the blanks around them, because some end in one. The list ends at its
// end entry or at count, whichever comes first. A null list gives null, so a caller need not test
// for a missing payoff.
const VAR *find_var(const VAR *list, int count, const char *name) {
  if (list == nullptr) return nullptr;
  for (int i = 0; i < count && list[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (list[i].Vname != nullptr && trim(list[i].Vname) == trim(name)) return &list[i];
  return nullptr;
}

// Takes null and answers false, so the result of find_var() can be passed straight in. *out
// changes only when the answer is true. Vectors, payoffs and other compound kinds hold no single
// number.
bool real_of(const VAR *v, double *out) {
  if (v == nullptr) return false;
  switch (quorvel_storage_kind(v->Vtype)) {
    case QUORVEL_STORE_DOUBLE:
      *out = v->Vvalue.V_DOUBLE;
      return true;
    case QUORVEL_STORE_INT:
      *out = v->Vvalue.V_INT;
      return true;
    case QUORVEL_STORE_LONG:
      *out = static_cast<double>(v->Vvalue.V_LONG);
      return true;
    default:
      return false;
  }
}

// An annual rate in percent as a continuous rate.
double continuous(double annual_percent) { return std::log1p(annual_percent / 100); }

// The payoff at the model's spot of an American option that may be
// exercised at once for its payoff: the standard, two- and several-asset
// families and the barrier families, not a knock-in (nothing to exercise
// before it knocks in), a Parisian or a step barrier.
double exercise_at_spot(const CataloguePair &p) {
  // The value of exercising at once, which the "exercise" check uses as a lower limit. NAN means
  // that no such limit applies or that a parameter needed was not found, and check_properties()
  // then leaves the check out.
  const std::string family = p.option->ID;
  if (!has(p.option->Name, "Amer") || (family != "STD" && family != "STD2D" && family != "STDND" &&
                                       family != "LIM" && family != "DOUBLIM"))
    return NAN;
  const VAR *opt = p.option->OptionParams;
  const int n = p.option->nvar;
  double flag = 0;
  if (find_var(opt, n, "In") != nullptr ||
      (real_of(find_var(opt, n, "Parisian"), &flag) && flag != 0) ||
      (real_of(find_var(opt, n, "TwoDoubleStep"), &flag) && flag != 0))
    return NAN;
  const VAR *payoff = find_var(opt, n, "Payoff");
  if (payoff == nullptr) payoff = find_var(opt, n, "PayOff");
  if (payoff == nullptr) return NAN;
  const VAR *mod = p.model->ModelParams;
  const int m = p.model->nvar;
  if (payoff->Vtype == QUORVEL_PAYOFF1TYPE) {
    double s = 0;
    NumFunc_1 *f = payoff->Vvalue.V_NUMFUNC_1;
    if (f == nullptr || !real_of(find_var(mod, m, "Spot"), &s)) return NAN;
    return f->Compute(f->Par, s);
  }
  // Several spots: a vector "Spot" or "Initial Spot", or "Spot 1" and "Spot 2".
  std::vector<double> spots;
  // "Initial Spot" is tried second and replaces "Spot" when a model has both as vectors.
  for (const char *name : {"Spot", "Initial Spot"}) {
    const VAR *v = find_var(mod, m, name);
    if (v != nullptr && v->Vtype == QUORVEL_VECTORTYPE && v->Vvalue.V_VECT != nullptr)
      spots.assign(v->Vvalue.V_VECT->array, v->Vvalue.V_VECT->array + v->Vvalue.V_VECT->size);
  }
  double s1 = 0, s2 = 0;
  if (spots.empty() && real_of(find_var(mod, m, "Spot 1"), &s1) &&
      real_of(find_var(mod, m, "Spot 2"), &s2))
    spots = {s1, s2};
  // A payoff on two assets needs exactly two spots. With another number the function falls through
  // to NAN.
  if (payoff->Vtype == QUORVEL_PAYOFF2TYPE && spots.size() == 2) {
    NumFunc_2 *f = payoff->Vvalue.V_NUMFUNC_2;
    return f != nullptr ? f->Compute(f->Par, spots[0], spots[1]) : NAN;
  }
  if (payoff->Vtype == QUORVEL_PAYOFFNDTYPE && !spots.empty()) {
    NumFunc_nd *f = payoff->Vvalue.V_NUMFUNC_ND;
    if (f == nullptr) return NAN;
    // x borrows the storage of spots for the length of the call and must not be released as a
    // vector of its own.
    KovaVect x{};
    x.size = static_cast<int>(spots.size());
    x.array = spots.data();
    return f->Compute(f->Par, &x);
  }
  return NAN;
}

}  // namespace

// Reads from the records in memory what the property checks need to know about one pair. A
// parameter that is missing or is no number leaves its field at its starting value. Without an
// index no state is computed.
PairFacts pair_facts(const CataloguePair &p, const AccuracyReferences &refs, SourceIndex *index) {
  PairFacts f;
  f.labels = result_labels(p.method);
  if (index != nullptr) {
    std::string why;
    f.state = pricing_state(*index, p, &why);
  }
  f.exercise = exercise_at_spot(p);
  const VAR *mod = p.model->ModelParams;
  const int m = p.model->nvar;
  // v is reused for each parameter. That works because real_of() leaves it alone on failure and
  // its value is copied only on success.
  double v = 0;
  if (real_of(find_var(mod, m, "Spot"), &v)) f.spot = v;
  if (real_of(find_var(mod, m, "Annual Interest Rate"), &v)) f.rate = continuous(v);
  if (real_of(find_var(mod, m, "Annual Dividend Rate"), &v)) f.dividend = continuous(v);
  if (real_of(find_var(mod, m, "Current Date"), &v)) f.date = v;
  const VAR *opt = p.option->OptionParams;
  const int n = p.option->nvar;
  if (real_of(find_var(opt, n, "Maturity"), &v)) f.maturity = v;
  const VAR *payoff = find_var(opt, n, "Payoff");
  // A missing payoff passes through the whole chain: a null list gives a null parameter, real_of()
  // answers false and the strike is left as it was.
  const VAR *payoff_par = payoff != nullptr ? quorvel_sub_list(payoff) : nullptr;
  if (real_of(find_var(payoff_par, QUORVEL_PAYOFF_NPAR, "Strike"), &v)) f.strike = v;
  // A rule whose pattern fits but whose parameter the method does not have is passed over, and the
  // next one is tried.
  for (const SamplesRule &r : refs.samples)
    if (glob(r.method, p.method->Name) &&
        real_of(find_var(p.method->Par, QUORVEL_METHOD_NPAR, r.parameter.c_str()), &v)) {
      f.samples = v;
      f.samples_parameter = r.parameter;
      break;
    }
  f.method_params = method_size_params(p.method);
  // The number of exercise dates is read only for methods that a bound line declares, as the dual
  // check has no use for the others.
  if (const BoundRule *b = refs.bound_of(p.method->Name))
    if (real_of(find_var(p.method->Par, QUORVEL_METHOD_NPAR, b->dates.c_str()), &v)) f.dates = v;
  for (const ExerciseRule &r : refs.exercise)
    if (glob(r.model, p.model->ID) && glob(r.option, p.option->Name) && payoff != nullptr &&
        payoff->Vtype == QUORVEL_PAYOFF1TYPE && payoff->Vvalue.V_NUMFUNC_1 != nullptr &&
        real_of(find_var(opt, n, "Contract Maturity"), &v)) {
      f.bond_maturity = v;
      f.bond_payoff = *payoff->Vvalue.V_NUMFUNC_1;
    }
  return f;
}

// Turns the facts of the pairs into what check_properties() takes: the exercise dates of each row
// and the forward value for each parity rule that applies. The pointers in groups lead into facts.
PropertyFacts property_facts(const std::map<RowKey, PairFacts> &facts,
                             const AccuracyReferences &refs, std::vector<std::string> *errors) {
  PropertyFacts out;
  // The first pair of each group stands for the group's model and option.
  std::map<GroupKey, const PairFacts *> groups;
  for (const auto &[key, f] : facts) {
    groups.emplace(GroupKey{key[0], key[1]}, &f);
    if (std::isfinite(f.dates)) out.dates[key] = f.dates;
  }
  // The rules name their models by pattern, so the list of models present is needed to try each
  // pattern on.
  std::set<std::string> models;
  for (const auto &[g, f] : groups) models.insert(g.first);
  for (const ParityRule &rule : refs.parity)
    for (const std::string &model : models) {
      if (!glob(rule.model, model)) continue;
      const auto c = groups.find({model, rule.call}), q = groups.find({model, rule.put});
      if (c == groups.end() || q == groups.end()) continue;
      const PairFacts &a = *c->second, &b = *q->second;
      // The relation holds only for one strike and one maturity, which are compared exactly. The
      // rule is then reported and no parity is recorded, so its prices are not tested.
      if (!std::isfinite(a.spot) || !std::isfinite(a.rate) || !std::isfinite(a.strike) ||
          !std::isfinite(a.maturity) || !std::isfinite(b.strike) || a.strike != b.strike ||
          a.maturity != b.maturity) {
        errors->push_back("line " + std::to_string(rule.line) + ": parity of " + model + " " +
                          rule.call + " and " + rule.put +
                          ": the model has no spot or annual interest rate, or the options "
                          "differ in strike or maturity");
        continue;
      }
      // The time left, not the maturity itself. With spot and strike 100, an annual rate of 5%, no
      // dividend and t = 1 the value is 100 - 100 / 1.05, about 4.762, which call minus put must
      // match.
      const double t = a.maturity - a.date;
      out.parity.push_back({model, rule.call, rule.put,
                            a.spot * std::exp(-a.dividend * t) - a.strike * std::exp(-a.rate * t)});
    }
  return out;
}
