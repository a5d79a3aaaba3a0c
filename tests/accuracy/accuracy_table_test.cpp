// The committed accuracy table (docs/accuracy.md) against the registry, its
// two curated files and the source tree, without pricing anything: every
// registered pair has a row, every group a unit and a curated reference that
// the table states, every row lies within its tolerance or within the band
// its reason states, the properties of the whole table hold, and no row is
// older than the sources its price depends on.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/catalogue/accuracy.h"

namespace {

std::string read_doc(const std::string &name) {
  std::ifstream f(std::string(QUORVEL_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
  EXPECT_TRUE(static_cast<bool>(f)) << "cannot read docs/" << name;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &l : lines) text += "  " + l + "\n";
  return text;
}

// The committed files and the registry's pairs with their facts, read once.
struct CommittedTable {
  std::vector<std::string> errors;
  AccuracyTable table;
  AccuracyReferences references;
  std::map<RowKey, Reason> reasons;
  std::vector<CataloguePair> pairs;
  std::map<RowKey, PairFacts> facts;
  // Its caches fill as it is asked; the sources of a price come from this build.
  mutable SourceIndex index{QUORVEL_SOURCE_DIR,
                            read_build_graph(QUORVEL_BINARY_DIR, QUORVEL_SOURCE_DIR)};

  CommittedTable() {
    table = parse_accuracy_table(read_doc("accuracy.md"), &errors);
    references = read_references(read_doc("accuracy-references.txt"), &errors);
    reasons = read_reasons(read_doc("accuracy-reasons.txt"), &errors);
    pairs = catalogue_pairs(quorvel_assets, PairFilter{}, [&](CataloguePair &p) {
      facts[{p.model->ID, p.option->Name, p.method->Name}] = pair_facts(p, references, &index);
    });
  }
  double floor(const std::string &model, const std::string &option,
               const std::string &method) const {
    const PriceUnit *u = price_unit(references.unit_of(model, option, method));
    return u != nullptr ? u->floor : 0;
  }
};

const CommittedTable &committed() {
  static const CommittedTable t;
  return t;
}

}  // namespace

TEST(AccuracyTable, FilesAreWellFormed) {
  EXPECT_TRUE(committed().errors.empty()) << joined(committed().errors);
  EXPECT_FALSE(committed().table.rows.empty());
}

// A pair registered after the table was written, or a row of a pair no
// longer registered, means the table must be regenerated for that model.
TEST(AccuracyTable, HoldsOneRowPerRegisteredPair) {
  const CommittedTable &c = committed();
  std::map<RowKey, int> rows;
  for (const AccuracyRow &r : c.table.rows) rows[{r.model, r.option, r.method}]++;
  std::vector<std::string> missing, repeated;
  std::set<RowKey> registered;
  for (const CataloguePair &p : c.pairs) {
    const RowKey key{p.model->ID, p.option->Name, p.method->Name};
    registered.insert(key);
    const auto r = rows.find(key);
    if (r == rows.end())
      missing.push_back(reprice_command(key));
    else if (r->second > 1)
      repeated.push_back(key[0] + " " + key[1] + " " + key[2]);
  }
  std::vector<std::string> stale;
  for (const auto &[key, count] : rows)
    if (registered.count(key) == 0) stale.push_back(key[0] + " " + key[1] + " " + key[2]);
  EXPECT_TRUE(missing.empty()) << "registered pairs without a row; price them with:\n"
                               << joined(missing);
  EXPECT_TRUE(repeated.empty()) << "pairs with several rows:\n" << joined(repeated);
  EXPECT_TRUE(stale.empty()) << "rows of pairs no longer registered:\n" << joined(stale);
}

// Every group has a unit and a curated reference, and the table states the
// reference the file chooses; a chosen reference that did not price leaves
// its rows unjudged.
TEST(AccuracyTable, StatesTheCuratedReferenceAndUnitOfEveryGroup) {
  const CommittedTable &c = committed();
  std::vector<std::string> uncurated, without_unit, stale, unpriced;
  std::set<RowKey> used;
  for (const CataloguePair &p : c.pairs) {
    const ReferenceChoice *choice =
        c.references.choice_of(p.model->ID, p.option->Name, p.method->Name);
    const std::string label = std::string(p.model->ID) + " " + p.option->Name;
    if (price_unit(c.references.unit_of(p.model->ID, p.option->Name, p.method->Name)) == nullptr)
      without_unit.push_back(label + " " + p.method->Name);
    if (choice == nullptr) {
      uncurated.push_back(label);
      continue;
    }
    if (!used.insert({choice->model, choice->option, choice->for_method}).second) continue;
    const GroupReference *ref = c.table.reference_of(p.model->ID, p.option->Name, p.method->Name);
    if (ref == nullptr || ref->for_method != choice->for_method ||
        ref->source.find(choice->source()) == std::string::npos) {
      stale.push_back(label + ": the table says \"" + (ref ? ref->source : "nothing") +
                      "\", the file \"" + choice->source() + "\"");
      continue;
    }
    if (ref->unit != c.references.unit_of(p.model->ID, p.option->Name, choice->for_method))
      stale.push_back(label + ": the table's unit " + ref->unit + " is not the file's");
    if (choice->kind == ReferenceChoice::VALUE &&
        (!ref->available || ref->value.value != choice->value.value ||
         ref->std_error != choice->std_error))
      stale.push_back(label + ": stored value differs");
    if (choice->kind != ReferenceChoice::NONE && !ref->available)
      unpriced.push_back(label + ": " + ref->source);
  }
  std::vector<std::string> unknown;
  for (const auto &[key, choice] : c.references.choices)
    if (used.count(key) == 0)
      unknown.push_back("line " + std::to_string(choice.line) + ": " + key[0] + " " + key[1] +
                        (key[2].empty() ? "" : " for " + key[2]));
  EXPECT_TRUE(uncurated.empty()) << "groups without a line in accuracy-references.txt:\n"
                                 << joined(uncurated);
  EXPECT_TRUE(without_unit.empty()) << "groups without a unit:\n" << joined(without_unit);
  EXPECT_TRUE(stale.empty()) << "references the table does not state as the file chooses them:\n"
                             << joined(stale);
  EXPECT_TRUE(unpriced.empty()) << "chosen references that did not price:\n" << joined(unpriced);
  EXPECT_TRUE(unknown.empty()) << "references of groups or methods no longer registered:\n"
                               << joined(unknown);
}

// The status is judged again from the numbers the table prints: a row
// outside its tolerance needs a reason whose band holds, a failed row a
// reason that states its failure, and a reason on a row within its
// tolerance is stale.
TEST(AccuracyTable, KeepsEveryRowWithinItsToleranceOrItsBand) {
  const CommittedTable &c = committed();
  std::vector<std::string> problems;
  for (const AccuracyRow &row : c.table.rows) {
    const GroupReference *ref = c.table.reference_of(row.model, row.option, row.method);
    const RowJudgement j = judge_row(row, ref != nullptr ? *ref : GroupReference{},
                                     c.floor(row.model, row.option, row.method));
    const auto reason = c.reasons.find({row.model, row.option, row.method});
    const std::string p =
        reason_problem(row, j, reason != c.reasons.end() ? &reason->second : nullptr);
    if (!p.empty())
      problems.push_back(row.model + " " + row.option + " " + row.method + " (" +
                         (row.priced ? row.price.joined() : row.failure) + "): " + p);
  }
  std::vector<std::string> orphans;
  std::set<RowKey> rows;
  for (const AccuracyRow &r : c.table.rows) rows.insert({r.model, r.option, r.method});
  for (const auto &[key, reason] : c.reasons)
    if (rows.count(key) == 0)
      orphans.push_back("line " + std::to_string(reason.line) + ": " + key[0] + " " + key[1] + " " +
                        key[2]);
  EXPECT_TRUE(problems.empty()) << problems.size() << " rows outside their bands:\n"
                                << joined(problems);
  EXPECT_TRUE(orphans.empty()) << "reasons of rows the table does not hold:\n" << joined(orphans);
}

// Properties no reason excuses.
TEST(AccuracyTable, HoldsThePropertiesOfEveryRow) {
  const CommittedTable &c = committed();
  std::vector<std::string> errors;
  const PropertyFacts facts = property_facts(c.facts, c.references, &errors);
  EXPECT_TRUE(errors.empty()) << joined(errors);
  std::vector<std::string> violations;
  for (const Violation &v : check_properties(c.table, c.references, facts))
    violations.push_back(v.check + ": " + v.model + " " + v.option + " " +
                         (v.method.empty() ? "(reference)" : v.method) + ": " + v.text);
  EXPECT_TRUE(violations.empty()) << violations.size() << " property violations:\n"
                                  << joined(violations);
}

// Each stored value records the state of the sources it was computed for
// (the model's folder, the option's files, the framework, the data files
// they read and the program its note names): a stored value whose sources
// changed must be computed again, and its new state recorded.
TEST(AccuracyTable, StoredValuesAreNotOlderThanTheirSources) {
  const CommittedTable &c = committed();
  const std::map<RowKey, std::string> states = stored_states(c.index, c.pairs, c.references);
  const std::vector<std::string> stale = stale_stored_values(c.references, states);
  EXPECT_TRUE(stale.empty()) << stale.size()
                             << " stored values computed for sources that changed "
                                "since:\n"
                             << joined(stale);
}

// Each row records the hash of the sources its price was computed from: a
// row whose sources changed must be priced again.
TEST(AccuracyTable, IsNotOlderThanItsSources) {
  const CommittedTable &c = committed();
  std::vector<std::string> stale;
  std::map<std::string, int> per_model, rows_per_model;
  for (const AccuracyRow &r : c.table.rows) {
    rows_per_model[r.model]++;
    const auto f = c.facts.find({r.model, r.option, r.method});
    if (f == c.facts.end() || (f->second.state == r.state && r.state != "?")) continue;
    per_model[r.model]++;
    stale.push_back(reprice_command({r.model, r.option, r.method}) +
                    (f->second.state == "?" ? "  (its sources are not found)" : ""));
  }
  for (const GroupReference &r : c.table.references) {
    const ReferenceChoice *choice = c.references.choice_of(r.model, r.option, r.for_method);
    if (choice == nullptr || r.state.empty()) continue;
    const auto f =
        c.facts.find({r.model, choice->method_option.empty() ? r.option : choice->method_option,
                      choice->method});
    if (f != c.facts.end() && f->second.state != r.state)
      stale.push_back("the reference of " + r.model + " " + r.option +
                      ": quorvel-accuracy --model '" + r.model + "' --option '" + r.option + "'");
  }
  std::string whole;
  for (const auto &[model, n] : per_model)
    if (n == rows_per_model[model] && n > 1)
      whole += "  all " + std::to_string(n) + " rows of " + model + ": quorvel-accuracy --model '" +
               model + "'\n";
  EXPECT_TRUE(stale.empty()) << stale.size()
                             << " rows or references priced from sources that changed since; "
                                "price them again with:\n"
                             << whole << joined(stale);
}
