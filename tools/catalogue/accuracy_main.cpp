// quorvel-accuracy: prices every registered method on every option it
// accepts at its defaults, each pair in its own run of quorvel-cli, several
// at a time with a time limit per run, and writes the accuracy table
// (docs/accuracy.md) against the references of docs/accuracy-references.txt,
// with the reasons of docs/accuracy-reasons.txt. With filters only the
// matching rows of an existing table are priced again; the other rows stay.
#include <unistd.h>

#include <chrono>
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
    "  -h, --help         this text\n";

struct Options {
  PairFilter filter;
  RunOptions run;
  double reference_seconds = 900;
  std::string docs;
  bool list = false;
};

std::string read_file(const std::string &path, bool *found) {
  std::ifstream f(path, std::ios::binary);
  *found = static_cast<bool>(f);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string beside_this_program(const char *name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  return (self.parent_path() / name).string();
}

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
    const bool known = a == "--model" || a == "--option" || a == "--method" || a == "--jobs" ||
                       a == "--seconds" || a == "--reference-seconds" || a == "--docs" ||
                       a == "--cli";
    if (!known) {
      *message = "unknown option " + a;
      return false;
    }
    if (i + 1 >= argc) {
      *message = "option " + a + " needs a value";
      return false;
    }
    const std::string v = argv[++i];
    char *end = nullptr;
    if (a == "--model") {
      o->filter.model = v;
    } else if (a == "--option") {
      o->filter.option = v;
    } else if (a == "--method") {
      o->filter.method = v;
    } else if (a == "--jobs") {
      const long n = std::strtol(v.c_str(), &end, 10);
      if (*end != '\0' || n < 1 || n > 256) {
        *message = "--jobs takes a count from 1 to 256";
        return false;
      }
      o->run.jobs = static_cast<int>(n);
    } else if (a == "--seconds" || a == "--reference-seconds") {
      const double s = std::strtod(v.c_str(), &end);
      if (*end != '\0' || !(s > 0) || s > 86400) {
        *message = a + " takes a number of seconds above 0 and at most 86400";
        return false;
      }
      (a == "--seconds" ? o->run.seconds : o->reference_seconds) = s;
    } else if (a == "--docs") {
      o->docs = v;
    } else {
      o->run.cli = v;
    }
  }
  return true;
}

// What is priced for a group's reference: the run of one of the pairs priced
// anyway, or a batch of its own.
struct ReferenceJob {
  GroupKey group;
  const QuorvelAsset *asset = nullptr;
  const ReferenceChoice *choice = nullptr;
  long pair_run = -1;   // index of the pair run that prices it, or -1
  long batch_run = -1;  // index of its own batch, or -1
};

GroupReference reference_from(const ReferenceJob &job, const std::vector<ProgramRun> &runs,
                              const std::vector<CataloguePair> &pairs,
                              const std::vector<size_t> &pair_batch) {
  GroupReference ref;
  ref.model = job.group.first;
  ref.option = job.group.second;
  if (job.choice == nullptr) {
    ref.source = "none: no reference is curated for this group";
    return ref;
  }
  ref.source = job.choice->source();
  const ReferenceChoice &choice = *job.choice;
  if (choice.kind == ReferenceChoice::NONE) return ref;
  if (choice.kind == ReferenceChoice::VALUE) {
    ref.available = true;
    ref.value = choice.value;
    ref.std_error = choice.std_error;
    return ref;
  }
  const ProgramRun &run = job.pair_run >= 0 ? runs[pair_batch[static_cast<size_t>(job.pair_run)]]
                                            : runs[static_cast<size_t>(job.batch_run)];
  const std::string option = choice.method_option.empty() ? choice.option : choice.method_option;
  std::string why = job.pair_run >= 0 ? judge_run(pairs[static_cast<size_t>(job.pair_run)], run)
                                      : judge_output(choice.model, option, run);
  if (why.empty() && choice.kind == ReferenceChoice::RUN) {
    const std::string missing = choice.missing_override(run.output);
    if (!missing.empty()) why = "\"" + missing + "\" not taken";
  }
  AccuracyRow priced;
  if (why.empty()) {
    read_pricing(choice.method, pricing_results(run.output), &priced);
    if (!priced.priced) why = "no price";
  }
  if (!why.empty()) {
    ref.source = "reference run failed (" + why + "): " + ref.source;
    return ref;
  }
  ref.available = true;
  ref.value = priced.price;
  ref.std_error = priced.has_std_error ? priced.std_error : 0;
  return ref;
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
    std::fprintf(stderr, "quorvel-accuracy: %s\n%s", message.c_str(), kUsage);
    return 1;
  }
  const std::string table_path = o.docs + "/accuracy.md";
  const std::string references_path = o.docs + "/accuracy-references.txt";
  const std::string reasons_path = o.docs + "/accuracy-reasons.txt";

  bool found = false;
  std::vector<std::string> errors;
  const std::map<GroupKey, ReferenceChoice> choices =
      read_references(read_file(references_path, &found), &errors);
  if (!found) errors.push_back("cannot read " + references_path);
  bool reasons_found = false;
  const std::map<RowKey, std::string> reasons =
      read_reasons(read_file(reasons_path, &reasons_found), &errors);
  bool table_found = false;
  const std::string old_text = read_file(table_path, &table_found);
  AccuracyTable old_table;
  if (table_found) {
    std::vector<std::string> table_errors;
    old_table = parse_accuracy_table(old_text, &table_errors);
    for (const std::string &e : table_errors) errors.push_back(table_path + ": " + e);
  }
  if (!errors.empty()) {
    for (const std::string &e : errors) std::fprintf(stderr, "quorvel-accuracy: %s\n", e.c_str());
    return 1;
  }

  // Every registered pair, in menu order; the matching ones are priced.
  const std::vector<CataloguePair> all = catalogue_pairs(quorvel_assets, PairFilter{});
  const std::vector<CataloguePair> pairs = catalogue_pairs(quorvel_assets, o.filter);
  if (pairs.empty()) {
    std::fprintf(stderr, "quorvel-accuracy: no registered pair matches the filters\n");
    return 1;
  }

  // The groups of the matching pairs and how each reference is priced.
  std::vector<ReferenceJob> jobs;
  std::set<GroupKey> seen;
  for (const CataloguePair &p : pairs) {
    const GroupKey key{p.model->ID, p.option->Name};
    if (!seen.insert(key).second) continue;
    ReferenceJob job;
    job.group = key;
    job.asset = p.asset;
    const auto s = choices.find(key);
    if (s != choices.end()) job.choice = &s->second;
    jobs.push_back(job);
  }

  if (o.list) {
    for (const CataloguePair &p : pairs) std::printf("%s\n", p.label().c_str());
    std::printf("\n");
    for (const ReferenceJob &j : jobs)
      std::printf("%s %s: %s\n", j.group.first.c_str(), j.group.second.c_str(),
                  j.choice != nullptr ? j.choice->source().c_str() : "no reference curated");
    return 0;
  }

  // Reference runs of their own go first (they are the long ones), then one
  // run per pair. A closed form priced by a pair of the group is read from
  // that pair's run.
  std::vector<ProgramBatch> batches;
  std::vector<std::string> batch_labels;
  for (ReferenceJob &j : jobs) {
    if (j.choice == nullptr ||
        (j.choice->kind != ReferenceChoice::CLOSED && j.choice->kind != ReferenceChoice::RUN))
      continue;
    if (j.choice->kind == ReferenceChoice::CLOSED && j.choice->method_option.empty())
      for (size_t i = 0; i < pairs.size(); i++)
        if (pairs[i].model->ID == j.group.first && pairs[i].option->Name == j.group.second &&
            j.choice->method == pairs[i].method->Name)
          j.pair_run = static_cast<long>(i);
    if (j.pair_run >= 0) continue;
    j.batch_run = static_cast<long>(batches.size());
    batches.push_back({j.choice->batch_text(*j.asset), j.choice->kind == ReferenceChoice::RUN
                                                           ? o.reference_seconds
                                                           : o.run.seconds});
    batch_labels.push_back("reference " + j.group.first + " " + j.group.second + ": " +
                           j.choice->source());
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
        const std::vector<PricingResult> results = pricing_results(run.output);
        std::printf("[%zu/%zu] %6.1f s  %s: %s\n", finished, batches.size(), run.seconds,
                    batch_labels[i].c_str(),
                    run.timed_out     ? "time limit"
                    : results.empty() ? "no result"
                                      : std::to_string(results.front().value).c_str());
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
    AccuracyRow row;
    row.model = p.model->ID;
    row.option = p.option->Name;
    row.method = p.method->Name;
    row.seconds = run.seconds;
    row.failure = judge_run(p, run);
    if (row.failure.empty()) {
      read_pricing(row.method, pricing_results(run.output), &row);
      if (!row.priced) row.failure = "no price";
    }
    rows[{row.model, row.option, row.method}] = row;
  }
  std::map<GroupKey, GroupReference> refs;
  for (const GroupReference &r : old_table.references) refs[{r.model, r.option}] = r;
  for (const ReferenceJob &j : jobs) refs[j.group] = reference_from(j, runs, pairs, pair_batch);

  AccuracyTable table;
  std::set<GroupKey> groups_done;
  for (const CataloguePair &p : all) {
    const RowKey key{p.model->ID, p.option->Name, p.method->Name};
    const auto r = rows.find(key);
    if (r != rows.end()) {
      AccuracyRow row = r->second;
      const auto why = reasons.find(key);
      row.reason = why != reasons.end() ? why->second : "";
      table.rows.push_back(row);
    }
    const GroupKey group{p.model->ID, p.option->Name};
    const auto g = refs.find(group);
    if (g != refs.end() && groups_done.insert(group).second) table.references.push_back(g->second);
  }

  const std::string text = format_accuracy_table(table);
  std::filesystem::create_directories(o.docs);
  {
    std::ofstream out(table_path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "quorvel-accuracy: cannot write %s\n", table_path.c_str());
      return 1;
    }
  }

  // What needs an owner: rows outside tolerance or failed without a reason.
  int within = 0, outside = 0, failed = 0, no_reference = 0;
  std::vector<std::string> unexplained;
  for (const AccuracyRow &row : table.rows) {
    const GroupReference *ref = table.reference_of(row.model, row.option);
    const RowStatus status = judge_row(row, ref != nullptr ? *ref : GroupReference{});
    within += status == RowStatus::WITHIN;
    outside += status == RowStatus::OUTSIDE;
    failed += status == RowStatus::FAILED;
    no_reference += status == RowStatus::NO_REFERENCE;
    if ((status == RowStatus::OUTSIDE || status == RowStatus::FAILED) && row.reason.empty())
      unexplained.push_back(row.model + " " + row.option + " " + row.method + ": " +
                            row_status_name(status));
  }
  for (const GroupReference &r : table.references)
    if (!r.available)
      std::printf("no reference: %s %s: %s\n", r.model.c_str(), r.option.c_str(), r.source.c_str());
  for (const std::string &u : unexplained) std::printf("without a reason: %s\n", u.c_str());
  std::printf(
      "%s: %zu rows (%zu priced now in %.0f s), %d within tolerance, %d outside, %d failed, "
      "%d without a reference, %zu outside or failed without a reason\n",
      table_path.c_str(), table.rows.size(), pairs.size(), wall, within, outside, failed,
      no_reference, unexplained.size());
  return 0;
}
