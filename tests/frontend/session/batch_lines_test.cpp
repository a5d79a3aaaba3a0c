// Reading the batch input file and applying its parameter lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/batch_lines.h"
#include "tests/catalogue_lookup.h"
#include "tests/frontend/session/session_fixture.h"

using stest::Session;

namespace {

// 100 lines as the record operations receive them.
struct Lines {
  // Zeroed, so the rows after the given ones are empty strings.
  QuorvelInputLines text{};
  // Points into text of this same object: a copy of a Lines would still point at the original, and
  // the object must outlive the calls that use ptr.
  char *ptr[QUORVEL_INPUT_LINES];
  // At most QUORVEL_INPUT_LINES rows fit, and the count is not checked here. A row too long for
  // its buffer is cut by snprintf.
  explicit Lines(std::vector<std::string> rows) {
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) ptr[i] = text[i];
    for (size_t i = 0; i < rows.size(); i++)
      snprintf(text[i], QUORVEL_INPUT_LINE_SIZE, "%s", rows[i].c_str());
  }
};

// Makes an iterable parameter holding a double. Tests that need a fixed one change Viterable
// afterwards, and integer parameters are built by hand because they use V_INT.
VAR real(const char *name, int code, double x) {
  VAR v{name, code, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  v.Vvalue.V_DOUBLE = x;
  return v;
}

// Returns what the reading printed and passes its return code through result, so a test can check
// the messages and the code of one call.
std::string read_file_lines(const std::string &path, QuorvelInputLines lines, int *result) {
  qtest::capture();
  *result = ReadInputFile(path.c_str(), lines);
  return qtest::captured();
}

}  // namespace

TEST_F(Session, ReadInputFileCleansLines) {
  const std::string path = dir.str() + "/in.txt";
  // Seven lines go in and four come out: the blank ones and the pure comment are dropped, carriage
  // returns and leading spaces go, and the last line counts without a newline.
  qtest::write_file(
      path, "   pro e\r\n\r\n# only a comment\nm Spot 100 # start value\n\tm Tab 1\n  \nlast");
  static QuorvelInputLines lines;
  int rc = -1;
  std::string out = read_file_lines(path, lines, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "Reading File " + path + "...\n");
  EXPECT_STREQ(lines[0], "pro e");
  // The comment is cut from the # on, which leaves the blank before it.
  EXPECT_STREQ(lines[1], "m Spot 100 ");
  // A leading tab is kept, unlike leading spaces. It matters later: SetLines shows that a line
  // starting with a tab sets nothing.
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
  // The hundred lines fill the array exactly. What follows is a comment and blank lines, which
  // take no row, so there is no warning.
  qtest::write_file(path, text + "# trailing comment\n\n   \n");
  EXPECT_EQ(read_file_lines(path, lines, &rc).find(warning), std::string::npos);  // nothing lost
  EXPECT_STREQ(lines[99], "line 100");

  // With a 101st real line the warning is due, and the first hundred must still be there
  // unchanged.
  qtest::write_file(path, text + "line 101\n");
  EXPECT_NE(read_file_lines(path, lines, &rc).find(warning + " May be lost of data....\n"),
            std::string::npos);
  EXPECT_STREQ(lines[99], "line 100");

  // A line longer than 199 characters, or holding a NUL byte, is not read:
  // cut there it would read as a shorter value. It is named with its line
  // in the file; the next line is read whole.
  for (const std::string &bad : {std::string(200, 'x'), "m Spot 1" + std::string(1, '\0') + "00"}) {
    qtest::write_file(path, "# head\n" + bad + "\nnext\n");
    const std::string out = read_file_lines(path, lines, &rc);
    EXPECT_STREQ(lines[0], "next");
    EXPECT_NE(out.find("Line 2 of the File " + path + ": "), std::string::npos) << out;
    EXPECT_NE(out.find("the line is not read"), std::string::npos) << out;
  }
  // The longest line that is still read whole, one character below the refused 200.
  qtest::write_file(path, std::string(199, 'x') + "\n");
  EXPECT_EQ(read_file_lines(path, lines, &rc).find("not read"), std::string::npos);
  EXPECT_EQ(strlen(lines[0]), 199u);

  EXPECT_EQ(read_file_lines(dir.str() + "/missing.in", lines, &rc),
            "Reading File " + dir.str() + "/missing.in...\nUnable to open Input File " + dir.str() +
                "/missing.in\n");
  EXPECT_EQ(rc, UNABLE_TO_OPEN_FILE);
}

// Set lines: whole-name matching, full number syntax, checks.
TEST_F(Session, SetLines) {
  // Spot starts at 100 in each case, so an expected 100 means the row set nothing. A null message
  // means the output is not checked.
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
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows[0]);
    Lines lines(c.rows);
    VAR spot = real("Spot", QUORVEL_NONNEGTYPE, 100);
    // The failed status outlives a call, so without the reset one refused value would make the
    // following cases look failed too.
    quorvel_run_status_reset();
    qtest::capture();
    FScanVar(lines.ptr, &plan, 0, &spot);
    std::string out = qtest::captured();
    EXPECT_DOUBLE_EQ(spot.Vvalue.V_DOUBLE, c.expected);
    // A refused or unreadable value makes the run fail.
    const bool refused = c.message != nullptr && c.message[0] != 'N';
    // The message starting with N only says that no line was found and the default stays, which is
    // no failure. The others report a value that was refused or could not be read.
    EXPECT_EQ(quorvel_run_status_failed(), refused ? 1 : 0);
    if (c.message != nullptr) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
  // Integers take whole numbers only.
  VAR steps{"StepNumber", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  steps.Vvalue.V_INT = 100;
  // 2.5 is not a whole number, so the 100 set above stays. Further down 2e2 is accepted because
  // its value is the whole number 200, although it is written with an exponent.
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
  // min, max and steps are compared only when planned is true; refused rows leave them at 0 as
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
    // Clears what an earlier case may have left, so NbIter can be compared with 0 or 1. ActionType
    // is set after the reset, not before it.
    ResetPlanning(&plan);
    plan.ActionType = 'p';
    Lines lines({c.row});
    VAR vol = real("Volatility", QUORVEL_POSITIVETYPE, 0.2);
    qtest::capture();
    FScanVar(lines.ptr, &plan, 0, &vol);
    std::string out = qtest::captured();
    // An iteration line plans a range without touching the current value.
    EXPECT_EQ(vol.Vvalue.V_DOUBLE, 0.2);
    EXPECT_EQ(plan.NbIter, c.planned ? 1 : 0);
    if (c.message != nullptr) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    if (c.planned) {
      // While the parameter is planned its Viterable is 0; a refused line leaves it at
      // QUORVEL_ITERABLE.
      EXPECT_EQ(vol.Viterable, 0);
      EXPECT_DOUBLE_EQ(plan.Slots[0].Min.Vvalue.V_DOUBLE, c.min);
      EXPECT_DOUBLE_EQ(plan.Slots[0].Max.Vvalue.V_DOUBLE, c.max);
      EXPECT_EQ(plan.Slots[0].StepNumber, c.steps);
      // The planned parameter is vol, a local of this pass, so the plan is emptied while vol still
      // exists.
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
  // From 1 to 3 there are only two whole steps (1, 2, 3), so the requested 10 becomes 2 with a
  // warning, and the range is still planned.
  Lines ints({"i N 1 to 3 step 10"});
  qtest::capture();
  FScanVar(ints.ptr, &plan, 0, &n);
  EXPECT_NE(qtest::captured().find("WARNING: NUMBER OF STEPS SET TO 2"), std::string::npos);
  EXPECT_EQ(plan.Slots[0].StepNumber, 2);
}

// A line is read by the parameter whose whole name it holds: a name inside
// a longer name of the session does not take the longer name's line, in
// whichever order the lines come.
TEST_F(Session, WholeNamesOnly) {
  // These enumerators are positions in the lists below and must follow their order.
  enum { M_CUBATURE_INTERVALS, M_INTERVALS, M_POINTS };
  enum { M_SPOT, M_LAMBDA };
  // The second name is the beginning of the first, and the third ends in a blank. The empty VAR
  // closes the list, since FGetParVar is given no length.
  VAR method[] = {VAR{"Number of time intervals on each cubature interval",
                      QUORVEL_POSINTTYPE,
                      {},
                      nullptr,
                      QUORVEL_ITERABLE,
                      0,
                      nullptr},
                  VAR{"Number of time intervals",
                      QUORVEL_POSINTTYPE,
                      {},
                      nullptr,
                      QUORVEL_ITERABLE,
                      0,
                      nullptr},
                  VAR{"Nb.of Integration Points ",
                      QUORVEL_POSINTTYPE,
                      {},
                      nullptr,
                      QUORVEL_ITERABLE,
                      0,
                      nullptr},
                  VAR{}};
  VAR model[] = {real("Spot", QUORVEL_NONNEGTYPE, 100),
                 real("Lambda Spot Jump", QUORVEL_NONNEGTYPE, 1), VAR{}};
  // Both lists are recorded before any line is read, because whether a line belongs to a parameter
  // depends on the longer names elsewhere in the session: "Spot" must leave the "Lambda Spot Jump"
  // line alone even though they are read from a row naming both words.
  quorvel_batch_scope_record(model, -1, QUORVEL_SCOPE_MODEL, "JUMPS");
  quorvel_batch_scope_record(method, -1, QUORVEL_SCOPE_METHOD, "MC_CUBATURE");
  // The same four settings in two orders. The name ending in a blank is written once with one
  // blank before its value and once with two, and both must read 7.
  const std::vector<std::vector<std::string>> orders = {
      {"m Number of time intervals on each cubature interval 5", "m Number of time intervals 30",
       "m Nb.of Integration Points 7", "m Lambda Spot Jump 0.5"},
      {"m Lambda Spot Jump 0.5", "m Number of time intervals 30", "m Nb.of Integration Points  7",
       "m Number of time intervals on each cubature interval 5"},
  };
  for (const auto &rows : orders) {
    SCOPED_TRACE(rows[0]);
    Lines lines(rows);
    // Back to 1 before each order, so values set by the first order cannot satisfy the checks of
    // the second. The count of 3 leaves out the closing entry.
    for (VAR &v : entries(method, 3)) v.Vvalue.V_INT = 1;
    model[M_SPOT].Vvalue.V_DOUBLE = 100;
    model[M_LAMBDA].Vvalue.V_DOUBLE = 1;
    quorvel_run_status_reset();
    qtest::capture();
    FGetParVar(lines.ptr, &plan, 0, method);
    FGetParVar(lines.ptr, &plan, 0, model);
    const std::string out = qtest::captured();
    EXPECT_EQ(method[M_CUBATURE_INTERVALS].Vvalue.V_INT, 5);
    EXPECT_EQ(method[M_INTERVALS].Vvalue.V_INT, 30);
    EXPECT_EQ(method[M_POINTS].Vvalue.V_INT, 7);
    EXPECT_EQ(model[M_SPOT].Vvalue.V_DOUBLE, 100);  // no line names Spot alone
    EXPECT_EQ(model[M_LAMBDA].Vvalue.V_DOUBLE, 0.5);
    EXPECT_EQ(quorvel_run_status_failed(), 0) << out;
    EXPECT_EQ(out.find("Unreadable"), std::string::npos) << out;
  }
  // The compound form "Payoff Strike" names the payoff's strike, not an
  // option parameter of the same name.
  enum { O_PAYOFF, O_STRIKE };
  // Two parameters called Strike, one inside the payoff and one beside it. Their values differ,
  // 100 and 0.05, so the checks show which one the line changed.
  VAR strike_of_payoff[] = {real("Strike", QUORVEL_NONNEGTYPE, 100), VAR{}};
  VAR option[] = {VAR{"Payoff", QUORVEL_VARLISTTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
                  real("Strike", QUORVEL_NONNEGTYPE, 0.05), VAR{}};
  option[O_PAYOFF].Vvalue.V_VARLIST = strike_of_payoff;
  quorvel_batch_scope_record(option, -1, QUORVEL_SCOPE_OPTION, "Cap");
  Lines lines({"m Payoff Strike 90"});
  qtest::capture();
  FGetParVar(lines.ptr, &plan, 0, option);
  qtest::captured();
  EXPECT_EQ(sub_value<double>(option[O_PAYOFF], "Strike"), 90);
  EXPECT_EQ(option[O_STRIKE].Vvalue.V_DOUBLE, 0.05);
}

// Two parameters of one pricing with the same name are named with the word
// that tells them apart; a line without it sets neither and says how to
// name each.
TEST_F(Session, NamesakesAreToldApart) {
  enum { P_SKEW_A, P_SKEW_B, P_VOL_A, P_VOL_B };
  enum { RECOVERY };
  // Both short entries are named b. The word that tells them apart comes from the entry before
  // each: Skews from the first long name, Vols from the second.
  VAR piterbarg[] = {real("Skews:(a(Tn-t)+b)exp(-c(Tn-t))+d : a", QUORVEL_REALTYPE, 0.1),
                     real("b", QUORVEL_REALTYPE, 0.1),
                     real("Vols:(a(Tn-t)+b)exp(-c(Tn-t))+d : a", QUORVEL_REALTYPE, 0.1),
                     real("b", QUORVEL_REALTYPE, 0.1), VAR{}};
  // The two Recovery parameters sit in different lists, so here the word is the name each list is
  // recorded under, DYNAMIC or CreditDefaultSwap.
  VAR model[] = {real("Recovery", QUORVEL_NONNEGTYPE, 0.4), VAR{}};
  VAR option[] = {real("Recovery", QUORVEL_NONNEGTYPE, 0.4), VAR{}};
  struct Case {
    std::vector<std::string> rows;
    double skew_b, vol_b, model_recovery, option_recovery;
    const char *report;  // the report of the first line, if any
  } cases[] = {
      {{"m Vols b 0.3", "m Skews b 0.2", "m DYNAMIC Recovery 0.35",
        "m CreditDefaultSwap Recovery 0.5"},
       0.2,
       0.3,
       0.35,
       0.5,
       nullptr},
      {{"m b 0.3"},
       0.1,
       0.1,
       0.4,
       0.4,
       "line 1, m b 0.3: b names 2 parameters of this pricing: name each with the word before it, "
       "m Skews b <value> or m Vols b <value>"},
      {{"m Recovery 0.3"},
       0.1,
       0.1,
       0.4,
       0.4,
       "line 1, m Recovery 0.3: Recovery names 2 parameters of this pricing: name each with the "
       "word before it, m DYNAMIC Recovery <value> or m CreditDefaultSwap Recovery <value>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows[0]);
    // The order matters for each case: forget earlier records, record the three lists, number the
    // lines, read them inside a block, and only then ask for the report.
    quorvel_batch_lines_reset();
    quorvel_batch_scope_record(piterbarg, -1, QUORVEL_SCOPE_MODEL, "PITERBARG");
    quorvel_batch_scope_record(model, -1, QUORVEL_SCOPE_MODEL, "DYNAMIC");
    quorvel_batch_scope_record(option, -1, QUORVEL_SCOPE_OPTION, "CreditDefaultSwap");
    QuorvelInputLines text{};
    char *ptr[QUORVEL_INPUT_LINES];
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) ptr[i] = text[i];
    for (size_t i = 0; i < c.rows.size(); i++) {
      snprintf(text[i], QUORVEL_INPUT_LINE_SIZE, "%s", c.rows[i].c_str());
      quorvel_batch_set_file_line(static_cast<int>(i), static_cast<int>(i) + 1);
    }
    for (VAR *v : {&piterbarg[P_SKEW_B], &piterbarg[P_VOL_B]}) v->Vvalue.V_DOUBLE = 0.1;
    model[RECOVERY].Vvalue.V_DOUBLE = option[RECOVERY].Vvalue.V_DOUBLE = 0.4;
    qtest::capture();
    {
      // The block covers the three reads and ends with these braces, before the report is asked
      // for.
      QuorvelBatchBlock block(0);
      FGetParVar(ptr, &plan, 0, piterbarg);
      FGetParVar(ptr, &plan, 0, model);
      FGetParVar(ptr, &plan, 0, option);
    }
    // Returns how many lines were reported: 0 when each line was used, 1 for the ambiguous one.
    const int reported = quorvel_batch_report_unread(text, 'p', 1);
    const std::string out = qtest::captured();
    EXPECT_EQ(piterbarg[P_SKEW_B].Vvalue.V_DOUBLE, c.skew_b);
    EXPECT_EQ(piterbarg[P_VOL_B].Vvalue.V_DOUBLE, c.vol_b);
    EXPECT_EQ(model[RECOVERY].Vvalue.V_DOUBLE, c.model_recovery);
    EXPECT_EQ(option[RECOVERY].Vvalue.V_DOUBLE, c.option_recovery);
    if (c.report != nullptr) {
      EXPECT_NE(out.find(c.report), std::string::npos) << out;
      EXPECT_EQ(reported, 1);
    } else {
      EXPECT_EQ(reported, 0) << out;
    }
  }
}

TEST_F(Session, SettingPlannedParameterRemovesPlan) {
  Lines lines({"m Volatility 0.25"});
  VAR vol = real("Volatility", QUORVEL_POSITIVETYPE, 0.2);
  // Plans the parameter first, so that the plain value read next has a plan to cancel. Afterwards
  // the parameter must be free to be iterated again.
  PlanningSlot *s = OpenPlanningSlot(&plan, &vol);
  s->StepNumber = 1;
  FScanVar(lines.ptr, &plan, 0, &vol);
  EXPECT_EQ(plan.NbIter, 0);
  EXPECT_EQ(vol.Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(vol.Vvalue.V_DOUBLE, 0.25);
}

TEST_F(Session, PayoffAndVectorLines) {
  // Init has to come first: the checks below start from its default strike of 100.
  STD_CallEuro.Init(&STD_CallEuro, &stest::TESTMOD_model);
  VAR *payoff = &STD_CallEuro.OptionParams[STD_PAYOFF];
  // Points at the strike inside the payoff, so each block sees what the one before left: 100, then
  // 90, then still 90.
  VAR *strike = &par_of(payoff->Vvalue.V_NUMFUNC_1, "Strike");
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
    // The return value is 0 as for the accepted line above, so the refusal of -1 shows only in the
    // strike staying at 90.
    EXPECT_EQ(FScanVar(lines.ptr, &plan, 0, payoff), 0);
    qtest::captured();
    EXPECT_EQ(strike->Vvalue.V_DOUBLE, 90);
  }
  double init[3] = {0, 0, 0};
  KovaVect *x = kova_vect_create_from_ptr(3, init);
  // The vector belongs to the test, which frees it at the end; the parameter merely refers to it.
  // The three numbers of the line fill it in order, and the call returns 1 here, not 0 as for the
  // payoff.
  VAR rates{"Rates", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  rates.Vvalue.V_VECT = x;
  Lines lines({"x Rates 1 2 3"});
  EXPECT_EQ(FScanVar(lines.ptr, &plan, 0, &rates), 1);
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
  // The newline fed to standard input is still the next character, which proves that no prompt
  // consumed it.
  EXPECT_EQ(getchar(), '\n');
  VAR *par = STD_CallEuro.OptionParams;
  EXPECT_EQ(par[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE, 110);
  EXPECT_EQ(par[STD_MATURITY].Vvalue.V_DOUBLE, 2);
}

TEST_F(Session, ModelFromFile) {
  Lines lines({"m Spot 120", "m Annual Interest Rate 5"});
  // The results file must be open before the model is read, since the values are checked in it
  // below.
  open_results();
  qtest::capture();
  EXPECT_EQ(FGet_model_gen(lines.ptr, 0, &plan, &stest::TESTMOD_model), 0);
  std::string out = qtest::captured();
  // The file has no line for the volatility, so its default of 0.2 is announced on the screen and
  // still written to the results between the two values that were set.
  EXPECT_NE(out.find("No Volatility found, default value is: \nVolatility: 0.200000\n\n"),
            std::string::npos);
  EXPECT_NE(
      results().find("#Spot: 120.000000\n#Volatility: 0.200000\n#Annual Interest Rate: 5.000000\n"),
      std::string::npos);
  // The result is not an ordering: 0 means equal apart from case, but "Spit" gives -1 although it
  // sorts before "Spot", and the longer "Spots" gives 1.
  EXPECT_EQ(StrCasecmp("Spot", "SPOT"), 0);
  EXPECT_EQ(StrCasecmp("Spot", "Spit"), -1);
  EXPECT_EQ(StrCasecmp("Spot", "Spots"), 1);
}

// The seed inputs of the batch fuzz target (fuzz/seeds) read and applied.
TEST_F(Session, FuzzSeedsReadAndApply) {
  static QuorvelInputLines lines;
  // Gives the model its defaults once; the seeds are then applied one after another to the same
  // parameters, in whatever order the directory lists them.
  stest::TESTMOD_model.Init(&stest::TESTMOD_model);
  for (const auto &entry :
       std::filesystem::directory_iterator(std::string(QUORVEL_SOURCE_DIR) + "/fuzz/seeds")) {
    SCOPED_TRACE(entry.path().string());
    int rc = -1;
    std::string out = read_file_lines(entry.path().string(), lines, &rc);
    EXPECT_EQ(rc, 0);
    char *ptr[QUORVEL_INPUT_LINES];
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
      // The bounded length equals the buffer size when there is no terminator, so this checks that
      // each row ends inside its buffer before it is used as a string.
      EXPECT_LT(strnlen(lines[i], QUORVEL_INPUT_LINE_SIZE),
                static_cast<size_t>(QUORVEL_INPUT_LINE_SIZE));
      ptr[i] = lines[i];
    }
    ResetPlanning(&plan);
    plan.ActionType = 'p';
    qtest::capture();
    // No values are checked for the seeds; the test only asks that applying them gets through.
    FGetParVar(ptr, &plan, 0, stest::TESTMOD_model.ModelParams);
    qtest::captured();
    if (entry.path().filename() == "long.in") {
      // Its lines grow past 199 characters: those are named, not cut.
      EXPECT_NE(out.find("longer than 199 characters; the line is not read"), std::string::npos);
      EXPECT_STREQ(lines[0], "m Spot 0 ");
    }
  }
  // Leaves no range planned by the last seed behind.
  ResetPlanning(&plan);
}

// A line that names a compound parameter sets something only when one of
// the compound's parameters reads it; a read-only compound sets nothing.
TEST_F(Session, CompoundLinesThatNoneOfItsParametersReads) {
  STD_CallEuro.Init(&STD_CallEuro, &stest::TESTMOD_model);
  VAR *payoff = &STD_CallEuro.OptionParams[STD_PAYOFF];
  VAR *strike = &par_of(payoff->Vvalue.V_NUMFUNC_1, "Strike");
  // The checks look at the payoff's strike, which is put back to 100 before each case, and at the
  // report for the first row.
  struct Case {
    std::vector<std::string> rows;
    bool read_only;
    double strike;
    const char *report;  // the report of line 1, if any
  } cases[] = {
      {{"m Payoff Strike 95"}, false, 95, nullptr},
      {{"m Payoff Strikezz 110"},
       false,
       100,
       "line 1, m Payoff Strikezz 110: names Payoff, but no parameter of Payoff reads it (Payoff "
       "holds Strike)"},
      {{"m Payoff 110"},
       false,
       100,
       "line 1, m Payoff 110: names Payoff, but no parameter of Payoff reads it"},
      // The compound's line is the first naming it; the strike is read
      // from the later line that names it in the compound's form.
      {{"m Payoff Strikezz 110", "m Payoff Strike 95"},
       false,
       95,
       "line 1, m Payoff Strikezz 110: names Payoff, but no parameter of Payoff reads it"},
      {{"m Payoff Strikezz 110"},
       true,
       100,
       "line 1, m Payoff Strikezz 110: Payoff cannot be changed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows[0]);
    quorvel_batch_lines_reset();
    Lines lines(c.rows);
    for (size_t i = 0; i < c.rows.size(); i++)
      quorvel_batch_set_file_line(static_cast<int>(i), static_cast<int>(i) + 1);
    strike->Vvalue.V_DOUBLE = 100;
    // The flag sits on the option itself, not on a copy, so it is set for this case and cleared
    // again once the output is taken.
    payoff->Vreadonly = c.read_only ? 1 : 0;
    qtest::capture();
    {
      QuorvelBatchBlock block(0);
      FScanVar(lines.ptr, &plan, 0, payoff);
    }
    // At most one report is expected: in the case with two rows, the second is used by the strike
    // and only the misspelt first one is listed.
    const int reported = quorvel_batch_report_unread(lines.text, 'p', 1);
    const std::string out = qtest::captured();
    payoff->Vreadonly = 0;
    EXPECT_EQ(strike->Vvalue.V_DOUBLE, c.strike);
    if (c.report == nullptr) {
      EXPECT_EQ(reported, 0) << out;
    } else {
      EXPECT_EQ(reported, 1) << out;
      EXPECT_NE(out.find(c.report), std::string::npos) << out;
    }
  }
}

// The parameters that come with an enumeration's choices: a line naming
// one is reported with the choice the file made (a name that every choice
// holds too), and a set choice is echoed with the parameters it brings.
TEST_F(Session, ChoiceParametersGoWithTheChoiceMade) {
  // Both choices bring a parameter of the same name but with different values, 0.03 and 0.02, so
  // the echo shows whose parameters were printed. The entry with a null label closes the table.
  QuorvelEnumMember members[] = {
      {"Gaussian", 1, 1, {real("Copula Parameters", QUORVEL_REALTYPE, 0.03), VAR{}}},
      {"Student", 4, 1, {real("Copula Parameters", QUORVEL_REALTYPE, 0.02), VAR{}}},
      {nullptr, 0, 0, {}},
  };
  QuorvelEnum kinds = {sizeof(QuorvelEnumMember), members, "Kinds"};
  struct Case {
    std::vector<std::string> rows;
    int key;
    const char *echo;    // printed on the screen
    const char *report;  // the report of the parameter's line
  } cases[] = {
      {{"m Copula 4", "m Copula Parameters 0.5"},
       4,
       "Copula: 4 (Student)\nCopula Parameters: 0.020000\n\n",
       "line 2, m Copula Parameters 0.5: Copula Parameters comes with the choice Student of "
       "Copula"},
      {{"m Copula Parameters 0.5"},
       1,
       "Copula: 1 (Gaussian)\nCopula Parameters: 0.030000\n\n",
       "line 1, m Copula Parameters 0.5: Copula Parameters comes with the choice Gaussian of "
       "Copula"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows[0]);
    quorvel_batch_lines_reset();
    Lines lines(c.rows);
    for (size_t i = 0; i < c.rows.size(); i++)
      quorvel_batch_set_file_line(static_cast<int>(i), static_cast<int>(i) + 1);
    // Starts on key 1, Gaussian, so the case without a "m Copula" line keeps that choice.
    VAR copula{"Copula", QUORVEL_ENUMTYPE, {}, &kinds, QUORVEL_FIXED, 0, nullptr};
    copula.Vvalue.V_INT = 1;
    // The list holds a copy of copula. The reading changes the copy, which is why the key is
    // checked through list.
    VAR list[] = {copula, VAR{}};
    qtest::capture();
    {
      QuorvelBatchBlock block(0);
      quorvel_batch_scope_record(list, -1, QUORVEL_SCOPE_MODEL, "COPULA");
      FGetParVar(lines.ptr, &plan, 0, list);
    }
    const int reported = quorvel_batch_report_unread(lines.text, 'p', 1);
    const std::string out = qtest::captured();
    EXPECT_EQ(list_value<int>(list, 1, "Copula"), c.key);
    EXPECT_NE(out.find(c.echo), std::string::npos) << out;
    // The parameter's own line is reported, not applied: the echo shows 0.020000 or 0.030000
    // although the file asks for 0.5.
    EXPECT_EQ(reported, 1) << out;
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
  }
}

// Read ahead in a survey, the lines are recorded as the reading would
// record them (the text after a value, a misspelt name), and nothing is
// set, planned or printed; once the survey ends its records are forgotten.
TEST_F(Session, SurveyRecordsWhatTheLinesSetAndChangesNothing) {
  // One line of each kind: a value with text after it, a range with text after it, and a misspelt
  // name.
  Lines lines({"m Spot 90 5", "i Volatility 0.1 to 0.3 step 2 x", "m Spott 1"});
  for (int i = 0; i < 3; i++) quorvel_batch_set_file_line(i, i + 1);
  VAR list[] = {real("Spot", QUORVEL_NONNEGTYPE, 100),
                real("Volatility", QUORVEL_POSITIVETYPE, 0.2), VAR{}};
  // Asks again at each call, so the same helper shows the records during the survey, after it and
  // after the real reading.
  auto reports = [&] {
    std::vector<std::string> r;
    for (const QuorvelUnreadLine &u : quorvel_batch_unread(lines.text, 'p', 1))
      r.push_back(u.report);
    return r;
  };
  const std::vector<std::string> expected = {
      "line 1, m Spot 90 5: the text after the value (5) is not read",
      "line 2, i Volatility 0.1 to 0.3 step 2 x: the text after the value (x) is not read",
      "line 3, m Spott 1: no parameter of this pricing reads it"};
  quorvel_batch_survey_begin();
  EXPECT_TRUE(quorvel_batch_surveying());
  qtest::capture();
  {
    QuorvelBatchBlock block(0);
    FGetParVar(lines.ptr, &plan, 0, list);
  }
  // Nothing may reach the screen, and the checks below confirm that both values and the plan are
  // as before.
  EXPECT_EQ(qtest::captured(), "");
  EXPECT_EQ(list_value<double>(list, 2, "Spot"), 100);
  EXPECT_EQ(list_value<double>(list, 2, "Volatility"), 0.2);
  EXPECT_EQ(plan.NbIter, 0);
  EXPECT_EQ(reports(), expected);
  quorvel_batch_survey_end();
  EXPECT_FALSE(quorvel_batch_surveying());
  // The same line now gets another report. During the survey Spot was known to read it; with those
  // records gone, no parameter is known to.
  EXPECT_EQ(reports()[0], "line 1, m Spot 90 5: no parameter of this pricing reads it");

  // Read for the run, the same lines give the same reports.
  qtest::capture();
  {
    QuorvelBatchBlock block(0);
    FGetParVar(lines.ptr, &plan, 0, list);
  }
  qtest::captured();
  EXPECT_EQ(list_value<double>(list, 2, "Spot"), 90);
  // Only the volatility line plans a range; the text after its step count does not stop it.
  EXPECT_EQ(plan.NbIter, 1);
  EXPECT_EQ(reports(), expected);
  // The plan refers to an entry of list, which ends with this test, so it is cleared here.
  ResetPlanning(&plan);
}
