// Reading the batch input file and applying its parameter lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common_session/session_fixture.h"

using stest::Session;

namespace {

// 100 lines as the record operations receive them.
struct Lines {
  // The zeroed text makes the rows past the given ones read as empty strings, so an operation that
  // scans the whole table meets blank lines there.
  QuorvelInputLines text{};
  char *ptr[QUORVEL_INPUT_LINES];
  // rows must hold no more than QUORVEL_INPUT_LINES strings, because the copy loop is bounded by
  // rows alone. A string too long for a row is cut by snprintf and stays terminated.
  explicit Lines(std::vector<std::string> rows) {
    // The pointers aim into this object's own text, so a copied Lines would still point at the
    // rows of its source. Build it in place and keep it alive while the pointers are in use.
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) ptr[i] = text[i];
    for (size_t i = 0; i < rows.size(); i++)
      snprintf(text[i], QUORVEL_INPUT_LINE_SIZE, "%s", rows[i].c_str());
  }
};

// The value goes in through V_DOUBLE, so code must be a type whose value is held as a double.
// Integer parameters are built by hand in the tests and filled through V_INT.
VAR real(const char *name, int code, double x) {
  VAR v{name, code, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  v.Vvalue.V_DOUBLE = x;
  return v;
}

// Hands back the printed text as the return value and the status through result, since the callers
// check both. Capturing has to start before the read, because the "Reading File" line is printed
// during it.
std::string read_file_lines(const std::string &path, QuorvelInputLines lines, int *result) {
  qtest::capture();
  *result = ReadInputFile(path.c_str(), lines);
  return qtest::captured();
}

}  // namespace

TEST_F(Session, ReadInputFileCleansLines) {
  const std::string path = dir.str() + "/in.txt";
  // Seven physical lines go in and four come out. Lines that are blank or hold a comment alone
  // vanish, leading spaces and the carriage return go, but a leading tab stays. Cutting at '#'
  // leaves the blank before it, hence "m Spot 100 " below. The last line counts although it has no
  // newline.
  qtest::write_file(
      path, "   pro e\r\n\r\n# only a comment\nm Spot 100 # start value\n\tm Tab 1\n  \nlast");
  static QuorvelInputLines lines;
  // Starts at a value other than success, so the 0 expected below must have been stored by the
  // read.
  int rc = -1;
  std::string out = read_file_lines(path, lines, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "Reading File " + path + "...\n");
  EXPECT_STREQ(lines[0], "pro e");
  EXPECT_STREQ(lines[1], "m Spot 100 ");
  EXPECT_STREQ(lines[2], "\tm Tab 1");
  EXPECT_STREQ(lines[3], "last");
  EXPECT_STREQ(lines[4], "");
}

TEST_F(Session, ReadInputFileLimits) {
  static QuorvelInputLines lines;
  int rc = -1;
  const std::string path = dir.str() + "/in.txt";
  const std::string warning =
      "The File " + path + " is too long. The reading process stops at line 100.";
  std::string text;
  for (int i = 1; i <= 100; i++) text += "line " + std::to_string(i) + "\n";
  // Exactly 100 usable lines fill the table. What follows them is a comment and blanks, which
  // would be dropped anyway, so no warning is due.
  qtest::write_file(path, text + "# trailing comment\n\n   \n");
  EXPECT_EQ(read_file_lines(path, lines, &rc).find(warning), std::string::npos);  // nothing lost
  EXPECT_STREQ(lines[99], "line 100");

  qtest::write_file(path, text + "line 101\n");
  EXPECT_NE(read_file_lines(path, lines, &rc).find(warning + " May be lost of data....\n"),
            std::string::npos);
  EXPECT_STREQ(lines[99], "line 100");

  // A long line is cut at 199 characters; the next line stays whole.
  qtest::write_file(path, std::string(5000, 'x') + "\nnext\n");
  read_file_lines(path, lines, &rc);
  // The other 4801 characters of the long line must be thrown away. If they were read on as new
  // lines, row 1 would hold more of the x's and not "next".
  EXPECT_EQ(strlen(lines[0]), 199u);
  EXPECT_STREQ(lines[1], "next");

  EXPECT_EQ(read_file_lines(dir.str() + "/missing.in", lines, &rc),
            "Reading File " + dir.str() + "/missing.in...\nUnable to open Input File " + dir.str() +
                "/missing.in\n");
  EXPECT_EQ(rc, UNABLE_TO_OPEN_FILE);
}

// Set lines: whole-name matching, full number syntax, checks.
TEST_F(Session, SetLines) {
  // An expected value of 100 means the line had no effect, as 100 is the starting value. A null
  // message means that no particular text is looked for.
  struct Case {
    std::vector<std::string> rows;
    double expected;
    const char *message;
  } cases[] = {
      {{"m Spot 90"}, 90, nullptr},
      {{"m SpotTarget 1", "m Spot 90"}, 90, nullptr},
      {{"m Spot 1e-3"}, 0.001, nullptr},
      {{"m Spot +5"}, 5, nullptr},
      {{"m Spot -5"},
       100,
       "Bad value -5.000000 for Spot: it must be at least 0; the value 100.000000 is kept\n"},
      {{"m Spot abc"}, 100, "Unreadable value for Spot"},
      {{"m Spot"}, 100, "No Spot found, default value is: \nSpot: 100.000000\n\n"},
      {{"x Spot 90", "m Spot 80"}, 100, nullptr},
      {{"\tm Spot 90"}, 100, nullptr},
      {{"m Spot 90 m Spot 70"}, 70, nullptr},
  };
  // Whole-name matching shows in the second case: "m SpotTarget 1" begins with Spot but is passed
  // over, and the next row gives 90. With two settings on one line the later one wins, so "m Spot
  // 90 m Spot 70" gives 70.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows[0]);
    Lines lines(c.rows);
    VAR spot = real("Spot", QUORVEL_NONNEGTYPE, 100);
    // The failure status outlives a single call, so without this reset a refused value would make
    // the later cases look failed too.
    quorvel_run_status_reset();
    qtest::capture();
    FScanVar(lines.ptr, &plan, 0, &spot);
    std::string out = qtest::captured();
    EXPECT_DOUBLE_EQ(spot.Vvalue.V_DOUBLE, c.expected);
    // A refused or unreadable value makes the run fail.
    const bool refused = c.message != nullptr && c.message[0] != 'N';
    // The refusals begin with 'B' or 'U'. The message beginning with 'N' reports that the default
    // is used, which must not fail the run.
    EXPECT_EQ(quorvel_run_status_failed(), refused ? 1 : 0);
    if (c.message != nullptr) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
  // Integers take whole numbers only.
  VAR steps{"StepNumber", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  steps.Vvalue.V_INT = 100;
  // 2.5 has a fraction and is refused, leaving 100. Further down 2e2 is accepted, because exponent
  // notation is fine as long as the result, 200, is whole.
  Lines half({"m StepNumber 2.5"});
  qtest::capture();
  FScanVar(half.ptr, &plan, 0, &steps);
  qtest::captured();
  EXPECT_EQ(steps.Vvalue.V_INT, 100);
  Lines whole({"m StepNumber 2e2"});
  FScanVar(whole.ptr, &plan, 0, &steps);
  EXPECT_EQ(steps.Vvalue.V_INT, 200);
}

TEST_F(Session, IterateLines) {
  // min, max and steps are compared only when planned is true; the rejected rows carry zeros as
  // fillers.
  struct Case {
    const char *row;
    bool planned;
    double min, max;
    int steps;
    const char *message;
  } cases[] = {
      {"i Volatility 0.1 to 0.3 step 4", true, 0.1, 0.3, 4, nullptr},
      {"i Volatility 1e-1  to 3e-1 step 10", true, 0.1, 0.3, 10, nullptr},
      {"i Volatility 0.3 to 0.1 step 4", false, 0, 0, 0,
       "Min Volatility should be less than Max Volatility\n"},
      {"i Volatility 0.1 to 0.3 step 0", false, 0, 0, 0,
       "Warning!!!! Error in the iteration value of Volatility;\n\n"},
      {"i Volatility -0.1 to 0.3 step 4", false, 0, 0, 0,
       "Warning!!!! Error in the iteration value of Volatility;"},
      {"i Volatility 0.1 to", false, 0, 0, 0,
       "Warning!!!! Error in the iteration value of Volatility;"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    // Clears the slots first, so that NbIter counts from 0 for this row alone.
    ResetPlanning(&plan);
    plan.ActionType = 'p';
    Lines lines({c.row});
    VAR vol = real("Volatility", QUORVEL_POSITIVETYPE, 0.2);
    qtest::capture();
    FScanVar(lines.ptr, &plan, 0, &vol);
    std::string out = qtest::captured();
    // An iteration line describes a range and leaves the current value alone, whether it is
    // accepted or refused.
    EXPECT_EQ(vol.Vvalue.V_DOUBLE, 0.2);
    EXPECT_EQ(plan.NbIter, c.planned ? 1 : 0);
    if (c.message != nullptr) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    if (c.planned) {
      // A parameter that sits in the plan has its iterable mark cleared; a refused line leaves the
      // mark as it was.
      EXPECT_EQ(vol.Viterable, 0);
      EXPECT_DOUBLE_EQ(plan.Slots[0].Min.Vvalue.V_DOUBLE, c.min);
      EXPECT_DOUBLE_EQ(plan.Slots[0].Max.Vvalue.V_DOUBLE, c.max);
      EXPECT_EQ(plan.Slots[0].StepNumber, c.steps);
      // Slot 0 was opened for vol, which lives for this pass of the loop only, so the slot is
      // removed before vol goes away.
      ShrinkPlanning(0, &plan);
    } else {
      EXPECT_EQ(vol.Viterable, QUORVEL_ITERABLE);
    }
  }
  // No iteration for a fixed parameter, in a test session, or with two slots.
  VAR fixed = real("Volatility", QUORVEL_POSITIVETYPE, 0.2);
  fixed.Viterable = QUORVEL_FIXED;
  Lines lines({"i Volatility 0.1 to 0.3 step 4"});
  qtest::capture();
  FScanVar(lines.ptr, &plan, 0, &fixed);
  EXPECT_NE(qtest::captured().find("No iteration allowed for Volatility; assuming default value\n"),
            std::string::npos);
  EXPECT_EQ(plan.NbIter, 0);

  // An integer range of 2 cannot have 10 steps: capped.
  VAR n{"N", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  n.Vvalue.V_INT = 5;
  // From 1 to 3 there are 3 - 1 = 2 whole-number steps, so the 10 asked for comes down to 2.
  Lines ints({"i N 1 to 3 step 10"});
  qtest::capture();
  FScanVar(ints.ptr, &plan, 0, &n);
  EXPECT_NE(qtest::captured().find("WARNING: NUMBER OF STEPS SET TO 2"), std::string::npos);
  EXPECT_EQ(plan.Slots[0].StepNumber, 2);
}

TEST_F(Session, SettingPlannedParameterRemovesPlan) {
  Lines lines({"m Volatility 0.25"});
  VAR vol = real("Volatility", QUORVEL_POSITIVETYPE, 0.2);
  // Opens the slot by hand, as an earlier iteration line would have done. The set line must then
  // close it, bring NbIter back to 0, make the parameter iterable again and store 0.25.
  PlanningSlot *s = OpenPlanningSlot(&plan, &vol);
  s->StepNumber = 1;
  FScanVar(lines.ptr, &plan, 0, &vol);
  EXPECT_EQ(plan.NbIter, 0);
  EXPECT_EQ(vol.Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(vol.Vvalue.V_DOUBLE, 0.25);
}

TEST_F(Session, PayoffAndVectorLines) {
  // Init has to run first: the strike is reached through the payoff's function pointer, and the
  // 100 expected below is its default.
  STD_CallEuro.Init(&STD_CallEuro, &stest::TESTMOD_model);
  VAR *payoff = &STD_CallEuro.OptionParams[STD_PAYOFF];
  VAR *strike = &payoff->Vvalue.V_NUMFUNC_1->Par[0];
  {
    // The strike is read only when the payoff parameter itself is named.
    Lines lines({"m Strike 90"});
    qtest::capture();
    FScanVar(lines.ptr, &plan, 0, payoff);
    qtest::captured();
    EXPECT_EQ(strike->Vvalue.V_DOUBLE, 100);
  }
  {
    Lines lines({"m Payoff Strike 90"});
    qtest::capture();
    EXPECT_EQ(FScanVar(lines.ptr, &plan, 0, payoff), 0);
    qtest::captured();
    EXPECT_EQ(strike->Vvalue.V_DOUBLE, 90);
  }
  {
    Lines lines({"m Payoff Strike -1"});
    qtest::capture();
    // The return value is 0 for the refused strike as well, so it does not tell refusal from
    // success. The 90 left by the block above shows that -1 was not stored.
    EXPECT_EQ(FScanVar(lines.ptr, &plan, 0, payoff), 0);
    qtest::captured();
    EXPECT_EQ(strike->Vvalue.V_DOUBLE, 90);
  }
  double init[3] = {0, 0, 0};
  KovaVect *x = kova_vect_create_from_ptr(3, init);
  VAR rates{"Rates", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  rates.Vvalue.V_VECT = x;
  Lines lines({"x Rates 1 2 3"});
  EXPECT_EQ(FScanVar(lines.ptr, &plan, 0, &rates), 1);
  // Checking the last component shows that the reader went through the whole row of three numbers.
  EXPECT_EQ(x->array[2], 3);
  kova_vect_free(&x);
}

TEST_F(Session, OptionFromFileReadsItsLinesWithoutAsking) {
  Lines lines({"opt CallEuro", "m Payoff Strike 110", "m Maturity 2"});
  // The keyboard holds an answer that must not be read.
  qtest::StdinFeed feed("\n");
  qtest::capture();
  EXPECT_EQ(FGet_option_gen(lines.ptr, 0, &plan, &STD_CallEuro, &stest::TESTMOD_model), 0);
  std::string out = qtest::captured();
  EXPECT_EQ(out.find("All Right"), std::string::npos);
  // The newline fed in is still the next character, which proves that nothing was taken from the
  // keyboard.
  EXPECT_EQ(getchar(), '\n');
  VAR *par = STD_CallEuro.OptionParams;
  EXPECT_EQ(par[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[0].Vvalue.V_DOUBLE, 110);
  EXPECT_EQ(par[STD_MATURITY].Vvalue.V_DOUBLE, 2);
}

TEST_F(Session, ModelFromFile) {
  Lines lines({"m Spot 120", "m Annual Interest Rate 5"});
  // The results file must be open before the model is read, because the parameters are echoed into
  // it as '#' lines.
  open_results();
  qtest::capture();
  EXPECT_EQ(FGet_model_gen(lines.ptr, 0, &plan, &stest::TESTMOD_model), 0);
  std::string out = qtest::captured();
  EXPECT_NE(out.find("No Volatility found, default value is: \nVolatility: 0.200000\n\n"),
            std::string::npos);
  EXPECT_NE(
      results().find("#Spot: 120.000000\n#Volatility: 0.200000\n#Annual Interest Rate: 5.000000\n"),
      std::string::npos);
  // Use the result for equality only. Its sign is the reverse of the usual strcasecmp order, where
  // "Spot" sorts after "Spit" and before "Spots".
  EXPECT_EQ(StrCasecmp("Spot", "SPOT"), 0);
  EXPECT_EQ(StrCasecmp("Spot", "Spit"), -1);
  EXPECT_EQ(StrCasecmp("Spot", "Spots"), 1);
}

// The seed inputs of the batch fuzz target (fuzz/seeds) read and applied.
TEST_F(Session, FuzzSeedsReadAndApply) {
  static QuorvelInputLines lines;
  stest::TESTMOD_model.Init(&stest::TESTMOD_model);
  for (const auto &entry :
       std::filesystem::directory_iterator(std::string(QUORVEL_SOURCE_DIR) + "/fuzz/seeds")) {
    SCOPED_TRACE(entry.path().string());
    int rc = -1;
    std::string out = read_file_lines(entry.path().string(), lines, &rc);
    EXPECT_EQ(rc, 0);
    char *ptr[QUORVEL_INPUT_LINES];
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
      // strnlen stops at the row size, so a row without a terminator yields exactly that size and
      // fails here instead of being read past its end.
      EXPECT_LT(strnlen(lines[i], QUORVEL_INPUT_LINE_SIZE),
                static_cast<size_t>(QUORVEL_INPUT_LINE_SIZE));
      ptr[i] = lines[i];
    }
    // A seed may plan iterations, and these must not carry over to the next one.
    ResetPlanning(&plan);
    plan.ActionType = 'p';
    qtest::capture();
    FGetParVar(ptr, &plan, 0, stest::TESTMOD_model.ModelParams);
    qtest::captured();
    if (entry.path().filename() == "long.in") {
      EXPECT_NE(out.find("May be lost of data"), std::string::npos);
      EXPECT_EQ(strlen(lines[99]), 199u);
    }
  }
  // The plan may still hold slots for parameters of the shared test model, so it is emptied before
  // the next test.
  ResetPlanning(&plan);
}
