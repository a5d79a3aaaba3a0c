// Plot and report files of iterated pricings and dynamic tests, written from
// hand-made results files in a temporary working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/quorvel.h"
#include "frontend/plot_files.h"
#include "kova/kova_vector.h"
#include "tests/common/test_util.h"

namespace {

// The two names surface in different places: "TESTMOD" in plot titles and, in lower case, in
// document paths, and "TestModel" as the link text of the report.
Model test_model = {"TESTMOD", "TestModel", nullptr, nullptr, nullptr, nullptr,
                    nullptr,   nullptr,     0,       0,       nullptr};
Option test_option = {"STD",   "CallEuro", nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr,    0,       0,       0,       nullptr};
Pricing test_pricing = {"TESTMOD_STD", nullptr, nullptr, nullptr};
// Data file names come from the part after the underscore plus the method's index, so CF_Call at
// index 0 writes Call0.dat and TR_Steps at index 1 writes Steps1.dat.
PricingMethod cf_call, tr_steps;
// The planning slots keep pointers to these, so they live at file scope rather than inside a test.
VAR spot_var, strike_var;

// Common opening of the screen script and the file script. The tests compare whole files against
// it, so a setting added to the scripts must be added here as well.
const std::string PREAMBLE =
    "set noclip points\nset clip one\nset noclip two\nset border\nset boxwidth\nset dummy x,y\n"
    "set format x \"%g\"\nset format y \"%g\"\nset format z \"%g\"\nset grid\nset key\nset "
    "nolabel\n"
    "set noarrow\nset nologscale\nset offsets 0, 0, 0, 0\nset nopolar\nset angles radians\n"
    "set style data lines\n##\n";

// Fills one slot the way an iteration line would. steps counts intervals and not points: 80 to 120
// in 2 steps means the three values 80, 100 and 120.
void set_slot(PlanningSlot &s, VAR *target, const char *name, double lo, double hi, int steps) {
  target->Vname = name;
  target->Vtype = 4;
  s.Target = target;
  s.Min.Vname = name;
  s.Min.Vtype = 4;
  s.Min.Vvalue.V_DOUBLE = lo;
  // Copied after the name and type are set and before the upper value is stored, so that Max
  // differs from Min in its value alone.
  s.Max = s.Min;
  s.Max.Vvalue.V_DOUBLE = hi;
  s.StepNumber = steps;
}

// Runs the builders inside a temporary directory. SetUp saves the six global path buffers and
// points them at relative names, and TearDown puts them back, so the tests need the directory
// change to succeed.
struct Plots : ::testing::Test {
  qtest::TempDir dir;
  char old_cwd[4096] = {};
  char saved[6][QUORVEL_MAX_PATH] = {};
  Planning plan{};
  // Zeroed, so the entries after the two methods filled in by SetUp are null.
  PricingMethod *methods[QUORVEL_MAX_METHOD_INDEX + 1] = {};

  void SetUp() override {
    // The old directory must be known before leaving it, since TearDown returns there.
    ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
    ASSERT_EQ(chdir(dir.str().c_str()), 0);
    // The entries are pointers to the global buffers themselves, so writing through them changes
    // what the builders use. The order has to match names below and the list in TearDown.
    char *globals[6] = {QUORVEL_OUT,        GNUPLOT_DAT,      TITLES_TEX,
                        GNUPLOT_SCREEN_PLT, GNUPLOT_FILE_PLT, GNU_TEX};
    const char *names[6] = {"quorvel.out",          "root/gnuquorvel.dat", "titles.tex",
                            "root/gnutoscreen.plt", "root/gnutofile.plt",  "root/gnuquorvel.tex"};
    // Opening a file for writing does not create its directory, and four of the six paths lie
    // under root.
    std::filesystem::create_directories(dir.path / "root");
    for (int i = 0; i < 6; i++) {
      // Saves the whole buffer and not just the string, so TearDown can restore it byte for byte.
      memcpy(saved[i], globals[i], QUORVEL_MAX_PATH);
      snprintf(globals[i], QUORVEL_MAX_PATH, "%s", names[i]);
    }
    // The method objects are shared by the tests, and one test points Name at a local string, so
    // they are rebuilt before each test.
    cf_call = PricingMethod{};
    cf_call.Name = "CF_Call";
    tr_steps = PricingMethod{};
    tr_steps.Name = "TR_Steps";
    methods[0] = &cf_call;
    methods[1] = &tr_steps;
    plan.ActionType = 'p';
  }
  void TearDown() override {
    char *globals[6] = {QUORVEL_OUT,        GNUPLOT_DAT,      TITLES_TEX,
                        GNUPLOT_SCREEN_PLT, GNUPLOT_FILE_PLT, GNU_TEX};
    for (int i = 0; i < 6; i++) memcpy(globals[i], saved[i], QUORVEL_MAX_PATH);
    // Leaves the temporary directory while it still exists: dir is destroyed with the fixture,
    // after TearDown.
    EXPECT_EQ(chdir(old_cwd), 0);
  }
  std::string file(const std::string &name) { return qtest::read_file(dir.path / name); }
  // Returns the builder's status, 0 for success and 1 for failure, and keeps the printed text in
  // out for later checks. Each call replaces the text of the one before.
  int build() {
    qtest::capture();
    const int r = BuildGnuStuff(&plan, &test_model, &test_option, &test_pricing, methods);
    out = qtest::captured();
    return r;
  }
  std::string out;
};

// Two method blocks, the second starting at "#StepNumber". In each, the iterated parameter stands
// between two "##" lines, the result names follow, and every row begins with the parameter's
// value, so Price is column 2 and Delta column 3.
const std::string ONE_PARAM_RESULTS =
    "##Model:TestModel\n#Spot from 80.000000 to 120.000000 step 2\n##Option:CallEuro\n#Strike: "
    "100.000000\n"
    "\n##\n#Spot\n##\n#Price\n#Delta\n"
    "80.000000\t1.500000\t0.200000\n100.000000\t8.000000\t0.500000\n120.000000\t21.000000\t0."
    "800000\n"
    "#StepNumber: 100\n\n##\n#Spot\n##\n#Price\n#Delta\n"
    "80.000000\t1.600000\t0.210000\n100.000000\t8.100000\t0.510000\n120.000000\t21.100000\t0."
    "810000\n";

TEST_F(Plots, OneIteratedParameterWritesDataScriptsAndReport) {
  qtest::write_file(dir.path / "quorvel.out", ONE_PARAM_RESULTS);
  plan.NbIter = 1;
  // This is the index of the last method and not a count: 1 means that methods 0 and 1 are both
  // plotted.
  plan.MethodIndex = 1;
  set_slot(plan.Slots[0], &spot_var, "Spot", 80, 120, 2);
  ASSERT_EQ(build(), 0);

  EXPECT_EQ(file("root/gnuquorvel.dat"), ONE_PARAM_RESULTS);
  // The results are cut in two at the second block's "#StepNumber" line. The first file gets an
  // extra line with a tab ahead of the model header; the second starts directly with its own
  // block.
  EXPECT_EQ(file("Call0.dat"),
            "\t\n" + ONE_PARAM_RESULTS.substr(0, ONE_PARAM_RESULTS.find("#StepNumber")));
  EXPECT_EQ(file("Steps1.dat"), ONE_PARAM_RESULTS.substr(ONE_PARAM_RESULTS.find("#StepNumber")));

  // One plot per result with a curve for each method. The line type is result index + method index
  // + 1, so Delta of TR_Steps gets 1 + 1 + 1 = 3. Each pause names the result that comes next.
  EXPECT_EQ(
      file("root/gnutoscreen.plt"),
      PREAMBLE +
          "set title \"Model:TESTMOD/Option:STD\"\nset xlabel \"Spot\"\nset key above\n"
          "set ylabel \"Price\"\nplot \"Call0.dat\" using 1:2 title \"CF_Call\" noenhanced lt 1,"
          "\"Steps1.dat\" using 1:2 title \"TR_Steps\" noenhanced lt 2\n"
          "pause -1 \"Next graph: Delta\"\n"
          "set ylabel \"Delta\"\nplot \"Call0.dat\" using 1:3 title \"CF_Call\" noenhanced lt 2,"
          "\"Steps1.dat\" using 1:3 title \"TR_Steps\" noenhanced lt 3\n"
          "pause -1 \"Next graph: The End!\"\n");
  // The figures go into LaTeX, so the underscore in a method name is escaped here but not in the
  // screen script. Line types start at 0 here, one lower than on the screen.
  EXPECT_EQ(file("root/gnutofile.plt"),
            PREAMBLE +
                "set terminal pict2e \nset xlabel 'Spot'\nset key above\n"
                "set output \"fig0.tex\"\nset ylabel 'Price'\n"
                "plot \"Call0.dat\" using 1:2 title 'CF\\_Call' lt 0,"
                "\"Steps1.dat\" using 1:2 title 'TR\\_Steps' lt 1\n"
                "set output \"fig1.tex\"\nset ylabel 'Delta'\nplot \"Call0.dat\" using 1:3 title 'CF\\_Call' lt 1,"
                "\"Steps1.dat\" using 1:3 title 'TR\\_Steps' lt 2\n");
  // The '#' marks are dropped and the column names and number rows are left out, while the
  // "StepNumber" setting of the second block is kept.
  EXPECT_EQ(file("titles.tex"),
            "\\begin{alltt}\n"
            "\\textcolor{darkblue}{Model:}\\href{../testmod_doc.pdf}{TestModel}\n"
            "Spot from 80.000000 to 120.000000 step 2\n"
            "\\textcolor{darkblue}{Option:}\\href{../../../opt/std/calleuro_doc.pdf}{CallEuro}\n"
            "Strike: 100.000000\n"
            "StepNumber: 100\n"
            "\\end{alltt}\n");
  // \newpage stands between figures and not after the last one, so the report does not end on an
  // empty page.
  EXPECT_EQ(
      file("root/gnuquorvel.tex"),
      "%%../Src/mod/testmod/testmod_std/\n%%cf_call\n%%tr_steps\n%%testmod_std/\n"
      "\\documentclass[12pt,a4paper]{article}\n\\input quorvelmblegraph\n\\input quorveldata\n"
      "\\begin{document}\n\\bigus\n"
      "\\input{titles.tex}\n\n\\vspace{1.5cm}\n\\input{fig0.tex}\n\\newpage\n"
      "\\input{titles.tex}\n\n\\vspace{1.5cm}\n\\input{fig1.tex}\n"
      "\n\\input quorvelendnobib\n\\end{document}\n");
  EXPECT_NE(out.find("\nGnuplot data file:\troot/gnuquorvel.dat\n"
                     "************************************************************************\n"
                     "1. To view the results on the screen execute:\tgnuplot (or wgnuplot) "
                     "root/gnutoscreen.plt\n"),
            std::string::npos);

  // A second session rewrites every file instead of appending to it.
  const std::string screen = file("root/gnutoscreen.plt"), tex = file("root/gnuquorvel.tex");
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(file("root/gnutoscreen.plt"), screen);
  EXPECT_EQ(file("root/gnuquorvel.tex"), tex);
  EXPECT_EQ(file("root/gnuquorvel.dat"), ONE_PARAM_RESULTS);
  EXPECT_EQ(file("Call0.dat"),
            "\t\n" + ONE_PARAM_RESULTS.substr(0, ONE_PARAM_RESULTS.find("#StepNumber")));
}

// A timed method has "MeanTime(ms)" before its results: each curve reads
// the column of its own block, and the closing advice names commands that
// exist.
TEST_F(Plots, EachCurveReadsItsOwnColumnOfTheResult) {
  qtest::write_file(dir.path / "quorvel.out",
                    "##Model:TestModel\n##Option:CallEuro\n\n##\n#Spot\n##\n#Price\n#Delta\n"
                    "80.000000\t1.500000\t0.200000\n120.000000\t21.000000\t0.800000\n"
                    "#StepNumber: 100\n\n##\n#Spot\n##\n#MeanTime(ms)\n#Price\n#Delta\n"
                    "80.000000\t0.01\t1.600000\t0.210000\n120.000000\t0.01\t21.100000\t0.810000\n");
  plan.NbIter = 1;
  plan.MethodIndex = 1;
  set_slot(plan.Slots[0], &spot_var, "Spot", 80, 120, 1);
  ASSERT_EQ(build(), 0);
  // The names are gathered over both blocks: Price and Delta from the first, then MeanTime(ms),
  // which the second alone has and which is therefore plotted for one method. In Steps1.dat the
  // time takes column 2 and moves Price to 3 and Delta to 4.
  EXPECT_EQ(file("root/gnutofile.plt"),
            PREAMBLE +
                "set terminal pict2e \nset xlabel 'Spot'\nset key above\n"
                "set output \"fig0.tex\"\nset ylabel 'Price'\n"
                "plot \"Call0.dat\" using 1:2 title 'CF\\_Call' lt 0,"
                "\"Steps1.dat\" using 1:3 title 'TR\\_Steps' lt 1\n"
                "set output \"fig1.tex\"\nset ylabel 'Delta'\n"
                "plot \"Call0.dat\" using 1:3 title 'CF\\_Call' lt 1,"
                "\"Steps1.dat\" using 1:4 title 'TR\\_Steps' lt 2\n"
                "set output \"fig2.tex\"\nset ylabel 'MeanTime(ms)'\nplot \"Steps1.dat\" using 1:2 title 'TR\\_Steps' lt 3\n");
  EXPECT_NE(file("root/gnutoscreen.plt").find("set ylabel \"MeanTime(ms)\"\n"), std::string::npos);
  EXPECT_EQ(out.find("make output"), std::string::npos);
  EXPECT_EQ(out.find("bash_archive"), std::string::npos);
  // The colon that ends TEXINPUTS makes TeX search its standard directories after the one named;
  // without it the ordinary packages would not be found.
  EXPECT_NE(out.find("         gnuplot root/gnutofile.plt && TEXINPUTS=" +
                     std::string(quorvel_data_dir) + "/latex: pdflatex root/gnuquorvel.tex\n"),
            std::string::npos);
}

TEST_F(Plots, TwoIteratedParametersGiveSurfacesAndMarkMissingNames) {
  // The second block's planning lists only the first parameter: its value
  // lines get the second parameter's start and end values appended.
  const std::string results =
      "##Model:TestModel\n##Option:CallEuro\n\n##\n#Spot\n#Strike\n##\n#Price\n"
      "80.000000\t90.000000\t1.0\n80.000000\t110.000000\t0.5\n\n120.000000\t90.000000\t30.0\n"
      "120.000000\t110.000000\t12.0\n"
      "#StepNumber: 100\n\n##\n#Spot\n##\n#Price\n80.000000\t2.0\n";
  qtest::write_file(dir.path / "quorvel.out", results);
  // Two iterated parameters switch the scripts from plot to splot, with the second parameter as
  // the y axis.
  plan.NbIter = 2;
  plan.MethodIndex = 1;
  set_slot(plan.Slots[0], &spot_var, "Spot", 80, 120, 1);
  set_slot(plan.Slots[1], &strike_var, "Strike", 90, 110, 1);
  ASSERT_EQ(build(), 0);
  // The single row "80 2.0" becomes two rows, one ending in 90 and one in 110, which gives the
  // surface an edge at both ends of the Strike range. The missing "#Strike" is added to the header
  // too.
  EXPECT_EQ(file("Steps1.dat"),
            "#StepNumber: 100\n\n##\n#Spot\n#Strike\n##\n#Price\n"
            "80.000000\t2.0\t 90.000000\n80.000000\t2.0\t 110.000000\n");
  // The appended Strike is column 3 of Steps1.dat and Price stays in column 2, hence 1:3:2 there
  // and 1:2:3 for Call0.dat. Surfaces are drawn one method at a time.
  EXPECT_EQ(file("root/gnutoscreen.plt"),
            PREAMBLE +
                "set title \"Model:TESTMOD/Option:STD\"\nset xlabel \"Spot\"\nset key above\n"
                "set ylabel \"Strike\"\nset parametric\n"
                "set zlabel \"Price\"\nsplot \"Call0.dat\"\t using 1:2:3 title \"CF_Call\" "
                "noenhanced lt 1\n"
                "pause -1 \"NEXT : Plot\"\n"
                "set zlabel \"Price\"\nsplot \"Steps1.dat\"\t using 1:3:2 title \"TR_Steps\" "
                "noenhanced lt 2\n"
                "pause -1 \"NEXT : Plot\"\n");
  // With one surface per method, a single result already takes two figures, fig0 and fig1.
  EXPECT_EQ(
      file("root/gnutofile.plt"),
      PREAMBLE +
          "set terminal pict2e \nset xlabel 'Spot'\nset key above\n"
          "set ylabel \"Strike\"\nset parametric\n"
          "set output \"fig0.tex\"\nset zlabel 'Price'\nsplot \"Call0.dat\"\t using 1:2:3 title 'CF\\_Call' lt 1\n"
          "set output \"fig1.tex\"\nset zlabel 'Price'\nsplot \"Steps1.dat\"\t using 1:3:2 title 'TR\\_Steps' lt 2\n");
  const std::string tex = file("root/gnuquorvel.tex");
  EXPECT_NE(tex.find("\\input{fig0.tex}\n\\newpage\n"), std::string::npos);
  EXPECT_NE(tex.find("\\input{fig1.tex}\n\n\\input quorvelendnobib\n"), std::string::npos);
}

TEST_F(Plots, NoResultNamesGiveScriptsWithoutPlotsAndReportWithoutFigures) {
  // The block stops after the second "##", so there are no result names and nothing to plot. That
  // counts as success, not as an error.
  qtest::write_file(dir.path / "quorvel.out",
                    "##Model:TestModel\n##Option:CallEuro\n\n##\n#Spot\n##\n");
  plan.NbIter = 1;
  plan.MethodIndex = 0;
  set_slot(plan.Slots[0], &spot_var, "Spot", 80, 120, 2);
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(file("root/gnutofile.plt"), PREAMBLE + "set terminal pict2e \nset xlabel 'Spot'\nset key above\n");
  EXPECT_EQ(file("root/gnuquorvel.tex").find("\\input{fig"), std::string::npos);
}

TEST_F(Plots, LongNamesAndMissingFilesAreReportedWithoutOverflow) {
  plan.NbIter = 1;
  plan.MethodIndex = 0;
  set_slot(plan.Slots[0], &spot_var, "Spot", 80, 120, 2);
  // No results file.
  EXPECT_EQ(build(), 1);
  EXPECT_NE(out.find("Unable to"), std::string::npos);

  qtest::write_file(dir.path / "quorvel.out", ONE_PARAM_RESULTS);
  // A method name too long for a file name: the data file cannot be created.
  const std::string huge = "CF_" + std::string(3000, 'x');
  // Name holds just the pointer, so the string has to outlive the build. With 3000 characters it
  // is far beyond the 255 bytes that common file systems allow for a file name.
  cf_call.Name = huge.c_str();
  EXPECT_EQ(build(), 1);
  EXPECT_NE(out.find("Unable to create the data file"), std::string::npos);

  // A long but valid name, and result names longer than any line buffer.
  const std::string longname = "CF_" + std::string(200, 'y');
  cf_call.Name = longname.c_str();
  const std::string col(600, 'P');
  qtest::write_file(
      dir.path / "quorvel.out",
      "##Model:TestModel\n##Option:CallEuro\n\n##\n#Spot\n##\n#" + col + "\n80.0\t1.0\n");
  // 200 characters plus "0.dat" make 205, which still fits in a file name, so the build must
  // succeed.
  ASSERT_EQ(build(), 0);
  const std::string data = std::string(200, 'y') + "0.dat";
  // The file name drops the "CF_" prefix, while the curve title keeps the full name. The
  // 600-character label must come through uncut.
  EXPECT_NE(file("root/gnutoscreen.plt")
                .find("set ylabel \"" + col + "\"\nplot \"" + data + "\" using 1:2 title \"" +
                      longname + "\" noenhanced lt 1\n"),
            std::string::npos);
  EXPECT_NE(file("root/gnuquorvel.tex").find("%%cf_" + std::string(200, 'y') + "\n"),
            std::string::npos);
  // longname dies at the end of this test while cf_call lives on, so Name is set back to a
  // literal.
  cf_call.Name = "CF_Call";
}

// ---- Dynamic tests.

DynamicTest make_test(const char *name) {
  // The rest is zeroed, including the result entries, so a test fills in just the ones it needs.
  // The name is kept as a pointer and must outlive the returned object.
  DynamicTest t{};
  t.Name = name;
  return t;
}

// The row has 4 columns although the scripts refer to higher ones. The builders only write script
// text here and gnuplot is not run, so the data need not match.
const std::string TEST_RESULTS =
    "##Model:TestModel\n#Spot: 100.000000\n\n#Time\n0.0\t100\t100\t100\n";

TEST_F(Plots, StandardDynamicTestFiles) {
  qtest::write_file(dir.path / "quorvel.out", TEST_RESULTS);
  DynamicTest t = make_test("bs1d_std_test");
  ASSERT_EQ(BuildGnuStuffTest(&test_model, &test_option, &test_pricing, &cf_call, &t), 0);
  const std::string b23(23, ' '), b25(25, ' ');
  const std::string fig = file("root/gnutofile.plt");
  EXPECT_EQ(fig.substr(0, PREAMBLE.size()), PREAMBLE);
  // The curves are read straight from quorvel.out, without a data file per method. The comparison
  // is exact, so the 23 blanks between two curves count.
  EXPECT_NE(
      fig.find(
          "set terminal pict2e \nset size 1.,1.\nset origin 0.,0.\nset xlabel \"Time\"\n"
          "set output \"fig0.tex\"\nset title \"Stock's trajectory to obtain the minimal PL.\"\n"
          "set ylabel \"Stock\"\nplot \"quorvel.out\"\t using 1:2 notitle ," +
          b23 + "\"quorvel.out\"\t using 8:9 title \"Spot Target\" with points," + b23 +
          "\"quorvel.out\"\t using 10:11 title \"exercise Time\" with points\n"
          "set output \"fig1.tex\"\nset title \"PL's trajectory.\"\nset ylabel \"PL\"\n"
          "plot \"quorvel.out\"\t using 1:5 notitle\n"),
      std::string::npos);
  EXPECT_NE(fig.find("set output \"fig5.tex\"\nset title \"PL's trajectory.\"\nset ylabel \"PL\"\n"
                     "plot \"quorvel.out\"\t using 1:7 notitle\n"),
            std::string::npos);
  // Six figures, fig0 to fig5, are the full set for this layout, so a seventh must not appear.
  EXPECT_EQ(fig.find("fig6"), std::string::npos);
  // Copying stops before the "#Time" table, and the blank line ahead of it is kept. Unlike the
  // report of iterated pricings, this one also links the pricing method and the dynamic test.
  EXPECT_EQ(file("titles.tex"),
            "\\begin{alltt}\n"
            "\\textcolor{darkblue}{Model:}\\href{../testmod_doc.pdf}{TestModel}\n"
            "\\textcolor{darkblue}{Option:}\\href{../../../opt/std/calleuro_doc.pdf}{CallEuro}\n"
            "\\textcolor{darkblue}{Pricing Method:}\\href{cf_call_doc.pdf}{CF_Call}\n"
            "\\textcolor{darkblue}{Dynamic Test:}\\href{bs1d_std_test_doc.pdf}{bs1d_std_test}\n"
            "Spot: 100.000000\n\n\\end{alltt}\n");
  // Figures are stacked two to a page: \vspace separates the pair and \newpage follows each pair
  // except the last.
  EXPECT_EQ(
      file("root/gnuquorvel.tex"),
      "%Test\n%%../Src/mod/testmod/testmod_std/\n%%cf_call\n%%testmod_std/\n%%%bs1d_std_test\n"
      "\\documentclass[12pt,a4paper]{article}\n\\input quorvelmblegraph\n\\input quorveldata\n"
      "\\begin{document}\n\\bigus\n\\input{titles.tex}\n\\newpage\n"
      "\\input{fig0.tex}\n\\\\\n\\vspace{2.5cm}\n\\input{fig1.tex}\n\\newpage\n"
      "\\input{fig2.tex}\n\\\\\n\\vspace{2.5cm}\n\\input{fig3.tex}\n\\newpage\n"
      "\\input{fig4.tex}\n\\\\\n\\vspace{2.5cm}\n\\input{fig5.tex}\n"
      "\n\\input quorvelendnobib\n\\end{document}\n");
  const std::string scr = file("root/gnutoscreen.plt");
  // Both sides are cut to 200 characters, so the expected text may run on past that point but must
  // not be shorter.
  EXPECT_EQ(scr.substr(PREAMBLE.size(), 200),
            ("set xlabel \"Time\"\nset size 1.,1.\nset origin 0.,0.\nset multiplot\nset size "
             "1.,.5\nset origin 0.,.5\n"
             "set title \"Stock's trajectory to obtain the minimal PL.\"\nset ylabel \"Stock\"\n"
             "plot \"quorvel.out\"\t using 1:2 notitle ," +
             b25 + "\"quorvel.out\"")
                .substr(0, 200));
  // A pause names the page that comes next. The first page is therefore not announced, and the
  // last pause says EXIT.
  EXPECT_NE(scr.find("set nomultiplot\npause -1 \"NEXT : PLmax\"\n"), std::string::npos);
  EXPECT_NE(scr.find("set nomultiplot\npause -1 \"NEXT : PLmean\"\n"), std::string::npos);
  const std::string tail = "set nomultiplot\npause -1 \"NEXT : EXIT\"\n";
  // Stops the test if the script is shorter than the tail; the unsigned subtraction below would
  // otherwise wrap around.
  ASSERT_GE(scr.size(), tail.size());
  EXPECT_EQ(scr.substr(scr.size() - tail.size()), tail);
}

TEST_F(Plots, DynamicTestKindsAndLayouts) {
  qtest::write_file(dir.path / "quorvel.out", TEST_RESULTS);
  // Hedging tests take the hedge layout under any family.
  DynamicTest t1 = make_test("bs1d_std_test1");
  Option lim = test_option;
  snprintf(lim.ID, sizeof(lim.ID), "%s", "LIM");
  // The option family is LIM, yet the hedge layout must be chosen because of the test's name.
  ASSERT_EQ(BuildGnuStuffTest(&test_model, &lim, &test_pricing, &cf_call, &t1), 0);
  std::string tex = file("root/gnuquorvel.tex");
  // Nine figures, fig0 to fig8, with the last three sharing a page.
  EXPECT_NE(
      tex.find(
          "\\input{fig6.tex}\n\\\\\n\\vspace{2.5cm}\n\\input{fig7.tex}\n\\\\\n\\vspace{2.5cm}\n"
          "\\input{fig8.tex}\n\n\\input quorvelendnobib"),
      std::string::npos);
  EXPECT_NE(file("root/gnutofile.plt")
                .find("set output \"fig2.tex\"\nset title \"Delta's trajectory.\"\n"
                      "set ylabel \"Delta\"\nplot \"quorvel.out\"\t using 1:8 notitle\n"),
            std::string::npos);
  EXPECT_NE(file("root/gnutoscreen.plt")
                .find("\"quorvel.out\"\t using 12:13 title \"Hedge times\" with points\n"),
            std::string::npos);

  DynamicTest t3 = make_test("bs1d_std_test3");
  // This test has no figures of its own, but the call still succeeds and writes a complete report
  // around the empty space.
  ASSERT_EQ(BuildGnuStuffTest(&test_model, &test_option, &test_pricing, &cf_call, &t3), 0);
  tex = file("root/gnuquorvel.tex");
  EXPECT_EQ(tex.find("\\input{fig"), std::string::npos);
  EXPECT_NE(tex.find("\\newpage\n\n\\input quorvelendnobib\n"), std::string::npos);

  // Barrier: twelve figures, six screen pages.
  DynamicTest tl = make_test("bs1d_lim_test");
  // The same LIM option as above now gets the barrier layout, since this test's name does not mark
  // it as a hedging test.
  ASSERT_EQ(BuildGnuStuffTest(&test_model, &lim, &test_pricing, &cf_call, &tl), 0);
  EXPECT_NE(file("root/gnutofile.plt")
                .find("set output \"fig10.tex\"\nset title \"Stock's trajectory to obtain the mean "
                      "PL after having "
                      "reached the limit.\"\n"),
            std::string::npos);
  const std::string scr = file("root/gnutoscreen.plt");
  // Looks for each page's pause line separately; the order of the pages is not checked.
  for (const char *p :
       {"PLmax", "PLmean", "PLminbreached", "PLmaxbreached", "PLmeanbreached", "EXIT"})
    EXPECT_NE(scr.find(std::string("pause -1 \"NEXT : ") + p + "\"\n"), std::string::npos) << p;

  // Discretely monitored barrier: no layout, the session goes on and the
  // missing plots are not a failure of the run.
  DynamicTest td = make_test("Bs1dLimDyn\n");
  Option limdisc = test_option;
  snprintf(limdisc.ID, sizeof(limdisc.ID), "%s", "LIMDISC");
  qtest::capture();
  // The return value stays 0, so the printed message is the one sign that no plots were made.
  EXPECT_EQ(BuildGnuStuffTest(&test_model, &limdisc, &test_pricing, &cf_call, &td), 0);
  EXPECT_EQ(qtest::captured(), "wrong type of graph\n");
}

TEST_F(Plots, FreeTestReleasesResultVectors) {
  // Two vector results around a number.
  enum { R_TIMES, R_MEAN, R_PATH };
  DynamicTest t = make_test("bs1d_std_test");
  t.Res[R_TIMES].Vtype = QUORVEL_VECTORTYPE;
  t.Res[R_TIMES].Vvalue.V_VECT = kova_vect_create(5);
  // A plain number between the two vectors: the release must skip it without treating it as a
  // pointer, and go on to the vector behind it.
  t.Res[R_MEAN].Vtype = QUORVEL_NONNEGTYPE;
  t.Res[R_PATH].Vtype = QUORVEL_VECTORTYPE;
  t.Res[R_PATH].Vvalue.V_VECT = kova_vect_create(3);
  EXPECT_EQ(FreeTest(&t), 0);
  // The pointers must be cleared as well as freed, so that t does not keep addresses of released
  // vectors.
  EXPECT_EQ(t.Res[R_TIMES].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(t.Res[R_PATH].Vvalue.V_VECT, nullptr);
}

}  // namespace
