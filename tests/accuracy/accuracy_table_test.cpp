// The committed accuracy table (docs/accuracy.md) against the registry and
// its two curated files, without pricing anything: every registered pair has
// a row, every group a curated reference that the table states, and every
// row outside its tolerance (or failed) a reason. Then the table module
// itself: tolerances, the files' syntax, the round trip of the table and the
// reading of a run's results.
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

// The committed files, read once.
struct CommittedTable {
  std::vector<std::string> errors;
  AccuracyTable table;
  std::map<GroupKey, ReferenceChoice> references;
  std::map<RowKey, std::string> reasons;
  std::vector<CataloguePair> pairs;

  CommittedTable() {
    table = parse_accuracy_table(read_doc("accuracy.md"), &errors);
    references = read_references(read_doc("accuracy-references.txt"), &errors);
    reasons = read_reasons(read_doc("accuracy-reasons.txt"), &errors);
    pairs = catalogue_pairs(quorvel_assets, PairFilter{});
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
      missing.push_back(key[0] + " " + key[1] + " " + key[2]);
    else if (r->second > 1)
      repeated.push_back(key[0] + " " + key[1] + " " + key[2]);
  }
  std::vector<std::string> stale;
  for (const auto &[key, count] : rows)
    if (registered.count(key) == 0) stale.push_back(key[0] + " " + key[1] + " " + key[2]);
  EXPECT_TRUE(missing.empty()) << "registered pairs without a row (run quorvel-accuracy):\n"
                               << joined(missing);
  EXPECT_TRUE(repeated.empty()) << "pairs with several rows:\n" << joined(repeated);
  EXPECT_TRUE(stale.empty()) << "rows of pairs no longer registered:\n" << joined(stale);
}

// Every group is curated, and the table states the reference the file
// chooses; a chosen reference that did not price leaves its rows unjudged.
TEST(AccuracyTable, StatesTheCuratedReferenceOfEveryGroup) {
  const CommittedTable &c = committed();
  std::vector<std::string> uncurated, stale, unpriced;
  std::set<GroupKey> groups;
  for (const CataloguePair &p : c.pairs) {
    const GroupKey key{p.model->ID, p.option->Name};
    if (!groups.insert(key).second) continue;
    const std::string label = key.first + " " + key.second;
    const auto choice = c.references.find(key);
    if (choice == c.references.end()) {
      uncurated.push_back(label);
      continue;
    }
    const GroupReference *ref = c.table.reference_of(key.first, key.second);
    if (ref == nullptr || ref->source.find(choice->second.source()) == std::string::npos) {
      stale.push_back(label + ": the table says \"" + (ref ? ref->source : "nothing") +
                      "\", the file \"" + choice->second.source() + "\"");
      continue;
    }
    if (choice->second.kind == ReferenceChoice::VALUE &&
        (!ref->available || ref->value != choice->second.value))
      stale.push_back(label + ": stored value differs");
    if (choice->second.kind != ReferenceChoice::NONE && !ref->available)
      unpriced.push_back(label + ": " + ref->source);
  }
  std::vector<std::string> unknown;
  for (const auto &[key, choice] : c.references)
    if (groups.count(key) == 0)
      unknown.push_back("line " + std::to_string(choice.line) + ": " + key.first + " " +
                        key.second);
  EXPECT_TRUE(uncurated.empty()) << "groups without a line in accuracy-references.txt:\n"
                                 << joined(uncurated);
  EXPECT_TRUE(stale.empty()) << "references the table does not state as the file chooses them:\n"
                             << joined(stale);
  EXPECT_TRUE(unpriced.empty()) << "chosen references that did not price:\n" << joined(unpriced);
  EXPECT_TRUE(unknown.empty()) << "references of groups no longer registered:\n" << joined(unknown);
}

// The status is judged again from the numbers the table prints.
TEST(AccuracyTable, GivesEveryRowOutsideItsToleranceAReason) {
  const CommittedTable &c = committed();
  std::vector<std::string> unexplained;
  for (const AccuracyRow &row : c.table.rows) {
    const GroupReference *ref = c.table.reference_of(row.model, row.option);
    const RowStatus status = judge_row(row, ref != nullptr ? *ref : GroupReference{});
    if (status != RowStatus::OUTSIDE && status != RowStatus::FAILED) continue;
    if (c.reasons.count({row.model, row.option, row.method}) != 0) continue;
    std::string line =
        row.model + " " + row.option + " " + row.method + ": " + row_status_name(status);
    if (status == RowStatus::FAILED)
      line += " (" + row.failure + ")";
    else
      line += " (" + std::to_string(row.price) + " against " + std::to_string(ref->value) + ")";
    unexplained.push_back(line);
  }
  EXPECT_TRUE(unexplained.empty())
      << unexplained.size() << " rows outside tolerance or failed without a reason:\n"
      << joined(unexplained);
}

// ---- The table module.

TEST(AccuracyTolerance, FollowsTheTwoRules) {
  struct Case {
    double reference, reference_error;
    bool has_error;
    double error, expected;
  };
  const Case cases[] = {
      {10, 0, false, 0, 0.1},        // 1%
      {-10, 0, false, 0, 0.1},       // of the size
      {0.5, 0, false, 0, 0.01},      // 0.01 absolute under 1
      {10, 0, true, 0.02, 0.11},     // 3 errors + 0.5%
      {0.2, 0, true, 0.001, 0.008},  // 3 errors + 0.005 under 1
      {10, 0.01, false, 0, 0.13},    // a Monte Carlo reference widens it
      {10, 0.01, true, 0.02, 0.14},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(accuracy_tolerance(c.reference, c.reference_error, c.has_error, c.error),
                c.expected, 1e-12)
        << c.reference << " " << c.reference_error << " " << c.has_error << " " << c.error;
}

TEST(AccuracyReferences, ReadsEachKindAndRefusesMalformedLines) {
  const std::string text =
      "# comment\n"
      "BS1D | CallEuro | closed | CF_Call\n"
      "BS1D | CallAmer | closed | CF_Call on CallEuro | no dividend: never exercised early\n"
      "BS1D | PutAmer | run | FD_Cryer | m TimeStepNumber 2000; m SpaceStepNumber 4000 | "
      "converged\n"
      "BS1D | DigitEuro | value | 0.5879 +- 0.0001 | a long run\n"
      "BS1D | Odd | none | nothing independent\n"
      "BS1D | Bad1 | closed\n"
      "BS1D | Bad2 | run | FD_Cryer | TimeStepNumber 10\n"
      "BS1D | Bad3 | value | twelve | a guess\n"
      "BS1D | Bad4 | guess | 12\n"
      "BS1D | CallEuro | closed | CF_Put\n";
  std::vector<std::string> errors;
  const auto choices = read_references(text, &errors);
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_EQ(choices.at({"BS1D", "CallEuro"}).source(), "closed form CF_Call");
  const ReferenceChoice &amer = choices.at({"BS1D", "CallAmer"});
  EXPECT_EQ(amer.source(), "closed form CF_Call on CallEuro");
  EXPECT_NE(amer.batch_text(QuorvelAsset{"equity", nullptr, nullptr, nullptr, 'e'})
                .find("mod BS1D\nopt CallEuro\nCF_Call\n"),
            std::string::npos);
  const ReferenceChoice &put = choices.at({"BS1D", "PutAmer"});
  EXPECT_EQ(put.source(), "FD_Cryer with TimeStepNumber 2000, SpaceStepNumber 4000");
  EXPECT_EQ(put.method_lines.back(), "m SpaceStepNumber 4000");
  EXPECT_DOUBLE_EQ(choices.at({"BS1D", "DigitEuro"}).std_error, 0.0001);
  EXPECT_EQ(choices.at({"BS1D", "Odd"}).source(), "none: nothing independent");
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_NE(errors[0].find("line 7"), std::string::npos);
  EXPECT_NE(errors[4].find("second reference"), std::string::npos);
}

// The batch reader takes the first line holding a parameter's name, so a
// name that holds a shorter one must come after it; and an override the
// program does not echo back was not taken (a misspelt name sets nothing).
TEST(AccuracyReferences, OrdersOverridesAndChecksThatTheyWereTaken) {
  std::vector<std::string> errors;
  const auto choices = read_references(
      "BSND | PutGeomAmer_nd | run | MC_AndersenBroadie_ND | m N iterations Dual 2000; "
      "m Number of Exercise Dates 20; m N iterations Primal 200000\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  const ReferenceChoice &choice = choices.begin()->second;
  const std::string batch =
      choice.batch_text(QuorvelAsset{"equity", nullptr, nullptr, nullptr, 'e'});
  EXPECT_NE(batch.find("MC_AndersenBroadie_ND\nm N iterations Dual 2000\n"
                       "m N iterations Primal 200000\nm Number of Exercise Dates 20\n"),
            std::string::npos)
      << batch;
  const std::string echoed =
      "#N iterations Primal: 200000\n#N iterations Dual: 2000\n#Number of Exercise Dates: 20\n";
  EXPECT_EQ(choice.missing_override(echoed), "");
  EXPECT_EQ(choice.missing_override("#N iterations Primal: 200000\n#N iterations Dual: 2000\n"),
            "m Number of Exercise Dates 20");
  EXPECT_EQ(choice.missing_override("#N iterations Primal: 50000\n#N iterations Dual: 2000\n"
                                    "#Number of Exercise Dates: 20\n"),
            "m N iterations Primal 200000");
  // A name ending in a blank is echoed with it before the colon.
  const auto blank = read_references(
      "MER1D | AsianCallFixedEuro | run | AP_Asian_FMM_Mer | m Nb.of Integration Points  6000\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  EXPECT_EQ(blank.begin()->second.missing_override("#Nb.of Integration Points : 6000\n"), "");
  EXPECT_EQ(blank.begin()->second.missing_override("#Nb.of Integration Points : 3000\n"),
            "m Nb.of Integration Points  6000");
}

TEST(AccuracyTableText, ReadsBackWhatItWrites) {
  AccuracyTable t;
  t.references = {{"BS1D", "CallEuro", true, 12.992737, 0, "closed form CF_Call"},
                  {"BS1D", "Odd", false, 0, 0, "none: nothing | independent"}};
  AccuracyRow within{"BS1D", "CallEuro", "FD_Gauss", true, "", 12.98621, false, 0, 0.12, ""};
  AccuracyRow outside{"BS1D", "CallEuro", "MC_X", true, "", 13.5, true, 0.01, 1.5, "biased up"};
  AccuracyRow failed{"BS1D", "CallEuro", "FD_Y", false, "error: COMPUTATION_FAILED",
                     0,      false,      0,      0.02,  ""};
  AccuracyRow unjudged{"BS1D", "Odd", "AP_Z", true, "", 1.25, false, 0, 0.01, ""};
  t.rows = {within, outside, failed, unjudged};
  const std::string text = format_accuracy_table(t);
  EXPECT_NE(text.find("outside or failed without a reason: 1."), std::string::npos) << text;
  std::vector<std::string> errors;
  const AccuracyTable back = parse_accuracy_table(text, &errors);
  EXPECT_TRUE(errors.empty()) << joined(errors);
  ASSERT_EQ(back.rows.size(), 4u);
  ASSERT_EQ(back.references.size(), 2u);
  const RowStatus expected[] = {RowStatus::WITHIN, RowStatus::OUTSIDE, RowStatus::FAILED,
                                RowStatus::NO_REFERENCE};
  for (size_t i = 0; i < 4; i++) {
    const AccuracyRow &r = back.rows[i];
    EXPECT_EQ(r.method, t.rows[i].method);
    EXPECT_EQ(r.priced, t.rows[i].priced);
    EXPECT_EQ(r.price, t.rows[i].price);
    EXPECT_EQ(r.has_std_error, t.rows[i].has_std_error);
    EXPECT_EQ(r.std_error, t.rows[i].std_error);
    EXPECT_EQ(r.reason, t.rows[i].reason);
    EXPECT_EQ(judge_row(r, *back.reference_of(r.model, r.option)), expected[i]) << r.method;
  }
  EXPECT_EQ(back.rows[2].failure, "error: COMPUTATION_FAILED");
  EXPECT_EQ(back.references[0].value, 12.992737);
  EXPECT_FALSE(back.references[1].available);
  EXPECT_EQ(back.references[1].source, "none: nothing / independent");
}

TEST(AccuracyPricing, TakesThePriceAndTheStandardErrorOfARun) {
  struct Case {
    const char *method;
    std::vector<PricingResult> results;
    double price;
    bool has_error;
    double error;
  };
  const Case cases[] = {
      {"MC_Standard",
       {{"Price", 10}, {"Delta", 0.5}, {"Error Price", 0.02}, {"Inf Price", 9.96}},
       10,
       true,
       0.02},
      // Price first wherever it is printed; an interval half-width becomes
      // a standard error.
      {"MC_WHBar_Kou", {{"Delta", 0.5}, {"Price", 3}, {"Price_Error", 0.196}}, 3, true, 0.1},
      {"MC_MalliavinAmer", {{"Price", 3}, {"Error", 0.0392}}, 3, true, 0.02},
      // "Error" of another method is not a standard error.
      {"MC_Other", {{"Price", 3}, {"Error", 0.0392}}, 3, false, 0},
      {"TR_Patry",
       {{"OptimalDelta", 0.7}, {"Variance", 2}, {"OptimalPrice", 12.9}},
       12.9,
       false,
       0},
      {"MC_Fwd", {{"Forward Price", 4.1}, {"Backward Price", 4.2}}, 4.1, false, 0},
      {"FD_Fee", {{"Fair Fee", 0.012}}, 0.012, false, 0},
  };
  for (const Case &c : cases) {
    AccuracyRow row;
    read_pricing(c.method, c.results, &row);
    EXPECT_TRUE(row.priced) << c.method;
    EXPECT_EQ(row.price, c.price) << c.method;
    EXPECT_EQ(row.has_std_error, c.has_error) << c.method;
    EXPECT_NEAR(row.std_error, c.error, 1e-12) << c.method;
  }
  AccuracyRow row;
  read_pricing("X", {}, &row);
  EXPECT_FALSE(row.priced);
}
