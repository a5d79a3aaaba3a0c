// quorvel-accuracy: prices every registered method on every option it
// accepts at its defaults, each pair in its own run of quorvel-cli, several
// at a time with a time limit per run, and writes the accuracy table
// (docs/accuracy.md) against the references of docs/accuracy-references.txt,
// with the reasons of docs/accuracy-reasons.txt. With filters only the
// matching rows of an existing table are priced again; the other rows stay.
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/catalogue/accuracy.h"
#include "tools/catalogue/catalogue_run.h"

namespace {

const char *const kUsage =
    "Usage: quorvel-accuracy [options]\n"
    "Prices every registered method on every option it accepts at its defaults\n"
    "and writes the accuracy table against the references of each model and option.\n"
    "\n"
    "  --model GLOB       only the models whose ID matches (fnmatch pattern)\n"
    "  --option GLOB      only the options whose name matches\n"
    "  --method GLOB      only the methods whose name matches\n"
    "                     (with a filter, the other rows of an existing table stay)\n"
    "  --jobs N           programs run at the same time (default 4)\n"
    "  --seconds S        time limit of one pricing (default 60)\n"
    "  --reference-seconds S\n"
    "                     time limit of one reference run (default 900)\n"
    "  --docs DIR         folder of accuracy.md, accuracy-references.txt and\n"
    "                     accuracy-reasons.txt (default: docs/ of the source tree)\n"
    "  --cli PATH         the quorvel-cli to run (default: the one beside this program)\n"
    "  --list             list the matching pairs and their groups' references; price nothing\n"
    "  --list-noisy       list the matching rows of the committed table within their tolerance\n"
    "                     whose standard error exceeds 1% of the reference (or, without one,\n"
    "                     whose tolerance exceeds 2% of it), on a scalar reference that is\n"
    "                     not zero; price nothing\n"
    "  --list-self-references\n"
    "                     list the matching rows judged against a run of their own method\n"
    "                     (a check of noise only, never of the formula), and count them;\n"
    "                     price nothing\n"
    "  --check-prices S   price again the matching rows of the committed table that took\n"
    "                     under S seconds, and fail (exit 3) where a printed price differs\n"
    "                     from the committed one; write nothing\n"
    "  --record-states    record in accuracy-references.txt the present state of the sources\n"
    "                     of the stored values of the groups the filters take (after computing\n"
    "                     them again); price nothing\n"
    "  -h, --help         this text\n";

struct Options {
  PairFilter filter;
  RunOptions run;
  double reference_seconds = 900;
  std::string docs;
  bool list = false;
  bool list_noisy = false;  // the committed rows within a tolerance too noisy to judge them
  bool list_self = false;  // --list-self-references
  bool record_states = false;
  double check_below = 0;  // --check-prices: the rows that took under this many seconds
};

// Reads the options; returns false with a message on a bad one.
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
    if (a == "--list") {
      o->list = true;
      continue;
    }
    if (a == "--list-noisy") {
      o->list_noisy = true;
      continue;
    }
    if (a == "--list-self-references") {
      o->list_self = true;
      continue;
    }
    if (a == "--record-states") {
      o->record_states = true;
      continue;
    }
    const bool known = is_shared_option(a) || a == "--seconds" || a == "--reference-seconds" ||
                       a == "--check-prices";
    if (!known) {
      *message = "unknown option " + a;
      return false;
    }
    if (i + 1 >= argc) {
      *message = "option " + a + " needs a value";
      return false;
    }
    const std::string v = argv[++i];
    const int shared = read_shared_option(a, v, 256, &o->filter, &o->run, &o->docs, message);
    if (shared < 0) return false;
    if (shared > 0) continue;
    char *end = nullptr;
    if (a == "--seconds" || a == "--reference-seconds") {
      const double s = std::strtod(v.c_str(), &end);
      if (*end != '\0' || !(s > 0) || s > 86400) {
        *message = a + " takes a number of seconds above 0 and at most 86400";
        return false;
      }
      (a == "--seconds" ? o->run.seconds : o->reference_seconds) = s;
    } else {
      const double s = std::strtod(v.c_str(), &end);
      if (*end != '\0' || !(s > 0) || s > 86400) {
        *message = "--check-prices takes a number of seconds above 0 and at most 86400";
        return false;
      }
      o->check_below = s;
    }
  }
  return true;
}

// A failure's first line, short enough for a table cell.
std::string cut(const std::string &why) {
  std::string line = trim_text(why.substr(0, why.find('\n')));
  return line.size() > 160 ? line.substr(0, 160) + "..." : line;
}

// What is priced for a reference: the run of one of the pairs priced
// anyway, or a batch of its own.
struct ReferenceJob {
  RowKey key;  // model, option, the method it is for ("" for the group)
  const QuorvelAsset *asset = nullptr;
  const ReferenceChoice *choice = nullptr;
  long pair_run = -1;   // index of the pair run that prices it, or -1
  long batch_run = -1;  // index of its own batch, or -1
};

// The run of a bond's price for the immediate exercise value of an American
// bond option.
struct BondJob {
  GroupKey group;
  ReferenceChoice bond;  // a run of the rule's method on the bond's option
  NumFunc_1 payoff{};
  long batch_run = -1;
};

const PairFacts *facts_of(const std::map<RowKey, PairFacts> &facts, const std::string &model,
                          const std::string &option, const std::string &method) {
  const auto f = facts.find({model, option, method});
  return f != facts.end() ? &f->second : nullptr;
}

GroupReference reference_from(const ReferenceJob &job, const std::vector<ProgramRun> &runs,
                              const std::vector<CataloguePair> &pairs,
                              const std::vector<size_t> &pair_batch,
                              const std::map<RowKey, PairFacts> &facts) {
  GroupReference ref;
  ref.model = job.key[0];
  ref.option = job.key[1];
  ref.for_method = job.key[2];
  if (job.choice == nullptr) {
    ref.source = "none: no reference is curated for this group";
    return ref;
  }
  ref.source = job.choice->source();
  const ReferenceChoice &choice = *job.choice;
  if (choice.kind == ReferenceChoice::NONE) return ref;
  if (choice.kind == ReferenceChoice::VALUE) {
    ref.available = true;
    ref.stored = true;
    ref.value = choice.value;
    ref.std_error = choice.std_error;
    return ref;
  }
  const ProgramRun &run = job.pair_run >= 0 ? runs[pair_batch[static_cast<size_t>(job.pair_run)]]
                                            : runs[static_cast<size_t>(job.batch_run)];
  const std::string option = choice.method_option.empty() ? choice.option : choice.method_option;
  const PairFacts *f = facts_of(facts, choice.model, option, choice.method);
  std::string why = job.pair_run >= 0 ? judge_run(pairs[static_cast<size_t>(job.pair_run)], run)
                                      : judge_output(choice.model, option, run);
  if (why.empty() && f == nullptr) why = choice.method + " does not price " + option;
  if (why.empty() && choice.kind == ReferenceChoice::RUN) {
    const std::string missing = choice.missing_override(run.output);
    if (!missing.empty()) why = "\"" + missing + "\" not taken";
  }
  AccuracyRow priced;
  if (why.empty()) {
    read_pricing(choice.method, f->labels, run.output, &priced);
    if (!priced.priced) why = priced.failure;
  }
  if (!why.empty()) {
    ref.source = "reference run failed (" + why + "): " + ref.source;
    return ref;
  }
  ref.available = true;
  ref.value = priced.price;
  if (priced.has_std_error) ref.std_error = {priced.std_error};
  ref.state = f->state;
  return ref;
}

}  // namespace

// Prices again the pairs whose committed rows took under o.check_below
// seconds and compares each printed price with the committed one: any
// change of code or data that moves a printed price shows here, whatever
// the sources it came through. Returns 3 when a price differs or a pair no
// longer prices, 0 otherwise.
static int check_prices(const Options &o, const std::vector<CataloguePair> &pairs,
                        const std::map<RowKey, PairFacts> &facts, const AccuracyTable &committed) {
  std::map<RowKey, const AccuracyRow *> rows;
  for (const AccuracyRow &r : committed.rows) rows[{r.model, r.option, r.method}] = &r;
  std::vector<const CataloguePair *> chosen;
  std::vector<ProgramBatch> batches;
  for (const CataloguePair &p : pairs) {
    const auto r = rows.find({p.model->ID, p.option->Name, p.method->Name});
    if (r == rows.end() || !r->second->priced || !(r->second->seconds < o.check_below)) continue;
    chosen.push_back(&p);
    batches.push_back({p.batch_text(), o.run.seconds});
  }
  std::printf(
      "quorvel-accuracy: %zu of %zu pairs took under %g s in the committed table; "
      "pricing them again, %d at a time, with %s\n",
      chosen.size(), pairs.size(), o.check_below, o.run.jobs, o.run.cli.c_str());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<ProgramRun> runs = run_batches(batches, o.run);
  int differ = 0;
  for (size_t i = 0; i < chosen.size(); i++) {
    const CataloguePair &p = *chosen[i];
    const RowKey key{p.model->ID, p.option->Name, p.method->Name};
    const AccuracyRow &was = *rows.at(key);
    AccuracyRow now;
    now.method = p.method->Name;
    now.failure = judge_run(p, runs[i]);
    if (now.failure.empty()) read_pricing(now.method, facts.at(key).labels, runs[i].output, &now);
    std::string problem;
    if (!now.failure.empty())
      problem = "no longer prices (" + now.failure + ")";
    else if (!now.priced)
      problem = "no longer prices (no price read)";
    else if (now.price.text != was.price.text)
      problem = "prints " + now.price.joined() + " where the table has " + was.price.joined();
    if (problem.empty()) continue;
    differ++;
    std::printf("price changed: %s %s %s %s: reprice it with %s\n", key[0].c_str(), key[1].c_str(),
                key[2].c_str(), problem.c_str(), reprice_command(key).c_str());
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("quorvel-accuracy: %zu prices checked in %.0f s, %d differ from the table\n",
              chosen.size(), wall, differ);
  return differ > 0 ? 3 : 0;
}

// The committed rows that the filters take, within their tolerance, whose
// standard error exceeds 1% of the reference (or, for a method without one,
// whose tolerance exceeds 2% of it); a zero reference (always too wide to
// judge relatively) and a vector row are left out.
static int list_noisy(const Options &o, const AccuracyReferences &refs,
                      const AccuracyTable &committed) {
  int count = 0;
  for (const AccuracyRow &row : committed.rows) {
    if (fnmatch(o.filter.model.empty() ? "*" : o.filter.model.c_str(), row.model.c_str(), 0) ||
        fnmatch(o.filter.option.empty() ? "*" : o.filter.option.c_str(), row.option.c_str(), 0) ||
        fnmatch(o.filter.method.empty() ? "*" : o.filter.method.c_str(), row.method.c_str(), 0))
      continue;
    const GroupReference *ref = committed.reference_of(row.model, row.option, row.method);
    const PriceUnit *unit = price_unit(refs.unit_of(row.model, row.option, row.method));
    if (ref == nullptr || !ref->available || unit == nullptr || ref->value.is_vector() ||
        row.price.is_vector())
      continue;
    const double r = std::fabs(ref->value.value[0]);
    if (!(r > 0)) continue;
    const RowJudgement j = judge_row(row, *ref, unit->floor);
    if (j.status != RowStatus::WITHIN) continue;
    const bool noisy =
        row.has_std_error ? std::fabs(row.std_error) > 0.01 * r : j.tolerance > 0.02 * r;
    if (!noisy) continue;
    count++;
    char line[160];
    if (row.has_std_error)
      std::snprintf(line, sizeof line, "std. error %.4g (%.2f%%), %.2f s", row.std_error,
                    100 * std::fabs(row.std_error) / r, row.seconds);
    else
      std::snprintf(line, sizeof line, "tolerance %.4g (%.2f%%), %.2f s", j.tolerance,
                    100 * j.tolerance / r, row.seconds);
    std::printf("%s | %s | %s | %s | %s | %s\n", row.model.c_str(), row.option.c_str(),
                row.method.c_str(), row.price.joined().c_str(), ref->value.joined().c_str(), line);
  }
  std::printf("quorvel-accuracy: %d rows within a tolerance too noisy to judge them\n", count);
  return 0;
}

// The raised-size run of each matching row outside its tolerance (at the
// defaults or in its noise check): every size parameter of its method (its
// integer counts) raised together, steps, nodes, points and dates by
// kRaisedSizeFactor and the sample count by kRaisedSamplesFactor. A factor
// is halved while the run's estimate (the default run's time times the
// product of the factors) passes half the time limit, and again where the
// method refuses that size or the run passes the time limit; a refusal
// that names no size keeps each size in turn at its default, then halves
// them all. The row's note says which sizes were lowered and why; a run
// left with no size raised is no check, and the row says so.
static void raise_sizes(const Options &o, const std::vector<CataloguePair> &pairs,
                        const std::map<RowKey, PairFacts> &facts,
                        const std::map<RowKey, GroupReference> &new_refs,
                        const AccuracyReferences &refs, std::map<RowKey, AccuracyRow> *rows) {
  struct RaisedJob {
    size_t pair;
    std::vector<SizeParam> sizes;
    std::vector<int> factor;
    std::vector<std::string> lowered;  // why a size was lowered
    // A refusal that names no size: each raised size in turn is kept at its
    // default (probe), the others raised as before (probed_from).
    int probe = -1;
    std::vector<int> probed_from;
    bool done = false;
  };
  auto name_of = [](const SizeParam &p) { return trim_text(p.name); };
  std::vector<RaisedJob> jobs;
  for (size_t i = 0; i < pairs.size(); i++) {
    const CataloguePair &p = pairs[i];
    const RowKey key{p.model->ID, p.option->Name, p.method->Name};
    AccuracyRow &row = (*rows)[key];
    row.raised_checked = false;
    row.raised_none = false;
    row.raised = PricedRun{};
    row.raised_note.clear();
    auto ref = new_refs.find(key);
    if (ref == new_refs.end()) ref = new_refs.find({key[0], key[1], ""});
    if (ref == new_refs.end()) continue;
    const PriceUnit *unit = price_unit(refs.unit_of(key[0], key[1], key[2]));
    const RowJudgement j = judge_row(row, ref->second, unit != nullptr ? unit->floor : 0);
    if (!j.needs_raised || j.shape_mismatch) continue;
    const PairFacts &f = facts.at(key);
    const std::string samples = samples_parameter_of(f.method_params, f.samples_parameter);
    RaisedJob job;
    job.pair = i;
    for (const SizeParam &q : f.method_params)
      if (size_count(q) && q.value >= 2) {
        job.sizes.push_back(q);
        job.factor.push_back(q.name == samples ? kRaisedSamplesFactor : kRaisedSizeFactor);
      }
    row.raised_checked = true;
    if (job.sizes.empty()) {
      row.raised_none = true;
      row.raised_note = "the method has no size parameter to raise";
      continue;
    }
    // Within half the time limit, by the estimate.
    const double seconds = std::max(row.seconds, 0.01);
    for (int guard = 0; guard < 64; guard++) {
      double estimate = seconds;
      size_t largest = 0;
      for (size_t k = 0; k < job.factor.size(); k++) {
        estimate *= job.factor[k];
        if (job.factor[k] > job.factor[largest]) largest = k;
      }
      if (estimate <= o.run.seconds / 2 || job.factor[largest] == 1) break;
      job.factor[largest] /= 2;
    }
    bool raised = false;
    for (int factor : job.factor) raised = raised || factor > 1;
    if (!raised) {
      row.raised.failure = "not run: at " + std::to_string(row.seconds).substr(0, 6) +
                           " s a pricing, doubling a size would pass half the time limit of " +
                           std::to_string(o.run.seconds).substr(0, 6) + " s";
      continue;
    }
    jobs.push_back(job);
  }
  if (jobs.empty()) return;
  std::printf("quorvel-accuracy: %zu rows outside their tolerance priced again at raised sizes\n",
              jobs.size());
  std::fflush(stdout);
  // Each round runs the jobs not done; a refused or timed-out run lowers a
  // size and runs again, at most kRounds times.
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; round++) {
    std::vector<size_t> pending;
    std::vector<ProgramBatch> batches;
    std::vector<ReferenceChoice> changes;
    for (size_t k = 0; k < jobs.size(); k++) {
      if (jobs[k].done) continue;
      ReferenceChoice change;
      for (size_t s = 0; s < jobs[k].sizes.size(); s++) {
        char value[64];
        std::snprintf(value, sizeof value, "%.0f",
                      raised_size(jobs[k].sizes[s].value, jobs[k].factor[s]));
        change.method_lines.push_back("m " + jobs[k].sizes[s].name + " " + value);
      }
      std::string text = pairs[jobs[k].pair].batch_text();
      for (const std::string &line : change.method_lines) text += line + "\n";
      pending.push_back(k);
      batches.push_back({text, o.run.seconds});
      changes.push_back(change);
    }
    if (pending.empty()) break;
    size_t done = 0;
    const std::vector<ProgramRun> runs =
        run_batches(batches, o.run, [&](size_t i, const ProgramRun &run) {
          done++;
          std::printf("[%zu/%zu] %6.1f s  raised sizes: %s%s\n", done, batches.size(), run.seconds,
                      pairs[jobs[pending[i]].pair].label().c_str(),
                      run.timed_out ? ": time limit" : "");
          std::fflush(stdout);
        });
    for (size_t b = 0; b < pending.size(); b++) {
      RaisedJob &job = jobs[pending[b]];
      const CataloguePair &p = pairs[job.pair];
      const RowKey key{p.model->ID, p.option->Name, p.method->Name};
      AccuracyRow &row = (*rows)[key];
      const ProgramRun &run = runs[b];
      std::string why = run.timed_out ? "time limit" : judge_run(p, run);
      std::string missing;
      if (why.empty()) {
        missing = changes[b].missing_override(run.output);
        if (!missing.empty()) why = "\"" + missing + "\" not taken";
      }
      AccuracyRow again;
      if (why.empty()) {
        read_pricing(row.method, facts.at(key).labels, run.output, &again);
        if (!again.priced) why = again.failure;
      }
      std::string note;
      for (size_t s = 0; s < job.sizes.size(); s++) {
        char value[64];
        std::snprintf(value, sizeof value, "%.0f", raised_size(job.sizes[s].value, job.factor[s]));
        note += (note.empty() ? "" : ", ") + name_of(job.sizes[s]) + " " + value + " (" +
                std::to_string(job.factor[s]) + "x)";
      }
      for (const std::string &l : job.lowered) note += ", " + l;
      if (job.probe >= 0)
        note += ", " + name_of(job.sizes[static_cast<size_t>(job.probe)]) +
                " kept at its default: refused raised";
      row.raised.seconds = run.seconds;
      if (why.empty()) {
        job.done = true;
        row.raised.priced = true;
        row.raised.price = again.price;
        row.raised.has_std_error = again.has_std_error;
        row.raised.std_error = again.std_error;
        row.raised_note = note;
        continue;
      }
      // Lower the size the program did not take; on a time limit the
      // largest factor; on a refusal that names no size, keep each raised
      // size in turn at its default, and then halve them all.
      size_t named = job.factor.size();
      for (size_t s = 0; s < job.sizes.size() && !missing.empty(); s++)
        if (changes[b].method_lines[s] == missing) named = s;
      std::string lowered;
      if (named < job.factor.size() || run.timed_out) {
        size_t lower = named;
        if (lower == job.factor.size()) {
          lower = 0;
          for (size_t s = 0; s < job.factor.size(); s++)
            if (job.factor[s] > job.factor[lower]) lower = s;
        }
        lowered = name_of(job.sizes[lower]) + " lowered from " + std::to_string(job.factor[lower]) +
                  "x: " + (run.timed_out ? "time limit" : "refused");
        job.factor[lower] = std::max(job.factor[lower] / 2, 1);
        job.probe = -1;
      } else {
        if (job.probe < 0) job.probed_from = job.factor;
        size_t next = static_cast<size_t>(job.probe + 1);
        while (next < job.probed_from.size() && job.probed_from[next] == 1) next++;
        job.factor = job.probed_from;
        if (next < job.probed_from.size()) {
          job.factor[next] = 1;
          job.probe = static_cast<int>(next);
        } else {
          for (int &f : job.factor) f = std::max(f / 2, 1);
          job.probe = -1;
          lowered = "every size halved: refused with each one kept at its default in turn";
        }
      }
      bool raised = false;
      for (int f : job.factor) raised = raised || f > 1;
      if (round + 1 == kRounds || !raised) {
        job.done = true;
        row.raised.priced = false;
        row.raised.failure = cut(why) + " at " + note + (raised ? "" : "; no raised size accepted");
        continue;
      }
      if (!lowered.empty()) job.lowered.push_back(lowered);
    }
  }
}

int main(int argc, char **argv) {
  Options o;
  std::string message;
  if (!read_options(argc, argv, &o, &message)) {
    if (message.empty()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "quorvel-accuracy: %s\n%s", message.c_str(), kUsage);
    return 1;
  }
  if (!o.list && !o.list_self && !o.list_noisy && access(o.run.cli.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "quorvel-accuracy: cannot run the program %s (%s); name it with --cli\n",
                 o.run.cli.c_str(), std::strerror(errno));
    return 1;
  }
  const std::string table_path = o.docs + "/accuracy.md";
  const std::string references_path = o.docs + "/accuracy-references.txt";
  const std::string reasons_path = o.docs + "/accuracy-reasons.txt";

  bool found = false;
  std::vector<std::string> errors;
  const AccuracyReferences refs = read_references(read_file(references_path, &found), &errors);
  if (!found) errors.push_back("cannot read " + references_path);
  bool reasons_found = false;
  const std::map<RowKey, Reason> reasons =
      read_reasons(read_file(reasons_path, &reasons_found), &errors);
  bool table_found = false;
  const std::string old_text = read_file(table_path, &table_found);
  AccuracyTable old_table;
  if (table_found) {
    std::vector<std::string> table_errors;
    old_table = parse_accuracy_table(old_text, &table_errors);
    for (const std::string &e : table_errors) errors.push_back(table_path + ": " + e);
  }

  // Every registered pair, in menu order, with what its records give the
  // table: its results, the state of its sources, the checks' facts.
  // The sources of a price come from the build this program belongs to.
  SourceIndex index(QUORVEL_SOURCE_DIR,
                    read_build_graph(build_tree_of_this_program(), QUORVEL_SOURCE_DIR));
  if (!index.error().empty()) {
    std::fprintf(stderr, "quorvel-accuracy: %s\n", index.error().c_str());
    return 1;
  }
  std::map<RowKey, PairFacts> facts;
  const std::vector<CataloguePair> all =
      catalogue_pairs(quorvel_assets, PairFilter{}, [&](CataloguePair &p) {
        facts[{p.model->ID, p.option->Name, p.method->Name}] = pair_facts(p, refs, &index);
      });
  std::set<GroupKey> without_unit;
  for (const CataloguePair &p : all)
    if (price_unit(refs.unit_of(p.model->ID, p.option->Name, p.method->Name)) == nullptr)
      without_unit.insert({p.model->ID, p.option->Name});
  for (const GroupKey &g : without_unit)
    errors.push_back(references_path + ": no unit for " + g.first + " " + g.second);
  // The state of the sources of each stored value.
  const std::map<RowKey, std::string> states = stored_states(index, all, refs);
  if (o.record_states && errors.empty()) {
    int changed = 0;
    const std::string text = record_stored_states(read_file(references_path, &found), refs, states,
                                                  o.filter.model, o.filter.option, &changed);
    std::ofstream out(references_path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "quorvel-accuracy: cannot write %s\n", references_path.c_str());
      return 1;
    }
    std::printf("%s: the state of %d stored values recorded\n", references_path.c_str(), changed);
    return 0;
  }
  if (!errors.empty()) {
    for (const std::string &e : errors) std::fprintf(stderr, "quorvel-accuracy: %s\n", e.c_str());
    return 1;
  }
  const std::vector<CataloguePair> pairs = catalogue_pairs(quorvel_assets, o.filter);
  if (pairs.empty()) {
    std::fprintf(stderr, "quorvel-accuracy: no registered pair matches the filters\n");
    return 1;
  }

  // The references of the matching pairs (the group's, or a method's own)
  // and how each is priced.
  std::vector<ReferenceJob> jobs;
  std::set<RowKey> seen;
  for (const CataloguePair &p : pairs) {
    const ReferenceChoice *choice = refs.choice_of(p.model->ID, p.option->Name, p.method->Name);
    const RowKey key{p.model->ID, p.option->Name, choice != nullptr ? choice->for_method : ""};
    if (!seen.insert(key).second) continue;
    ReferenceJob job;
    job.key = key;
    job.asset = p.asset;
    job.choice = choice;
    jobs.push_back(job);
  }

  if (o.list) {
    for (const CataloguePair &p : pairs) {
      std::string why;
      const PairFacts &f = facts.at({p.model->ID, p.option->Name, p.method->Name});
      const std::string label = price_label(p.method->Name, f.labels, &why);
      std::printf("%s: %s (%s)\n", p.label().c_str(),
                  label.empty() ? ("no price: " + why).c_str() : ("\"" + label + "\"").c_str(),
                  refs.unit_of(p.model->ID, p.option->Name, p.method->Name).c_str());
    }
    std::printf("\n");
    for (const ReferenceJob &j : jobs)
      std::printf("%s %s%s: %s\n", j.key[0].c_str(), j.key[1].c_str(),
                  j.key[2].empty() ? "" : (" for " + j.key[2]).c_str(),
                  j.choice != nullptr ? j.choice->source().c_str() : "no reference curated");
    return 0;
  }

  if (o.list_self) {
    // A row whose reference is a run of its own method checks only that
    // the default sizes are converged: a wrong formula prices the same at
    // every size.
    size_t self = 0, stated = 0;
    for (const CataloguePair &p : pairs) {
      if (!refs.judged_by_own_run(p.model->ID, p.option->Name, p.method->Name)) continue;
      self++;
      if (refs.choice_of(p.model->ID, p.option->Name, p.method->Name)->states_no_route()) stated++;
      std::printf("%s: %s\n", p.label().c_str(),
                  refs.choice_of(p.model->ID, p.option->Name, p.method->Name)->source().c_str());
    }
    std::printf(
        "quorvel-accuracy: %zu of %zu rows are judged against a run of their own method, %zu of "
        "them stating why no independent route exists\n",
        self, pairs.size(), stated);
    return 0;
  }

  if (o.check_below > 0) return check_prices(o, pairs, facts, old_table);
  if (o.list_noisy) return list_noisy(o, refs, old_table);

  // Reference runs of their own go first (they are the long ones), then the
  // bonds of the American bond options, then one run per pair. A closed
  // form priced by a pair of the group is read from that pair's run.
  std::vector<ProgramBatch> batches;
  std::vector<std::string> batch_labels;
  for (ReferenceJob &j : jobs) {
    if (j.choice == nullptr ||
        (j.choice->kind != ReferenceChoice::CLOSED && j.choice->kind != ReferenceChoice::RUN))
      continue;
    if (j.choice->kind == ReferenceChoice::CLOSED && j.choice->method_option.empty())
      for (size_t i = 0; i < pairs.size(); i++)
        if (pairs[i].model->ID == j.key[0] && pairs[i].option->Name == j.key[1] &&
            j.choice->method == pairs[i].method->Name)
          j.pair_run = static_cast<long>(i);
    if (j.pair_run >= 0) continue;
    j.batch_run = static_cast<long>(batches.size());
    batches.push_back({j.choice->batch_text(*j.asset), j.choice->kind == ReferenceChoice::RUN
                                                           ? o.reference_seconds
                                                           : o.run.seconds});
    batch_labels.push_back("reference " + j.key[0] + " " + j.key[1] + ": " + j.choice->source());
  }
  std::vector<BondJob> bond_jobs;
  std::set<GroupKey> bond_groups;
  for (const CataloguePair &p : pairs) {
    const PairFacts &f = facts.at({p.model->ID, p.option->Name, p.method->Name});
    if (f.bond_payoff.Compute == nullptr ||
        !bond_groups.insert({p.model->ID, p.option->Name}).second)
      continue;
    for (const ExerciseRule &r : refs.exercise) {
      if (fnmatch(r.model.c_str(), p.model->ID, 0) != 0 ||
          fnmatch(r.option.c_str(), p.option->Name, 0) != 0)
        continue;
      BondJob b;
      b.group = {p.model->ID, p.option->Name};
      b.payoff = f.bond_payoff;
      b.bond.model = p.model->ID;
      b.bond.option = r.bond_option;
      b.bond.kind = ReferenceChoice::RUN;
      b.bond.method = r.method;
      char maturity[64];
      std::snprintf(maturity, sizeof maturity, "%.10g", f.bond_maturity);
      b.bond.method_lines = {std::string("m Contract Maturity ") + maturity};
      b.batch_run = static_cast<long>(batches.size());
      batches.push_back({b.bond.batch_text(*p.asset), o.run.seconds});
      batch_labels.push_back(std::string("bond of ") + p.model->ID + " " + p.option->Name + ": " +
                             r.method + " on " + r.bond_option);
      bond_jobs.push_back(b);
      break;
    }
  }
  std::vector<size_t> pair_batch(pairs.size());
  for (size_t i = 0; i < pairs.size(); i++) {
    pair_batch[i] = batches.size();
    batches.push_back({pairs[i].batch_text(), o.run.seconds});
    batch_labels.push_back(pairs[i].label());
  }

  std::printf("quorvel-accuracy: %zu pairs and %zu reference runs, %d at a time, with %s\n",
              pairs.size(), batches.size() - pairs.size(), o.run.jobs, o.run.cli.c_str());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  size_t finished = 0;
  const std::vector<ProgramRun> runs =
      run_batches(batches, o.run, [&](size_t i, const ProgramRun &run) {
        finished++;
        std::printf("[%zu/%zu] %6.1f s  %s%s\n", finished, batches.size(), run.seconds,
                    batch_labels[i].c_str(), run.timed_out ? ": time limit" : "");
        std::fflush(stdout);
      });
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The new rows and references, then the whole table in menu order: the
  // matching pairs priced now, the others as the old table had them.
  std::map<RowKey, AccuracyRow> rows;
  for (const AccuracyRow &r : old_table.rows) rows[{r.model, r.option, r.method}] = r;
  for (size_t i = 0; i < pairs.size(); i++) {
    const CataloguePair &p = pairs[i];
    const ProgramRun &run = runs[pair_batch[i]];
    const PairFacts &f = facts.at({p.model->ID, p.option->Name, p.method->Name});
    AccuracyRow row;
    row.model = p.model->ID;
    row.option = p.option->Name;
    row.method = p.method->Name;
    row.seconds = run.seconds;
    row.state = f.state;
    row.failure = judge_run(p, run);
    if (row.failure.empty()) read_pricing(row.method, f.labels, run.output, &row);
    rows[{row.model, row.option, row.method}] = row;
  }
  std::map<RowKey, GroupReference> new_refs;
  for (const GroupReference &r : old_table.references)
    new_refs[{r.model, r.option, r.for_method}] = r;
  for (const ReferenceJob &j : jobs)
    new_refs[j.key] = reference_from(j, runs, pairs, pair_batch, facts);
  // Unit of each reference, and the immediate exercise value at the spot of
  // those priced now (a bond option's comes from its bond's run below).
  for (auto &[key, r] : new_refs) r.unit = refs.unit_of(r.model, r.option, r.for_method);
  for (const ReferenceJob &j : jobs) {
    GroupReference &r = new_refs[j.key];
    if (!r.for_method.empty()) continue;
    r.exercise = NAN;
    for (const auto &[fk, f] : facts)
      if (fk[0] == r.model && fk[1] == r.option && std::isfinite(f.exercise))
        r.exercise = f.exercise;
  }
  for (const BondJob &b : bond_jobs) {
    const ProgramRun &run = runs[static_cast<size_t>(b.batch_run)];
    const PairFacts *f = facts_of(facts, b.bond.model, b.bond.option, b.bond.method);
    std::string why = judge_output(b.bond.model, b.bond.option, run);
    if (why.empty() && f == nullptr) why = b.bond.method + " does not price " + b.bond.option;
    if (why.empty()) why = b.bond.missing_override(run.output);
    AccuracyRow bond;
    if (why.empty()) {
      read_pricing(b.bond.method, f->labels, run.output, &bond);
      if (!bond.priced || bond.price.is_vector()) why = "no bond price: " + bond.failure;
    }
    if (!why.empty()) {
      errors.push_back("the bond of " + b.group.first + " " + b.group.second + ": " + why);
      continue;
    }
    NumFunc_1 payoff = b.payoff;
    new_refs[{b.group.first, b.group.second, ""}].exercise =
        payoff.Compute(payoff.Par, bond.price.value[0]);
  }

  // The noise check: a row whose standard error exceeds 1% of its
  // reference is priced again with 16 times the samples its method's
  // samples parameter counts.
  struct CheckJob {
    size_t pair;
    ReferenceChoice change;  // the samples override, for its echo
  };
  std::vector<CheckJob> check_jobs;
  std::vector<ProgramBatch> check_batches;
  for (size_t i = 0; i < pairs.size(); i++) {
    const CataloguePair &p = pairs[i];
    AccuracyRow &row = rows[{p.model->ID, p.option->Name, p.method->Name}];
    row.checked = false;
    row.check = PricedRun{};
    auto ref = new_refs.find({row.model, row.option, row.method});
    if (ref == new_refs.end()) ref = new_refs.find({row.model, row.option, ""});
    if (!row.priced || !row.has_std_error || row.price.is_vector() || ref == new_refs.end() ||
        !ref->second.available || ref->second.value.is_vector() ||
        !(std::fabs(row.std_error) > 0.01 * std::fabs(ref->second.value.value[0])))
      continue;
    const PairFacts &f = facts.at({row.model, row.option, row.method});
    if (!std::isfinite(f.samples)) continue;
    char value[64];
    std::snprintf(value, sizeof value, "%.10g", 16 * f.samples);
    CheckJob job{i, ReferenceChoice{}};
    job.change.method_lines = {"m " + f.samples_parameter + " " + value};
    check_jobs.push_back(job);
    check_batches.push_back(
        {p.batch_text() + job.change.method_lines[0] + "\n", o.reference_seconds});
  }
  if (!check_batches.empty()) {
    std::printf("quorvel-accuracy: %zu rows priced again with 16 times their samples\n",
                check_batches.size());
    std::fflush(stdout);
    size_t done = 0;
    const std::vector<ProgramRun> check_runs =
        run_batches(check_batches, o.run, [&](size_t i, const ProgramRun &run) {
          done++;
          std::printf("[%zu/%zu] %6.1f s  16x samples: %s%s\n", done, check_batches.size(),
                      run.seconds, pairs[check_jobs[i].pair].label().c_str(),
                      run.timed_out ? ": time limit" : "");
          std::fflush(stdout);
        });
    for (size_t k = 0; k < check_jobs.size(); k++) {
      const CataloguePair &p = pairs[check_jobs[k].pair];
      ProgramRun run = check_runs[k];
      AccuracyRow &row = rows[{p.model->ID, p.option->Name, p.method->Name}];
      const PairFacts &f = facts.at({row.model, row.option, row.method});
      row.checked = true;
      row.check_note.clear();
      std::string why = judge_run(p, run);
      // A method that refuses 16 times its samples as past its work budget
      // (its refusal names the range it takes) is checked at the largest of
      // 8, 4 and 2 times them that it takes, and the cell says so.
      for (int factor = 8; factor >= 2 && !why.empty() &&
                           run.output.find("it takes from") != std::string::npos;
           factor /= 2) {
        char lowered[64];
        std::snprintf(lowered, sizeof lowered, "%.10g", factor * f.samples);
        check_jobs[k].change.method_lines = {"m " + f.samples_parameter + " " + lowered};
        std::printf("16x samples refused, at %dx: %s\n", factor, p.label().c_str());
        std::fflush(stdout);
        run = run_batches({{p.batch_text() + check_jobs[k].change.method_lines[0] + "\n",
                            o.reference_seconds}},
                          o.run, [](size_t, const ProgramRun &) {})[0];
        why = judge_run(p, run);
        row.check_note = f.samples_parameter + " " + lowered + " (" + std::to_string(factor) +
                         "x): 16x refused";
      }
      row.check.seconds = run.seconds;
      if (why.empty()) {
        const std::string missing = check_jobs[k].change.missing_override(run.output);
        if (!missing.empty()) why = "\"" + missing + "\" not taken";
      }
      if (why.empty()) {
        AccuracyRow again;
        read_pricing(row.method, f.labels, run.output, &again);
        why = again.priced ? "" : again.failure;
        row.check.priced = again.priced;
        row.check.price = again.price;
        row.check.has_std_error = again.has_std_error;
        row.check.std_error = again.std_error;
      }
      row.check.failure = why;
      if (!why.empty()) row.check.priced = false;
    }
  }

  raise_sizes(o, pairs, facts, new_refs, refs, &rows);

  // The references a registered pair uses (its method's own, or its
  // group's): a reference the files no longer choose leaves the table.
  std::set<RowKey> used_refs;
  for (const CataloguePair &p : all) {
    const ReferenceChoice *c = refs.choice_of(p.model->ID, p.option->Name, p.method->Name);
    used_refs.insert({p.model->ID, p.option->Name, c != nullptr ? c->for_method : ""});
  }
  AccuracyTable table;
  std::set<GroupKey> groups_done;
  for (const CataloguePair &p : all) {
    const RowKey key{p.model->ID, p.option->Name, p.method->Name};
    const auto r = rows.find(key);
    if (r != rows.end()) table.rows.push_back(r->second);
    const GroupKey group{p.model->ID, p.option->Name};
    if (!groups_done.insert(group).second) continue;
    for (const auto &[k, ref] : new_refs)
      if (k[0] == group.first && k[1] == group.second && used_refs.count(k) != 0)
        table.references.push_back(ref);
  }
  // The group's own reference first.
  std::stable_sort(table.references.begin(), table.references.end(),
                   [&](const GroupReference &a, const GroupReference &b) {
                     return a.model == b.model && a.option == b.option && a.for_method.empty() &&
                            !b.for_method.empty();
                   });

  // Rows and references whose sources changed since they were priced.
  std::vector<RowKey> stale;
  for (const AccuracyRow &r : table.rows) {
    const PairFacts *f = facts_of(facts, r.model, r.option, r.method);
    if (f != nullptr && f->state != r.state) stale.push_back({r.model, r.option, r.method});
  }
  std::vector<std::string> stale_refs;
  for (const GroupReference &r : table.references) {
    const ReferenceChoice *c = refs.choice_of(r.model, r.option, r.for_method);
    if (c == nullptr || r.state.empty()) continue;
    const PairFacts *f =
        facts_of(facts, r.model, c->method_option.empty() ? r.option : c->method_option, c->method);
    if (f != nullptr && f->state != r.state) stale_refs.push_back(r.model + " " + r.option);
  }

  const std::vector<std::string> stale_values = stale_stored_values(refs, states);

  std::vector<std::string> fact_errors;
  const PropertyFacts pf = property_facts(facts, refs, &fact_errors);
  errors.insert(errors.end(), fact_errors.begin(), fact_errors.end());
  const std::vector<Violation> violations = check_properties(table, refs, pf);
  TableSummary summary;
  const std::string text = format_accuracy_table(table, refs, reasons, violations, stale, &summary);
  std::filesystem::create_directories(o.docs);
  {
    std::ofstream out(table_path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "quorvel-accuracy: cannot write %s\n", table_path.c_str());
      return 1;
    }
  }

  // What needs an owner.
  for (const GroupReference &r : table.references)
    if (!r.available)
      std::printf("no reference: %s %s: %s\n", r.model.c_str(), r.option.c_str(), r.source.c_str());
  for (const AccuracyRow &row : table.rows) {
    const GroupReference *ref = table.reference_of(row.model, row.option, row.method);
    const PriceUnit *unit = price_unit(refs.unit_of(row.model, row.option, row.method));
    const RowJudgement j = judge_row(row, ref != nullptr ? *ref : GroupReference{}, unit->floor);
    const auto reason = reasons.find({row.model, row.option, row.method});
    const std::string problem =
        reason_problem(row, j, reason != reasons.end() ? &reason->second : nullptr);
    if (!problem.empty())
      std::printf("outside its band: %s %s %s: %s\n", row.model.c_str(), row.option.c_str(),
                  row.method.c_str(), problem.c_str());
  }
  for (const Violation &v : violations)
    std::printf("property %s: %s %s %s: %s\n", v.check.c_str(), v.model.c_str(), v.option.c_str(),
                v.method.empty() ? "(reference)" : v.method.c_str(), v.text.c_str());
  for (const RowKey &k : stale)
    std::printf("stale: %s %s %s: %s\n", k[0].c_str(), k[1].c_str(), k[2].c_str(),
                reprice_command(k).c_str());
  for (const std::string &s : stale_refs) std::printf("stale reference: %s\n", s.c_str());
  for (const std::string &s : stale_values) std::printf("stale: %s\n", s.c_str());
  for (const std::string &e : errors) std::fprintf(stderr, "quorvel-accuracy: %s\n", e.c_str());
  std::printf(
      "%s: %d rows (%zu priced now in %.0f s), %d within tolerance, %d outside within their "
      "bands, %d failed (%d as their reasons state), %d without a reference; %d outside their "
      "bands, %d property violations, %d stale rows, %zu stale stored values; %d within a "
      "tolerance too wide to judge them, %d priced again with 16 times their samples; outside "
      "their tolerance: %d priced again at raised sizes (%d farther from the reference, %d of them as their reasons state), %d "
      "whose raised run did not price, %d without a size to raise, %d without a raised run\n",
      table_path.c_str(), summary.rows, pairs.size(), wall, summary.within, summary.explained,
      summary.failed, summary.failed_as_stated, summary.no_reference, summary.outside_bands,
      summary.violations, summary.stale, stale_values.size(), summary.wide, summary.checked,
      summary.raised, summary.raised_farther, summary.raised_farther_stated, summary.raised_unpriced, summary.raised_none,
      summary.raised_missing);
  if (!errors.empty()) return 1;
  return summary.outside_bands + summary.violations + summary.stale + stale_refs.size() +
                     stale_values.size() >
                 0
             ? 3
             : 0;
}
