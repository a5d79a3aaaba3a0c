// The help documents the build writes: every registered record has its
// document at the path the program opens, the document names its record,
// and the menus' help starts the viewer ("open", here a stand-in script on
// PATH that records its argument) on the right document. The texts'
// escaping and the leading comments are checked on their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/paths.h"
#include "common/planning.h"
#include "common/var.h"
#include "tests/catalogue_lookup.h"
#include "tools/catalogue/accuracy.h"
#include "tools/catalogue/catalogue_run.h"
#include "tools/helpdocs/help_documents.h"

namespace fs = std::filesystem;

namespace {

#ifdef QUORVEL_HELP_DIR
const std::string kHelpDir = QUORVEL_HELP_DIR;
#else
const std::string kHelpDir;
#endif
#ifndef QUORVEL_QPDF
#define QUORVEL_QPDF "qpdf"
#endif

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A program's standard output (and error), run with an argument vector.
std::string run(const std::vector<std::string> &argv, const std::string &input_file = "/dev/null",
                const std::string &dir = "", const std::string &path_env = "",
                int *status = nullptr) {
  char out_template[] = "/tmp/quorvel_help_test_out_XXXXXX";
  const int out = mkstemp(out_template);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    FILE *in = fopen(input_file.c_str(), "r");
    if (in == nullptr || (!dir.empty() && chdir(dir.c_str()) != 0)) _exit(126);
    dup2(fileno(in), 0);
    dup2(out, 1);
    dup2(out, 2);
    if (!path_env.empty()) setenv("PATH", path_env.c_str(), 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  if (status != nullptr) *status = st;
  close(out);
  const std::string text = read_file(out_template);
  unlink(out_template);
  return text;
}

// What the program's path builders give for every registered record, with
// the record each path belongs to ("model BS1D", ...). The records are
// initialised as a session initialises them, since an initialiser may set
// the record's help hint.
std::map<std::string, std::string> registered_paths() {
  std::map<std::string, std::string> paths;
  char p[QUORVEL_MAX_PATH];
  auto put = [&](const std::string &record) {
    EXPECT_NE(p[0], '\0') << record << ": the help path does not fit";
    paths.emplace(p, record);
  };
  get_models_overview_helpfile(p);
  put("overview of the models");
  get_options_overview_helpfile(p);
  put("overview of the options");
  get_timeinfo_helpfile(p);
  put("time settings");
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++) {
    for (Model **m = a->models; *m != nullptr; m++) {
      (*m)->Init(*m);
      get_model_helpfile(*m, p);
      put(std::string("model ") + (*m)->ID);
      free_quorvel_model(*m);
    }
    for (Family *f = a->families; *f != nullptr; f++) {
      get_family_helpfile((*f)[0]->ID, p);
      put(std::string("family ") + (*f)[0]->ID);
    }
    for (Pricing **pr = a->pricings; *pr != nullptr; pr++) {
      // The pricing's model and family in this class.
      const std::string id = (*pr)->ID;
      Model *model = nullptr;
      Option **family = nullptr;
      for (Model **m = a->models; *m != nullptr; m++)
        if (id.rfind(std::string((*m)->ID) + "_", 0) == 0 &&
            id.substr(strlen((*m)->ID) + 1).find('_') == std::string::npos)
          model = *m;
      for (Family *f = a->families; *f != nullptr; f++)
        if (id == (model != nullptr ? std::string(model->ID) : "") + "_" + (*f)[0]->ID) family = *f;
      if (model == nullptr || family == nullptr) continue;  // another class lists it fully
      model->Init(model);
      for (Option **o = family; *o != nullptr; o++) {
        (*o)->Init(*o, model);
        get_option_helpfile(*o, p);
        put(std::string("option ") + (*o)->Name);
        free_quorvel_option(*o);
      }
      Option *first = family[0];
      first->Init(first, model);
      for (PricingMethod **met = (*pr)->Methods; met != nullptr && *met != nullptr; met++) {
        (*met)->Init(*met, first);
        get_method_helpfile(id.c_str(), *met, p);
        put(std::string("method ") + (*met)->Name);
        free_quorvel_method(*met);
      }
      for (DynamicTest **t = (*pr)->Test; t != nullptr && *t != nullptr; t++) {
        get_test_helpfile(id.c_str(), *t, p);
        put(std::string("test ") + (*t)->Name);
      }
      free_quorvel_option(first);
      free_quorvel_model(model);
    }
  }
  return paths;
}

class HelpDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QUORVEL_HELP_DIR
    GTEST_SKIP() << "the build writes no help documents (QUORVEL_HELP_DOCS=OFF)";
#else
    InitVar();
    saved_ = quorvel_man_dir;
    snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "%s", kHelpDir.c_str());
#endif
  }
  void TearDown() override {
    if (!saved_.empty() || quorvel_man_dir[0] != '\0')
      snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "%s", saved_.c_str());
  }
  std::string saved_;
};

}  // namespace

TEST(HelpText, LatexSpecialsAndSourceCharactersAreEscaped) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"100% of S_T & K", "100\\% of S\\_\\allowbreak{}T \\& K"},
      {"a {b} $c$ #d ^e ~f \\g",
       "a \\{b\\} \\$c\\$ \\#d \\textasciicircum{}e \\textasciitilde{}f "
       "\\textbackslash{}g"},
      {"x -- y << z", "x -{}- y <{}< z"},
      {"\xce\xb1 \xe2\x89\xa5 1, \xc3\xa9t\xc3\xa9", "$\\alpha$ $\\geq$ 1, \\'et\\'e"},
      // A character without a form, and a broken sequence.
      {"\xe4\xb8\xad|\xc3", "?|?"},
  };
  for (const auto &c : cases) EXPECT_EQ(latex_text(c.in), c.out) << c.in;
}

TEST(HelpText, LeadingCommentAndItsOpeningSentence) {
  const std::string file =
      "// European call: the Black-Scholes price (e.g. with a dividend), i.e. the\n"
      "// discounted expectation. The delta by a central difference.\n"
      "//   C = S N(d1) - K e^(-rT) N(d2),\n"
      "// with d1 and d2 as usual.\n"
      "//\n"
      "// Second paragraph.\n"
      "#include <cmath>\n"
      "// Not leading.\n";
  const std::vector<std::string> p = leading_comment(file);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0],
            "European call: the Black-Scholes price (e.g. with a dividend), i.e. the discounted "
            "expectation. The delta by a central difference.\n"
            "C = S N(d1) - K e^(-rT) N(d2),\rwith d1 and d2 as usual.");
  EXPECT_EQ(p[1], "Second paragraph.");
  EXPECT_EQ(opening_sentence(p[0].substr(0, p[0].find('\n'))),
            "European call: the Black-Scholes price (e.g. with a dividend), i.e. the discounted "
            "expectation.");
  EXPECT_TRUE(leading_comment("#include <x>\n// late\n").empty());
  EXPECT_EQ(method_technique("MC_Standard"), "Monte Carlo simulation of the model's paths");
  EXPECT_EQ(method_technique("Laurent_Gregory"), "");
}

// The paths of the documents that no record's hint names: the test's keeps
// its names' case and takes the model from the pricing up to its last '_';
// the family's is lower-cased; the overviews and the time settings' sit at
// fixed names.
TEST(HelpPaths, TestFamilyOverviewAndTimeSettingsPaths) {
  const std::string saved = quorvel_man_dir;
  snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "%s", "/q/Man");
  DynamicTest t{};
  t.Name = "bs1d_std_Test";
  const struct {
    std::function<int(char *)> build;
    const char *want;
  } cases[] = {
      {[&](char *p) { return get_test_helpfile("BS1D_STD", &t, p); },
       "/q/Man/mod/BS1D/BS1D_STD/bs1d_std_Test_src.pdf"},
      {[&](char *p) { return get_test_helpfile("BS1D_DEFAULT_STDr", &t, p); },
       "/q/Man/mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_std_Test_src.pdf"},
      {[](char *p) { return get_family_helpfile("STDNDc", p); },
       "/q/Man/opt/stdndc/stdndc_doc.pdf"},
      {get_models_overview_helpfile, "/q/Man/mod_doc.pdf"},
      {get_options_overview_helpfile, "/q/Man/opt_doc.pdf"},
      {get_timeinfo_helpfile, "/q/Man/common/timeinfo_src.pdf"},
  };
  for (const auto &c : cases) {
    char p[QUORVEL_MAX_PATH] = "x";
    EXPECT_EQ(c.build(p), static_cast<int>(strlen(c.want)));
    EXPECT_STREQ(p, c.want);
  }
  // A path that does not fit: reported, and empty.
  const std::string deep(QUORVEL_MAX_PATH - 8, 'd');
  snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "/%s", deep.c_str());
  char p[QUORVEL_MAX_PATH] = "x";
  testing::internal::CaptureStdout();
  get_test_helpfile("BS1D_STD", &t, p);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("PATH_TOO_LONG"), std::string::npos);
  EXPECT_STREQ(p, "");
  snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "%s", saved.c_str());
}

// Every registered record's document is at its path, and the manifest the
// build wrote lists exactly those documents: one document per path, none
// left over from records no longer registered.
TEST_F(HelpDocuments, EveryRegisteredRecordHasItsDocument) {
  const std::map<std::string, std::string> paths = registered_paths();
  std::set<std::string> kinds;
  for (const auto &[path, record] : paths) {
    kinds.insert(record.substr(0, record.find(' ')));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << record << ": no document at " << path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
    std::ifstream f(path, std::ios::binary);
    char head[5] = {};
    f.read(head, 5);
    EXPECT_EQ(std::string(head, 5), "%PDF-") << path;
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"family", "method", "model", "option", "overview", "test",
                                          "time"}));
  std::set<std::string> listed;
  std::istringstream manifest(read_file(kHelpDir + "/" + kHelpManifest));
  for (std::string line; std::getline(manifest, line);)
    listed.insert(kHelpDir + "/" + line.substr(line.find('\t') + 1));
  std::set<std::string> expected;
  for (const auto &[path, record] : paths) expected.insert(path);
  EXPECT_EQ(listed, expected);
}

namespace {

// The text a PDF shows: the strings of its uncompressed content, joined.
std::string shown_text(const std::string &pdf) {
  std::string text;
  for (size_t i = 0; i < pdf.size(); i++) {
    if (pdf[i] != '(') continue;
    for (i++; i < pdf.size() && pdf[i] != ')'; i++) {
      if (pdf[i] == '\\' && i + 1 < pdf.size()) i++;
      text += pdf[i];
    }
  }
  return text;
}

}  // namespace

// A document's pages are its own record's (the pages of one LaTeX run are
// split per record): a sample of documents of every kind shows its
// record's name. qpdf (which the build splits with) writes the pages'
// content uncompressed.
TEST_F(HelpDocuments, EachDocumentNamesItsRecord) {
  const std::map<std::string, std::string> paths = registered_paths();
  std::map<std::string, int> seen;
  int checked = 0;
  for (const auto &[path, record] : paths) {
    const std::string kind = record.substr(0, record.find(' '));
    if (kind != "model" && kind != "option" && kind != "method" && kind != "test" &&
        kind != "family")
      continue;
    if (seen[kind]++ % 40 != 0) continue;
    const std::string name = record.substr(record.find(' ') + 1);
    const std::string text =
        shown_text(run({QUORVEL_QPDF, "--qdf", "--object-streams=disable", path, "-"}));
    EXPECT_NE(text.find(name), std::string::npos) << record << ": " << path << " does not name it";
    checked++;
  }
  EXPECT_GT(checked, 20);
}

// The menus' help: 'h' in the model menu opens the overview of the models,
// at the model's confirmation the model's document, 'h' in the option menu
// the family's, then the option's, the method's and the time settings'; in
// a dynamic-test session the test's. The viewer is the program "open" found
// on PATH, given the document's path as its single argument.
TEST_F(HelpDocuments, MenusStartTheViewerOnTheDocument) {
  char dir_template[] = "/tmp/quorvel_help_menus_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  fs::create_directories(dir + "/bin");
  const std::string record = dir + "/opened.txt";
  {
    std::ofstream viewer(dir + "/bin/open");
    viewer << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
  }
  chmod((dir + "/bin/open").c_str(), 0755);
  const std::string path_env = dir + "/bin:" + (getenv("PATH") != nullptr ? getenv("PATH") : "");

  // Menu numbers of BS1D, the family STD and its CallEuro, the method
  // FD_Explicit and the test bs1d_std_test, found by name as the menus
  // number them.
  QuorvelAsset *equity = quorvel_get_asset_from_name("equity_Black_Scholes_type");
  ASSERT_NE(equity, nullptr);
  int model_no = 0;
  Model *bs1d = nullptr;
  for (Model **m = equity->models; *m != nullptr && bs1d == nullptr; m++, model_no++)
    if (std::string((*m)->ID) == "BS1D") bs1d = *m;
  ASSERT_NE(bs1d, nullptr);
  std::string families_before;  // "0" for each family listed before STD
  Option **std_family = nullptr;
  for (Family *f = equity->families; *f != nullptr && std_family == nullptr; f++) {
    if (MatchingPricing(bs1d, (*f)[0], equity->pricings) != 0) continue;
    if (std::string((*f)[0]->ID) == "STD")
      std_family = *f;
    else
      families_before += "0\n";
  }
  ASSERT_NE(std_family, nullptr);
  int option_no = 0;
  Option *call = nullptr;
  for (Option **o = std_family; *o != nullptr && call == nullptr; o++, option_no++)
    if (std::string((*o)->Name) == "CallEuro") call = *o;
  ASSERT_NE(call, nullptr);
  bs1d->Init(bs1d);
  call->Init(call, bs1d);
  Pricing *pricing = nullptr;
  ASSERT_EQ(SelectPricing(0, bs1d, call, equity->pricings, &pricing), 0);
  int method_no = 0, listed = 0, plain_no = 0;
  PricingMethod *fd = nullptr, *cf = nullptr;
  for (PricingMethod **met = pricing->Methods; *met != nullptr; met++) {
    if ((*met)->ChkOpt(call, bs1d) != 0) continue;
    listed++;
    if (std::string((*met)->Name) == "FD_Explicit") fd = *met, method_no = listed;
    if (std::string((*met)->Name) == "CF_Call") cf = *met, plain_no = listed;
  }
  ASSERT_NE(fd, nullptr);
  ASSERT_NE(cf, nullptr);
  int test_no = 0, tests = 0;
  DynamicTest *test = nullptr;
  for (DynamicTest **t = pricing->Test; *t != nullptr; t++) {
    if ((*t)->ChkTest(call, bs1d, cf) != 0) continue;
    tests++;
    if (std::string((*t)->Name) == "bs1d_std_test") test = *t, test_no = tests;
  }
  ASSERT_NE(test, nullptr);

  char p[QUORVEL_MAX_PATH];
  std::vector<std::string> expected;
  get_models_overview_helpfile(p);
  expected.push_back(p);
  get_model_helpfile(bs1d, p);
  expected.push_back(p);
  get_family_helpfile("STD", p);
  expected.push_back(p);
  get_option_helpfile(call, p);
  expected.push_back(p);
  fd->Init(fd, call);
  get_method_helpfile(pricing->ID, fd, p);
  expected.push_back(p);
  get_timeinfo_helpfile(p);
  expected.push_back(p);
  get_test_helpfile(pricing->ID, test, p);
  expected.push_back(p);
  free_quorvel_method(fd);
  free_quorvel_option(call);
  free_quorvel_model(bs1d);

  // A pricing session, then a dynamic-test session; 'h' wherever help is
  // offered, Return to go on (the test's parameters are shown twice: after
  // the test menu and before the run). Both sessions run to their end.
  const std::string input =
      "e\np\nh\n" + std::to_string(model_no) + "\nh\n\n" + families_before + "h\n" +
      std::to_string(option_no) + "\nh\n\n" + std::to_string(method_no) + "\nh\n\nh\n\nn\nn\n" +
      "e\nt\n" + std::to_string(model_no) + "\n\n" + families_before + std::to_string(option_no) +
      "\n\n" + std::to_string(plain_no) + "\n" + std::to_string(test_no) + "\nh\n\n\ne\n";
  std::ofstream(dir + "/input.txt") << input;
  int status = 0;
  const std::string out = run({QUORVEL_CLI}, dir + "/input.txt", dir, path_env, &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ(out.find("No help document for"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING: NO HELP AVAILABLE"), std::string::npos) << out;

  // The viewer runs in the background: wait for its records (at most 20 s
  // on a loaded machine).
  std::vector<std::string> opened;
  for (int i = 0; i < 800; i++) {
    opened.clear();
    std::istringstream in(read_file(record));
    for (std::string line; std::getline(in, line);) opened.push_back(line);
    if (opened.size() >= expected.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The viewers run side by side: their records come in any order; the
  // program's own lines give the order.
  std::vector<std::string> want;
  for (const std::string &e : expected) want.push_back("1|" + e);
  std::sort(want.begin(), want.end());
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, want) << out;
  size_t at = 0;
  for (const std::string &e : expected) {
    at = out.find("Opening " + e + " \n", at);
    EXPECT_NE(at, std::string::npos) << e << " not opened in its place";
  }
  fs::remove_all(dir);
}

// The collected texts of the documents (no typesetting): every option
// says what it pays, in words and as a formula, in a text of its own, and
// every parameter row of its table carries the parameter's meaning; a
// model's document names the rules between parameters of its check. The
// collector reports an option, a parameter or a model without its text as a
// problem, which fails the help build as well.
class CollectedDocuments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitErrorMsg();
    InitVar();
    saved_man_ = quorvel_man_dir;
    saved_data_ = quorvel_data_dir;
    snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "%s", "/tmp/quorvel_help_test_man");
    if (quorvel_data_dir[0] == '\0')
      snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    SourceIndex sources(QUORVEL_SOURCE_DIR);
    HelpInputs in;
    in.sources = &sources;
    in.data_dir = quorvel_data_dir;
    docs_ = new std::vector<HelpDocument>(collect_help_documents(quorvel_assets, in, &problems_));
    snprintf(quorvel_man_dir, QUORVEL_MAX_PATH, "%s", saved_man_.c_str());
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", saved_data_.c_str());
  }
  static void TearDownTestSuite() {
    delete docs_;
    docs_ = nullptr;
  }
  // The option documents, one per option record ("STD CallEuro"), with the
  // section of the body that belongs to that record.
  static std::map<std::string, std::string> option_bodies() {
    std::map<std::string, std::string> out;
    for (const HelpDocument &d : *docs_) {
      if (d.kind != "option") continue;
      // Records sharing a document have one section each, in order.
      std::vector<std::string> parts;
      const std::string rule = "\\bigskip\\hrule\\bigskip\n";
      size_t from = 0;
      for (size_t at = d.body.find(rule); at != std::string::npos; at = d.body.find(rule, from)) {
        parts.push_back(d.body.substr(from, at - from));
        from = at + rule.size();
      }
      parts.push_back(d.body.substr(from));
      EXPECT_EQ(parts.size(), d.records.size()) << d.path;
      for (size_t i = 0; i < d.records.size() && i < parts.size(); i++)
        out[d.records[i]] = parts[i];
    }
    return out;
  }
  static std::vector<HelpDocument> *docs_;
  static std::vector<std::string> problems_;
  static std::string saved_man_, saved_data_;
};
std::vector<HelpDocument> *CollectedDocuments::docs_ = nullptr;
std::vector<std::string> CollectedDocuments::problems_;
std::string CollectedDocuments::saved_man_, CollectedDocuments::saved_data_;

TEST_F(CollectedDocuments, CollectedWithoutProblems) {
  for (const std::string &p : problems_) ADD_FAILURE() << p;
}

TEST_F(CollectedDocuments, EachOptionSaysWhatItPaysInATextOfItsOwn) {
  const std::map<std::string, std::string> bodies = option_bodies();
  std::map<std::string, std::string> by_text;  // payoff text -> the option that has it
  std::set<std::string> options;
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    for (Family *f = a->families; *f != nullptr; f++)
      for (Option **o = *f; *o != nullptr; o++) {
        const std::string record = std::string((*o)->ID) + " " + (*o)->Name;
        if (!options.insert(record).second) continue;  // a family of several classes
        const std::string pays = option_payoff_text((*o)->ID, (*o)->Name);
        if (pays.empty()) {
          ADD_FAILURE() << record << ": no payoff text";
          continue;
        }
        // A sentence, a formula line and the exercise rule.
        const size_t formula = pays.find('\n'), rule = pays.find('\r');
        EXPECT_TRUE(formula != std::string::npos && rule != std::string::npos && formula < rule)
            << record << ": " << pays;
        const std::string first = opening_sentence(pays.substr(0, formula));
        EXPECT_GE(first.size(), 20u) << record << ": " << first;
        EXPECT_EQ(first.rfind(std::string((*o)->ID) + " option", 0), std::string::npos) << record;
        EXPECT_EQ(pays.find("rows of one table"), std::string::npos) << record;
        const auto [other, fresh] = by_text.emplace(pays, record);
        EXPECT_TRUE(fresh) << record << " and " << other->second << " share one payoff text";
        const auto body = bodies.find(record);
        if (body == bodies.end()) {
          ADD_FAILURE() << record << ": no option document";
          continue;
        }
        EXPECT_NE(body->second.find("What it pays"), std::string::npos) << record;
        EXPECT_NE(body->second.find(latex_text(first)), std::string::npos) << record;
        EXPECT_NE(body->second.find(latex_text(pays.substr(formula + 1, rule - formula - 1))),
                  std::string::npos)
            << record << ": the formula is not in the document";
      }
  EXPECT_EQ(bodies.size(), options.size()) << "option documents against options";
}

// In each option's parameter table, every row is followed by its meaning.
TEST_F(CollectedDocuments, EveryParameterRowHasItsMeaning) {
  for (const auto &[record, body] : option_bodies()) {
    const size_t head = body.find("\\textbf{Parameter}");
    if (head == std::string::npos) continue;  // an option without parameters
    const size_t start = body.find("\\endhead\n", head), end = body.find("\\end{longtable}", head);
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << record;
    std::istringstream lines(body.substr(start + 9, end - start - 9));
    int rows = 0, meanings = 0;
    std::string previous;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("\\multicolumn{4}", 0) == 0) {
        meanings++;
        EXPECT_NE(line.find("Meaning: "), std::string::npos) << record << ": " << line;
        EXPECT_EQ(previous.rfind("\\multicolumn", 0), std::string::npos)
            << record << ": two meanings in a row";
      } else if (!line.empty()) {
        rows++;
      }
      previous = line;
    }
    EXPECT_GT(rows, 0) << record;
    EXPECT_EQ(meanings, rows) << record;
  }
}

// In each method's parameter tables, every row is followed by its meaning;
// the names without one are listed together.
TEST_F(CollectedDocuments, EveryMethodParameterRowHasItsMeaning) {
  std::set<std::string> without;
  int documents = 0;
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "method") continue;
    for (size_t head = d.body.find("\\textbf{Parameter}"); head != std::string::npos;
         head = d.body.find("\\textbf{Parameter}", head + 1)) {
      const size_t start = d.body.find("\\endhead\n", head),
                   end = d.body.find("\\end{longtable}", head);
      ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << d.records[0];
      documents++;
      std::istringstream lines(d.body.substr(start + 9, end - start - 9));
      std::string previous;
      for (std::string line; std::getline(lines, line); previous = line) {
        if (line.rfind("\\multicolumn{4}", 0) == 0) {
          EXPECT_NE(line.find("Meaning: "), std::string::npos) << d.records[0] << ": " << line;
          continue;
        }
        if (!previous.empty() && previous.rfind("\\multicolumn", 0) != 0)
          without.insert(previous.substr(0, previous.find(" & ")) + " (" + d.records[0] + ")");
      }
      if (!previous.empty() && previous.rfind("\\multicolumn", 0) != 0)
        without.insert(previous.substr(0, previous.find(" & ")) + " (" + d.records[0] + ")");
    }
  }
  EXPECT_GT(documents, 0);
  std::string list;
  for (const std::string &n : without) list += "\n  " + n;
  EXPECT_TRUE(without.empty()) << without.size() << " method parameters without a meaning:" << list;
  // A method's own sense of a name wins over the shared one.
  EXPECT_NE(method_parameter_meaning("FD_KLZ", "SpaceStep").find("step of the grid"),
            std::string::npos);
  EXPECT_NE(method_parameter_meaning("FD_Adi", "SpaceStep").find("number of points"),
            std::string::npos);
  EXPECT_EQ(method_parameter_meaning("MC_Standard", "No Such Parameter"), "");
}

// A model's document lists, for each of its pricings, the methods that price
// some option of the family under it, and only those: a method whose
// document finds no option it prices is left out.
TEST_F(CollectedDocuments, ModelDocumentsListOnlyMethodsThatPriceOneOfTheirOptions) {
  std::map<std::string, std::string> model_body;
  std::map<std::string, bool> prices;  // "PRICING METHOD" -> prices some option
  for (const HelpDocument &d : *docs_)
    for (const std::string &r : d.records) {
      if (d.kind == "model") model_body[r] = d.body;
      if (d.kind == "method")
        prices[r] = d.body.find("None of the family's options") == std::string::npos;
    }
  int left_out = 0;
  for (const auto &[record, priced] : prices) {
    const std::string pricing = record.substr(0, record.find(' '));
    const std::string method = record.substr(record.find(' ') + 1);
    const auto body = model_body.find(pricing.substr(0, pricing.rfind('_')));
    ASSERT_NE(body, model_body.end()) << record;
    const size_t row = body->second.find(latex_text(pricing) + "} (option family ");
    ASSERT_NE(row, std::string::npos) << record;
    const std::string line = body->second.substr(row, body->second.find('\n', row) - row);
    const bool listed = line.find("{" + latex_text(method) + "}") != std::string::npos;
    EXPECT_EQ(listed, priced) << record << ": " << line;
    if (!priced) left_out++;
  }
  EXPECT_GT(left_out, 0);
}

// A result that a method reports under a name it is not says what the number
// is: the branching estimator's "CVA" is the value of a toy equation, a pure
// number that may be negative, not a credit valuation adjustment.
TEST_F(CollectedDocuments, AToyEquationsValueIsNotPresentedAsAnAdjustment) {
  bool found = false;
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "method" ||
        std::find(d.records.begin(), d.records.end(), "BS1D_DEFAULT_STDr MC_Branch_HLabordere") ==
            d.records.end())
      continue;
    found = true;
    const size_t row = d.body.find("\nCVA & ");
    ASSERT_NE(row, std::string::npos) << d.body;
    const std::string line = d.body.substr(row + 1, d.body.find('\n', row + 1) - row - 1);
    EXPECT_EQ(line.find("CVA & credit valuation adjustment"), std::string::npos) << line;
    EXPECT_NE(line.find("toy semilinear equation"), std::string::npos) << line;
    EXPECT_EQ(d.body.find("Counterparty adjustment by"), std::string::npos);
  }
  EXPECT_TRUE(found);
  // The estimators that are adjustments keep the shared meaning.
  EXPECT_EQ(method_result_meaning("AP_CVABenTaaritLapeyre", "CVA"), "");
}

// The meanings are the dictionary's, by name, with a family's own entry
// first; and a range an option's own check enforces replaces its type's.
TEST_F(CollectedDocuments, MeaningsAndCheckedRanges) {
  EXPECT_NE(option_parameter_meaning("STD", "Strike").find("strike K"), std::string::npos);
  EXPECT_NE(option_parameter_meaning("STDr", "Alpha").find("confidence level"), std::string::npos);
  EXPECT_EQ(option_parameter_meaning("STDa", "Alpha").find("confidence level"), std::string::npos);
  EXPECT_EQ(option_parameter_meaning("STD", "No Such Parameter"), "");
  EXPECT_EQ(option_payoff_text("STD", "NoSuchOption"), "");

  const std::map<std::string, std::string> bodies = option_bodies();
  const auto cds = bodies.find("STDc CreditDefaultSwap");
  ASSERT_NE(cds, bodies.end());
  const size_t row = cds->second.find("\nRecovery & ");
  ASSERT_NE(row, std::string::npos) << cds->second;
  const std::string line = cds->second.substr(row + 1, cds->second.find('\n', row + 1) - row - 1);
  EXPECT_NE(line.find("between 0 and 1"), std::string::npos) << line;
  EXPECT_EQ(line.find("at least 0"), std::string::npos) << line;
}

// A model whose check has rules between parameters names each rule in its
// document, rather than saying only that there are some.
TEST_F(CollectedDocuments, ModelDocumentsNameTheRulesOfTheirChecks) {
  int with_rules = 0;
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "model") continue;
    EXPECT_EQ(d.body.find("refuses values that break them"), std::string::npos) << d.records[0];
    for (const std::string &model : d.records) {
      const std::vector<std::string> rules = model_relation_rules(model);
      if (!rules.empty()) with_rules++;
      for (const std::string &r : rules)
        EXPECT_NE(d.body.find("\\item " + latex_text(r)), std::string::npos) << model << ": " << r;
    }
  }
  EXPECT_GT(with_rules, 0);
}

// A range a method's own check enforces beyond its parameter's type is the
// one its document states, in place of the type's ("a number"): the
// simulations' "Confidence Value", the grids' space steps.
TEST_F(CollectedDocuments, MethodDocumentsStateTheRangesTheirChecksEnforce) {
  int stated = 0;
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "method") continue;
    for (const std::string &record : d.records) {
      const std::string pricing = record.substr(0, record.find(' '));
      const std::string method = record.substr(record.find(' ') + 1);
      for (const MethodParameterRange &r : method_parameter_ranges()) {
        if (method != r.method || std::none_of(r.pricings.begin(), r.pricings.end(),
                                               [&](const char *p) { return pricing == p; }))
          continue;
        const size_t row = d.body.find("\n" + latex_text(r.parameter) + " & ");
        ASSERT_NE(row, std::string::npos) << record << ": " << r.parameter;
        const std::string line = d.body.substr(row + 1, d.body.find('\n', row + 1) - row - 1);
        EXPECT_NE(line.find(latex_text(r.range)), std::string::npos) << record << ": " << line;
        stated++;
      }
    }
  }
  size_t entries = 0;
  for (const MethodParameterRange &r : method_parameter_ranges()) entries += r.pricings.size();
  EXPECT_EQ(static_cast<size_t>(stated), entries);
}

// A count ("a whole number") whose method checks it with a size kit (least
// value, work budget) says which whole numbers it takes: its row names the
// least one. Read against the method's own source, which the document names.
TEST_F(CollectedDocuments, CountsCheckedBySizeKitsStateTheirRange) {
  // A name or a path as typed, from its typeset form.
  auto plain_text = [](std::string t) {
    for (const std::string mark : {"\\allowbreak{}", "\\"})
      for (size_t u = t.find(mark); u != std::string::npos; u = t.find(mark, u))
        t.erase(u, mark.size());
    return t;
  };
  const char *kits[] = {"quorvel_mc_work_check(", "quorvel_mc_paths_check(",
                        "quorvel_count_range_check(", "quorvel_grid_steps_check("};
  int checked = 0;
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "method") continue;
    const std::string mark = "Source: \\texttt{";
    for (size_t at = d.body.find(mark); at != std::string::npos; at = d.body.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      const std::string rel = plain_text(d.body.substr(from, d.body.find("}}", from) - from));
      std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + rel);
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      // The parameter names that the source's kit calls name.
      std::set<std::string> named;
      for (const char *kit : kits)
        for (size_t k = source.find(kit); k != std::string::npos; k = source.find(kit, k + 1)) {
          const std::string call = source.substr(k, source.find(';', k) - k);
          for (size_t q = call.find('"'); q != std::string::npos;) {
            const size_t e = call.find('"', q + 1);
            if (e == std::string::npos) break;
            named.insert(call.substr(q + 1, e - q - 1));
            q = call.find('"', e + 1);
          }
        }
      // The section of this record: from the rule before it to its source note.
      const size_t rule = d.body.rfind("\\bigskip\\hrule\\bigskip", at);
      const size_t begin = rule == std::string::npos ? 0 : rule;
      const std::string section = d.body.substr(begin, at - begin);
      for (size_t r = section.find(" & a whole number"); r != std::string::npos;
           r = section.find(" & a whole number", r + 1)) {
        const size_t line = section.rfind('\n', r) + 1;
        const std::string row = section.substr(line, section.find('\n', r) - line);
        if (named.count(plain_text(row.substr(0, row.find(" & ")))) == 0) continue;
        checked++;
        EXPECT_NE(row.find("a whole number from "), std::string::npos) << rel << ": " << row;
      }
    }
  }
  EXPECT_GT(checked, 10);
}

// The least count a method document states from the method's source is one
// the method enforces: one below it is refused before any pricing.
TEST(MethodRanges, CountsStatedFromTheSourceAreRefusedBelowTheirLeast) {
  InitErrorMsg();
  InitVar();
  SourceIndex sources(QUORVEL_SOURCE_DIR);
  std::set<std::string> seen;
  int tried = 0;
  for (const CataloguePair &pair : catalogue_pairs(quorvel_assets, PairFilter{}, nullptr)) {
    PricingMethod *met = pair.method;
    const std::string key = std::string(pair.model->ID) + "_" + pair.option->ID + " " + met->Name;
    if (!seen.insert(key).second) continue;
    std::string why;
    const std::string rel = sources.record_file(met, "PricingMethod", &why);
    if (rel.empty()) continue;
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + rel);
    std::stringstream text;
    text << in.rdbuf();
    Model *m = pair.model;
    Option *o = pair.option;
    m->Init(m);
    o->Init(o, m);
    met->init = 0;
    met->Init(met, o);
    for (VAR &par : par_entries(*met)) {
      if (par.Vtype != QUORVEL_COUNTTYPE || par.Vname == nullptr) continue;
      const std::string range = count_range_in_source(text.str(), par.Vname);
      const std::string from = "a whole number from ";
      if (range.rfind(from, 0) != 0) continue;
      const long least = std::stol(range.substr(from.size()));
      const long kept = par.Vvalue.V_LONG;
      par.Vvalue.V_LONG = least - 1;
      Planning plan{};
      ResetPlanning(&plan);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      int status = met->Check != nullptr ? met->Check(1, &plan, met) : 0;
      if (status == 0) status = met->Compute(o->OptionParams, m->ModelParams, met);
      testing::internal::GetCapturedStdout();
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_NE(status, 0) << key << " priced with " << par.Vname << " " << least - 1
                           << ", below \"" << range << "\"";
      par.Vvalue.V_LONG = kept;
      tried++;
    }
    met->init = 0;
    met->Init(met, o);
    free_quorvel_method(met);
    free_quorvel_option(o);
    free_quorvel_model(m);
  }
  EXPECT_GT(tried, 10);
}

// Each stated range is one the method refuses outside: with the parameter at
// a value outside it, the method's check or its computation returns an
// error (the refusal comes before any pricing, so the runs are quick).
TEST(MethodRanges, EachIsOneTheMethodRefusesOutside) {
  InitErrorMsg();
  InitVar();
  // The first pair of each method of each pricing, in menu order.
  std::map<std::string, CataloguePair> first_pair;
  for (const CataloguePair &pair : catalogue_pairs(quorvel_assets, PairFilter{}, nullptr))
    first_pair.emplace(
        std::string(pair.model->ID) + "_" + pair.option->ID + " " + pair.method->Name, pair);
  for (const MethodParameterRange &r : method_parameter_ranges()) {
    ASSERT_FALSE(r.refused.empty()) << r.method << " " << r.parameter;
    for (const char *pricing_id : r.pricings) {
      const std::string pricing = pricing_id;
      const auto found = first_pair.find(pricing + " " + r.method);
      const bool tried = found != first_pair.end();
      if (tried) {
        const CataloguePair &pair = found->second;
        for (double value : r.refused) {
          Model *m = pair.model;
          Option *o = pair.option;
          PricingMethod *met = pair.method;
          m->Init(m);
          o->Init(o, m);
          met->init = 0;
          met->Init(met, o);
          VAR *entry = quorvel_find_var(met->Par, QUORVEL_METHOD_NPAR, r.parameter);
          ASSERT_NE(entry, nullptr) << pricing << " " << r.method << ": " << r.parameter;
          // A real parameter or a count.
          double *field = quorvel_value_field<double>(*entry);
          int *count = field == nullptr ? quorvel_value_field<int>(*entry) : nullptr;
          long *wide =
              field == nullptr && count == nullptr ? quorvel_value_field<long>(*entry) : nullptr;
          ASSERT_TRUE(field != nullptr || count != nullptr || wide != nullptr)
              << pricing << " " << r.method << ": " << r.parameter;
          if (field != nullptr)
            *field = value;
          else if (count != nullptr)
            *count = static_cast<int>(value);
          else
            *wide = static_cast<long>(value);
          Planning plan{};
          ResetPlanning(&plan);
          testing::internal::CaptureStdout();
          int status = met->Check != nullptr ? met->Check(1, &plan, met) : 0;
          if (status == 0) status = met->Compute(o->OptionParams, m->ModelParams, met);
          const std::string screen = testing::internal::GetCapturedStdout();
          EXPECT_NE(status, 0) << pricing << " " << r.method << " priced with " << r.parameter
                               << " " << value << ", outside \"" << r.range << "\"\n"
                               << screen;
          met->init = 0;
          met->Init(met, o);
          free_quorvel_method(met);
          free_quorvel_option(o);
          free_quorvel_model(m);
        }
      }
      EXPECT_TRUE(tried) << pricing << " offers no option to " << r.method;
    }
  }
}

// A method's refusals of a count of 0, as the documents read them: the
// kits' "it takes from A to B", the Monte Carlo rule's "it must be from A to
// B", a method's own "must be between A and B"; the range is within all of
// them, and a refusal in the method's own words is quoted after it. A line
// about another parameter says nothing of this one.
TEST(MethodRanges, RefusalsAreReadAsTheRangeTheyState) {
  const std::string kit = "M: \"N\" is 0; it takes from 1 to 1000000000 (0 computes nothing)\n";
  const struct {
    std::string said, range;
  } cases[] = {
      {kit, "a whole number from 1 to 1000000000 (0 computes nothing)"},
      {"Bad value 0 for N: it must be from 2 to 1000000000 (two samples)\n" + kit +
           "M: \"N\" is 0; it takes from 1 to 3571 (with 35000 steps)\n",
       "a whole number from 2 (two samples) to 3571 (with 35000 steps)"},
      {kit + "\"N\" must be between 4 and 1000000, \"K\" at most 5\n",
       "a whole number from 4 to 1000000"},
      {kit + "\"N\" must be at least 2 for a standard error\n",
       "a whole number from 2 to 1000000000 (0 computes nothing)"},
      {kit + "M: \"K\" must be positive and \"N\" between 2 and 1000000\n",
       "a whole number from 2 to 1000000"},
      {kit + "M needs at least 2 paths\n",
       "a whole number from 1 to 1000000000 (0 computes nothing); the method's own check: \"M "
       "needs at least 2 paths\""},
      {"M: \"N\" must be a power of 2 (1024, 2048, 4096, ...); 0 is not\n" + kit,
       "a whole number from 1 to 1000000000 (0 computes nothing), a power of 2"},
      {"M: \"NN\" is 0; it takes from 1 to 5 (w)\nBad value 0 for NN: it must be from 2 to 9\n",
       ""},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(count_range_in_refusal(c.said, "N"), c.range) << c.said;
}

// Every count a method document states as "a whole number from A to B" is
// refused at A - 1 and at B + 1, by the method's check or its computation
// before any pricing: the documents' ranges are the ones the checks
// enforce, with the method's defaults.
TEST_F(CollectedDocuments, StatedCountRangesAreRefusedOnePastEachEnd) {
  // The first pair of each method of each pricing, in menu order.
  std::map<std::string, CataloguePair> first_pair;
  for (const CataloguePair &pair : catalogue_pairs(quorvel_assets, PairFilter{}, nullptr))
    first_pair.emplace(
        std::string(pair.model->ID) + "_" + pair.option->ID + " " + pair.method->Name, pair);
  // The ends a row states: "a whole number from A[ (why)] to B".
  auto ends = [](const std::string &row, long long *lo, long long *hi) {
    const std::string from = " & a whole number from ";
    const size_t at = row.find(from);
    if (at == std::string::npos) return false;
    const char *p = row.c_str() + at + from.size();
    char *end = nullptr;
    *lo = std::strtoll(p, &end, 10);
    std::string rest = end;
    if (rest.rfind(" (", 0) == 0) {
      int depth = 0;
      size_t i = 1;
      for (; i < rest.size(); i++) {
        if (rest[i] == '(') depth++;
        if (rest[i] == ')' && --depth == 0) break;
      }
      rest = rest.substr(i + 1);
    }
    if (rest.rfind(" to ", 0) != 0) return false;
    *hi = std::strtoll(rest.c_str() + 4, nullptr, 10);
    return true;
  };
  int tried = 0;
  const std::string rule = "\\bigskip\\hrule\\bigskip\n";
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "method") continue;
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = d.body.find(rule); at != std::string::npos; at = d.body.find(rule, from)) {
      parts.push_back(d.body.substr(from, at - from));
      from = at + rule.size();
    }
    parts.push_back(d.body.substr(from));
    ASSERT_EQ(parts.size(), d.records.size()) << d.path;
    for (size_t k = 0; k < parts.size(); k++) {
      const auto found = first_pair.find(d.records[k]);
      if (found == first_pair.end()) continue;  // a method that prices none of its options
      const CataloguePair &pair = found->second;
      Model *m = pair.model;
      Option *o = pair.option;
      PricingMethod *met = pair.method;
      m->Init(m);
      o->Init(o, m);
      met->init = 0;
      met->Init(met, o);
      for (VAR &par : par_entries(*met)) {
        if (par.Vtype != QUORVEL_COUNTTYPE || par.Vname == nullptr) continue;
        const size_t row = parts[k].find("\n" + latex_text(par.Vname) + " & ");
        if (row == std::string::npos) continue;
        const std::string line = parts[k].substr(row + 1, parts[k].find('\n', row + 1) - row - 1);
        long long lo = 0, hi = 0;
        if (!ends(line, &lo, &hi)) continue;
        ASSERT_LE(lo, hi) << d.records[k] << ": " << line;
        const long kept = par.Vvalue.V_LONG;
        for (long long value : {lo - 1, hi + 1}) {
          par.Vvalue.V_LONG = static_cast<long>(value);
          Planning plan{};
          ResetPlanning(&plan);
          testing::internal::CaptureStdout();
          testing::internal::CaptureStderr();
          int status = met->Check != nullptr ? met->Check(1, &plan, met) : 0;
          if (status == 0) status = met->Compute(o->OptionParams, m->ModelParams, met);
          testing::internal::GetCapturedStdout();
          const std::string said = testing::internal::GetCapturedStderr();
          EXPECT_NE(status, 0) << d.records[k] << " priced with " << par.Vname << " " << value
                               << ", outside \"" << line << "\"";
          tried++;
        }
        par.Vvalue.V_LONG = kept;
      }
      met->init = 0;
      met->Init(met, o);
      free_quorvel_method(met);
      free_quorvel_option(o);
      free_quorvel_model(m);
    }
  }
  EXPECT_GT(tried, 300);
}

// Every count of every method document says which whole numbers it takes.
TEST_F(CollectedDocuments, EveryCountStatesWhichWholeNumbers) {
  std::set<std::string> without;
  for (const HelpDocument &d : *docs_) {
    if (d.kind != "method") continue;
    for (size_t at = d.body.find(" & a whole number"); at != std::string::npos;
         at = d.body.find(" & a whole number", at + 1)) {
      const size_t line = d.body.rfind('\n', at) + 1;
      const std::string row = d.body.substr(line, d.body.find('\n', at) - line);
      const std::string said = row.substr(row.find(" & a whole number") + 3);
      if (said.rfind("a whole number from ", 0) != 0 &&
          said.rfind("a whole number that is a power of 2", 0) != 0)
        without.insert(d.records[0] + ": " + row);
    }
  }
  std::string list;
  for (const std::string &w : without) list += "\n  " + w;
  EXPECT_TRUE(without.empty()) << without.size() << " counts without their range:" << list;
}
