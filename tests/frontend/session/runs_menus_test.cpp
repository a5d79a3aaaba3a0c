// Pricing runs over the plan, the interactive menus and the batch choices,
// with the test-only model and pricing.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/batch_lines.h"
#include "tests/catalogue_lookup.h"
#include "tests/frontend/session/session_fixture.h"

using stest::Session;
using stest::TESTMOD_model;
using stest::TESTMOD_STD_pricing;

namespace {

// The search moves on by one character, so overlapping matches count too. `part` must not be
// empty: it would match at each position and give the length of the text plus one.
size_t count_of(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

void fill(QuorvelInputLines lines, const std::vector<std::string> &rows) {
  // The parameter is only a pointer to the first line, so the size is taken from the type.
  // Clearing the whole table makes the rows of an earlier case vanish and leaves empty lines after
  // the last row. Longer rows are cut to the line size, and `rows` must not hold more lines than
  // the table.
  memset(lines, 0, sizeof(QuorvelInputLines));
  for (size_t i = 0; i < rows.size(); i++)
    snprintf(lines[i], QUORVEL_INPUT_LINE_SIZE, "%s", rows[i].c_str());
}

// The session road of one method: plan header, header pass, runs.
void run_method(Planning *p, PricingMethod *met) {
  // The order gives the results file its shape: ShowPlanning writes the names of the planned
  // parameters, Action in mode 3 the names of the results, and Iterate then adds the values under
  // both.
  ShowPlanning(3, p);
  // In mode 3 this pass writes the header without computing, as formula_calls shows in the
  // single-run test.
  Action(&TESTMOD_model, &STD_CallEuro, &TESTMOD_STD_pricing, met, nullptr, 3, p,
         &computation_time_info);
  // The walk starts at the first slot with index 0. With nothing planned it makes a single run at
  // the current values.
  Iterate(p, &p->Slots[0], 0, p->ActionType, &TESTMOD_model, &STD_CallEuro, &TESTMOD_STD_pricing,
          met, nullptr, 1, &computation_time_info);
}

// Values of the non-comment, non-empty lines of a results file.
std::vector<std::vector<double>> value_lines(const std::string &text) {
  std::vector<std::vector<double>> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline ends at the end of the text; `at` then moves past the size and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::vector<double> row;
    const char *s = line.c_str();
    char *stop = nullptr;
    // strtod leaves stop equal to s when no number follows, which ends the row at the trailing
    // space. "0.100000 10.000000 0.100000 " gives three values. A line with no leading number
    // still adds an empty row, so row counts stay equal to line counts.
    for (double x = strtod(s, &stop); stop != s; x = strtod(s, &stop)) {
      row.push_back(x);
      s = stop;
    }
    rows.push_back(row);
  }
  return rows;
}

// Fixture for tests that run computations directly, without a menu or dialogue to initialise the
// objects first. The base SetUp must be called by hand because this one replaces it. The order
// follows the arguments: the option is initialised with the model, and the methods with the
// option. Tests that change one of these shared objects start again from the Init values here.
struct Prepared : Session {
  void SetUp() override {
    Session::SetUp();
    TESTMOD_model.Init(&TESTMOD_model);
    STD_CallEuro.Init(&STD_CallEuro, &TESTMOD_model);
    computation_time_info.Init(&computation_time_info);
    // 1 switches timing off, so a run calls the method once and prints no mean time.
    computation_time_info.Par[TIME_INFO_CHOICE].Vvalue.V_INT = 1;
    stest::TM_Formula.Init(&stest::TM_Formula, &STD_CallEuro);
    stest::TM_Steps.Init(&stest::TM_Steps, &STD_CallEuro);
    stest::TM_Failing.Init(&stest::TM_Failing, &STD_CallEuro);
  }
};

}  // namespace

TEST_F(Prepared, SingleRunWritesScreenAndOneValueLine) {
  open_results();
  qtest::capture();
  run_method(&plan, &stest::TM_Formula);
  std::string out = qtest::captured();
  // TM_Formula multiplies spot and volatility: 100 * 0.2 = 20, with the volatility 0.2 as delta.
  EXPECT_EQ(out, "Price: 20.000000\nDelta: 0.200000\n");
  EXPECT_EQ(results(), "\n##\n##\n#Price\n#Delta\n20.000000 0.200000 \n");
  // One call in total: the header pass must not price.
  EXPECT_EQ(stest::formula_calls, 1);
}

TEST_F(Prepared, OneParameterGrid) {
  VAR *vol = &TESTMOD_model.ModelParams[stest::TESTMOD_VOLATILITY];
  PlanningSlot *s = OpenPlanningSlot(&plan, vol);
  s->Min.Vvalue.V_DOUBLE = 0.1;
  s->Max.Vvalue.V_DOUBLE = 0.3;
  // 4 intervals from 0.1 to 0.3 are steps of 0.05, so five rows follow: 0.1, 0.15, 0.2, 0.25 and
  // 0.3.
  s->StepNumber = 4;
  open_results();
  qtest::capture();
  run_method(&plan, &stest::TM_Formula);
  qtest::captured();
  const std::string text = results();
  // 36 characters are the whole header plus the first three of the first value. The planned name
  // comes before the result names, in the same order as the columns below.
  EXPECT_EQ(text.substr(0, 36), "\n##\n#Volatility\n##\n#Price\n#Delta\n0.1");
  auto rows = value_lines(text);
  // The loop indexes rows, so a wrong count must stop the test here.
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 0; i < 5; i++) {
    const double v = 0.1 + 0.05 * i;
    // The columns are the planned volatility, the price and the delta.
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_NEAR(rows[i][0], v, 1e-6);
    EXPECT_NEAR(rows[i][1], 100 * v, 1e-5);
  }
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");  // the scan ends with an empty line
  ResetPlanning(&plan);
  // The scan moves the volatility itself. Resetting the plan must give back the value it had
  // before, 0.2, and not leave the last grid point.
  EXPECT_DOUBLE_EQ(vol->Vvalue.V_DOUBLE, 0.2);
}

TEST_F(Prepared, TwoParameterSurface) {
  // The slot opened first is the outer loop and the first column; the volatility, opened second,
  // runs fastest.
  PlanningSlot *s = OpenPlanningSlot(&plan, &TESTMOD_model.ModelParams[stest::TESTMOD_SPOT]);
  s->Min.Vvalue.V_DOUBLE = 90;
  s->Max.Vvalue.V_DOUBLE = 110;
  s->StepNumber = 2;
  s = OpenPlanningSlot(&plan, &TESTMOD_model.ModelParams[stest::TESTMOD_VOLATILITY]);
  s->Min.Vvalue.V_DOUBLE = 0.1;
  s->Max.Vvalue.V_DOUBLE = 0.2;
  s->StepNumber = 1;
  open_results();
  qtest::capture();
  run_method(&plan, &stest::TM_Formula);
  qtest::captured();
  const std::string text = results();
  auto rows = value_lines(text);
  ASSERT_EQ(rows.size(), 6u);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 2; j++) {
      // With two volatilities per spot, row 2 * i + j holds spot i and volatility j. Row 3 is i =
      // 1, j = 1: spot 100, volatility 0.2, price 20.
      const auto &r = rows[2 * i + j];
      EXPECT_NEAR(r[0], 90 + 10 * i, 1e-9);
      EXPECT_NEAR(r[1], 0.1 + 0.1 * j, 1e-9);
      EXPECT_NEAR(r[2], r[0] * r[1], 1e-5);
    }
  // Blocks of two lines separated by empty lines, one more at the end.
  EXPECT_NE(text.find(" \n\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
}

// The run fails when a computation returns an error index or prints a
// result that is not finite; it passes only when everything priced.
TEST_F(Prepared, RunStatusRecordsErrorsAndResultsNotFinite) {
  open_results();
  // The status is shared and stays failed once a run has failed, so it is cleared before the first
  // run and again between the two kinds of failure. Otherwise the failing method would hide
  // whether NaN is noticed.
  quorvel_run_status_reset();
  qtest::capture();
  run_method(&plan, &stest::TM_Formula);
  EXPECT_EQ(quorvel_run_status_failed(), 0);
  run_method(&plan, &stest::TM_Failing);
  EXPECT_EQ(quorvel_run_status_failed(), 1);
  quorvel_run_status_reset();
  // NaN passes through the product spot * volatility, so the method itself reports no error and
  // only the result is not finite.
  TESTMOD_model.ModelParams[stest::TESTMOD_VOLATILITY].Vvalue.V_DOUBLE =
      std::numeric_limits<double>::quiet_NaN();
  run_method(&plan, &stest::TM_Formula);
  qtest::captured();
  // The model and the status are shared; both are put back so that NaN and the recorded failure do
  // not reach later tests.
  TESTMOD_model.ModelParams[stest::TESTMOD_VOLATILITY].Vvalue.V_DOUBLE = 0.2;
  EXPECT_EQ(quorvel_run_status_failed(), 1);
  quorvel_run_status_reset();
}

TEST_F(Prepared, ComputeErrorsAndFailedChecks) {
  open_results();
  qtest::capture();
  // The error text appears once on the screen although the method is passed through twice, for the
  // header and for the values.
  run_method(&plan, &stest::TM_Failing);
  // A method that fails without a word is named with the framework's
  // reason before the error text.
  EXPECT_EQ(qtest::captured(),
            "TM_Failing: no price with these inputs, which lie outside what the method computes: "
            "bring the values this run changed back toward their defaults, or price with another "
            "method of the pricing\nSTEP_NUMBER_TOO_SMALL\n");
  // The value pass writes no message: the line stays empty.
  EXPECT_EQ(results(), "\n##\n##\n#Price\n#Delta\n\n");

  // A bad method parameter stops the run before any computation.
  stest::TM_Steps.Par[stest::TM_STEP_NUMBER].Vvalue.V_INT = 0;
  qtest::capture();
  // The nonzero return comes from the check of the method's parameters, where a step number of 0
  // is refused.
  EXPECT_NE(Action(&TESTMOD_model, &STD_CallEuro, &TESTMOD_STD_pricing, &stest::TM_Steps, nullptr,
                   3, &plan, &computation_time_info),
            0);
  qtest::captured();
  // 'x' is neither pricing nor test: Action returns 0 and does nothing, which the call count of 0
  // confirms.
  plan.ActionType = 'x';
  EXPECT_EQ(Action(&TESTMOD_model, &STD_CallEuro, &TESTMOD_STD_pricing, &stest::TM_Formula, nullptr,
                   1, &plan, &computation_time_info),
            0);
  EXPECT_EQ(stest::formula_calls, 0);
}

TEST_F(Prepared, TimedRunsReportMillisecondsPerRun) {
  computation_time_info.Par[TIME_INFO_CHOICE].Vvalue.V_INT = 0;
  computation_time_info.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 3;
  computation_time_info.Par[TIME_INFO_RUNS].Vvalue.V_LONG = 4;
  open_results();
  qtest::capture();
  run_method(&plan, &stest::TM_Formula);
  std::string out = qtest::captured();
  // The width counts batches and the other setting counts runs in each: 3 * 4 = 12 calls for one
  // price.
  EXPECT_EQ(stest::formula_calls, 12);
  // Only a loose bound can be checked, since the measured time depends on the machine. It must be
  // finite, not negative and below 100 ms.
  const double ms = computation_time_info.Res[TIME_INFO_MEAN_TIME].Vvalue.V_DOUBLE;
  EXPECT_TRUE(std::isfinite(ms));
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 100);  // a multiplication takes far less than 0.1 s
  // The mean time comes first on the screen, and its name comes before the price in the file
  // header too, so names and columns keep the same order.
  EXPECT_EQ(out.find("MeanTime(ms): "), 0u);
  EXPECT_NE(results().find("#MeanTime(ms)\n#Price\n#Delta\n"), std::string::npos);

  // A batch count of 0 is refused by the check: no run, no division.
  computation_time_info.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 0;
  // The twelve calls above are cleared so that 0 afterwards means that this Action did not price.
  stest::formula_calls = 0;
  qtest::capture();
  EXPECT_NE(Action(&TESTMOD_model, &STD_CallEuro, &TESTMOD_STD_pricing, &stest::TM_Formula, nullptr,
                   1, &plan, &computation_time_info),
            0);
  qtest::captured();
  EXPECT_EQ(stest::formula_calls, 0);
  // These settings are shared with other tests, so the refused 0 and the 4 runs are replaced.
  computation_time_info.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 10;
  computation_time_info.Par[TIME_INFO_RUNS].Vvalue.V_LONG = 1;
}

// ------------------------------------------------------------------ menus

TEST_F(Session, BannerAndAssetMenu) {
  qtest::capture();
  WellcomeMsg(0);
  EXPECT_EQ(qtest::captured(),
            std::string(41, '*') + "\n\tWELCOME TO QUORVEL\n" + std::string(41, '*') + "\n\n");
  {
    // Case matters; an empty line is read again without a message, every
    // other refused answer gets one.
    qtest::StdinFeed feed("E\n\nzz\ni\n");
    qtest::capture();
    // "E" and "zz" are refused, the empty line passes without a word and "i" is taken, which makes
    // the two refusals counted below.
    EXPECT_EQ(ChooseProduct(), 'i');
    std::string out = qtest::captured();
    EXPECT_NE(out.find("______________ ASSET CHOICE: \n\nequity_Black_Scholes_type      e\n"),
              std::string::npos);
    EXPECT_EQ(count_of(out, "\nBad Choice: should be e, "), 2u) << out;
  }
  {
    // The input ends: nothing is chosen.
    qtest::StdinFeed feed("w\n");
    qtest::capture();
    // After the refused "w" the feed is empty. Both menus answer the end of input with '\0', so a
    // caller must test for it before using the choice.
    EXPECT_EQ(ChooseProduct(), '\0');
    EXPECT_EQ(ChooseAction('e'), '\0');
    qtest::captured();
  }
  {
    // A word is answered by its first letter: "quit" does not choose the
    // test, it is refused once, where it is typed.
    // The refusal with its request of a new value is one message, on
    // standard error; the questions are prompts (standard output).
    qtest::StdinFeed feed("quit\n\npricing\nt\n");
    qtest::capture();
    // "quit" is refused, the empty line is skipped and "pricing" counts as p. The "t" is left for
    // the next call.
    EXPECT_EQ(ChooseAction('e'), 'p');
    EXPECT_EQ(ChooseAction('e'), 't');
    const qtest::Streams s = qtest::captured_apart();
    // Compared as a whole, so a second refusal or a prompt on standard error would fail here.
    EXPECT_EQ(s.err, "\nBad Choice: should be p or t ! New value?: ");
    EXPECT_EQ(s.out.find("New value?: "), std::string::npos) << s.out;
    EXPECT_EQ(s.out.find("Bad Choice"), std::string::npos) << s.out;
  }
  qtest::StdinFeed feed("q\nt\n");
  qtest::capture();
  EXPECT_EQ(ChooseAction('e'), 't');
  // The feed is used up by the call before, yet 'i' gives 'p', where 'e' gives '\0' at the end of
  // the input: this asset class needs no answer.
  EXPECT_EQ(ChooseAction('i'), 'p');
  qtest::captured();
}

TEST_F(Session, ModelMenuRefusesBadEntries) {
  Model *chosen = nullptr;
  qtest::StdinFeed feed("2\n123\n1x\n0\n\n1\n\n");
  qtest::capture();
  // 2, 123, 1x and 0 are refused and the empty line is silent, which gives the 4 counted below.
  // Then 1 picks the model, and the last Return accepts its parameter dialogue, which SelectModel
  // runs itself.
  EXPECT_EQ(SelectModel(0, &plan, stest::test_asset.models, stest::test_asset.families,
                        stest::test_asset.pricings, &chosen),
            0);
  std::string out = qtest::captured();
  EXPECT_NE(out.find("TESTMOD              1\n"), std::string::npos);
  size_t bad = 0;
  for (size_t at = out.find("Bad Choice: should range between 1 and 1 !"); at != std::string::npos;
       at = out.find("Bad Choice", at + 1))
    bad++;
  EXPECT_EQ(bad, 4u);
  EXPECT_EQ(chosen, &TESTMOD_model);

  // A list with only its end mark: the menu returns 1 with a message and asks nothing.
  Model *none[] = {nullptr};
  qtest::capture();
  EXPECT_EQ(
      SelectModel(0, &plan, none, stest::test_asset.families, stest::test_asset.pricings, &chosen),
      1);
  EXPECT_NE(qtest::captured().find("No models available!"), std::string::npos);
}

TEST_F(Session, OptionAndMethodMenus) {
  TESTMOD_model.Init(&TESTMOD_model);
  Option *option = nullptr;
  {
    // 12 is beyond the family; 5 (CallAmer) has a method too; 2 is PutEuro.
    qtest::StdinFeed feed("12\nzz\n2\n\n");
    qtest::capture();
    // 12 and zz are refused, 2 picks PutEuro and the last Return accepts the option's parameters.
    EXPECT_EQ(SelectOption(0, &plan, stest::test_asset.families, &TESTMOD_model,
                           stest::test_asset.pricings, &option),
              0);
    std::string out = qtest::captured();
    EXPECT_NE(out.find("\nFamily STD\nCallEuro             1\n"), std::string::npos);
    EXPECT_NE(out.find("Bad Choice: should range between 1 and 9 !"), std::string::npos);
    EXPECT_EQ(option, &STD_PutEuro);
  }
  PricingMethod *met = nullptr;
  {
    // 3x is not a number: refused like 9 and x.
    qtest::StdinFeed feed("9\nx\n3x\n-1\n3\n");
    qtest::capture();
    // Four answers are refused: 9, x, 3x and -1. The 3 then picks the third method offered, and no
    // further answer is needed.
    EXPECT_EQ(SelectMethod(0, &plan, &TESTMOD_STD_pricing, &STD_CallEuro, &TESTMOD_model, &met), 0);
    std::string out = qtest::captured();
    EXPECT_NE(out.find("TM_Formula                     1\nTM_Steps                       2\n"),
              std::string::npos);
    // The menu lists only methods that fit the option, so the numbers typed count the lines shown,
    // not the places in the pricing's table.
    EXPECT_EQ(out.find("TM_American"), std::string::npos);
    size_t bad = 0;
    for (size_t at = out.find("Bad Choice: should range between 1 and 3 !");
         at != std::string::npos; at = out.find("Bad Choice", at + 1))
      bad++;
    EXPECT_EQ(bad, 4u) << out;
    EXPECT_EQ(out.find("\nNew value?: "), std::string::npos) << out;
    EXPECT_EQ(met, &stest::TM_Failing);
  }
  {
    // The input ends in the menus: nothing is chosen.
    qtest::StdinFeed feed("");
    qtest::capture();
    // 1 means that nothing was chosen; a caller must not use the pointer then.
    EXPECT_EQ(SelectMethod(0, &plan, &TESTMOD_STD_pricing, &STD_CallEuro, &TESTMOD_model, &met), 1);
    EXPECT_EQ(SelectOption(0, &plan, stest::test_asset.families, &TESTMOD_model,
                           stest::test_asset.pricings, &option),
              1);
    qtest::captured();
  }
  // No pricing of the model in the class: the option menu gives up at once.
  Pricing *none[] = {nullptr};
  qtest::capture();
  EXPECT_EQ(SelectOption(0, &plan, stest::test_asset.families, &TESTMOD_model, none, &option), 1);
  EXPECT_NE(qtest::captured().find("No more families!"), std::string::npos);
  plan.ActionType = 't';
  DynamicTest *t = nullptr;
  qtest::capture();
  // This pricing has no dynamic test, so the menu returns 1 without reading input.
  EXPECT_EQ(SelectTest(0, &plan, &TESTMOD_STD_pricing, &STD_CallEuro, &TESTMOD_model, met, &t), 1);
  EXPECT_EQ(qtest::captured(), "\n_______________________TEST CHOICE:\n\nNo test available!\n");
}

TEST_F(Session, MoreMethodsAndNextSession) {
  int counter = 0;
  {
    qtest::StdinFeed feed("y\nn\n");
    qtest::capture();
    // 0 asks for another method and raises the counter. "n" and the end of the input give 1 and
    // leave it alone.
    EXPECT_EQ(MoreAction(&counter), 0);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(MoreAction(&counter), 1);
    EXPECT_EQ(MoreAction(&counter), 1);  // end of input
    // At 39 the limit is reached: the call ends the methods with its own message.
    counter = 39;
    EXPECT_EQ(MoreAction(&counter), 1);
    EXPECT_NE(qtest::captured().find("\n Max Number of Methds Reached!\n"), std::string::npos);
  }
  {
    // Another answer is refused where it is typed: "exit" asks for no
    // method, and "done" does not end the methods through its 'n'.
    counter = 0;
    qtest::StdinFeed feed("exit\n\ndone\nno\n");
    qtest::capture();
    // "exit" is refused and the empty line counts as yes, so the counter goes to 1. In the second
    // call "done" is refused and "no" ends the methods, with the counter still 1.
    EXPECT_EQ(MoreAction(&counter), 0);
    EXPECT_EQ(MoreAction(&counter), 1);
    EXPECT_EQ(counter, 1);
    const qtest::Streams s = qtest::captured_apart();
    EXPECT_EQ(count_of(s.err, "\nBad Choice: should be Return or n ! New value?: "), 2u) << s.err;
    EXPECT_EQ(count_of(s.out, " New value?: "), 0u) << s.out;
  }
  {
    // "yes" does not exit through its 'e'.
    plan.NbIter = 0;
    qtest::StdinFeed feed("yes\nn\n");
    qtest::capture();
    // "yes" is refused and "n" asks for another session, which returns 0. The two logs are written
    // only on leaving, so neither file exists yet.
    EXPECT_EQ(NextSession(&plan, 'p', 0), 0);
    const qtest::Streams s = qtest::captured_apart();
    EXPECT_EQ(s.out, "\nNext Session?(n next session, e to exit)\n");
    EXPECT_EQ(s.err, "\nBad Choice: should be n or e ! New value?: ");
    EXPECT_FALSE(std::filesystem::exists(QUORVEL_LOG));
    EXPECT_FALSE(std::filesystem::exists(SESSION_LOG));
  }
  qtest::StdinFeed feed("");
  qtest::capture();
  // The end of the input counts as leaving: the result is 1 and both logs are written.
  EXPECT_EQ(NextSession(&plan, 't', 0), 1);
  qtest::captured();
  EXPECT_EQ(qtest::read_file(QUORVEL_LOG), "QUORVEL\n");
  EXPECT_EQ(qtest::read_file(SESSION_LOG), "QUORVEL\n");
  // SESSION_LOG is a writable buffer that holds the path. Pointing it into a directory that does
  // not exist makes the opening fail, and NextSession reports that with 2.
  snprintf(SESSION_LOG, QUORVEL_MAX_PATH, "%s/no/such/dir/session.log", dir.str().c_str());
  qtest::StdinFeed feed2("e\n");
  qtest::capture();
  EXPECT_EQ(NextSession(&plan, 'p', 0), 2);
  EXPECT_NE(qtest::captured().find("Unable to open the session file\n"), std::string::npos);
}

// ------------------------------------------------------------ batch choices

TEST_F(Session, BatchProductAndAction) {
  // The table is static, so it stays off the stack and keeps its rows between calls; fill clears
  // it before each use.
  static QuorvelInputLines lines;
  // `text` is looked for in the output of both choices together. Key words may be in either case
  // and followed by several spaces. A key word without a value counts as missing and brings the
  // default, 'e' or 'p', with a message.
  struct Case {
    std::vector<std::string> rows;
    int product, action;
    const char *text;
  } cases[] = {
      {{"pro e", "act p"}, 'e', 'p', "Asset equity_Black_Scholes_type found\n"},
      {{"PRO   i", "ACT t"}, 'i', 't', "Action found: Test\n\n"},
      {{"product", "act"}, 'e', 'p', "Asset is missing, default is equity\n"},
      {{"m Spot 100"}, 'e', 'p', "Action is missing, default is pricing\n"},
      {{"pro"}, 'e', 'p', "Asset is missing"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows[0]);
    fill(lines, c.rows);
    qtest::capture();
    EXPECT_EQ(FChooseProduct(lines), c.product);
    EXPECT_EQ(FChooseAction(lines), c.action);
    EXPECT_NE(qtest::captured().find(c.text), std::string::npos);
  }
  fill(lines, {"CF_Call", "ma", "TR", "  Ma", "m a", "max"});
  int k = 0;
  // Each call that finds another request for a method returns 0 and moves k on. The fourth finds
  // none, returns 1 and leaves k at 3.
  EXPECT_EQ(FMoreAction(lines, &k), 0);
  EXPECT_EQ(FMoreAction(lines, &k), 0);
  EXPECT_EQ(FMoreAction(lines, &k), 0);
  EXPECT_EQ(FMoreAction(lines, &k), 1);
  EXPECT_EQ(k, 3);
}

// The batch road with the test model: the worked file of the session
// documents with the test model's names.
TEST_F(Session, BatchSessionOverTwoMethods) {
  static QuorvelInputLines lines;
  // Lines before the first method name concern the model and option: "m" sets a value, "i" plans a
  // range. "ma" starts the next method's block, so StepNumber belongs to TM_Steps alone, while the
  // volatility range serves both methods.
  fill(lines, {"pro e", "act p", "mod TESTMOD", "opt CallEuro", "m Spot 100",
               "i Volatility 0.1 to 0.3 step 4", "m Payoff Strike 90", "TM_Formula", "ma",
               "TM_Steps", "m StepNumber 200"});
  QuorvelAsset &a = stest::test_asset;
  Model *m = nullptr;
  Option *o = nullptr;
  Pricing *pr = nullptr;
  PricingMethod *met = nullptr;
  // Nothing may be read from the keyboard in a batch run.
  qtest::StdinFeed feed("n\n");
  qtest::capture();
  ASSERT_EQ(OutputFile(&out_stream), 0);
  // The selections build on each other: the option needs the model, the pricing needs both, and
  // the method needs the pricing. Each is asserted because the next call uses its pointer.
  ASSERT_EQ(FSelectModel(lines, 0, &plan, a.models, &m), 0);
  ASSERT_EQ(FSelectOption(lines, 0, &plan, a.families, m, a.pricings, &o), 0);
  ASSERT_EQ(FSelectPricing(lines, 0, m, o, a.pricings, &pr), 0);
  ASSERT_EQ(FSelectMethod(lines, 0, &plan, pr, o, m, &met), 0);
  std::vector<PricingMethod *> run;
  for (;;) {
    ASSERT_EQ(FSelectTest(lines, 0, &plan, pr, o, m, met, nullptr), 0);
    ASSERT_EQ(FGetTimeInfo(lines, 0, &plan, &computation_time_info), 0);
    ShowPlanning(3, &plan);
    EXPECT_EQ(Action(m, o, pr, met, nullptr, 3, &plan, &computation_time_info), 0);
    // The grid runs again for each method, so the file gets a fresh header and five more value
    // rows every time round.
    Iterate(&plan, &plan.Slots[0], 0, 'p', m, o, pr, met, nullptr, 1, &computation_time_info);
    run.push_back(met);
    // FMoreAction moves plan.MethodIndex on, and FSelectMethod uses it to find the next block. The
    // loop leaves before the release below, so the last method keeps its parameters for the check
    // of StepNumber further down.
    if (FMoreAction(lines, &plan.MethodIndex) == 1) break;
    free_quorvel_method(met);
    ASSERT_EQ(FSelectMethod(lines, 0, &plan, pr, o, m, &met), 0);
  }
  std::string out = qtest::captured();
  // The "n" is still waiting, which proves that the batch functions read nothing from standard
  // input.
  EXPECT_EQ(getchar(), 'n');
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0], &stest::TM_Formula);
  EXPECT_EQ(run[1], &stest::TM_Steps);
  EXPECT_EQ(m, &TESTMOD_model);
  EXPECT_EQ(o, &STD_CallEuro);
  EXPECT_NE(out.find("\nA model has been found: TESTMOD\n\n"), std::string::npos);
  EXPECT_NE(out.find("\nAn Option has been found: CallEuro\n\n"), std::string::npos);
  // The file names no rate, so the default is used and the message says so.
  EXPECT_NE(out.find("No Annual Interest Rate found, default value is: \n"), std::string::npos);
  EXPECT_EQ(o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE,
            90);
  EXPECT_EQ(stest::TM_Steps.Par[stest::TM_STEP_NUMBER].Vvalue.V_INT, 200);

  const std::string text = results();
  auto rows = value_lines(text);
  // Two methods with five volatilities each: rows 0 to 4 are TM_Formula, rows 5 to 9 TM_Steps.
  ASSERT_EQ(rows.size(), 10u);
  for (int i = 0; i < 5; i++) {
    const double v = 0.1 + 0.05 * i;
    EXPECT_NEAR(rows[i][0], v, 1e-6);
    EXPECT_NEAR(rows[i][1], 100 * v, 1e-5);  // TM_Formula: Spot * Volatility
    EXPECT_NEAR(rows[5 + i][0], v, 1e-6);
    // TM_Steps gives Spot * 200 / 100 = 200 for a call on a spot of 100:
    // above the spot, the price is refused and its row holds the point only.
    EXPECT_EQ(rows[5 + i].size(), 1u);
  }
  EXPECT_NE(text.find("##Model:TestModel\n"), std::string::npos);
  EXPECT_NE(text.find("##Option:CallEuro\n#Strike: 90.000000\n"), std::string::npos);
  EXPECT_NE(text.find("#StepNumber: 200\n"), std::string::npos);
}

TEST_F(Session, BatchChoicesThatFail) {
  static QuorvelInputLines lines;
  QuorvelAsset &a = stest::test_asset;
  Model *m = nullptr;
  Option *o = nullptr;
  PricingMethod *met = nullptr;
  fill(lines, {"mod NOSUCH", "opt CallEuro"});
  qtest::capture();
  // -1 means that no model was found. The batch road does not fall back to a default here, unlike
  // the asset and the action.
  EXPECT_EQ(FSelectModel(lines, 0, &plan, a.models, &m), -1);
  // Nothing is defaulted, and the message claims no default.
  EXPECT_NE(qtest::captured().find(
                "\nNot able to find a model: the batch file names no model of this asset class\n"
                "line \"mod NOSUCH\": NOSUCH is not one of TESTMOD"),
            std::string::npos);

  // The model comes from the line "mod <model>" alone: an identifier that
  // another line holds (a method's name, an option line), or one that the
  // "mod" line holds inside a longer word, chooses nothing.
  const std::vector<std::vector<std::string>> no_model = {
      {"opt CallEuro", "TM_Formula_TESTMOD"},
      {"m TESTMOD 1", "opt CallEuro"},
      {"mod TESTMOD2", "opt CallEuro"},
      {"model TESTMOD", "opt CallEuro"},
      {"mod", "opt CallEuro"},
  };
  for (const auto &rows : no_model) {
    SCOPED_TRACE(rows[0]);
    fill(lines, rows);
    // Cleared each time, so the null check below shows that this call did not set the pointer.
    m = nullptr;
    qtest::capture();
    EXPECT_EQ(FSelectModel(lines, 0, &plan, a.models, &m), -1);
    EXPECT_NE(qtest::captured().find("Not able to find a model"), std::string::npos);
    EXPECT_EQ(m, nullptr);
  }
  // The key word and the name match in either case and with spaces around them, and the line need
  // not come first.
  fill(lines, {"opt CallEuro", "  MOD   testmod  "});
  qtest::capture();
  EXPECT_EQ(FSelectModel(lines, 0, &plan, a.models, &m), 0);
  qtest::captured();
  EXPECT_EQ(m, &stest::TESTMOD_model);

  fill(lines, {"mod TESTMOD", "opt CallEuroX", "opt xCallEuro"});
  qtest::capture();
  ASSERT_EQ(FSelectModel(lines, 0, &plan, a.models, &m), 0);
  // Names must match as whole words, so neither CallEuroX nor xCallEuro selects CallEuro.
  EXPECT_EQ(FSelectOption(lines, 0, &plan, a.families, m, a.pricings, &o), -1);
  EXPECT_NE(qtest::captured().find(
                "\nNot able to find an option: the batch file names no option that model TESTMOD "
                "can price\n"),
            std::string::npos);

  fill(lines, {"opt CallEuro", "TM_Nothing", "TM_American"});
  qtest::capture();
  ASSERT_EQ(FSelectOption(lines, 0, &plan, a.families, m, a.pricings, &o), 0);
  // TM_Nothing is no method of the pricing, and TM_American does not fit a European call, so no
  // method is left and the result is 1.
  EXPECT_EQ(FSelectMethod(lines, 0, &plan, &TESTMOD_STD_pricing, o, m, &met), 1);
  EXPECT_NE(qtest::captured().find("No methods found, exiting....\n"), std::string::npos);

  // Two method names on one line: the first one's block is empty.
  fill(lines, {"TM_Steps TM_Formula", "m StepNumber 300"});
  // MethodIndex says which of the methods found in the file to take: 0 gives TM_Formula, 1 gives
  // TM_Steps with the line that follows it, and 2 goes past the last and returns 1.
  plan.MethodIndex = 0;
  qtest::capture();
  ASSERT_EQ(FSelectMethod(lines, 0, &plan, &TESTMOD_STD_pricing, o, m, &met), 0);
  EXPECT_EQ(met, &stest::TM_Formula);  // table order within one line
  plan.MethodIndex = 1;
  ASSERT_EQ(FSelectMethod(lines, 0, &plan, &TESTMOD_STD_pricing, o, m, &met), 0);
  EXPECT_EQ(met, &stest::TM_Steps);
  EXPECT_EQ(stest::TM_Steps.Par[stest::TM_STEP_NUMBER].Vvalue.V_INT, 300);
  plan.MethodIndex = 2;
  EXPECT_EQ(FSelectMethod(lines, 0, &plan, &TESTMOD_STD_pricing, o, m, &met), 1);
  EXPECT_NE(qtest::captured().find("Problem with the name of a Method\n"), std::string::npos);
}

// Every method block is read ahead of the first run: a line that sets
// nothing leaves out the methods it concerns, and only those.
TEST_F(Session, BatchPlanLeavesOutTheMethodsOfLinesThatSetNothing) {
  static QuorvelInputLines lines;
  QuorvelAsset &a = stest::test_asset;
  struct Case {
    const char *what;
    std::vector<std::string> rows;
    std::vector<bool> priced;
    const char *report;  // a report line expected, if any
  } cases[] = {
      {"clean", {"TM_Formula", "ma", "TM_Steps", "m StepNumber 200"}, {true, true}, nullptr},
      {"before the first method",
       {"m Payoff Strikezz 90", "TM_Formula", "ma", "TM_Steps"},
       {false, false},
       "line 5, m Payoff Strikezz 90: names Payoff, but no parameter of Payoff reads it (Payoff "
       "holds Strike)"},
      {"in the second block",
       {"TM_Formula", "ma", "TM_Steps", "m Stepnumber 200"},
       {true, false},
       "line 8, m Stepnumber 200: no parameter of this pricing reads it"},
      {"text after the value",
       {"TM_Formula", "ma", "TM_Steps", "m StepNumber 200 300"},
       {true, false},
       "line 8, m StepNumber 200 300: the text after the value (300) is not read"},
      {"a method's parameter in another block",
       {"TM_Formula", "m StepNumber 200", "ma", "TM_Steps"},
       {false, false},
       "line 6, m StepNumber 200: StepNumber is a parameter of the method TM_Steps"},
      {"a method's parameter in another block, set in its own",
       {"TM_Formula", "m StepNumber 200", "ma", "TM_Steps", "m StepNumber 300"},
       {false, true},
       "line 6, m StepNumber 200: StepNumber is a parameter of the method TM_Steps"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows = {"pro e", "act p", "mod TESTMOD", "opt CallEuro"};
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    // The records kept about the lines of the previous case are dropped before the table is filled
    // anew; the line numbers are then given again, counted from 1.
    quorvel_batch_lines_reset();
    fill(lines, rows);
    for (size_t i = 0; i < rows.size(); i++)
      quorvel_batch_set_file_line(static_cast<int>(i), static_cast<int>(i) + 1);
    ResetPlanning(&plan);
    plan.ActionType = 'p';
    Model *m = nullptr;
    Option *o = nullptr;
    Pricing *pr = nullptr;
    qtest::capture();
    FChooseProduct(lines);
    FChooseAction(lines);
    ASSERT_EQ(FSelectModel(lines, 0, &plan, a.models, &m), 0);
    ASSERT_EQ(FSelectOption(lines, 0, &plan, a.families, m, a.pricings, &o), 0);
    ASSERT_EQ(FSelectPricing(lines, 0, m, o, a.pricings, &pr), 0);
    qtest::captured();
    stest::TM_Steps.Init(&stest::TM_Steps, o);
    VAR &steps = par_of(stest::TM_Steps, "StepNumber");
    // A known value, different from the 200 and 300 in the rows, so the check after the plan shows
    // whether reading ahead has already set something.
    steps.Vvalue.V_INT = 100;
    qtest::capture();
    const QuorvelBatchPlan batch = quorvel_batch_plan_methods(lines, &plan, pr, o, m);
    const std::string out = qtest::captured();
    EXPECT_EQ(batch.priced, c.priced);
    // Read ahead, the blocks set nothing yet.
    EXPECT_EQ(steps.Vvalue.V_INT, 100);
    EXPECT_EQ(plan.NbIter, 0);
    if (c.report == nullptr) {
      EXPECT_EQ(out, "");
      EXPECT_TRUE(batch.reported.empty());
    } else {
      // One wrong line gives one report, even when it leaves out both methods.
      EXPECT_EQ(batch.reported.size(), 1u);
      EXPECT_NE(out.find(c.report), std::string::npos) << out;
      // When the first own row is TM_Formula, the wrong line lies inside a block and concerns
      // named methods. Otherwise it stands before the first method name, applies to each block and
      // leaves nothing to price.
      EXPECT_NE(out.find(c.rows[0] == "TM_Formula"
                             ? " is not priced: a line reported above belongs to it\n"
                             : "No method is priced: a line reported above comes before the "
                               "first method's name"),
                std::string::npos)
          << out;
    }
    // The session then reads the methods it prices, as the front end does;
    // nothing the plan reported is reported again.
    qtest::capture();
    for (;;) {
      // MethodIndex serves as the block number here. FMoreAction moves it on for skipped blocks
      // too, and returns 1 at the last block before the index can run past `priced`.
      if (batch.priced[plan.MethodIndex]) {
        PricingMethod *met = nullptr;
        ASSERT_EQ(FSelectMethod(lines, 0, &plan, pr, o, m, &met), 0);
      }
      if (FMoreAction(lines, &plan.MethodIndex) == 1) break;
    }
    // 0 means that reading the blocks for real brought up no further line to report.
    EXPECT_EQ(quorvel_batch_report_late(lines, 'p', batch), 0);
    qtest::captured();
    if (batch.priced[1]) {
      // In the last case TM_Steps sets 300 in its own block and must not take the 200 from the
      // other. The clean case gives 200.
      EXPECT_EQ(steps.Vvalue.V_INT, c.rows.back() == "m StepNumber 300" ? 300 : 200);
    }
    // Each case selects the model and option anew, so they are released at the end of the round.
    free_quorvel_model(m);
    free_quorvel_option(o);
  }
}
