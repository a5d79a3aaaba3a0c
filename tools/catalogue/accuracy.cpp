// The accuracy table's files: references, reasons, the markdown table, and
// the judgement of a row against its reference.
#include "tools/catalogue/accuracy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace {

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string &s) { return trim_text(s); }

// The fields of a line split at '|', each trimmed.
std::vector<std::string> fields(const std::string &line) {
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
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n++;
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    f(n, fields(line));
  }
}

bool read_number(const std::string &text, double *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(*value);
}

// A number as the table prints it: enough digits to read it back exactly
// from the program's printed results.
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

// "<method>" or "<method> on <option>".
void read_method_field(const std::string &text, ReferenceChoice *choice) {
  const size_t on = text.find(" on ");
  choice->method = trim(text.substr(0, on));
  choice->method_option = on == std::string::npos ? "" : trim(text.substr(on + 4));
}

// The standard error results, by name, as a multiple of the standard error.
// Some methods report the half-width of a 95% confidence interval instead.
struct ErrorResult {
  const char *method;  // nullptr: any method
  const char *name;
  double multiple;
};
constexpr ErrorResult error_results[] = {
    {nullptr, "Error Price", 1},
    {nullptr, "Price Error", 1},
    {nullptr, "ErrorPrice", 1},
    {nullptr, "PriceError", 1},
    {nullptr, "Std_dev", 1},
    {nullptr, "MC Error", 1},
    {"MC_WHBar_Kou", "Price_Error", 1.96},
    {"MC_MalliavinAmer", "Error", 1.96},
    {"MC_Malliavin_Heston", "Error", 1.96},
};

}  // namespace

double accuracy_tolerance(double reference, double reference_std_error, bool has_std_error,
                          double std_error) {
  const double size = std::fabs(reference);
  const double extra = 3 * std::fabs(reference_std_error);
  if (!has_std_error) return std::max(0.01 * size, 0.01) + extra;
  return 3 * std::fabs(std_error) + std::max(0.005 * size, 0.005) + extra;
}

std::string ReferenceChoice::source() const {
  const std::string on = method_option.empty() ? "" : " on " + method_option;
  switch (kind) {
    case CLOSED:
      return "closed form " + method + on;
    case RUN: {
      std::string text = method + on + " with";
      for (size_t i = 0; i < method_lines.size(); i++)
        text += (i == 0 ? " " : ", ") + method_lines[i].substr(2);
      return text;
    }
    case VALUE:
      return "stored value: " + note;
    case NONE:
      return "none: " + note;
  }
  return "";
}

std::string ReferenceChoice::batch_text(const QuorvelAsset &asset) const {
  std::string text = std::string("pro ") + asset.label + "\nact p\nmod " + model + "\n";
  text += "opt " + (method_option.empty() ? option : method_option) + "\n" + method + "\n";
  // The batch reader takes the first line that holds a parameter's name as
  // a word: a name that holds a shorter one comes after it. The name is the
  // line without "m " and its last word (the value).
  std::vector<std::string> lines = method_lines;
  auto name_size = [](const std::string &line) {
    const size_t last = line.find_last_of(' ');
    return last == std::string::npos || last < 2 ? line.size() : last - 2;
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string &a, const std::string &b) {
    return name_size(a) < name_size(b);
  });
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

std::string ReferenceChoice::missing_override(const std::string &output) const {
  for (const std::string &line : method_lines) {
    const size_t last = line.find_last_of(' ');
    if (last == std::string::npos || last <= 2) return line;
    // A name may end in blanks ("Nb.of Integration Points "): the line then
    // holds two blanks before the value, and the echo "#<name>: <value>".
    const std::string name = trim(line.substr(2, last - 2));
    double wanted = 0;
    if (!read_number(line.substr(last + 1), &wanted)) return line;
    bool taken = false;
    std::istringstream in(output);
    for (std::string out; !taken && std::getline(in, out);) {
      const size_t colon = out.find(':');
      if (out.empty() || out[0] != '#' || colon == std::string::npos ||
          trim(out.substr(1, colon - 1)) != name)
        continue;
      double shown = 0;
      taken = read_number(trim(out.substr(colon + 1)), &shown) &&
              std::fabs(shown - wanted) <= 1e-9 * std::max(1.0, std::fabs(wanted));
    }
    if (!taken) return line;
  }
  return "";
}

std::map<GroupKey, ReferenceChoice> read_references(const std::string &text,
                                                    std::vector<std::string> *errors) {
  std::map<GroupKey, ReferenceChoice> choices;
  for_each_entry(text, [&](int n, const std::vector<std::string> &f) {
    ReferenceChoice choice;
    choice.line = n;
    if (f.size() < 4 || f[0].empty() || f[1].empty()) {
      errors->push_back(err_prefix(n) + "expected <model> | <option> | <kind> | ...");
      return;
    }
    choice.model = f[0];
    choice.option = f[1];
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
      for (const std::string &l : choice.method_lines) ok = ok && l.rfind("m ", 0) == 0;
      ok = ok && !choice.method.empty() && !choice.method_lines.empty() && f.size() <= 6;
      if (f.size() == 6) choice.note = f[5];
    } else if (kind == "value") {
      choice.kind = ReferenceChoice::VALUE;
      // "<value>" or "<value> +- <standard error>"
      const size_t pm = f[3].find("+-");
      ok = read_number(trim(f[3].substr(0, pm)), &choice.value);
      if (pm != std::string::npos)
        ok = ok && read_number(trim(f[3].substr(pm + 2)), &choice.std_error);
      ok = ok && f.size() == 5 && !f[4].empty();
      if (f.size() == 5) choice.note = f[4];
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
    const GroupKey key{choice.model, choice.option};
    if (choices.count(key) != 0) {
      errors->push_back(err_prefix(n) + "second reference of " + choice.model + " " +
                        choice.option);
      return;
    }
    choices[key] = choice;
  });
  return choices;
}

std::map<RowKey, std::string> read_reasons(const std::string &text,
                                           std::vector<std::string> *errors) {
  std::map<RowKey, std::string> reasons;
  for_each_entry(text, [&](int n, const std::vector<std::string> &f) {
    if (f.size() != 4 || f[0].empty() || f[1].empty() || f[2].empty() || f[3].empty()) {
      errors->push_back(err_prefix(n) + "expected <model> | <option> | <method> | <reason>");
      return;
    }
    const RowKey key{f[0], f[1], f[2]};
    if (reasons.count(key) != 0) {
      errors->push_back(err_prefix(n) + "second reason for " + f[0] + " " + f[1] + " " + f[2]);
      return;
    }
    reasons[key] = f[3];
  });
  return reasons;
}

RowStatus judge_row(const AccuracyRow &row, const GroupReference &reference) {
  if (!row.priced) return RowStatus::FAILED;
  if (!reference.available) return RowStatus::NO_REFERENCE;
  const double tol =
      accuracy_tolerance(reference.value, reference.std_error, row.has_std_error, row.std_error);
  return std::fabs(row.price - reference.value) <= tol ? RowStatus::WITHIN : RowStatus::OUTSIDE;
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

const GroupReference *AccuracyTable::reference_of(const std::string &model,
                                                  const std::string &option) const {
  for (const GroupReference &r : references)
    if (r.model == model && r.option == option) return &r;
  return nullptr;
}

namespace {

constexpr const char *kRowsHeading = "## Prices";
constexpr const char *kReferencesHeading = "## References";
constexpr const char *kRowsHeader =
    "| model | option | method | price | reference | deviation | std. error | tolerance | time (s) "
    "| status | reason |";
constexpr const char *kReferencesHeader = "| model | option | reference | std. error | source |";

}  // namespace

std::string format_accuracy_table(const AccuracyTable &table) {
  int counts[4] = {0, 0, 0, 0};
  int without_reason = 0;
  std::string rows;
  for (const AccuracyRow &row : table.rows) {
    const GroupReference *ref = table.reference_of(row.model, row.option);
    const GroupReference none;
    const RowStatus status = judge_row(row, ref != nullptr ? *ref : none);
    counts[static_cast<int>(status)]++;
    const bool judged = status == RowStatus::WITHIN || status == RowStatus::OUTSIDE;
    std::string deviation, tolerance;
    if (judged) {
      const double d = row.price - ref->value;
      deviation = number(d);
      // A percentage of a reference near zero says nothing.
      if (std::fabs(ref->value) >= 1e-3)
        deviation += " (" + fixed(100 * d / std::fabs(ref->value), 2) + "%)";
      tolerance =
          number(accuracy_tolerance(ref->value, ref->std_error, row.has_std_error, row.std_error));
    }
    std::string status_text = row_status_name(status);
    if (status == RowStatus::FAILED) status_text += ": " + row.failure;
    std::string reason;
    if (status == RowStatus::OUTSIDE || status == RowStatus::FAILED) {
      reason = row.reason.empty() ? "**none**" : row.reason;
      if (row.reason.empty()) without_reason++;
    }
    rows += "| " + row.model + " | " + row.option + " | " + row.method + " | " +
            (row.priced ? number(row.price) : "") + " | " +
            (ref != nullptr && ref->available ? number(ref->value) : "") + " | " + deviation +
            " | " + (row.has_std_error ? number(row.std_error) : "") + " | " + tolerance + " | " +
            fixed(row.seconds, 2) + " | " + cell(status_text) + " | " + cell(reason) + " |\n";
  }
  std::string text =
      "# Accuracy of every method at its defaults\n\n"
      "Written by `quorvel-accuracy` (see the README): every registered method on every option "
      "it accepts, priced by `quorvel-cli` at the defaults of the model, the option and the "
      "method, against the reference of its model and option. The references are chosen in "
      "`docs/accuracy-references.txt` (the source column below); the reasons of rows outside "
      "their tolerance are in `docs/accuracy-reasons.txt`.\n\n"
      "Tolerance: 1% of the reference (0.01 absolute under 1) for methods that report no "
      "standard error; 3 reported standard errors plus 0.5% of the reference (0.005 absolute "
      "under 1) for those that do; a reference with a standard error of its own widens either "
      "by 3 of its standard errors. The deviation is price minus reference (and its percentage "
      "of the reference); the time is the wall time of the program's run.\n\n";
  text += "Pairs: " + std::to_string(table.rows.size()) +
          "; within tolerance: " + std::to_string(counts[0]) +
          "; outside: " + std::to_string(counts[1]) + "; failed: " + std::to_string(counts[2]) +
          "; without a reference: " + std::to_string(counts[3]) +
          "; outside or failed without a reason: " + std::to_string(without_reason) + ".\n\n";
  text += std::string(kRowsHeading) + "\n\n" + kRowsHeader + "\n";
  text += "|---|---|---|--:|--:|--:|--:|--:|--:|---|---|\n";
  text += rows;
  text += std::string("\n") + kReferencesHeading + "\n\n" + kReferencesHeader + "\n";
  text += "|---|---|--:|--:|---|\n";
  for (const GroupReference &r : table.references)
    text += "| " + r.model + " | " + r.option + " | " + (r.available ? number(r.value) : "") +
            " | " + (r.available && r.std_error != 0 ? number(r.std_error) : "") + " | " +
            cell(r.source) + " |\n";
  return text;
}

AccuracyTable parse_accuracy_table(const std::string &text, std::vector<std::string> *errors) {
  AccuracyTable table;
  std::istringstream in(text);
  enum { NONE, ROWS, REFERENCES } part = NONE;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n++;
    if (line == kRowsHeading)
      part = ROWS;
    else if (line == kReferencesHeading)
      part = REFERENCES;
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
    if (part == ROWS && f.size() == 11) {
      AccuracyRow row;
      row.model = f[0];
      row.option = f[1];
      row.method = f[2];
      row.priced = read_number(f[3], &row.price);
      row.has_std_error = read_number(f[6], &row.std_error);
      read_number(f[8], &row.seconds);
      if (!row.priced) {
        const std::string prefix = "failed: ";
        row.failure = f[9].rfind(prefix, 0) == 0 ? f[9].substr(prefix.size()) : f[9];
      }
      if (f[10] != "**none**") row.reason = f[10];
      table.rows.push_back(row);
    } else if (part == REFERENCES && f.size() == 5) {
      GroupReference r;
      r.model = f[0];
      r.option = f[1];
      r.available = read_number(f[2], &r.value);
      if (!read_number(f[3], &r.std_error)) r.std_error = 0;
      r.source = f[4];
      table.references.push_back(r);
    } else {
      errors->push_back(err_prefix(n) + "a row of the wrong width");
    }
  }
  return table;
}

void read_pricing(const std::string &method, const std::vector<PricingResult> &results,
                  AccuracyRow *row) {
  row->priced = false;
  row->has_std_error = false;
  if (results.empty()) return;
  // "Price"; else the first result named a price (not its error or a bound
  // of its interval); else the first result (a fee, a spread, a rate).
  const PricingResult *price = nullptr;
  for (const PricingResult &r : results)
    if (price == nullptr && r.name == "Price") price = &r;
  for (const PricingResult &r : results) {
    const std::string name = lower(r.name);
    if (price == nullptr && name.find("price") != std::string::npos &&
        name.find("error") == std::string::npos && name.rfind("inf ", 0) != 0 &&
        name.rfind("sup ", 0) != 0)
      price = &r;
  }
  if (price == nullptr) price = &results.front();
  row->priced = std::isfinite(price->value);
  row->price = price->value;
  for (const ErrorResult &e : error_results) {
    if (e.method != nullptr && method != e.method) continue;
    for (const PricingResult &r : results)
      if (r.name == e.name && std::isfinite(r.value)) {
        row->has_std_error = true;
        // Six significant digits, as the table prints it.
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", r.value / e.multiple);
        row->std_error = std::strtod(text, nullptr);
        return;
      }
  }
}
