// Parameter display in every print mode, the keyboard dialogue of one
// parameter and of whole records, and typed vectors and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/catalogue_lookup.h"
#include "tests/frontend/session/session_fixture.h"

using stest::Session;
using stest::TESTMOD_model;

namespace {

// The braces clear the value first and V_DOUBLE is set afterwards, so this helper suits types that
// are read as a double. An enumeration writes V_INT itself after building its VAR. The default
// state makes the parameter iterable; pass QUORVEL_HIDDEN or QUORVEL_FIXED to test the other
// displays.
VAR real(const char *name, int code, double x, int state = QUORVEL_ITERABLE) {
  VAR v{name, code, {}, nullptr, state, 0, nullptr};
  v.Vvalue.V_DOUBLE = x;
  return v;
}

// The list is copied into a std::vector to get a writable pointer and a length. That buffer dies
// on return, while the tests go on reading the result, so the numbers must live in the KovaVect
// itself. The caller releases it with kova_vect_free.
KovaVect *vec(std::initializer_list<double> x) {
  std::vector<double> v(x);
  return kova_vect_create_from_ptr(static_cast<int>(v.size()), v.data());
}

// The callable may hold its own EXPECT on a return value, so one call checks both status and text.
// An ASSERT inside it would leave only the lambda, not the test.
std::string screen_of(const std::function<void()> &f) {
  qtest::capture();
  f();
  return qtest::captured();
}

}  // namespace

// The second argument is the print mode. Modes 0 and 2 show the parameter on the screen, mode 2
// with a leading '#', and mode 1 shows nothing there.
TEST_F(Session, PrintModesOfOneParameter) {
  open_results();
  VAR spot = real("Spot", QUORVEL_NONNEGTYPE, 100);
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 0, &spot); }), "Spot: 100.000000\n");
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 1, &spot); }), "");
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 2, &spot); }), "#Spot: 100.000000\n");
  PrintVar(&plan, 3, &spot);
  PrintVar(&plan, 4, &spot);
  // The file holds what the five calls wrote, joined in call order, so adding, removing or moving
  // a PrintVar above changes this string.
  EXPECT_EQ(results(), "#Spot: 100.000000\n#Spot: 100.000000\n#Spot\n100.000000 ");

  // The label in brackets comes from the table QuorvelEnumRNGs. The number 6 has an entry there,
  // while 99 has none and is printed with a marker in place of the label.
  VAR rng{"RandomGenerator", QUORVEL_ENUMTYPE, {}, &QuorvelEnumRNGs, QUORVEL_ITERABLE, 0, nullptr};
  rng.Vvalue.V_INT = 6;
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 0, &rng); }), "RandomGenerator: 6 (MERSENNE)\n");
  rng.Vvalue.V_INT = 99;
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 0, &rng); }),
            "RandomGenerator: 99 (NOT A VALID CHOICE)\n");

  // A planned parameter shows its range.
  PlanningSlot *s = OpenPlanningSlot(&plan, &spot);
  // The slot is written through this pointer on the next lines, so the test has to stop here if no
  // slot was opened.
  ASSERT_NE(s, nullptr);
  s->Min.Vvalue.V_DOUBLE = 80;
  s->Max.Vvalue.V_DOUBLE = 120;
  // StepNumber counts intervals, not points: from 80 to 120 in 4 steps gives 80, 90, 100, 110 and
  // 120, hence "4 intervals, 5 points" below.
  s->StepNumber = 4;
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 0, &spot); }),
            "Spot from 80.000000 to 120.000000 step 4 (4 intervals, 5 points)\n");
  // The slot was opened on the local `spot`, while the plan belongs to the fixture, so the slot is
  // closed before `spot` goes away.
  ShrinkPlanning(0, &plan);
}

TEST_F(Session, ParameterListsAndTestResultTables) {
  // The empty VAR ends the list. Of the three real entries only A is displayed: Hidden is left out
  // by its state and B by the Vreadonly flag set next. The length 3 given to named_var leaves out
  // the end mark.
  VAR list[] = {real("A", QUORVEL_REALTYPE, 1), real("Hidden", QUORVEL_REALTYPE, 2, QUORVEL_HIDDEN),
                real("B", QUORVEL_REALTYPE, 3), VAR{}};
  named_var(list, 3, "B", "entry", "the list").Vreadonly = 1;
  std::string out;
  EXPECT_EQ(screen_of([&] { EXPECT_EQ(ShowParVar(&plan, 0, list), 0); }), "A: 1.000000\n");
  VAR empty[] = {VAR{}};
  // A list that holds nothing but its end mark gives -1, where a list with something to show gives
  // 0.
  EXPECT_EQ(ShowParVar(&plan, 0, empty), -1);
  EXPECT_EQ(screen_of([&] { ShowParVar(&plan, 0, list); }), "A: 1.000000\n");

  // Two scalars, then two vectors of 3 entries and a marker point (2 entries).
  KovaVect *t = vec({0.0, 0.5, 1.0});
  KovaVect *x = vec({10.0, 11.0, 12.0});
  KovaVect *mark = vec({0.25, 7.0});
  // Scalars print one per line with their names, vectors print as columns. Row i joins Time[i] and
  // Stock[i], so the second row starts with 0.5 and 11. Mark has two entries against three in the
  // columns, and both are repeated on each row.
  VAR res[] = {real("Mean", QUORVEL_REALTYPE, 1.5),
               real("Var", QUORVEL_REALTYPE, 2.5),
               VAR{"Time", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
               VAR{"Stock", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
               VAR{"Mark", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
               VAR{}};
  // The entries are found by name among the first 5, which leaves out the end mark. The vectors
  // are shared with t, x and mark, so these may be freed only after the display.
  list_value<KovaVect *>(res, 5, "Time") = t;
  list_value<KovaVect *>(res, 5, "Stock") = x;
  list_value<KovaVect *>(res, 5, "Mark") = mark;
  EXPECT_EQ(screen_of([&] { ShowParVarTestRes(&plan, 0, res); }),
            "Mean: 1.500000\nVar: 2.500000\n"
            "0.000000 10.000000 0.250000 7.000000 \n"
            "0.500000 11.000000 0.250000 7.000000 \n"
            "1.000000 12.000000 0.250000 7.000000 \n");
  kova_vect_free(&t);
  kova_vect_free(&x);
  kova_vect_free(&mark);
}

TEST_F(Session, TypedVectorsAndMatrices) {
  // The 9s make a partial write visible: after the refused "1 2 3" the first entry must still be
  // 9, not 1.
  KovaVect *x = vec({9.0, 9.0, 9.0, 9.0});
  std::string out = screen_of([&] { EXPECT_EQ(charPtr_to_KovaVect(x, "1 2 3"), 1); });
  EXPECT_EQ(out, "size mismatched in charPtr_to_KovaVect\n");
  EXPECT_EQ(x->array[0], 9.0);
  // On success the return value is the count of numbers read. Leading, doubled and trailing
  // spaces, a sign and an exponent are accepted.
  EXPECT_EQ(charPtr_to_KovaVect(x, " 1 2.5  -3 1e-3 "), 4);
  EXPECT_DOUBLE_EQ(x->array[3], 0.001);

  KovaMat *a = kova_mat_create(2, 2);
  VAR m{"Corr", QUORVEL_MATRIXTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  m.Vvalue.V_MAT = a;
  // Numbers fill the matrix row by row, so "1 2 3 4" becomes the rows 1 2 and 3 4, as the print
  // below shows. A matrix carries the '#' on the screen even in mode 0.
  EXPECT_EQ(charPtr_to_KovaType(&m, "1 2 3 4"), 4);
  EXPECT_EQ(screen_of([&] { PrintVar(&plan, 0, &m); }),
            "#Corr: [ 1.000000 2.000000; 3.000000 4.000000;]\n");
  EXPECT_EQ(screen_of([&] { charPtr_to_KovaType(&m, "1 2 3"); }),
            "size mismatched in charPtr_to_KovaMat\n");
  VAR d = real("D", QUORVEL_REALTYPE, 1);
  EXPECT_EQ(charPtr_to_KovaType(&d, "5"), 1);
  // For a plain real the call returns 1 but leaves the value at 1; the text "5" is not stored.
  EXPECT_EQ(d.Vvalue.V_DOUBLE, 1);
  kova_vect_free(&x);
  kova_mat_free(&a);
}

// One parameter's dialogue: keep, modify (non-numeric answers asked again),
// iterate (bad Min asked again), and the end of input.
TEST_F(Session, ScanVarAnswers) {
  // The checks on a planned case are fixed: range 80 to 120 in 4 steps, with the value still 100.
  // A new planned row must end at these numbers whatever wrong answers come before. In the second
  // planned row 70 is refused because it lies below the Min of 80, and 0 is refused as a step
  // count.
  struct Case {
    const char *input;
    double value;
    bool planned;
  } cases[] = {
      {"\n", 100, false},
      {"m\n120\n", 120, false},
      {"M\nabc\n\n1e-3\n", 0.001, false},
      {"i\n-5\n80\nx\n120\n4\n", 100, true},
      {"i\n80\n70\n120\n0\n4\n", 100, true},
      {"m\n", 100, false},  // input ends at "Value? "
      {"", 100, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    ResetPlanning(&plan);
    // Set after ResetPlanning, so the case does not depend on what the reset leaves in the field.
    plan.ActionType = 'p';
    VAR spot = real("Spot", QUORVEL_NONNEGTYPE, 100);
    {
      // The feed lives in its own block, so the replaced standard input is given back before the
      // checks and before the next case opens another feed.
      qtest::StdinFeed feed(c.input);
      qtest::capture();
      ScanVar(&plan, 0, &spot);
      qtest::captured();
    }
    EXPECT_DOUBLE_EQ(spot.Vvalue.V_DOUBLE, c.value);
    EXPECT_EQ(plan.NbIter, c.planned ? 1 : 0);
    if (c.planned) {
      // While a parameter is planned its iterable state is 0; it comes back when the slot is
      // removed.
      EXPECT_EQ(spot.Viterable, 0);
      EXPECT_EQ(plan.Slots[0].Min.Vvalue.V_DOUBLE, 80);
      EXPECT_EQ(plan.Slots[0].Max.Vvalue.V_DOUBLE, 120);
      EXPECT_EQ(plan.Slots[0].StepNumber, 4);
      ShrinkPlanning(0, &plan);
    }
  }
}

// The answer "i" is typed although the prompt does not offer it. It must open no slot, and the
// input then ends, which closes the dialogue.
TEST_F(Session, ScanVarOffersIterationOnlyWhereAllowed) {
  VAR fixed = real("Fixed", QUORVEL_REALTYPE, 1, QUORVEL_FIXED);
  qtest::StdinFeed feed("i\n");
  qtest::capture();
  ScanVar(&plan, 0, &fixed);
  std::string out = qtest::captured();
  EXPECT_NE(out.find(" Ok:Return Modify:m ? "), std::string::npos);
  EXPECT_EQ(out.find("Iter"), std::string::npos);
  EXPECT_EQ(plan.NbIter, 0);
}

TEST_F(Session, ModifyingAPlannedParameterRemovesItsSlot) {
  VAR spot = real("Spot", QUORVEL_NONNEGTYPE, 100);
  PlanningSlot *s = OpenPlanningSlot(&plan, &spot);
  s->Min.Vvalue.V_DOUBLE = 80;
  s->Max.Vvalue.V_DOUBLE = 120;
  s->StepNumber = 2;
  // The single new value 90 replaces the whole range: the slot goes away and the parameter becomes
  // iterable again, so it can be planned anew.
  qtest::StdinFeed feed("m\n90\n");
  qtest::capture();
  ScanVar(&plan, 0, &spot);
  qtest::captured();
  EXPECT_EQ(plan.NbIter, 0);
  EXPECT_EQ(spot.Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(spot.Vvalue.V_DOUBLE, 90);
}

TEST_F(Session, EnumerationMembersAreAsked) {
  VAR rng{"RandomGenerator", QUORVEL_ENUMTYPE, {}, &QuorvelEnumRNGs, QUORVEL_ITERABLE, 0, nullptr};
  // 99 has no label in the enumeration. The test pins the return value 1 for such a value when the
  // answer is Return.
  rng.Vvalue.V_INT = 99;
  qtest::StdinFeed feed("\n");
  qtest::capture();
  EXPECT_EQ(ScanVar(&plan, 0, &rng), 1);
  qtest::captured();
}

TEST_F(Session, ModelDialogue) {
  std::string out;
  {
    // Return at once: one display, one question, then the echo.
    open_results();
    qtest::StdinFeed feed("\n");
    qtest::capture();
    EXPECT_EQ(Get_model_gen(0, &plan, &TESTMOD_model), 0);
    out = qtest::captured();
    EXPECT_NE(out.find("##Model:TestModel\nSpot: 100.000000\n"), std::string::npos);
    // The rate is typed as a yearly percentage and shown again in continuous form: ln(1 + 10/100)
    // = 0.095310.
    EXPECT_NE(out.find("-->Instantaneous Interest Rate: 0.095310\n"), std::string::npos);
    EXPECT_NE(out.find("All Right (ok: Return, no: n, h for Help) ? "), std::string::npos);
    // The underlined heading belongs to the pass that asks the parameters one by one, so it must
    // be absent when the first display is accepted.
    EXPECT_EQ(out.find("_____________________________Model:"), std::string::npos);
    EXPECT_NE(results().find(
                  "##Model:TestModel\n#Spot: 100.000000\n#Volatility: 0.200000\n"
                  "#Annual Interest Rate: 10.000000\n#-->Instantaneous Interest Rate: 0.095310\n"),
              std::string::npos);
  }
  {
    // "n", then a new spot; the three parameters are asked once.
    qtest::StdinFeed feed("n\nm\n90\n\n\n\n");
    // The six answers are used up exactly: "n" refuses the display, "m" and 90 change the spot,
    // two Returns keep the volatility and the rate, and the last Return accepts the second
    // display.
    qtest::capture();
    EXPECT_EQ(Get_model_gen(0, &plan, &TESTMOD_model), 0);
    out = qtest::captured();
    EXPECT_NE(out.find("_____________________________Model:TestModel\n"), std::string::npos);
    EXPECT_EQ(TESTMOD_model.ModelParams[stest::TESTMOD_SPOT].Vvalue.V_DOUBLE, 90);
  }
  {
    // A bad value: "Please correct." without a question, then asked; the
    // input ends inside the dialogue, which stops with the bad value.
    TESTMOD_model.ModelParams[stest::TESTMOD_VOLATILITY].Vvalue.V_DOUBLE = -1;
    qtest::StdinFeed feed("");
    qtest::capture();
    EXPECT_EQ(Get_model_gen(0, &plan, &TESTMOD_model), 1);
    out = qtest::captured();
    EXPECT_NE(out.find("Please correct."), std::string::npos);
    // TESTMOD_model outlives this test, so the bad volatility is taken back before anything else
    // uses the model.
    TESTMOD_model.ModelParams[stest::TESTMOD_VOLATILITY].Vvalue.V_DOUBLE = 0.2;
  }
}

TEST_F(Session, OptionDialogueEditsThePayoff) {
  // "n" refuses the first display, "m" and 95 change the strike, one Return keeps the maturity and
  // the last accepts the new display.
  qtest::StdinFeed feed("n\nm\n95\n\n\n");
  qtest::capture();
  EXPECT_EQ(Get_option_gen(0, &plan, &STD_CallEuro, &TESTMOD_model), 0);
  std::string out = qtest::captured();
  EXPECT_NE(out.find("##Option:CallEuro\nStrike: 100.000000\nMaturity: 1.000000\n"),
            std::string::npos);
  // The strike is no direct option parameter. It sits in the parameter list of the payoff function
  // that OptionParams[STD_PAYOFF] points to, though the dialogue shows it in line with the
  // maturity.
  EXPECT_EQ(STD_CallEuro.OptionParams[STD_PAYOFF]
                .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
                .Vvalue.V_DOUBLE,
            95);
}

TEST_F(Session, MethodDialogue) {
  // A method without parameters is accepted without the question.
  qtest::StdinFeed feed("n\nm\n50\n\n");
  qtest::capture();
  // The same feed serves both GetMethod calls. This one must read nothing, otherwise the "n" meant
  // for TM_Steps would be gone.
  EXPECT_EQ(GetMethod(0, &plan, &stest::TESTMOD_STD_pricing, &stest::TM_Formula, &STD_CallEuro), 0);
  EXPECT_EQ(qtest::captured().find("All Right"), std::string::npos);
  // "n", a new step number, then Return.
  qtest::capture();
  EXPECT_EQ(GetMethod(0, &plan, &stest::TESTMOD_STD_pricing, &stest::TM_Steps, &STD_CallEuro), 0);
  std::string out = qtest::captured();
  EXPECT_EQ(stest::TM_Steps.Par[stest::TM_STEP_NUMBER].Vvalue.V_INT, 50);
  EXPECT_NE(out.find("TM_Steps\nStepNumber: 100\n"), std::string::npos);
  // The first and last places of the question differ, which shows that it was asked at least
  // twice: once for the display with 100 steps, and again after the change to 50.
  EXPECT_NE(out.find("All Right"), out.rfind("All Right"));
}

TEST_F(Session, TimeSettingsDialogue) {
  computation_time_info.Init(&computation_time_info);
  {
    qtest::StdinFeed feed("\n");
    qtest::capture();
    GetTimeInfo(0, &plan, &computation_time_info);
    std::string out = qtest::captured();
    // A choice of 1 is the plain computation and 0 asks for timing. Under 1 the timing widths are
    // not even displayed.
    EXPECT_EQ(computation_time_info.Par[TIME_INFO_CHOICE].Vvalue.V_INT, 1);
    EXPECT_EQ(out.find("AveragingTimeWidth"), std::string::npos);
  }
  {
    // Timing asked; a batch count of 0 is refused and asked again.
    qtest::StdinFeed feed("n\nn\nm\n0\n\nm\n3\n\n\n");
    qtest::capture();
    GetTimeInfo(0, &plan, &computation_time_info);
    std::string out = qtest::captured();
    EXPECT_EQ(computation_time_info.Par[TIME_INFO_CHOICE].Vvalue.V_INT, 0);
    EXPECT_EQ(computation_time_info.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT, 3);
    EXPECT_NE(out.find("##TimeInfo:No Computation Time Information\n"), std::string::npos);
  }
  {
    // The end of the input keeps the plain computation.
    qtest::StdinFeed feed("");
    qtest::capture();
    // The block above left the choice at 0, so reading 1 afterwards shows that the end of the
    // input switches timing off and does not merely keep the last choice.
    GetTimeInfo(0, &plan, &computation_time_info);
    qtest::captured();
    EXPECT_EQ(computation_time_info.Par[TIME_INFO_CHOICE].Vvalue.V_INT, 1);
  }
  // computation_time_info is shared with other tests, so the width of 3 typed above is put back to
  // 10.
  computation_time_info.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 10;
  plan.ActionType = 't';
  // With the action 't' the call returns 0 at once; no answers are supplied for it.
  EXPECT_EQ(GetTimeInfo(0, &plan, &computation_time_info), 0);
}

TEST_F(Session, ResultPrinters) {
  open_results();
  // The 5 is an error index, printed as its text in place of results.
  std::string out = screen_of([&] { ShowResultMethod(2, &plan, 5, &stest::TM_Formula); });
  EXPECT_EQ(out, "STEP_NUMBER_TOO_SMALL\n");
  stest::TM_Formula.Init(&stest::TM_Formula, &STD_CallEuro);
  ShowResultMethod(3, &plan, 5, &stest::TM_Formula);
  // The first line stems from the mode 2 call, which writes to the file as well as the screen. In
  // mode 3 only the result names follow, whatever the error index: this is the header of the value
  // columns.
  EXPECT_EQ(results(), "STEP_NUMBER_TOO_SMALL\n#Price\n#Delta\n");
  computation_time_info.Init(&computation_time_info);
  computation_time_info.Par[TIME_INFO_CHOICE].Vvalue.V_INT = 1;
  // Without timing nothing is printed, even though an error index is passed.
  EXPECT_EQ(screen_of([&] { ShowResultTimeInfo(0, &plan, 5, &computation_time_info); }), "");
}

// A typed value is checked where it is typed: a value out of range or one
// that cannot be read is refused at once, with the reason, and asked again;
// the end of the input keeps the value. The refusal is a message (standard
// error); the question and the prompts stay on standard output.
TEST_F(Session, TypedValuesAreRefusedWhereTyped) {
  // A message is expected exactly once on standard error, while prompts are counted on standard
  // output. After -5 the prompt comes a second time, hence 2. The answer q is refused before a
  // value is asked for, hence 0. In the last row the input ends at the second prompt and the old
  // 100 stays.
  struct Case {
    const char *input;
    double value;
    const char *message;  // on standard error, once ("" for none)
    int prompts;          // "Value? " prompts on standard output
  } cases[] = {
      {"m\n-5\n90\n", 90, "Bad value -5.000000 for Spot: it must be at least 0\n", 2},
      {"m\nabc\n90\n", 90, "Unreadable value abc for Spot: it must be at least 0\n", 2},
      {"m\n100 200\n90\n", 90, "Bad value 100 200 for Spot: type one value, at least 0\n", 2},
      {"m\n95\r\n", 95, "", 1},
      {"q\n0.5\n\n", 100, "Bad answer q: it must be Return (keep), m (modify)", 0},
      {"m\n-5\n", 100, "Bad value -5.000000 for Spot: it must be at least 0\n", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    VAR spot = real("Spot", QUORVEL_NONNEGTYPE, 100);
    qtest::StdinFeed feed(c.input);
    qtest::capture();
    ScanVar(&plan, 0, &spot);
    // The two streams are taken apart because the test is about which one carries the refusal;
    // captured() would not tell.
    const qtest::Streams s = qtest::captured_apart();
    EXPECT_EQ(spot.Vvalue.V_DOUBLE, c.value);
    auto count = [](const std::string &text, const std::string &part) {
      size_t n = 0;
      for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
      return n;
    };
    // An empty text needs its own branch: searching for "" succeeds at position 0 even in an empty
    // string, so count would give 1 for no message.
    if (c.message[0] == '\0')
      EXPECT_EQ(s.err, "");
    else
      EXPECT_EQ(count(s.err, c.message), 1u) << s.err;
    EXPECT_EQ(count(s.out, "Value? "), static_cast<size_t>(c.prompts)) << s.out;
    EXPECT_NE(s.out.find("Spot: 100.000000\n"), std::string::npos) << s.out;
    EXPECT_EQ(s.out.find("Bad "), std::string::npos) << s.out;
    EXPECT_EQ(s.out.find("Unreadable"), std::string::npos) << s.out;
  }
}

// A vector is typed on one line with as many numbers as it holds: another
// line (too few numbers, a vector cut over two lines) is refused with the
// size, never with the converter's own message, and asked again.
TEST_F(Session, TypedVectorNeedsItsSizeOnOneLine) {
  KovaVect *x = vec({1.0, 1.0, 1.0});
  VAR spots{"Spot", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  spots.Vvalue.V_VECT = x;
  {
    // Two lines are too short for three numbers, "100 100" and "100", so two refusals are expected
    // before the full line is taken. Joining them into one vector would be wrong.
    qtest::StdinFeed feed("m\n100 100\n100\n100 110 120\n");
    const std::string out = screen_of([&] { ScanVar(&plan, 0, &spots); });
    EXPECT_EQ(out.find("size mismatched"), std::string::npos) << out;
    const std::string refusal = "Bad value for Spot: it must be 3 numbers on one line\n";
    const size_t at = out.find(refusal);
    // The next check searches from at + 1. With npos that sum wraps to 0 and the search would
    // start over, so the test stops here if nothing was found.
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find(refusal, at + 1), std::string::npos) << out;  // each short line
    EXPECT_EQ(x->array[0], 100);
    EXPECT_EQ(x->array[2], 120);
  }
  {
    // The input ends inside: the values are kept.
    qtest::StdinFeed feed("m\n5 5\n");
    screen_of([&] { ScanVar(&plan, 0, &spots); });
    // 100 is the value from the block above. A 5 here would mean that the short line was partly
    // stored.
    EXPECT_EQ(x->array[0], 100);
  }
  kova_vect_free(&x);
}

// A method's refused value is reported once per display, not again by the
// method's own check.
TEST_F(Session, MethodRefusalIsPrintedOnce) {
  stest::TM_Steps.Init(&stest::TM_Steps, &STD_CallEuro);
  // par_of gives a reference into TM_Steps itself, so the 0 written next is what GetMethod finds.
  VAR &steps = par_of(stest::TM_Steps, "StepNumber");
  steps.Vvalue.V_INT = 0;
  qtest::StdinFeed feed("");
  const std::string out = screen_of(
      [&] { GetMethod(0, &plan, &stest::TESTMOD_STD_pricing, &stest::TM_Steps, &STD_CallEuro); });
  auto count = [&](const char *part) {
    size_t n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) n++;
    return n;
  };
  EXPECT_GE(count("Please correct."), 1u) << out;
  // Each display that ends in "Please correct." must bring one "Bad value:" line. A second report
  // from the method's own check would make the first count larger.
  EXPECT_EQ(count("Bad value:"), count("Please correct.")) << out;
  // TM_Steps is shared, so a valid step number is put back.
  steps.Vvalue.V_INT = 100;
}
