// The option families: every option's parameters against the expectation
// table in expected_options.txt, payoff values, checks, initialise / free /
// re-initialise cycles, and the whole catalogue of every asset class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/BSND/bsnd.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "mod/COPULA/copula.h"
#include "opt/DOUBLIM/DOUBLIM.h"
#include "opt/LIM/LIM.h"
#include "opt/LIMDISC/LIMDISC.h"
#include "opt/PAD/PAD.h"
#include "opt/STD2D/STD2D.h"
#include "opt/STD2Dg/STD2Dg.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDr/STDNDr.h"
#include "opt/STDa/STDa.h"
#include "opt/STDf/STDf.h"
#include "opt/STDg/STDg.h"
#include "opt/STDi/STDi.h"
#include "opt/STDr/STDr.h"
#include "opt/STDx/STDx.h"
#include "opt/VOL/VOL.h"
#include "tests/catalogue/catalogue_util.h"
#include "tests/common/test_util.h"

namespace {

using catalogue_test::find_family;
using catalogue_test::Fixture;
using catalogue_test::init_option;
using catalogue_test::option_check;
using catalogue_test::payoff_params;

// Empty fields between separators are kept but a trailing empty one is dropped: "a;;b" gives three
// items, "a;b;" gives two, and an empty string gives none. Code that reads an optional last column
// has to test the item count first.
std::vector<std::string> split(const std::string &line, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(line);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// An unknown letter is recorded as a non-fatal failure, so the test goes on and the comparison
// uses the 0 returned here.
int state_code(const std::string &s) {
  if (s == "i") return QUORVEL_ITERABLE;
  if (s == "f") return QUORVEL_FIXED;
  if (s == "h") return QUORVEL_HIDDEN;
  ADD_FAILURE() << "bad state " << s;
  return 0;
}

// Enumerations share the V_INT member with plain integers. A type with no scalar storage gives
// NaN, which compares equal to nothing, so a table value placed on such a parameter fails the
// comparison instead of passing by accident.
double scalar_value(const VAR &v) {
  switch (quorvel_storage_kind(v.Vtype)) {
    case QUORVEL_STORE_INT:
    case QUORVEL_STORE_ENUM:
      return v.Vvalue.V_INT;
    case QUORVEL_STORE_DOUBLE:
      return v.Vvalue.V_DOUBLE;
    case QUORVEL_STORE_LONG:
      return static_cast<double>(v.Vvalue.V_LONG);
    default:
      return std::nan("");
  }
}

// One expected parameter (of the option, or of a payoff record when k >= 0).
struct ParamExpect {
  std::string label;
  // The value -1 means that no table row has set the type, and the type is then not compared. The
  // read-only flag below uses the same convention, while the text fields use the empty string.
  int type = -1;
  std::string state;
  int ro = -1;
  std::string value;  // "" not checked
};

struct OptionExpect {
  std::string family, name;
  int nvar = 0, settable = 0;
  std::string hint;
  // Keyed by position in the option's parameter list. An entry comes into being when the first row
  // touches it, so the size of the map is the number of distinct positions the table describes.
  std::map<int, ParamExpect> params;
  // Keyed by the position of the record in the option and then by the entry's index inside that
  // record.
  std::map<std::pair<int, int>, ParamExpect> payoff;
  // Number of entries expected in the record at a position. A position that is present with count
  // 0 still demands a record, but an empty one.
  std::map<int, int> payoff_count;
};

// The table: "layout" lines give a family's positions, "*" lines apply to
// every option of a family, option lines override.
struct Table {
  std::vector<OptionExpect> options;
  // Option names by family in the order of the table rows. This order is compared with the order
  // of the family array in the catalogue, so moving an option line changes what is expected.
  std::map<std::string, std::vector<std::string>> order;

  OptionExpect *find(const std::string &fam, const std::string &name) {
    for (auto &o : options)
      if (o.family == fam && o.name == name) return &o;
    return nullptr;
  }
  // Applies f to the options read so far, with "*" matching each option of the family. The option
  // lines must therefore come before the parameter lines that describe them, and a line meant to
  // override a "*" line must come after it.
  template <class F>
  void each(const std::string &fam, const std::string &name, F f) {
    for (auto &o : options)
      if (o.family == fam && (name == "*" || o.name == name)) f(o);
  }
};

Table load_table() {
  Table t;
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/tests/catalogue/expected_options.txt");
  // This failure does not stop the load. With an unreadable file the loop below reads nothing and
  // the returned table is empty, which the calling test asserts against before using it.
  EXPECT_TRUE(in.good());
  std::string line;
  std::map<std::string, std::pair<int, std::vector<std::string>>> layouts;
  int lineno = 0;
  while (std::getline(in, line)) {
    lineno++;
    // Blank lines are dropped before splitting, so the split line has a first field to read as its
    // kind.
    if (line.empty() || line[0] == '#') continue;
    auto f = split(line, ';');
    const std::string &kind = f[0];
    // The hint is the sixth field and is read without a size test, so an option line must fill it.
    // An option without a help document writes "-" there.
    if (kind == "option") {  // option;FAM;NAME;nvar;settable;hint
      OptionExpect o;
      o.family = f[1];
      o.name = f[2];
      o.nvar = std::stoi(f[3]);
      o.settable = std::stoi(f[4]);
      o.hint = f[5];
      t.order[o.family].push_back(o.name);
      t.options.push_back(o);
    } else if (kind == "p") {  // p;FAM;NAME|*;pos;label;type;state;ro;value
      int pos = std::stoi(f[3]);
      t.each(f[1], f[2], [&](OptionExpect &o) {
        // Only non-empty fields are written, which lets several lines build one expectation. If a
        // "*" line gives type and state and a later option line gives just a value, the entry ends
        // up with all three.
        ParamExpect &e = o.params[pos];
        // Two quote characters stand for a label expected to be empty, because an empty field
        // already means "leave the label as it is".
        if (!f[4].empty()) e.label = f[4] == "\"\"" ? "" : f[4];
        if (!f[5].empty()) e.type = std::stoi(f[5]);
        if (!f[6].empty()) e.state = f[6];
        if (!f[7].empty()) e.ro = std::stoi(f[7]);
        // The value column may be missing altogether, as a line ending in a separator loses its
        // last field. A "?" clears a value set by an earlier line, so one option can opt out of
        // the check its family has.
        if (f.size() > 8 && !f[8].empty()) e.value = f[8] == "?" ? "" : f[8];
      });
    } else if (kind == "r") {  // r;FAM;NAME|*;pos;k;label;type;state;ro;value  (k = -1: record has
                               // no params)
      int pos = std::stoi(f[3]), k = std::stoi(f[4]);
      t.each(f[1], f[2], [&](OptionExpect &o) {
        // Noting the count 0 without making a payoff entry keeps the two totals apart: the record
        // is counted as present, yet no entry row is expected from it.
        if (k < 0) {
          o.payoff_count[pos] = 0;
          return;
        }
        ParamExpect &e = o.payoff[{pos, k}];
        if (!f[5].empty()) e.label = f[5];
        if (!f[6].empty()) e.type = std::stoi(f[6]);
        if (!f[7].empty()) e.state = f[7];
        if (!f[8].empty()) e.ro = std::stoi(f[8]);
        if (f.size() > 9 && !f[9].empty()) e.value = f[9] == "?" ? "" : f[9];
        // The count rises to the highest index seen plus one and never falls here. Rows for k = 0
        // and k = 2 give 3, so a record of two entries would be reported even though index 1 has
        // no row.
        int &n = o.payoff_count[pos];
        if (k + 1 > n) n = k + 1;
      });
    } else if (kind == "n") {  // n;FAM;NAME|*;pos;count  (exact payoff parameter count)
      int pos = std::stoi(f[3]), n = std::stoi(f[4]);
      // Assigns the count outright, which is how a record can be held to more entries than the
      // table describes one by one. It should follow the "r" lines of the same record, since a
      // later one with a larger index would raise the count again.
      t.each(f[1], f[2], [&](OptionExpect &o) { o.payoff_count[pos] = n; });
    } else {
      ADD_FAILURE() << "line " << lineno << ": unknown kind " << kind;
    }
  }
  return t;
}

// The ASSERT macros in this function return from the function alone. The calling test carries on
// with the next parameter, and the where text identifies the one that failed.
void expect_param(const VAR &v, const ParamExpect &e, const std::string &where) {
  // A row that gives a type has its label compared even when the label is empty, so an unnamed
  // parameter can be expected. With neither of them set the name is left unchecked.
  if (e.type >= 0 || !e.label.empty()) {
    EXPECT_STREQ(v.Vname, e.label.c_str()) << where;
  }
  if (e.type >= 0) {
    EXPECT_EQ(v.Vtype, e.type) << where;
  }
  if (!e.state.empty()) {
    EXPECT_EQ(v.Viterable, state_code(e.state)) << where;
  }
  if (e.ro >= 0) {
    EXPECT_EQ(v.Vreadonly, e.ro) << where;
  }
  if (e.value.empty()) return;
  if (v.Vtype == QUORVEL_FILETYPE) {
    ASSERT_NE(v.Vvalue.V_FILENAME, nullptr) << where;
    // The table holds bare file names. The directory is added here from the setting the fixture
    // filled in, so the comparison works wherever the source tree lies.
    std::string expect = std::string(quorvel_data_dir) + path_sep + e.value;
    EXPECT_EQ(std::string(v.Vvalue.V_FILENAME), expect) << where;
  } else if (v.Vtype == QUORVEL_VECTORTYPE) {
    ASSERT_NE(v.Vvalue.V_VECT, nullptr) << where;
    auto items = split(e.value, ',');
    // The sizes must agree before the loop, which indexes the vector by the number of expected
    // items.
    ASSERT_EQ(v.Vvalue.V_VECT->size, static_cast<int>(items.size())) << where;
    for (size_t i = 0; i < items.size(); i++)
      EXPECT_DOUBLE_EQ(v.Vvalue.V_VECT->array[i], std::stod(items[i])) << where << " entry " << i;
  } else {
    EXPECT_DOUBLE_EQ(scalar_value(v), std::stod(e.value)) << where;
  }
}

class Families : public Fixture {};

// Works in two passes. The first compares the order of names in each family the table mentions,
// and the second initialises each option of the table, compares its entries and frees it again.
TEST_F(Families, EveryOptionMatchesTheTable) {
  Table t = load_table();
  ASSERT_FALSE(t.options.empty());
  for (const auto &[fam, names] : t.order) {
    Option **family = find_family(fam);
    ASSERT_NE(family, nullptr) << fam;
    size_t n = 0;
    for (Option **o = family; *o != nullptr; o++, n++) {
      // This must stop the test before names[n] is read, as a catalogue family longer than the
      // table would index past the end of the list.
      ASSERT_LT(n, names.size()) << fam;
      EXPECT_EQ(std::string((*o)->Name), names[n]) << fam << " position " << n;
      EXPECT_STREQ((*o)->ID, fam.c_str());
    }
    // Catches the opposite case, a family that ends before the names of the table are used up.
    EXPECT_EQ(n, names.size()) << fam;
  }
  for (OptionExpect &e : t.options) {
    Option **family = find_family(e.family);
    ASSERT_NE(family, nullptr);
    Option *o = nullptr;
    for (Option **p = family; *p != nullptr; p++)
      if (e.name == (*p)->Name) o = *p;
    ASSERT_NE(o, nullptr) << e.family << " " << e.name;
    const std::string id = e.family + "_" + e.name;
    EXPECT_EQ(init_option(o), 0) << id;
    EXPECT_EQ(o->init, 1) << id;
    EXPECT_EQ(o->nvar, e.nvar) << id;
    EXPECT_EQ(o->settable_count, e.settable) << id;
    if (e.hint == "-") {
      EXPECT_EQ(o->HelpDocName, nullptr) << id;
    } else {
      EXPECT_STREQ(o->HelpDocName, e.hint.c_str()) << id;
    }
    // The table gives the layout the menus and batch files rely on: each
    // entry in order, and each entry of its payoff record in order.
    const std::span<VAR> params = par_entries(*o);
    ASSERT_EQ(params.size(), static_cast<size_t>(o->nvar)) << id << ": labelled entries";
    // The span is made one element longer than the labelled entries so that its last element is
    // the terminator. For an option of six parameters this reads index 6.
    EXPECT_EQ(std::span<VAR>(o->OptionParams, params.size() + 1).back().Vtype, QUORVEL_NULLTYPE)
        << id << ": list end";
    EXPECT_EQ(static_cast<int>(e.params.size()), e.nvar) << id << ": table rows";
    // Counts of the table rows that were actually matched. The loop below starts from the option's
    // entries, so a row at a position the option lacks would never be visited; comparing these
    // counts with the map sizes afterwards exposes it.
    size_t rows = 0, records = 0, record_rows = 0;
    int pos = 0;
    for (VAR &v : params) {
      if (auto row = e.params.find(pos); row != e.params.end()) {
        EXPECT_EQ(v.Vsetter, nullptr) << id;
        expect_param(v, row->second, id + " position " + std::to_string(pos));
        rows++;
      }
      if (auto count = e.payoff_count.find(pos); count != e.payoff_count.end()) {
        // The record has to exist before its entries are counted, because a count of 0 is a legal
        // expectation and must mean an empty record, not an absent one.
        ASSERT_NE(payoff_params(&v), nullptr) << id << " payoff at " << pos;
        EXPECT_EQ(static_cast<int>(sub_entries(v).size()), count->second)
            << id << " payoff parameter count at " << pos;
        records++;
      }
      int k = 0;
      for (VAR &entry : sub_entries(v)) {
        if (auto row = e.payoff.find({pos, k}); row != e.payoff.end()) {
          expect_param(entry, row->second,
                       id + " payoff " + std::to_string(pos) + "." + std::to_string(k));
          record_rows++;
        }
        k++;
      }
      pos++;
    }
    // No table row lies past the option's entries or its records' entries.
    EXPECT_EQ(rows, e.params.size()) << id;
    EXPECT_EQ(records, e.payoff_count.size()) << id;
    EXPECT_EQ(record_rows, e.payoff.size()) << id;
    free_quorvel_option(o);
  }
}

// Every option of every family: the defaults pass the option check, a bad
// value is refused, and init / free / init / free leaks nothing.
TEST_F(Families, DefaultsPassChecksAndBadValuesAreRefused) {
  for (int a = 0; quorvel_assets[a].name != nullptr; a++) {
    for (Family *f = quorvel_assets[a].families; *f != nullptr; f++) {
      for (Option **p = *f; *p != nullptr; p++) {
        Option *o = *p;
        const std::string id = std::string(o->ID) + "_" + o->Name;
        ASSERT_EQ(init_option(o), 0) << id;
        EXPECT_EQ(option_check(o), 0) << id;
        // The first editable value with a range rule is set out of range.
        bool refused = false;
        // One entry per option is tried. The loop takes the first that is editable, not hidden and
        // of a type with a range rule, and leaves at the next turn once refused is set.
        for (VAR &v : par_entries(*o)) {
          if (refused) break;
          if (v.Vreadonly != 0) continue;
          VAR *target = &v;
          // A payoff has no scalar of its own to spoil, so the search moves into its record and
          // takes the first visible non-negative entry. A record without one is passed over and
          // the next parameter is tried.
          if (v.Vtype == QUORVEL_PAYOFF1TYPE || v.Vtype == QUORVEL_PAYOFF2TYPE) {
            target = nullptr;
            for (VAR &entry : sub_entries(v))
              if (entry.Vtype == QUORVEL_NONNEGTYPE && entry.Viterable != QUORVEL_HIDDEN) {
                target = &entry;
                break;
              }
            if (target == nullptr) continue;
          }
          if (target->Viterable == QUORVEL_HIDDEN) continue;
          if (target->Vtype != QUORVEL_NONNEGTYPE && target->Vtype != QUORVEL_DATETYPE &&
              target->Vtype != QUORVEL_POSINTTYPE)
            continue;
          // The whole value is kept so it can be put back. The later check then has to give 0,
          // which shows that the failure came from this one value.
          VarValue saved = target->Vvalue;
          // The bad value depends on the type: 0 is already out of range for a strictly positive
          // integer, while the non-negative and date types need a negative number.
          if (target->Vtype == QUORVEL_POSINTTYPE)
            target->Vvalue.V_INT = 0;
          else
            target->Vvalue.V_DOUBLE = -1.0;
          EXPECT_GT(option_check(o), 0) << id << ": " << target->Vname;
          target->Vvalue = saved;
          EXPECT_EQ(option_check(o), 0) << id;
          refused = true;
        }
        free_quorvel_option(o);
        EXPECT_EQ(o->init, 0);
        // The second initialisation starts from a freed option, so it has to rebuild its storage.
        // Passing the check again shows that the free left nothing half set.
        ASSERT_EQ(init_option(o), 0) << id;
        EXPECT_EQ(option_check(o), 0) << id << " after re-initialisation";
        free_quorvel_option(o);
      }
    }
  }
}

// Every family of every asset class initialises, shows its parameters and
// frees them.
TEST_F(Families, WholeCatalogueShowsAndFrees) {
  int options = 0;
  // Output is captured from here until captured() below, so the expectations inside the loop run
  // while the screen is redirected.
  qtest::capture();
  for (int a = 0; quorvel_assets[a].name != nullptr; a++) {
    for (Family *f = quorvel_assets[a].families; *f != nullptr; f++) {
      for (Option **p = *f; *p != nullptr; p++, options++) {
        Option *o = *p;
        init_option(o);
        // An option without its own Show function is printed by hand with the same kind of header,
        // so that the search for "##Option:" text does not depend on which route was taken.
        if (o->Show != nullptr) {
          // Screen and results file: the check inside reports without asking.
          EXPECT_EQ(o->Show(2, nullptr, o), 0) << o->Name;
        } else {
          Fprintf(0, "##Option:%s\n", o->Name);
          for (VAR &v : par_entries(*o)) PrintVar(nullptr, 0, &v);
        }
        free_quorvel_option(o);
      }
    }
  }
  std::string out = qtest::captured();
  EXPECT_NE(out.find("##Option:CDO"), std::string::npos);
  EXPECT_NE(out.find("Strike in volatilty terms"), std::string::npos);
  // 161 options; STD, PAD and STDi are listed by two classes, and the three
  // equity classes share one families table.
  EXPECT_EQ(options, 3 * (9 + 24 + 1 + 12 + 23 + 11 + 12 + 11 + 5) + (13 + 4 + 23) + (1 + 2) + 3 +
                         (9 + 3 + 2 + 13) + (8 + 2) + (7 + 6) + 1 + 1);
}

// Payoff values at points in, at and out of the money and at the barrier.
struct PayoffCase {
  Option *option;
  const char *record;  // the label of the payoff, limit or rebate record
  // One argument for a one-argument record, two for a two-argument record, and one per asset for
  // an N-asset record.
  std::vector<double> x;
  double expected;
};

// The value of the payoff record v at the arguments x.
double eval(const VAR &v, const std::vector<double> &x) {
  // The caller must pass at least as many arguments as the record type reads. Any other type gives
  // NaN, which fails both the closeness test and the finiteness test that use this function.
  switch (v.Vtype) {
    case QUORVEL_PAYOFF1TYPE:
      return v.Vvalue.V_NUMFUNC_1->Compute(v.Vvalue.V_NUMFUNC_1->Par, x[0]);
    case QUORVEL_PAYOFF2TYPE:
      return v.Vvalue.V_NUMFUNC_2->Compute(v.Vvalue.V_NUMFUNC_2->Par, x[0], x[1]);
    case QUORVEL_PAYOFFNDTYPE: {
      KovaVect vx = kova_vect_wrap_array(x.data(), static_cast<int>(x.size()));
      return v.Vvalue.V_NUMFUNC_ND->Compute(v.Vvalue.V_NUMFUNC_ND->Par, &vx);
    }
    default:
      return std::nan("");
  }
}

TEST_F(Families, PayoffValues) {
  // The expected numbers depend on the default parameters, so changing a default means changing
  // the rows here. For example, the two-asset put at (80, 100) has the mean 90 and pays 10, and
  // the geometric put at (50, 200) has the mean sqrt(10000) = 100 and pays nothing.
  const std::vector<PayoffCase> cases = {
      // Barrier records: the limit record gives its "Limit", the rebate its amount.
      {&LIM_CallDownOutEuro, "Limit", {50.0}, 90.0},
      {&LIM_CallDownOutEuro, "Payoff", {90.0}, 0.0},
      {&LIM_CallDownOutEuro, "Payoff", {100.0}, 0.0},
      {&LIM_CallDownOutEuro, "Payoff", {125.0}, 25.0},
      {&LIM_CallDownOutEuro, "Rebate", {80.0}, 10.0},
      {&LIM_PutUpInAmer, "Limit", {0.0}, 110.0},
      {&LIM_PutUpInAmer, "Payoff", {110.0}, 0.0},
      {&LIM_PutUpInAmer, "Payoff", {70.0}, 30.0},
      {&LIM_ParisianCallUpOutEuro, "Limit", {110.0}, 110.0},
      {&LIMDISC_CallDownOutDiscEuro, "Limit", {90.0}, 90.0},
      {&LIMDISC_CallDownOutDiscEuro, "Payoff", {101.5}, 1.5},
      {&DOUBLIM_DoublePutInEuro, "PayOff", {95.0}, 5.0},
      {&DOUBLIM_DoublePutInEuro, "PayOff", {105.0}, 0.0},
      {&DOUBLIM_DoublePutInEuro, "Const Rebate", {95.0}, 0.0},
      {&DOUBLIM_DoublePutInEuro, "Lower Limit", {95.0}, 90.0},
      {&DOUBLIM_DoublePutInEuro, "Upper Limit", {95.0}, 110.0},
      {&DOUBLIM_TwoDoubleStepPutOutEuro, "Lower Limit", {95.0}, 70.0},
      {&DOUBLIM_TwoDoubleStepPutOutEuro, "Upper Limit", {95.0}, 130.0},
      // Path-dependent: (spot, path value) arguments.
      {&PAD_LookBackCallFloatingEuro, "Payoff", {120.0, 90.0}, 30.0},
      {&PAD_LookBackCallFloatingEuro, "Payoff", {80.0, 90.0}, 0.0},
      {&PAD_LookBackCallFloatingEuro, "PathDep", {95.0, 0.0}, 95.0},
      {&PAD_LookBackCallFloatingEuro, "PathDep", {105.0, 0.0}, 100.0},
      {&PAD_LookBackPutFixedEuro, "Payoff", {0.0, 80.0}, 20.0},
      {&PAD_LookBackPutFixedEuro, "Payoff", {0.0, 100.0}, 0.0},
      {&PAD_AsianCallFixedEuroI, "Payoff", {0.0, 0.1}, 0.1 - 0.08},
      {&PAD_AsianCallFixedEuroI, "Payoff", {0.0, 0.05}, 0.0},
      {&PAD_AsianPutFloatingAmer, "Payoff", {100.0, 104.0}, 4.0},
      {&PAD_AsianPutFloatingAmer, "Payoff", {104.0, 100.0}, 0.0},
      // Two assets.
      {&STD2D_BestOfEuro, "Payoff", {110.0, 95.0}, 10.0},
      {&STD2D_BestOfEuro, "Payoff", {90.0, 130.0}, 30.0},
      {&STD2D_BestOfEuro, "Payoff", {100.0, 100.0}, 0.0},
      {&STD2D_ExchangeAmer, "Payoff", {100.0, 100.0}, 25.0},
      {&STD2D_ExchangeAmer, "Payoff", {60.0, 100.0}, 0.0},
      {&STD2D_PutBasketEuro_2d, "Payoff", {80.0, 100.0}, 10.0},
      {&STD2D_PutBasketEuro_2d, "Payoff", {120.0, 100.0}, 0.0},
      {&STD2Dg_CallSpread2dEuro, "Payoff", {30.0, 25.0}, 3.0},
      {&STD2Dg_CallSpread2dEuro, "Payoff", {30.0, 28.0}, 0.0},
      {&STD2Dg_PutSpread2dEuro, "Payoff", {30.0, 29.0}, 1.0},
      // N assets.
      {&STDND_CallMultiSpreadEuro_nd, "Payoff", {300.0, 50.0, 40.0}, 110.0},
      {&STDND_CallMultiSpreadEuro_nd, "Payoff", {150.0, 50.0}, 0.0},
      {&STDND_PutGeomAmer_nd, "Payoff", {50.0, 200.0}, 0.0},
      {&STDND_PutGeomAmer_nd,
       "Payoff",
       {25.0, 100.0, 160.0},
       100.0 - std::cbrt(25.0 * 100.0 * 160.0)},
      {&STDND_CallMaximumEuro_nd, "Payoff", {90.0, 120.0, 100.0}, 20.0},
      {&STDNDr_CVA_PutBasketEuro_nd, "Payoff", {90.0, 100.0, 80.0}, 10.0},
      // One-argument products of the other classes.
      {&STDi_Cap, "Payoff", {0.2}, 0.22313 - 0.2},
      {&STDi_ZeroCouponCallBondEuro, "Payoff", {0.7}, 0.7 - 0.67},
      {&STDf_YearOnYearInflationIndexedSwap, "Payoff", {0.01}, 0.01 - 0.008},
      {&STDg_Swing, "Payoff", {90.0}, 10.0},
      {&STDx_CallFX, "Payoff", {0.75}, 0.25},
      {&STDr_CVA_PutAmer, "Payoff", {100.0}, 0.0},
      {&STDa_Gap, "Payoff", {80.0}, 10.0},
      {&VOL_CallVixEuro, "Payoff", {0.3}, 0.3 - 0.25},
      {&VOL_PutRealVarEuro, "Payoff", {12.0}, 0.0},
  };
  for (const PayoffCase &c : cases) {
    // The same option appears in several cases, so it is initialised again while still in use. The
    // options are released after the loop, once no case needs them.
    init_option(c.option);
    std::string args;
    for (double x : c.x) args += std::to_string(x) + " ";
    EXPECT_NEAR(eval(par_of(c.option, c.record), c.x), c.expected, 1e-12)
        << c.option->ID << "_" << c.option->Name << " " << c.record << " at " << args;
  }
  // An option with five cases is freed five times here, so the free function has to accept an
  // option that is already released.
  for (const PayoffCase &c : cases) free_quorvel_option(c.option);
}

// Every payoff record of every option gives a finite value below, at and
// above its strikes (the N-asset ones on as many assets as the option's size).
TEST_F(Families, EveryPayoffIsFiniteAroundItsStrikes) {
  for (int a = 0; quorvel_assets[a].name != nullptr; a++) {
    for (Family *f = quorvel_assets[a].families; *f != nullptr; f++) {
      for (Option **p = *f; *p != nullptr; p++) {
        Option *o = *p;
        init_option(o);
        const std::string id = std::string(o->ID) + "_" + o->Name;
        for (VAR &v : par_entries(*o)) {
          const int code = v.Vtype;
          // Limit and rebate records have payoff types too, so they are evaluated along with the
          // payoffs. The filter also keeps eval away from its NaN branch.
          if (code != QUORVEL_PAYOFF1TYPE && code != QUORVEL_PAYOFF2TYPE &&
              code != QUORVEL_PAYOFFNDTYPE)
            continue;
          ASSERT_NE(payoff_params(&v), nullptr) << id;
          // The N-asset families hold their size as the "Size" parameter.
          int n = code == QUORVEL_PAYOFFNDTYPE ? par_value<int>(*o, "Size") : 2;
          // The size must be positive before args[0] is written.
          ASSERT_GT(n, 0) << id;
          for (double x : {0.05, 1.0, 50.0, 100.0, 150.0}) {
            std::vector<double> args(n, x);
            // Raising the first argument by a tenth makes the assets differ, as in (110, 100,
            // 100), so spreads and exchanges are not tried just at equal prices. A one-argument
            // payoff reads this first value alone.
            args[0] = x * 1.1;
            EXPECT_TRUE(std::isfinite(eval(v, args))) << id << " " << v.Vname << " at " << x;
          }
        }
        free_quorvel_option(o);
      }
    }
  }
}

}  // namespace
