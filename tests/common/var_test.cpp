// Typed parameters: checks per type code, confirmation, enumerations and printing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/real_format.h"
#include "common/var.h"
#include "tests/common/test_util.h"

namespace {

// NaN compares false with every number, so a range rule written as "refuse when below the bound"
// would let it through. The loop over the real codes uses it to hold ChkVar1 to refusing it.
const double nan_v = std::numeric_limits<double>::quiet_NaN();

// The type tables are globals, so each test gets them filled by InitVar and released by ExitVar. A
// failed ASSERT in SetUp skips the test body, which would otherwise index tables that were not set
// up, but TearDown still runs.
struct VarTables : ::testing::Test {
  void SetUp() override {
    InitErrorMsg();
    ASSERT_EQ(InitVar(), 0);
  }
  void TearDown() override { ExitVar(); }
};

// Builds a real parameter. The record is value-initialised, so each field not set here is zero or
// null, and Viterable is set because a hidden parameter would pass ChkVar1 whatever its value. The
// code must be one whose value is stored as a double, as only V_DOUBLE is filled.
VAR dbl(int code, double x) {
  VAR v{};
  v.Vname = "X";
  v.Vtype = code;
  v.Vvalue.V_DOUBLE = x;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}
// The counterpart of dbl for codes stored as an int: only V_INT is filled. An enumeration
// parameter also needs Venum set by the caller before it is checked, looked up or printed.
VAR integer(int code, int x) {
  VAR v{};
  v.Vname = "N";
  v.Vtype = code;
  v.Vvalue.V_INT = x;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}

TEST_F(VarTables, TablesHoldFormatsKindsAndMessages) {
  EXPECT_STREQ(formatV[QUORVEL_COUNTTYPE], "%lu");
  EXPECT_STREQ(formatV[QUORVEL_FILETYPE], "%s");
  EXPECT_EQ(true_typeV[QUORVEL_DATETYPE], 2);
  EXPECT_EQ(true_typeV[QUORVEL_ENUMTYPE], 25);
  EXPECT_EQ(true_typeV[QUORVEL_MATRIXTYPE], 35);
  EXPECT_STREQ(error_msgV[QUORVEL_ABOVEONETYPE], "Should be greater than  1 !");
  VAR v = dbl(QUORVEL_UPTOHALFTYPE, 0.1);
  const char *fmt, *msg;
  int kind;
  // The format, message and kind come back through the pointers. The kind is 2 here, as for the
  // date type above: both reduce to the plain real code, although each keeps its own code.
  quorvel_Vtype_info(&v, &fmt, &msg, &kind);
  EXPECT_STREQ(fmt, "%lf");
  EXPECT_STREQ(msg, "Should range between 0 and 0.5 !");
  EXPECT_EQ(kind, 2);
}

// One row of the range table; bad is the exact return value expected from ChkVar1, 0 when taken
// and 1 when refused.
struct RangeCase {
  int code;
  double x;  // converted to int for integer codes
  int bad;
};

TEST_F(VarTables, ChkVar1AcceptsAndRejectsPerTypeCode) {
  // Rows sit on and just beside each bound, to tell a closed bound from an open one. Code 6 takes
  // both 0 and 1 but refuses -0.01 and 1.01, while code 13 refuses 0 and takes 1e-300, which shows
  // that no tolerance is applied around zero.
  const RangeCase cases[] = {{4, 0, 0},
                             {4, -0.000001, 1},
                             {5, 0, 0},
                             {5, -0.000001, 1},
                             {6, 0, 0},
                             {6, 1, 0},
                             {6, 1.01, 1},
                             {6, -0.01, 1},
                             {9, 1, 0},
                             {9, 2, 0},
                             {9, 0.99, 1},
                             {9, 2.01, 1},
                             {10, 2, 0},
                             {10, 1, 1},
                             {11, 0, 1},
                             {11, 1, 0},
                             {11, 3, 0},
                             {11, 4, 1},
                             {12, 2, 0},
                             {12, 3, 1},
                             {12, 0, 1},
                             {13, 0, 1},
                             {13, 1e-300, 0},
                             {14, 0.5, 0},
                             {14, 1, 0},
                             {14, 0.49, 1},
                             {15, 0, 1},
                             {15, 0.5, 0},
                             {15, 0.51, 1},
                             {18, 1, 0},
                             {18, 4, 0},
                             {18, 4.01, 1},
                             {19, -1, 0},
                             {19, 1, 0},
                             {19, -1.01, 1},
                             {20, 0, 1},
                             {20, 1, 0},
                             {21, 1, 1},
                             {21, 1.0001, 0},
                             {22, 0, 1},
                             {22, 2, 1},
                             {22, 1.99, 0},
                             {26, 30, 0},
                             {26, 31, 1},
                             {26, 0, 1},
                             {27, 0, 1},
                             {27, -1e-9, 0},
                             {28, 2, 1},
                             {28, 2.5, 0},
                             // codes without a rule pass anything
                             {1, -5, 0},
                             {2, -1e300, 0},
                             {7, 9, 0},
                             {8, -3, 0},
                             {33, 0, 0},
                             {34, 0, 0},
                             {35, 0, 0},
                             {16, 0, 0},
                             {-4, 0, 0},
                             {99, 0, 0}};
  for (const RangeCase &c : cases) {
    // The storage kind decides which value field is filled, so that the checker reads the one that
    // was written. The cast drops decimals, so a row with an integer code must hold a whole number
    // to test what it says.
    VAR v = quorvel_storage_kind(c.code) == QUORVEL_STORE_DOUBLE
                ? dbl(c.code, c.x)
                : integer(c.code, static_cast<int>(c.x));
    // For these codes the value is set to a null pointer, and the expected 0 means that ChkVar1
    // accepts it.
    if (c.code >= 33) v.Vvalue.V_VECT = nullptr;
    EXPECT_EQ(ChkVar1(nullptr, &v, 1), c.bad) << "code " << c.code << " value " << c.x;
  }
  // A value that is not a number is refused by every real code, the plain
  // real (2) included: no parameter is meant to hold one.
  for (int code : {2, 4, 5, 6, 9, 13, 14, 15, 18, 19, 21, 22, 27, 28}) {
    VAR v = dbl(code, nan_v);
    EXPECT_EQ(ChkVar1(nullptr, &v, 1), 1) << code;
  }
  // A hidden parameter passes whatever its value.
  VAR hidden = dbl(13, -1);
  // Code 13 refuses even 0, so -1 can pass only because of the hidden flag.
  hidden.Viterable = QUORVEL_HIDDEN;
  EXPECT_EQ(ChkVar1(nullptr, &hidden, 1), 0);
}

// ChkVar1 with a last argument of 1 returns the verdict without the bad value report, while ChkVar
// prints the name, the value and the message of the type.
TEST_F(VarTables, BadValueReportAndSilence) {
  VAR v = dbl(QUORVEL_POSITIVETYPE, -2);
  v.Vname = "Spot";
  qtest::capture();
  EXPECT_EQ(ChkVar1(nullptr, &v, 1), 1);
  EXPECT_EQ(qtest::captured(), "");
  qtest::capture();
  EXPECT_EQ(ChkVar(nullptr, &v), 1);
  EXPECT_EQ(qtest::captured(),
            "\nBad value:\nSpot: -2.000000\nShould be strictly greater than 0!\n");

  // A value-initialised record has type code 0, the end marker of a parameter list. Checking one
  // counts as no error, but the warning is printed even though the last argument asks for silence.
  VAR end{};
  qtest::capture();
  EXPECT_EQ(ChkVar1(nullptr, &end, 1), 0);
  EXPECT_EQ(qtest::captured(), "WARNING: CHKVAR OF QUORVEL_NULLTYPE TYPE VAR\n");
}

TEST_F(VarTables, FileEnumAndCompoundCodes) {
  qtest::TempDir dir;
  qtest::write_file(dir.path / "ok.dat", "1\n");
  // V_FILENAME receives the buffers of these strings, so they must outlive the checks and stay
  // unmodified meanwhile. They are not const because data() has to give a writable pointer.
  std::string ok = (dir.path / "ok.dat").string(), missing = (dir.path / "no.dat").string();
  VAR f{};
  f.Vtype = QUORVEL_FILETYPE;
  f.Vvalue.V_FILENAME = ok.data();
  EXPECT_EQ(ChkVar1(nullptr, &f, 1), 0);
  f.Vvalue.V_FILENAME = missing.data();
  EXPECT_EQ(ChkVar1(nullptr, &f, 1), 1);
  // A null name is refused like a missing file.
  f.Vvalue.V_FILENAME = nullptr;
  EXPECT_EQ(ChkVar1(nullptr, &f, 1), 1);

  VAR e = integer(QUORVEL_ENUMTYPE, 1);
  e.Venum = &QuorvelEnumBool;
  EXPECT_EQ(ChkVar1(nullptr, &e, 1), 0);
  // 5 is the key of no member of QuorvelEnumBool. The report still prints the number, with a note
  // in place of the label.
  e.Vvalue.V_INT = 5;
  EXPECT_EQ(ChkVar1(nullptr, &e, 1), 1);
  qtest::capture();
  ChkVar1(nullptr, &e, 0);
  EXPECT_EQ(qtest::captured(),
            "\nBad value:\nN: 5 (NOT A VALID CHOICE)\nShould be an enumerable type\n");
  // Even 0 is refused here, since the enumeration has no member with that key.
  e.Venum = &QuorvelEnumNull;
  e.Vvalue.V_INT = 0;
  EXPECT_EQ(ChkVar1(nullptr, &e, 1), 1);

  // Payoff records: no parameters pass; two bad parameters count 2.
  NumFunc_1 none{Zero, {}, CHK_ok};
  VAR pay{};
  pay.Vtype = QUORVEL_PAYOFF1TYPE;
  pay.Vvalue.V_NUMFUNC_1 = &none;
  EXPECT_EQ(ChkVar1(nullptr, &pay, 1), 0);
  // Code 4 refuses anything below 0, so -1 and -2 are both bad. The result is a count of bad
  // parameters and not a flag, so callers should test for nonzero rather than for 1.
  NumFunc_1 two{CallSpread, {dbl(4, -1), dbl(4, -2)}, CHK_callspread};
  pay.Vvalue.V_NUMFUNC_1 = &two;
  EXPECT_EQ(ChkVar1(nullptr, &pay, 1), 2);
  // ChkVarLevel tells a record with parameters of its own (1) from a simple value such as a file
  // name (0).
  EXPECT_EQ(ChkVarLevel(nullptr, &pay), 1);
  EXPECT_EQ(ChkVarLevel(nullptr, &f), 0);

  // Code 13 refuses 0 and takes 1, and code 6 refuses 3, so two entries are bad. The last, empty
  // record ends the list: no length is passed, so without it the walk would run past the array.
  VAR nested[] = {dbl(13, 0), dbl(13, 1), dbl(6, 3), VAR{}};
  VAR list{};
  list.Vtype = QUORVEL_VARLISTTYPE;
  list.Vvalue.V_VARLIST = nested;
  EXPECT_EQ(ChkVar1(nullptr, &list, 1), 2);
  qtest::capture();
  // The message searched for belongs to the third entry, which proves that the walk goes on after
  // the first refusal.
  EXPECT_EQ(ChkParVar(nullptr, nested), 2);  // every entry, with messages
  EXPECT_NE(qtest::captured().find("Should range between 0 and 1 !"), std::string::npos);
}

TEST_F(VarTables, ValidConfirmation) {
  // An answer must match as a whole line: "nope and more" and "no" are refused although they start
  // with n. For "no\ny\n" both lines are refused, then the end of input counts as no, giving 1
  // with 2 refusals. For "h\nh\n\n" the first h opens the help, the second is refused, and Return
  // gives 0.
  struct Case {
    const char *input;
    int result;
    int refusals;  // answers refused before the one taken
  } cases[] = {{"\n", 0, 0},         {"n\n", 1, 0},           {"\r\n", 0, 0},
               {"N\r\n", 1, 0},      {"y\n\n", 0, 1},         {"x\nq\nn\n", 1, 2},
               {"", 1, 0},           {"nope and more\n\n", 0, 1}, {"no\ny\n", 1, 2},
               {"h\nh\n\n", 0, 1}};  // the help is opened once
  for (const Case &c : cases) {
    // The feed must exist before Valid reads. It is destroyed at the end of each round, so unread
    // text never reaches the next case.
    qtest::StdinFeed feed(c.input);
    qtest::capture();
    EXPECT_EQ(Valid(0, 0, "help.pdf"), c.result) << '"' << c.input << '"';
    const std::string out = qtest::captured();
    EXPECT_NE(out.find("All Right (ok: Return, no: n, h for Help) ? "), std::string::npos);
    size_t n = 0;
    // Counts the refusal lines by searching again from one character past the last match.
    for (size_t at = out.find("it must be Return (all right), n (no)");
         at != std::string::npos; at = out.find("it must be Return (all right)", at + 1))
      n++;
    EXPECT_EQ(n, static_cast<size_t>(c.refusals)) << '"' << c.input << '"' << out;
  }
  {
    // One answer is one line: the next read sees the next line.
    qtest::StdinFeed feed("n\n\n");
    qtest::capture();
    EXPECT_EQ(Valid(0, 0, ""), 1);
    EXPECT_EQ(Valid(0, 0, ""), 0);
    // The text is not needed, but the capture must be closed: GoogleTest allows a single capture
    // of a stream at a time.
    qtest::captured();
  }
  qtest::capture();
  // With an error count already present, Valid asks nothing and returns that count. No input is
  // fed here, and a read at end of input would have given 1 instead of 3.
  EXPECT_EQ(Valid(0, 3, "help.pdf"), 3);
  EXPECT_EQ(qtest::captured(), "\nPlease correct.\n\n");
  qtest::capture();
  // With a first argument of -1 or 2 the second argument comes back unchanged, with no prompt and
  // no message.
  EXPECT_EQ(Valid(-1, 3, "help.pdf"), 3);
  EXPECT_EQ(Valid(2, 0, "help.pdf"), 0);
  EXPECT_EQ(qtest::captured(), "");
}

TEST_F(VarTables, EnumerationLookups) {
  VAR e = integer(QUORVEL_ENUMTYPE, 0);
  e.Venum = &QuorvelEnumBool;
  int index = -1;
  QuorvelEnumMember *m = lookup_quorvel_enum_with_index(&e, 1, &index);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->label, "Yes");
  EXPECT_EQ(index, 1);
  // On a miss the result is null and the index is left one past the last member: "Yes" is at 1, so
  // it becomes 2. The index alone therefore does not tell a hit from a miss.
  EXPECT_EQ(lookup_quorvel_enum_with_index(&e, 5, &index), nullptr);
  EXPECT_EQ(index, 2);
  e.Venum = &QuorvelEnumRNGs;
  EXPECT_STREQ(lookup_quorvel_enum(&e, 13)->label, "NIEDERREITER");
  e.Venum = &QuorvelEnumMCRNGs;
  EXPECT_STREQ(lookup_quorvel_enum(&e, 7)->label, "MERSENNE (Random Seed)");
  EXPECT_EQ(lookup_quorvel_enum(&e, 8), nullptr);
  e.Venum = &QuorvelEnumFlat2;
  EXPECT_EQ(lookup_quorvel_enum(&e, 1)->nvar, 2);
  // The lookup returns the parameters inside the enumeration's own table, not a copy, so a change
  // made through the pointer changes the table.
  EXPECT_EQ(lookup_quorvel_enum_par(&e, 1), QuorvelEnumFlat2.members[1].Par);
  EXPECT_EQ(lookup_quorvel_enum_par(&e, 3), nullptr);
  EXPECT_NE(QuorvelEnumFlat.members, QuorvelEnumFlatCopy.members);
  EXPECT_STREQ(QuorvelEnumDeltaMC.label, "QuorvelEnumDeltaMC");
  // The size field is the width in bytes of one member record, not the number of members.
  EXPECT_EQ(QuorvelEnumBool.size, static_cast<std::int64_t>(sizeof(QuorvelEnumMember)));

  e.Venum = &QuorvelEnumPrecond;
  qtest::capture();
  display_QuorvelEnum(&e);
  EXPECT_EQ(qtest::captured(), "1: Diagonal\n2: ILU\n\n");
}

TEST_F(VarTables, CopyAndLowerVar) {
  VAR a = dbl(2, 3.0), b{};
  a.Vsetter = nullptr;
  CopyVar(&a, &b);
  EXPECT_EQ(b.Vvalue.V_DOUBLE, 3.0);
  EXPECT_EQ(b.Vtype, 2);
  VAR lo = dbl(2, 1), hi = dbl(2, 2);
  lo.Vname = "Spot";
  hi.Vname = "Spot";
  // The result is 0 when the first value is below the second, as with 1 and 2, and 1 when the
  // order is wrong.
  EXPECT_EQ(LowerVar(0, &lo, &hi), 0);
  qtest::capture();
  EXPECT_EQ(LowerVar(0, &hi, &lo), 1);
  EXPECT_EQ(qtest::captured(), "Min Spot should be less than Max Spot\n");
  VAR il = integer(1, 5), ih = integer(1, 4);
  qtest::capture();
  EXPECT_EQ(LowerVar(3, &il, &ih), 1);  // destination 3 prints nothing
  EXPECT_EQ(qtest::captured(), "");
}

TEST_F(VarTables, PrintFormats) {
  // out_stream is a global, so it is replaced by a temporary file and put back at the end. The
  // checks in between are EXPECT and not ASSERT, so a failure cannot return early and leave later
  // tests with the wrong stream.
  FILE *saved = out_stream;
  out_stream = tmpfile();
  VAR spot = dbl(4, 100);
  spot.Vname = "Spot";
  qtest::capture();
  // Destination 0 writes to the screen, 1 and 4 write to out_stream in two layouts, and 3 writes
  // nothing.
  PrintVar(nullptr, 0, &spot);
  PrintVar(nullptr, 1, &spot);
  PrintVar(nullptr, 4, &spot);
  PrintVar(nullptr, 3, &spot);
  VAR rng = integer(QUORVEL_ENUMTYPE, 6);
  rng.Vname = "RandomGenerator";
  rng.Venum = &QuorvelEnumRNGs;
  PrintVar(nullptr, 0, &rng);
  VAR ro = spot;
  ro.Vreadonly = 1;
  // A read-only parameter returns 1 and prints nothing, which is why the expected screen text has
  // a single Spot line.
  EXPECT_EQ(PrintVar(nullptr, 0, &ro), 1);
  double entries[] = {1, 2, 3, 4};
  KovaMat *a = kova_mat_create(2, 2);
  // The copy fills the matrix row by row, as the printed rows 1 2 and 3 4 show. The four doubles
  // must match its 2 x 2 size exactly.
  memcpy(a->array, entries, sizeof entries);
  VAR mat{};
  mat.Vname = "Name";
  mat.Vtype = QUORVEL_MATRIXTYPE;
  mat.Vvalue.V_MAT = a;
  PrintVar(nullptr, 0, &mat);
  VAR vec{};
  vec.Vname = "V";
  vec.Vtype = QUORVEL_VECTORTYPE;
  vec.Vvalue.V_VECT = kova_vect_create_from_ptr(2, entries);
  PrintVar(nullptr, 0, &vec);
  EXPECT_EQ(qtest::captured(),
            "Spot: 100.000000\nRandomGenerator: 6 (MERSENNE)\n"
            "#Name: [ 1.000000 2.000000; 3.000000 4.000000;]\n#V: 1.000000 2.000000 \n");
  // C requires a repositioning between writing a stream and reading it; this one also goes back to
  // the start.
  rewind(out_stream);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, out_stream);
  EXPECT_EQ(std::string(buf, n), "#Spot: 100.000000\n100.000000 #Spot\n");
  fclose(out_stream);
  out_stream = saved;
  // The matrix and the vector were allocated for these two records, so they are released here,
  // after the last print.
  free_quorvel_var(&mat);
  free_quorvel_var(&vec);
}

// A real value that six decimals would not show (a volatility of 1e-9 was
// echoed as 0.000000) prints in the general form, on the screen, in the
// results file and inside vectors; every value of 0.001 or more, 0 and
// small values that six decimals show exactly keep the fixed form byte for
// byte.
TEST_F(VarTables, SmallRealsPrintFaithfully) {
  // 0.0001234 would show as 0.000123 and lose a digit, so it takes the general form, while
  // 0.000015 fits in six decimals and stays fixed. 0.0012345678 is above 0.001, so it stays fixed
  // even though it is rounded to 0.001235.
  struct Case {
    double x;
    const char *text;
  } cases[] = {{1e-9, "1e-09"},           {-2.5e-7, "-2.5e-07"},      {0.0001234, "0.0001234"},
               {0.0, "0.000000"},         {0.0001, "0.000100"},       {0.000015, "0.000015"},
               {0.001, "0.001000"},       {0.0012345678, "0.001235"}, {100.0, "100.000000"},
               {33.3333333, "33.333333"}, {-1e-3, "-0.001000"}};
  for (const Case &c : cases) EXPECT_EQ(quorvel_real_text(c.x), c.text) << c.x;
  FILE *saved = out_stream;
  out_stream = tmpfile();
  VAR vol = dbl(4, 1e-9);
  vol.Vname = "Volatility Intensity";
  double entries[] = {1e-9, 0.5};
  VAR vec{};
  vec.Vname = "V";
  vec.Vtype = QUORVEL_VECTORTYPE;
  vec.Vvalue.V_VECT = kova_vect_create_from_ptr(2, entries);
  qtest::capture();
  // Destination 2 writes the same line to the screen and to out_stream, so it is expected in both
  // texts below.
  PrintVar(nullptr, 2, &vol);
  // The form is chosen for each entry on its own: 1e-09 stands beside 0.500000.
  PrintVar(nullptr, 0, &vec);
  EXPECT_EQ(qtest::captured(), "#Volatility Intensity: 1e-09\n#V: 1e-09 0.500000 \n");
  rewind(out_stream);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, out_stream);
  EXPECT_EQ(std::string(buf, n), "#Volatility Intensity: 1e-09\n");
  fclose(out_stream);
  out_stream = saved;
  free_quorvel_var(&vec);
}

}  // namespace
