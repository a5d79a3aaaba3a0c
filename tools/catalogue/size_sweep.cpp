// size_sweep: runs every method of the catalogue with its size parameters
// moved away from their defaults, each run in its own quorvel-cli with a
// time limit, and sorts the runs into classes.
//
// --sizes: each size parameter of each deterministic method in turn at 1, 2,
// 3, 5, 7, a tenth and a hundredth of its default (integers rounded, values
// below 1 left out), and a real step also at 10 and 100 times its default;
// the default itself and repeats are left out. A Monte Carlo method has
// only its sample count swept: its price is judged against the model-free
// bounds, not against the reference (its noise is not a fault of the
// count). Classes: refused (no price, a message and a non-zero exit),
// impossible (outside the model-free bounds: non-finite, negative, a call
// above the spot, a put above the strike), more than 50% off the reference,
// 20-50%, 5-20%, within 5%, no reference, timed out, crashed. A method
// that converges away from the reference by design (its default and
// raised-size runs in docs/accuracy.md agree within 5% and lie over 5%
// from it) is judged against its raised-size value instead, with a note.
// A vector price (one entry per tranche, say) is judged entry by entry and
// its reference printed whole.
//
// --counts: each integer count of each method at 0, -1 and 2147483647, and
// each maturity of the option at 1e6. Classes: refused quickly (within a
// second), refused slowly, priced within the time limit, priced from a
// non-positive count (a fault: 0 or -1 taken silently), timed out, over the
// memory budget (an allocation beyond it, or a peak resident size above
// it), crashed.
//
// What a size parameter is (tools/catalogue/size_params.h, shared with the
// accuracy table's raised-size run), from its type and its label:
//   - an integer count: a parameter stored as an integer whose type is not
//     a choice (boolean, Pade order, one-to-three, one-or-two) and whose
//     label names no choice ("seed", "generator", "flag", "type", "choice",
//     "method", "scheme", "version", "case", "model", "kind", "use",
//     "greek", "delta", "option", "antithetic", "control", "payoff",
//     "exercise", "degree", "order" of a scheme), i.e. steps, nodes,
//     points, states, truncations, dates, paths and the like (a count
//     that is a term of the contract, the sampling dates of a variance
//     swap, is only in the count sweep);
//   - a real step: a real parameter whose label names a discretization
//     step or a range ("step", "space", "dx", "dt", "delta x", "delta t",
//     "mesh", "scale", "range", "bound", "width", "truncation", "h ",
//     "discretization", "epsilon" of a grid), and no tolerance or
//     precision (those are not sizes).
// A Monte Carlo method is one named MC_..., QMC_... or Monte_Carlo.
// A method's sample count is the parameter the accuracy references name for
// it ("samples" lines), else its first integer count whose label names
// iterations, paths, simulations or samples.
//
// One pair stands for each (model, method): the first option in menu order
// that the method prices (--all-options takes every pair). The summary
// table goes to standard output and, with the list of the offending runs,
// to the file --out names.
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/var.h"
#include "tools/catalogue/accuracy.h"
#include "tools/catalogue/catalogue_run.h"
#include "tools/catalogue/size_params.h"

namespace {

const char *const kUsage =
    "Usage: size_sweep --sizes|--counts [options]\n"
    "Runs every method with its size parameters moved from their defaults and\n"
    "classifies each run (see the comment at the top of size_sweep.cpp).\n"
    "\n"
    "  --sizes            each size parameter at 1, 2, 3, 5, 7, 1/10 and 1/100 of its\n"
    "                     default (real steps also at 10 and 100 times), against the\n"
    "                     references of docs/accuracy.md\n"
    "  --counts           each integer count at 0, -1 and 2147483647, each maturity at 1e6\n"
    "  --model GLOB       only the models whose ID matches (fnmatch pattern)\n"
    "  --option GLOB      only the options whose name matches\n"
    "  --method GLOB      only the methods whose name matches\n"
    "  --all-options      every option a method prices (default: the first one)\n"
    "  --jobs N           programs run at the same time (default 4)\n"
    "  --seconds S        time limit of one run (default 60)\n"
    "  --memory-limit G   address space of one run in GiB (default 4.5; the budget\n"
    "                     is 4): a run past it is over the memory budget\n"
    "  --out FILE         the summary and the list of offending runs (default\n"
    "                     size_sweep_sizes.txt or size_sweep_counts.txt here)\n"
    "  --docs DIR         folder of accuracy.md and accuracy-references.txt\n"
    "  --cli PATH         the quorvel-cli to run (default: the one beside this program)\n"
    "  --list             list the runs; run nothing\n"
    "  -h, --help         this text\n";

constexpr double kBudgetBytes = 4.0 * 1024 * 1024 * 1024;

struct Options {
  bool sizes = false, counts = false, list = false, all_options = false;
  PairFilter filter;
  RunOptions run;
  double memory_gib = 4.5;
  std::string out, docs;
};

struct PairInfo {
  CataloguePair pair;
  std::vector<SizeParam> method_params;
  std::vector<SizeParam> maturities;  // the option's maturity parameters
  PairFacts facts;
  bool monte_carlo = false;
  std::string samples;  // the sample count's name (Monte Carlo)
};

// ---- Runs.

enum Class {
  // --sizes
  REFUSED,
  IMPOSSIBLE,
  OFF_50,
  OFF_20,
  OFF_5,
  WITHIN_5,
  NO_REFERENCE,
  // --counts
  REFUSED_QUICKLY,
  REFUSED_SLOWLY,
  PRICED,
  PRICED_NONPOSITIVE,
  OVER_BUDGET,
  // both
  TIMED_OUT,
  CRASHED,
  CLASS_COUNT
};

const char *class_name(int c) {
  static const char *const names[CLASS_COUNT] = {
      "refused",          "impossible",        "over 50% off",     "20-50% off",
      "5-20% off",        "within 5%",         "no reference",     "refused quickly",
      "refused slowly",   "priced",            "priced from <= 0", "over memory budget",
      "timed out",        "crashed"};
  return names[c];
}

struct SweepRun {
  size_t pair;
  std::string parameter;  // "" when the option's parameter is set
  std::string option_parameter;
  double value = 0;
  bool integer = true;
  std::string batch;
  // results
  int cls = CRASHED;
  bool exempt = false;  // a Monte Carlo sample count: accuracy not judged
  std::string price = "";
  double reference = NAN;
  std::string reference_text;  // every component, a vector's too
  std::string note;
  double seconds = 0;
  long rss_kb = 0;
};

std::string number(double v, bool integer) {
  char buf[64];
  if (integer)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The batch file of a pair with one method or option parameter changed.
std::string batch_of(const CataloguePair &p, const std::string &option_line,
                     const std::string &method_line) {
  std::string text = std::string("pro ") + p.asset->label + "\nact p\nmod " + p.model->ID + "\n";
  for (const std::string &line : p.model_lines) text += line + "\n";
  text += std::string("opt ") + p.option->Name + "\n";
  if (!option_line.empty()) text += option_line + "\n";
  text += std::string(p.method->Name) + "\n";
  for (const std::string &line : p.method_lines) text += line + "\n";
  if (!method_line.empty()) text += method_line + "\n";
  return text;
}

// The values a size parameter takes in the sweep.
std::vector<double> size_values(const SizeParam &p) {
  std::vector<double> raw = {1, 2, 3, 5, 7, p.value / 10, p.value / 100};
  if (!p.integer) {
    raw.push_back(p.value * 10);
    raw.push_back(p.value * 100);
  }
  std::vector<double> out;
  for (double v : raw) {
    if (p.integer) v = std::round(v);
    if (p.integer && v < 1) continue;
    if (!(v > 0) || v == p.value) continue;
    if (std::find(out.begin(), out.end(), v) != out.end()) continue;
    out.push_back(v);
  }
  return out;
}

// A table cell: no bar and no line break.
std::string cell(std::string text) {
  for (char &c : text)
    if (c == '|' || c == '\n' || c == '\r') c = c == '|' ? '/' : ' ';
  return text.size() > 200 ? text.substr(0, 200) + "..." : text;
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

bool crashed(const ProgramRun &run, std::string *why) {
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);)
    if (has(line, "Sanitizer") || has(line, "runtime error:")) {
      *why = trim_text(line);
      return true;
    }
  if (WIFSIGNALED(run.wait_status)) {
    *why = "signal " + std::to_string(WTERMSIG(run.wait_status));
    return true;
  }
  return false;
}

// The refusal's message: the first line of the output that names the
// method or an error, for the list.
std::string message_of(const ProgramRun &run) {
  std::istringstream in(run.output);
  std::string last;
  bool computing = false;
  for (std::string line; std::getline(in, line);) {
    // What the method said first once it ran.
    if (line == "Computing...") {
      computing = true;
      continue;
    }
    if (computing && !trim_text(line).empty()) return trim_text(line);
    const std::string t = trim_text(line);
    if (has(t, "is kept") || has(t, "takes from") || has(t, "must") || has(t, "budget") ||
        has(t, "FAIL") || has(t, "refused") || has(t, "no \""))
      return t;
    if (!t.empty()) last = t;
  }
  return last;
}

// The allocation failed without the budget's own refusal: the run went
// past the address space it was given.
bool allocation_failed(const ProgramRun &run) {
  return has(run.output, "MEMORY_ALLOCATION_FAILURE") && !has(run.output, "memory budget");
}

// The worst relative deviation of a price from its reference, and whether
// the price lies within the model-free bounds (*why says which it breaks).
bool within_bounds(const PairInfo &info, const Quantity &price, std::string *why) {
  for (double v : price.value)
    if (!std::isfinite(v)) {
      *why = "not finite";
      return false;
    }
  if (price.is_vector()) return true;
  const double v = price.value[0];
  const std::string family = info.pair.option->ID;
  const std::string name = info.pair.option->Name;
  const bool vanilla = family == "STD" || family == "LIM" || family == "DOUBLIM";
  const bool call = name.rfind("Call", 0) == 0, put = name.rfind("Put", 0) == 0;
  const double slack = 1e-6;
  if ((vanilla || call || put || has(name, "Digit")) && v < -slack) {
    *why = "negative price of a non-negative payoff";
    return false;
  }
  if (vanilla && call && std::isfinite(info.facts.spot) && v > info.facts.spot * (1 + slack)) {
    *why = "a call above the spot";
    return false;
  }
  if (vanilla && put && std::isfinite(info.facts.strike) && v > info.facts.strike * (1 + slack)) {
    *why = "a put above the strike";
    return false;
  }
  return true;
}

double deviation(const Quantity &price, const Quantity &ref, double floor) {
  if (price.value.size() != ref.value.size()) return INFINITY;
  double worst = 0;
  for (size_t i = 0; i < price.value.size(); i++) {
    const double r = ref.value[i];
    const double scale = std::max(std::fabs(r), 100 * floor);
    worst = std::max(worst, std::fabs(price.value[i] - r) / scale);
  }
  return worst;
}

// The value a size run is judged against: the pair's reference, or the
// method's own converged value when the accuracy table shows that the
// method converges away from the reference by design: its default run and
// its raised-size run agree within 5% and lie more than 5% from the
// reference (an approximation's bias, which no size removes). *own tells
// which.
const Quantity &judged_against(const AccuracyTable &table, const PairInfo &info,
                               const GroupReference &ref, double floor, bool *own) {
  *own = false;
  for (const AccuracyRow &r : table.rows) {
    if (r.model != info.pair.model->ID || r.option != info.pair.option->Name ||
        r.method != info.pair.method->Name)
      continue;
    if (!r.priced || !r.raised_checked || !r.raised.priced) return ref.value;
    const double moved = deviation(r.price, r.raised.price, floor);
    if (moved <= 0.05 && deviation(r.raised.price, ref.value, floor) > 0.05) {
      *own = true;
      return r.raised.price;
    }
    return ref.value;
  }
  return ref.value;
}

void classify_size_run(const PairInfo &info, const AccuracyTable &table,
                       const AccuracyReferences &refs, const ProgramRun &run, SweepRun *s) {
  s->seconds = run.seconds;
  s->rss_kb = run.max_rss_kb;
  std::string why;
  if (run.timed_out) {
    s->cls = TIMED_OUT;
    return;
  }
  if (crashed(run, &why)) {
    s->cls = CRASHED;
    s->note = why;
    return;
  }
  AccuracyRow row;
  read_pricing(info.pair.method->Name, info.facts.labels, run.output, &row);
  const std::string judged = judge_run(info.pair, run);
  const bool refused_value = has(judged, "value refused");
  if (!row.priced || refused_value) {
    const bool exited = WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) != 0;
    s->cls = exited ? REFUSED : CRASHED;
    s->note = exited ? message_of(run) : "no price and exit status 0";
    return;
  }
  s->price = row.price.joined();
  if (!within_bounds(info, row.price, &why)) {
    s->cls = IMPOSSIBLE;
    s->note = why;
    return;
  }
  const GroupReference *ref =
      table.reference_of(info.pair.model->ID, info.pair.option->Name, info.pair.method->Name);
  if (ref == nullptr || !ref->available) {
    s->cls = NO_REFERENCE;
    return;
  }
  const PriceUnit *unit =
      price_unit(refs.unit_of(info.pair.model->ID, info.pair.option->Name, info.pair.method->Name));
  const double floor = unit != nullptr ? unit->floor : 0;
  bool own = false;
  const Quantity &against = judged_against(table, info, *ref, floor, &own);
  s->reference = against.is_vector() ? NAN : against.value[0];
  s->reference_text = against.joined();
  const double d = deviation(row.price, against, floor);
  s->cls = d > 0.5 ? OFF_50 : d > 0.2 ? OFF_20 : d > 0.05 ? OFF_5 : WITHIN_5;
  if (own) s->note = "against the method's raised-size value (it converges away from the reference)";
  if (!judged.empty()) s->note = s->note.empty() ? judged : s->note + "; " + judged;
}

void classify_count_run(const PairInfo &info, const ProgramRun &run, SweepRun *s) {
  s->seconds = run.seconds;
  s->rss_kb = run.max_rss_kb;
  std::string why;
  const bool over_rss = static_cast<double>(run.max_rss_kb) * 1024 > kBudgetBytes;
  if (run.timed_out) {
    s->cls = over_rss ? OVER_BUDGET : TIMED_OUT;
    if (over_rss) s->note = "timed out";
    return;
  }
  if (allocation_failed(run) || over_rss) {
    s->cls = OVER_BUDGET;
    s->note = message_of(run);
    return;
  }
  if (crashed(run, &why)) {
    s->cls = CRASHED;
    s->note = why;
    return;
  }
  AccuracyRow row;
  read_pricing(info.pair.method->Name, info.facts.labels, run.output, &row);
  const std::string judged = judge_run(info.pair, run);
  // A value the batch reader refused: the method then priced with the value
  // kept, which is a refusal of the count at once.
  if (has(judged, "value refused")) {
    s->cls = REFUSED_QUICKLY;
    s->note = message_of(run);
    return;
  }
  if (!row.priced) {
    const bool exited = WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) != 0;
    if (!exited) {
      s->cls = CRASHED;
      s->note = "no price and exit status 0";
      return;
    }
    s->cls = run.seconds <= 1 ? REFUSED_QUICKLY : REFUSED_SLOWLY;
    s->note = message_of(run);
    return;
  }
  s->price = row.price.joined();
  s->cls = !s->parameter.empty() && s->value < 1 ? PRICED_NONPOSITIVE : PRICED;
  if (!judged.empty()) s->note = judged;
}

// ---- Options.

bool read_options(int argc, char **argv, Options *o, std::string *message) {
  o->run.jobs = 4;
  o->run.seconds = 60;
  o->run.cli = beside_this_program("quorvel-cli");
  o->docs = std::string(QUORVEL_SOURCE_DIR) + "/docs";
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      *message = "";
      return false;
    }
    if (a == "--sizes" || a == "--counts" || a == "--list" || a == "--all-options") {
      (a == "--sizes"    ? o->sizes
       : a == "--counts" ? o->counts
       : a == "--list"   ? o->list
                         : o->all_options) = true;
      continue;
    }
    const bool known =
        is_shared_option(a) || a == "--seconds" || a == "--memory-limit" || a == "--out";
    if (!known) {
      *message = "unknown option " + a;
      return false;
    }
    if (i + 1 >= argc) {
      *message = "option " + a + " needs a value";
      return false;
    }
    const std::string v = argv[++i];
    const int shared = read_shared_option(a, v, 64, &o->filter, &o->run, &o->docs, message);
    if (shared < 0) return false;
    if (shared > 0) continue;
    char *end = nullptr;
    if (a == "--seconds") {
      const double s = std::strtod(v.c_str(), &end);
      if (*end != '\0' || !(s > 0) || s > 3600) {
        *message = "--seconds takes a number of seconds above 0 and at most 3600";
        return false;
      }
      o->run.seconds = s;
    } else if (a == "--memory-limit") {
      const double g = std::strtod(v.c_str(), &end);
      if (*end != '\0' || !(g >= 1) || g > 64) {
        *message = "--memory-limit takes a number of GiB from 1 to 64";
        return false;
      }
      o->memory_gib = g;
    } else {
      o->out = v;
    }
  }
  if (o->sizes == o->counts) {
    *message = "choose one of --sizes and --counts";
    return false;
  }
  if (o->out.empty()) o->out = o->sizes ? "size_sweep_sizes.txt" : "size_sweep_counts.txt";
  o->run.memory_limit =
      static_cast<unsigned long long>(o->memory_gib * 1024.0 * 1024.0 * 1024.0);
  return true;
}

// The runs of the chosen sweep for a pair.
void plan_runs(const PairInfo &info, size_t index, bool sizes, std::vector<SweepRun> *runs) {
  auto add = [&](const std::string &param, const std::string &option_param, double value,
                 bool integer) {
    SweepRun r;
    r.pair = index;
    r.parameter = param;
    r.option_parameter = option_param;
    r.value = value;
    r.integer = integer;
    const std::string line = "m " + (param.empty() ? option_param : param) + " " +
                             number(value, integer);
    r.batch = param.empty() ? batch_of(info.pair, line, "") : batch_of(info.pair, "", line);
    r.exempt = sizes && info.monte_carlo;
    runs->push_back(r);
  };
  for (const SizeParam &p : info.method_params) {
    if (p.type < 0) continue;
    if (sizes) {
      const bool swept = info.monte_carlo ? p.name == info.samples
                                          : size_count(p) || real_step(p);
      if (!swept) continue;
      for (double v : size_values(p)) add(p.name, "", v, p.integer);
    } else if (integer_count(p) || (p.integer && p.contract_term)) {
      for (double v : {0.0, -1.0, 2147483647.0}) add(p.name, "", v, true);
    }
  }
  if (!sizes)
    for (const SizeParam &m : info.maturities) add("", m.name, 1e6, false);
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  std::string message;
  if (!read_options(argc, argv, &o, &message)) {
    if (message.empty()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "size_sweep: %s\n%s", message.c_str(), kUsage);
    return 1;
  }
  bool found = false;
  std::vector<std::string> errors;
  const AccuracyReferences refs =
      read_references(read_file(o.docs + "/accuracy-references.txt", &found), &errors);
  AccuracyTable table;
  if (o.sizes) {
    bool table_found = false;
    const std::string text = read_file(o.docs + "/accuracy.md", &table_found);
    if (!table_found) errors.push_back("cannot read " + o.docs + "/accuracy.md");
    table = parse_accuracy_table(text, &errors);
  }
  for (const std::string &e : errors) std::fprintf(stderr, "size_sweep: %s\n", e.c_str());
  if (!errors.empty()) return 1;

  // One pair per (model, method), or every pair.
  std::vector<PairInfo> infos;
  std::set<std::pair<std::string, std::string>> seen;
  catalogue_pairs(quorvel_assets, o.filter, [&](CataloguePair &p) {
    if (!o.all_options && !seen.insert({p.model->ID, p.method->Name}).second) return;
    PairInfo info;
    info.pair = p;
    info.method_params = method_size_params(p.method);
    for (int i = 0; i < p.option->nvar && p.option->OptionParams[i].Vtype != QUORVEL_NULLTYPE;
         i++) {
      const SizeParam q = size_param_of(p.option->OptionParams[i]);
      if (q.type >= 0 && !q.integer && label_has_word(q.name, {"maturity"})) info.maturities.push_back(q);
    }
    info.facts = pair_facts(p, refs, nullptr);
    info.monte_carlo = monte_carlo_method(p.method->Name);
    info.samples = samples_parameter_of(info.method_params, info.facts.samples_parameter);
    infos.push_back(info);
  });
  std::vector<SweepRun> runs;
  for (size_t i = 0; i < infos.size(); i++) plan_runs(infos[i], i, o.sizes, &runs);
  if (runs.empty()) {
    std::fprintf(stderr, "size_sweep: no run matches the filters\n");
    return 1;
  }
  auto what = [&](const SweepRun &r) {
    const PairInfo &info = infos[r.pair];
    return std::string(info.pair.model->ID) + " | " + info.pair.option->Name + " | " +
           info.pair.method->Name + " | " +
           (r.parameter.empty() ? "option " + r.option_parameter : r.parameter) + " | " +
           number(r.value, r.integer);
  };
  if (o.list) {
    for (const SweepRun &r : runs) std::printf("%s%s\n", what(r).c_str(), r.exempt ? " (MC)" : "");
    std::printf("%zu runs on %zu pairs\n", runs.size(), infos.size());
    return 0;
  }

  std::vector<ProgramBatch> batches;
  for (const SweepRun &r : runs) batches.push_back({r.batch, 0});
  std::printf("size_sweep: %zu runs on %zu pairs, %d at a time, %g s each at most\n", runs.size(),
              infos.size(), o.run.jobs, o.run.seconds);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  size_t finished = 0;
  run_batches(batches, o.run, [&](size_t i, const ProgramRun &run) {
    SweepRun &r = runs[i];
    if (!run.started) {
      r.cls = CRASHED;
      r.note = run.output;
    } else if (o.sizes) {
      classify_size_run(infos[r.pair], table, refs, run, &r);
    } else {
      classify_count_run(infos[r.pair], run, &r);
    }
    finished++;
    if (finished % 100 == 0 || r.cls == TIMED_OUT) {
      std::printf("[%zu/%zu] %s: %s\n", finished, runs.size(), what(r).c_str(),
                  class_name(r.cls));
      std::fflush(stdout);
    }
  });
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The summary: counts per class, in all and per model.
  std::vector<int> classes;
  if (o.sizes)
    classes = {REFUSED, IMPOSSIBLE, OFF_50, OFF_20, OFF_5, WITHIN_5, NO_REFERENCE, TIMED_OUT,
               CRASHED};
  else
    classes = {REFUSED_QUICKLY, REFUSED_SLOWLY,  PRICED, PRICED_NONPOSITIVE,
               TIMED_OUT,       OVER_BUDGET,     CRASHED};
  std::map<std::string, std::vector<int>> per_model;
  std::vector<int> total(CLASS_COUNT, 0), total_mc(CLASS_COUNT, 0);
  std::vector<std::string> order;
  for (const SweepRun &r : runs) {
    const std::string model = infos[r.pair].pair.model->ID;
    auto &row = per_model[model];
    if (row.empty()) {
      row.assign(CLASS_COUNT, 0);
      order.push_back(model);
    }
    row[r.cls]++;
    (r.exempt ? total_mc : total)[r.cls]++;
  }
  std::ostringstream out;
  char line[256];
  std::snprintf(line, sizeof line, "%s sweep: %zu runs on %zu pairs in %.0f s (limit %g s a run)\n\n",
                o.sizes ? "size" : "count", runs.size(), infos.size(), wall, o.run.seconds);
  out << line;
  out << "| model |";
  for (int c : classes) out << " " << class_name(c) << " |";
  out << "\n|---|";
  for (size_t k = 0; k < classes.size(); k++) out << "--:|";
  out << "\n| all |";
  for (int c : classes) out << " " << total[c] << " |";
  out << "\n";
  if (o.sizes) {
    out << "| all (MC sample counts) |";
    for (int c : classes) out << " " << total_mc[c] << " |";
    out << "\n";
  }
  for (const std::string &m : order) {
    out << "| " << m << " |";
    for (int c : classes) out << " " << per_model[m][c] << " |";
    out << "\n";
  }
  const std::string summary = out.str();
  std::fputs(("\n" + summary).c_str(), stdout);

  // The offending runs.
  std::set<int> offending;
  if (o.sizes)
    offending = {IMPOSSIBLE, OFF_50, OFF_20, OFF_5, TIMED_OUT, CRASHED};
  else
    offending = {REFUSED_SLOWLY, PRICED_NONPOSITIVE, TIMED_OUT, OVER_BUDGET, CRASHED};
  out << "\n## Offending runs\n\n"
      << "| class | model | option | method | parameter | value | price | reference | seconds | "
         "peak MiB | note |\n|---|---|---|---|---|--:|--:|--:|--:|--:|---|\n";
  for (int c : classes) {
    if (offending.count(c) == 0) continue;
    for (const SweepRun &r : runs) {
      if (r.cls != c) continue;
      // A Monte Carlo sample count is judged on its bounds, its time and
      // its crashes, not on its noise.
      if (r.exempt && (c == OFF_50 || c == OFF_20 || c == OFF_5)) continue;
      std::snprintf(line, sizeof line, "%.1f | %.0f", r.seconds,
                    static_cast<double>(r.rss_kb) / 1024);
      out << "| " << class_name(c) << (r.exempt ? " (MC)" : "") << " | " << what(r) << " | "
          << r.price << " | "
          << (std::isfinite(r.reference) ? number(r.reference, false) : r.reference_text)
          << " | " << line << " | " << cell(r.note) << " |\n";
    }
  }
  if (!o.sizes) {
    out << "\n## Refused\n\n| model | option | method | parameter | value | seconds | message |\n"
        << "|---|---|---|---|--:|--:|---|\n";
    for (const SweepRun &r : runs)
      if (r.cls == REFUSED_QUICKLY) {
        std::snprintf(line, sizeof line, "%.2f", r.seconds);
        out << "| " << what(r) << " | " << line << " | " << cell(r.note) << " |\n";
      }
  }
  std::ofstream file(o.out, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) {
    std::fprintf(stderr, "size_sweep: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("size_sweep: the summary and the offending runs are in %s\n", o.out.c_str());
  return 0;
}
