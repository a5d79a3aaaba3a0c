// The plot scripts run under gnuplot and the report compiles with pdflatex,
// all from the working directory where the files are written. Skipped when
// the programs are not installed (gnuplot-nox, texlive-latex-base,
// texlive-latex-recommended, texlive-pictures; tools/install-deps.sh installs
// them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/quorvel.h"
#include "frontend/plot_files.h"
#include "tests/common/test_util.h"

namespace {

// The name goes into a shell command unquoted, so callers pass plain program names. The command
// exits with 0 only when the shell finds the program, and its output is thrown away.
bool have(const char *program) {
  const std::string cmd = std::string("command -v ") + program + " > /dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// Each test writes a results file, has BuildGnuStuff or BuildGnuStuffTest make the scripts from
// it, then calls render. All of this relies on SetUp having moved the process into dir and pointed
// the path globals at bare file names there.
struct RealTools : ::testing::Test {
  qtest::TempDir dir;
  // Stays empty until getcwd fills it, so TearDown also uses it to tell whether SetUp got past the
  // skip.
  char old_cwd[4096] = {};
  char saved[6][QUORVEL_MAX_PATH] = {};
  // The order must match names in SetUp: entry i of globals, saved and names stands for the same
  // file.
  char *globals[6] = {QUORVEL_OUT,        GNUPLOT_DAT,      TITLES_TEX,
                      GNUPLOT_SCREEN_PLT, GNUPLOT_FILE_PLT, GNU_TEX};

  void SetUp() override {
    if (!have("gnuplot") || !have("pdflatex") ||
        system("kpsewhich pict2e.sty > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "gnuplot, pdflatex or pict2e.sty not installed (Debian: gnuplot-nox "
                      "texlive-latex-base "
                      "texlive-latex-recommended texlive-pictures)";
    ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
    ASSERT_EQ(chdir(dir.str().c_str()), 0);
    const char *names[6] = {"quorvel.out",     "gnuquorvel.dat", "titles.tex",
                            "gnutoscreen.plt", "gnutofile.plt",  "gnuquorvel.tex"};
    for (int i = 0; i < 6; i++) {
      // The whole buffer is saved before the short relative name overwrites it, so TearDown can
      // put back the same bytes.
      memcpy(saved[i], globals[i], QUORVEL_MAX_PATH);
      snprintf(globals[i], QUORVEL_MAX_PATH, "%s", names[i]);
    }
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp. Nothing has been saved then, and going on would
    // copy zeros over the path globals and fail on the empty directory name.
    if (old_cwd[0] == '\0') return;
    for (int i = 0; i < 6; i++) memcpy(globals[i], saved[i], QUORVEL_MAX_PATH);
    EXPECT_EQ(chdir(old_cwd), 0);
  }
  // Runs the figure script, then compiles the report in the working directory.
  void render(int figures, bool latex = true) {
    // A script that hangs is stopped after 60 seconds and gives a non-zero status, which fails
    // here with the log. A failed ASSERT leaves render only; the calling test carries on.
    ASSERT_EQ(system("timeout 60 gnuplot gnutofile.plt > gnuplot.log 2>&1"), 0)
        << qtest::read_file(dir.path / "gnuplot.log");
    // Figures are numbered from 0, so a count of 3 asks for fig0.tex, fig1.tex and fig2.tex.
    for (int i = 0; i < figures; i++)
      EXPECT_TRUE(std::filesystem::exists(dir.path / ("fig" + std::to_string(i) + ".tex"))) << i;
    // The screen script on a text terminal, with every pause answered.
    ASSERT_EQ(system("timeout 60 gnuplot -e 'set terminal dumb' gnutoscreen.plt < /dev/null > "
                     "screen.log 2>&1"),
              0)
        << qtest::read_file(dir.path / "screen.log");
    if (!latex) return;
    // The colon after data/latex keeps the default TeX search path behind the project's own
    // directory. The two pdflatex options stop it from waiting for an answer at an error and turn
    // that error into a failing status.
    const std::string tex =
        std::string("TEXINPUTS=") + QUORVEL_SOURCE_DIR +
        "/data/latex: timeout 120 pdflatex -interaction=nonstopmode -halt-on-error "
        "gnuquorvel.tex > latex.log 2>&1";
    ASSERT_EQ(system(tex.c_str()), 0) << qtest::read_file(dir.path / "latex.log");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "gnuquorvel.pdf"));
  }
};

TEST_F(RealTools, IteratedPricingScriptsAndReport) {
  // One block per method, in the order of the methods array. Each row is the iterated spot
  // followed by the results in the order of their names: at spot 80 the first method has price
  // 2.690611 and delta 0.294886.
  qtest::write_file(
      dir.path / "quorvel.out",
      "##Model:BlackScholes1dim\n#Spot from 80.000000 to 120.000000 step 2\n##Option:CallEuro\n"
      "#Strike: 100.000000\n\n##\n#Spot\n##\n#Price\n#Delta\n"
      "80.000000 2.690611 0.294886 \n100.000000 12.992737 0.717879 \n120.000000 29.874308 0.931645 "
      "\n\n"
      "#StepNumber: 200\n\n##\n#Spot\n##\n#Price\n#Delta\n"
      "80.000000 2.682360 0.293759 \n100.000000 12.982351 0.717672 \n120.000000 29.877253 0.931428 "
      "\n\n");
  Model m = {"BS1D", "BlackScholes1dim", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
             nullptr};
  Option o = {"STD",   "CallEuro", nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr,    0,       0,       0,       nullptr};
  Pricing pr = {"BS1D_STD", nullptr, nullptr, nullptr};
  PricingMethod a{}, b{};
  a.Name = "CF_Call";
  b.Name = "TR_CoxRossRubinstein";
  // The entries after the first two are null pointers. MethodIndex below is 1, the index of the
  // second method.
  PricingMethod *methods[QUORVEL_MAX_METHOD_INDEX + 1] = {&a, &b};
  VAR spot{};
  spot.Vname = "Spot";
  spot.Vtype = 4;
  Planning p{};
  p.ActionType = 'p';
  p.MethodIndex = 1;
  p.NbIter = 1;
  p.Slots[0].Target = &spot;
  // Min and Max start as copies of spot, so they carry its name and type, and only then get their
  // own values, the 80 and 120 that end the rows of the file.
  p.Slots[0].Min = spot;
  p.Slots[0].Min.Vvalue.V_DOUBLE = 80;
  p.Slots[0].Max = spot;
  p.Slots[0].Max.Vvalue.V_DOUBLE = 120;
  qtest::capture();
  ASSERT_EQ(BuildGnuStuff(&p, &m, &o, &pr, methods), 0);
  qtest::captured();
  render(2);
}

// A session whose second method was timed: its block has "MeanTime(ms)"
// before the results. The rendered "Price" figure plots both methods'
// prices, each under its method's name, and the timing has its own figure.
TEST_F(RealTools, EachFigurePlotsTheColumnOfItsResult) {
  // The timing shifts the columns of the second block: its price is in column 3 and its delta in
  // column 4, against 2 and 3 in the first. A script using one column number for both would plot
  // 0.0125 as a price.
  qtest::write_file(
      dir.path / "quorvel.out",
      "##Model:BlackScholes1dim\n##Option:CallEuro\n\n##\n#Spot\n##\n#Price\n#Delta\n"
      "80.000000 2.690611 0.294886 \n120.000000 29.874308 0.931645 \n\n"
      "#StepNumber: 200\n\n##\n#Spot\n##\n#MeanTime(ms)\n#Price\n#Delta\n"
      "80.000000 0.012500 2.682360 0.293759 \n120.000000 0.012500 29.877253 0.931428 \n\n");
  Model m = {"BS1D", "BlackScholes1dim", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
             nullptr};
  Option o = {"STD",   "CallEuro", nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr,    0,       0,       0,       nullptr};
  Pricing pr = {"BS1D_STD", nullptr, nullptr, nullptr};
  PricingMethod a{}, b{};
  a.Name = "CF_Call";
  b.Name = "TR_CoxRossRubinstein";
  PricingMethod *methods[QUORVEL_MAX_METHOD_INDEX + 1] = {&a, &b};
  VAR spot{};
  spot.Vname = "Spot";
  spot.Vtype = 4;
  Planning p{};
  p.ActionType = 'p';
  p.MethodIndex = 1;
  p.NbIter = 1;
  p.Slots[0].Target = &spot;
  p.Slots[0].Min = spot;
  p.Slots[0].Min.Vvalue.V_DOUBLE = 80;
  p.Slots[0].Max = spot;
  p.Slots[0].Max.Vvalue.V_DOUBLE = 120;
  // One step from 80 to 120 gives the two rows of each block.
  p.Slots[0].StepNumber = 1;
  qtest::capture();
  ASSERT_EQ(BuildGnuStuff(&p, &m, &o, &pr, methods), 0);
  qtest::captured();
  render(3);
  // What each figure plots, as gnuplot tabulates it.
  ASSERT_EQ(
      system("timeout 60 gnuplot -e 'set table \"plotted.txt\"' gnutofile.plt > table.log 2>&1"), 0)
      << qtest::read_file(dir.path / "table.log");
  // Blanks normalised: one between fields, none at a line start.
  std::string table;
  // A blank is dropped at the start of the text, after another blank or after a newline, so a
  // padded " 80  2.69061  i" compares equal to "80 2.69061 i".
  for (char c : qtest::read_file(dir.path / "plotted.txt"))
    if (c != ' ' || (!table.empty() && table.back() != ' ' && table.back() != '\n')) table += c;
  // The table rounds to six significant digits, so 29.874308 in the results appears as 29.8743.
  // The titles carry a backslash before each underscore.
  const std::string expected[] = {
      // fig0: Price
      "# Curve title: \"CF\\_Call\"\n# x y type\n80 2.69061 i\n120 29.8743 i\n",
      "# Curve title: \"TR\\_CoxRossRubinstein\"\n# x y type\n80 2.68236 i\n120 29.8773 i\n",
      // fig1: Delta
      "# Curve title: \"CF\\_Call\"\n# x y type\n80 0.294886 i\n120 0.931645 i\n",
      "# Curve title: \"TR\\_CoxRossRubinstein\"\n# x y type\n80 0.293759 i\n120 0.931428 i\n",
      // fig2: MeanTime(ms), the timed method only
      "# Curve title: \"TR\\_CoxRossRubinstein\"\n# x y type\n80 0.0125 i\n120 0.0125 i\n"};
  size_t at = 0;
  // Each search starts where the last match ended, so the curves must come in this order: by
  // figure, then by method.
  for (const std::string &e : expected) {
    const size_t found = table.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\nin\n" << table;
    at = found + e.size();
  }
  EXPECT_EQ(table.find("Call0.dat"), std::string::npos);  // legends name the methods
}

TEST_F(RealTools, DynamicTestScriptsAndReport) {
  // Nineteen columns: enough for every layout.
  std::string results = "##Model:BlackScholes1dim\n#Spot: 100.000000\n\n";
  // Eleven rows with 0.0 to 1.0 in the first column. Even columns fall and odd ones rise, so
  // curves differ: in row i = 3, column 2 holds 100 + 2 - 3 = 99 and column 3 holds 100 + 3 + 3 =
  // 106.
  for (int i = 0; i <= 10; i++) {
    std::string line = std::to_string(i / 10.0);
    for (int c = 2; c <= 19; c++) line += " " + std::to_string(100.0 + c + (c % 2 ? i : -i));
    results += line + "\n";
  }
  qtest::write_file(dir.path / "quorvel.out", results);
  Model m = {"BS1D", "BlackScholes1dim", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
             nullptr};
  Pricing pr = {"BS1D_STD", nullptr, nullptr, nullptr};
  PricingMethod met{};
  met.Name = "CF_Call";
  // The option family and test name choose the layout, figures is the number of figure files to
  // look for, and latex tells whether the report is compiled as well.
  struct Case {
    const char *family, *test;
    int figures;
    bool latex;
  };
  const Case cases[] = {
      {"STD", "bs1d_std_test", 6, true},   {"STD", "bs1d_std_test1", 9, false},
      {"LIM", "bs1d_lim_test", 12, false}, {"DOUBLIM", "bs1d_doublim_test", 12, true},
      {"PAD", "bs1d_pad_test", 9, true},   {"STD2D", "bs2d_std2d_test", 9, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.test);
    Option o = {"",      "CallEuro", nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr,    0,       0,       0,       nullptr};
    // ID is a character array inside Option, so the family is copied in with a bound instead of
    // being given in the initialiser above.
    snprintf(o.ID, sizeof(o.ID), "%s", c.family);
    DynamicTest t{};
    t.Name = c.test;
    ASSERT_EQ(BuildGnuStuffTest(&m, &o, &pr, &met, &t), 0);
    render(c.figures, c.latex);
  }
}

}  // namespace
