// Error table, output routing, install root, help paths and the help viewer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "common/var.h"
#include "tests/common/test_util.h"

namespace fs = std::filesystem;

namespace {

TEST(ErrorMsg, TableTextsAndEveryReturnedIndexHasOne) {
  // The table is filled at run time, so this call has to come before the first read of error_msg.
  InitErrorMsg();
  EXPECT_STREQ(error_msg[2], "MEMORY_ALLOCATION_FAILURE");
  EXPECT_STREQ(error_msg[6], "PATH_TOO_LONG");
  EXPECT_STREQ(error_msg[20], "OPTION_IRRELEVANT_TO_THIS_METHOD");
  EXPECT_STREQ(error_msg[22], " GAP SHOULD BE NEGATIVE");
  EXPECT_STREQ(error_msg[30], "UNABLE_TO_FIND_ACROBAT");
  EXPECT_STREQ(error_msg[1], "COMPUTATION FAILED");
  for (int i = 1; i < QUORVEL_ERROR_MSG_SIZE; i++) EXPECT_NE(error_msg[i], nullptr) << i;
  EXPECT_EQ(InitErrorMsg(), 0);  // may be called again
  // The lookup accepts a code that is no index: -1, which would read before the array, and 99 both
  // give a fixed text, while 6 gives the table's own entry.
  EXPECT_STREQ(quorvel_error_text(-1), "UNKNOWN ERROR");
  EXPECT_STREQ(quorvel_error_text(99), "UNKNOWN ERROR");
  EXPECT_STREQ(quorvel_error_text(6), "PATH_TOO_LONG");
}

TEST(Fprintf, RoutesByDestination) {
  // out_stream is shared by the whole process, so the caller's stream is kept here and put back
  // once the temporary one is closed.
  FILE *saved = out_stream;
  out_stream = nullptr;
  qtest::capture();
  // The result counts the characters written over all outputs: destinations 3 and 4 write nowhere
  // and give 0.
  EXPECT_EQ(Fprintf(3, "x%d", 1), 0);
  EXPECT_EQ(Fprintf(4, "x%d", 1), 0);
  EXPECT_EQ(Fprintf(1, "abc"), 0);         // no results file open
  EXPECT_EQ(Fprintf(2, "ab%s", "cd"), 4);  // screen only
  EXPECT_EQ(qtest::captured(), "abcd");

  out_stream = tmpfile();
  qtest::capture();
  // "12-xy" has 5 characters and goes to two outputs, hence 10. A va_list is used up by one
  // formatting pass, so the second output needs a fresh one to print the same values.
  EXPECT_EQ(Fprintf(2, "%d-%s", 12, "xy"), 10);  // both, same arguments each time
  EXPECT_EQ(Fprintf(1, "F"), 1);
  EXPECT_EQ(qtest::captured(), "12-xy");
  // C requires a repositioning or a flush between writing and reading one stream; the rewind does
  // that and returns to the first byte.
  rewind(out_stream);
  char buf[64] = {};
  // Neither write ended in a newline, so one fgets returns both texts joined.
  ASSERT_NE(fgets(buf, sizeof buf, out_stream), nullptr);
  EXPECT_STREQ(buf, "12-xyF");
  fclose(out_stream);
  out_stream = saved;

  // Screen output is copied while the duplicate switch is on.
  g_dup_file = tmpfile();
  // The switch goes on after g_dup_file is set and off before that file is closed, so no print
  // meets a missing or closed stream.
  g_dup_printf = 1;
  qtest::capture();
  Fprintf(0, "dup %d", 7);
  EXPECT_EQ(qtest::captured(), "dup 7");
  g_dup_printf = 0;
  rewind(g_dup_file);
  ASSERT_NE(fgets(buf, sizeof buf, g_dup_file), nullptr);
  EXPECT_STREQ(buf, "dup 7");
  fclose(g_dup_file);
  g_dup_file = nullptr;
}

// A program placed at T/q/bin/tool: the root is T/q; the data directory is
// T/q/data when present, else T/data with T as the root of every later name.
TEST(InstallRoot, DataDirectoryUnderRootOrItsParent) {
  qtest::TempDir t;
  const fs::path root = t.path / "q";
  qtest::write_file(root / "bin" / "tool", "#!/bin/sh\n");
  fs::create_directories(root / "man");
  // Dropping two components from T/linkbin/tool as written would give T. The answer is T/q only if
  // the link is resolved first.
  fs::create_directory_symlink(root / "bin", t.path / "linkbin");

  char buffer[QUORVEL_MAX_PATH] = {};
  ASSERT_NE(get_exec_directory(buffer, (t.path / "linkbin" / "tool").c_str()), nullptr);
  // The temporary directory may itself lie behind a symbolic link, so the expected names are made
  // canonical before they are compared.
  const std::string real_root = fs::canonical(root).string();
  EXPECT_EQ(std::string(buffer), real_root);

  // Only T/data exists.
  fs::create_directories(t.path / "data");
  qtest::capture();
  // The root is changed in place: buffer goes in as T/q and comes back as T, because the data
  // directory was found beside q.
  quorvel_self_set_global_vars(buffer);
  std::string out = qtest::captured();
  const std::string real_t = fs::canonical(t.path).string();
  EXPECT_EQ(std::string(buffer), real_t);
  EXPECT_EQ(std::string(quorvel_data_dir), real_t + "/data");
  // Plot, report and marker files go to the working directory, not the root.
  EXPECT_EQ(std::string(GNUPLOT_DAT), "gnuquorvel.dat");
  EXPECT_EQ(std::string(SESSION_LOG), "session.log");
  EXPECT_NE(out.find("quorvel_data_dir: " + real_t + "/data.\n"), std::string::npos);
  // The manual is looked for under the root already moved to T, so the existing T/q/man does not
  // count.
  EXPECT_NE(out.find("Cannot determine man directory."),
            std::string::npos);  // T/man does not exist

  // With T/q/data present the root stays T/q; T/q/man has no pdf_html.
  fs::create_directories(root / "data");
  // The first buffer now holds T, so this case starts from a fresh one.
  char buffer2[QUORVEL_MAX_PATH] = {};
  get_exec_directory(buffer2, (root / "bin" / "tool").c_str());
  qtest::capture();
  EXPECT_EQ(quorvel_self_set_global_vars(buffer2), 0);
  qtest::captured();
  EXPECT_EQ(std::string(quorvel_data_dir), real_root + "/data");
  EXPECT_EQ(std::string(quorvel_man_dir), real_root + "/man");
  EXPECT_EQ(std::string(QUORVEL_OUT), "quorvel.out");
  EXPECT_EQ(std::string(TITLES_TEX), "titles.tex");
  EXPECT_EQ(std::string(GNUPLOT_SCREEN_PLT), "gnutoscreen.plt");
  EXPECT_EQ(std::string(GNUPLOT_FILE_PLT), "gnutofile.plt");
  EXPECT_EQ(std::string(GNU_TEX), "gnuquorvel.tex");
  EXPECT_EQ(std::string(QUORVEL_LOG), "quorvel.log");

  fs::create_directories(root / "man" / "pdf_html");
  qtest::capture();
  // buffer2 still holds T/q, since the data directory was found there. The same call now prefers
  // man/pdf_html over man.
  quorvel_self_set_global_vars(buffer2);
  qtest::captured();
  EXPECT_EQ(std::string(quorvel_man_dir), real_root + "/man/pdf_html");

  // Neither data directory: the message, and the process goes on.
  char missing[QUORVEL_MAX_PATH] = "/nonexistent_quorvel/a/b";
  qtest::capture();
  quorvel_self_set_global_vars(missing);
  EXPECT_NE(qtest::captured().find(
                "Cannot determine data directory. Some functionnalities will not work.\n"),
            std::string::npos);

  char unresolved[QUORVEL_MAX_PATH] = {};
  EXPECT_EQ(get_exec_directory(unresolved, "/nonexistent_quorvel/bin/tool"), nullptr);
  EXPECT_EQ(unresolved[0], '\0');
}

TEST(InstallRoot, OverlongRootLeavesNamesEmptyWithoutEndingTheProcess) {
  std::string longroot(1100, 'a');
  // The function takes a writable buffer, so the string is copied into a vector; the range leaves
  // out the terminating null, which is added by hand.
  std::vector<char> root(longroot.begin(), longroot.end());
  root.push_back('\0');
  qtest::capture();
  EXPECT_EQ(quorvel_self_set_global_vars(root.data()), PATH_TOO_LONG);
  qtest::captured();
  // The root-based directory names are left empty; the output names do not
  // depend on the root.
  EXPECT_EQ(quorvel_data_dir[0], '\0');
  EXPECT_EQ(std::string(GNUPLOT_DAT), "gnuquorvel.dat");
  EXPECT_EQ(std::string(QUORVEL_OUT), "quorvel.out");
}

TEST(HelpFiles, PathsOfModelsOptionsAndMethods) {
  strcpy(quorvel_man_dir, "/q/Man/pdf_html");
  char out[QUORVEL_MAX_PATH];
  Model m{};
  strcpy(m.ID, "BS1D");
  EXPECT_EQ(get_model_helpfile(&m, out),
            static_cast<int>(strlen("/q/Man/pdf_html/mod/bs1d/bs1d_doc.pdf")));
  EXPECT_STREQ(out, "/q/Man/pdf_html/mod/bs1d/bs1d_doc.pdf");  // the help directory keeps its case

  Option o{};
  strcpy(o.ID, "STD");
  o.Name = "CallEuro";
  get_option_helpfile(&o, out);
  EXPECT_STREQ(out, "/q/Man/pdf_html/opt/std/calleuro_doc.pdf");
  // HelpDocName, once set, replaces Name as the file stem and is put in lower case in the same
  // way.
  o.HelpDocName = "Other";
  get_option_helpfile(&o, out);
  EXPECT_STREQ(out, "/q/Man/pdf_html/opt/std/other_doc.pdf");

  PricingMethod met{};
  met.Name = "CF_Call";
  get_method_helpfile("BS1D_STD", &met, out);
  EXPECT_STREQ(out, "/q/Man/pdf_html/mod/bs1d/bs1d_std/cf_call_doc.pdf");
  // The model directory is what precedes the last underscore: BS1D_DEFAULT_STDr gives
  // bs1d_default. A split at the first underscore would give bs1d.
  get_method_helpfile("BS1D_DEFAULT_STDr", &met, out);
  EXPECT_STREQ(out, "/q/Man/pdf_html/mod/bs1d_default/bs1d_default_stdr/cf_call_doc.pdf");
  met.HelpDocName = "fd_impexp_nig";
  get_method_helpfile_with_ids(&met, "NIG1D", "STD", out);
  EXPECT_STREQ(out, "/q/Man/pdf_html/mod/nig1d/nig1d_std/fd_impexp_nig_doc.pdf");

  // A path that does not fit: the message and an empty path.
  std::string longdir(1010, 'd');
  // The directory of 1010 characters is itself stored whole; the 22 of "/mod/bs1d/bs1d_doc.pdf"
  // bring the path to 1032, which is too long.
  strcpy(quorvel_man_dir, longdir.c_str());
  qtest::capture();
  int r = get_model_helpfile(&m, out);
  EXPECT_EQ(qtest::captured(), "PATH_TOO_LONG\n");
  // On failure the result is the length of the printed message, 13 letters and underscores plus
  // the newline, not that of a path.
  EXPECT_EQ(r, 14);
  EXPECT_EQ(out[0], '\0');
  quorvel_man_dir[0] = '\0';
}

// Puts a stand-in "open" first on PATH that records its arguments.
struct FakeOpener {
  // Members are destroyed after the destructor body, so PATH is restored before this directory
  // object goes.
  qtest::TempDir dir;
  std::string saved_path;
  fs::path record;
  explicit FakeOpener(bool install = true) {
    saved_path = getenv("PATH") ? getenv("PATH") : "";
    record = dir.path / "record.txt";
    if (install) {
      // Each argument is written in brackets on its own line, so a path split at a space would
      // show as two lines. The record is written under another name and then renamed, so a test
      // that polls for it never reads half of it.
      qtest::write_file(dir.path / "open",
                        "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" +
                            record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" +
                            record.string() + "\"\n");
      chmod((dir.path / "open").c_str(), 0755);
      // The old PATH stays behind the new directory because the script itself needs mv.
      setenv("PATH", (dir.str() + ":" + saved_path).c_str(), 1);
    } else {
      setenv("PATH", dir.str().c_str(), 1);  // no "open" anywhere on PATH
    }
  }
  ~FakeOpener() { setenv("PATH", saved_path.c_str(), 1); }
};

TEST(HelpViewer, PathIsOneArgumentAndNoShellSeesIt) {
  FakeOpener opener;
  // A shell would split this name at the space and run both touch commands, leaving pwned and
  // pwned2 in the working directory.
  const std::string nasty = opener.dir.str() + "/my doc;touch pwned$(touch pwned2).pdf";
  qtest::capture();
  EXPECT_EQ(Spawnlp(0, "open ", "_spawnlp", nasty.c_str()), 0);
  EXPECT_EQ(qtest::captured(), "Opening " + nasty + " \n");
  // The record is read at once, without polling, so Spawnlp must have waited for the viewer to
  // end.
  EXPECT_EQ(qtest::read_file(opener.record), "[" + nasty + "]\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

TEST(HelpViewer, BackgroundStartDoesNotWait) {
  FakeOpener opener;
  qtest::capture();
  EXPECT_EQ(quorvel_spawnlp("/some/doc.pdf"), 0);
  qtest::captured();
  // The viewer runs on its own, so the record is awaited for up to 200 times 10 ms, about two
  // seconds.
  for (int i = 0; i < 200 && !fs::exists(opener.record); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(qtest::read_file(opener.record), "[/some/doc.pdf]\n");
}

TEST(HelpViewer, MissingViewerWarnsAndOverlongPathReturnsError) {
  FakeOpener no_opener(false);
  qtest::capture();
  // A missing viewer is a warning and still returns 0, unlike the overlong path below, which
  // returns an error and prints no "Opening" line.
  EXPECT_EQ(quorvel_spawnlp("/some/doc.pdf"), 0);
  EXPECT_EQ(qtest::captured(), "Opening /some/doc.pdf \nWARNING: NO HELP AVAILABLE ON YOUR OS\n");

  std::string longpath(1100, 'p');
  qtest::capture();
  EXPECT_EQ(quorvel_spawnlp(longpath.c_str()), PATH_TOO_LONG);
  EXPECT_EQ(qtest::captured(), "PATH_TOO_LONG\n");
}

TEST(HelpViewer, ConfirmationOpensHelpThenAsksAgain) {
  FakeOpener opener;
  qtest::TempDir docs;
  const std::string doc = (docs.path / "help_doc.pdf").string();
  qtest::write_file(docs.path / "help_doc.pdf", "%PDF\n");
  // The "h" line asks for help and the empty line accepts the question when it is asked again.
  qtest::StdinFeed feed("h\n\n");
  qtest::capture();
  EXPECT_EQ(Valid(0, 0, doc.c_str()), 0);
  const std::string out = qtest::captured();
  EXPECT_NE(out.find("Opening " + doc + " \n"), std::string::npos);
  size_t first = out.find("All Right");
  // Had the first search failed, npos + 1 would wrap to 0 and this search would fail as well, so
  // one check covers both prompts.
  EXPECT_NE(out.find("All Right", first + 1), std::string::npos);
  for (int i = 0; i < 200 && !fs::exists(opener.record); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(qtest::read_file(opener.record), "[" + doc + "]\n");
}

// A help document that does not exist is named on a line of its own,
// without starting the viewer, and the question is asked again.
TEST(HelpViewer, MissingDocumentIsNamedAndTheDialogueGoesOn) {
  FakeOpener opener;
  qtest::StdinFeed feed("h\n\n");
  qtest::capture();
  EXPECT_EQ(Valid(0, 0, "/q/no/such_doc.pdf"), 0);
  const std::string out = qtest::captured();
  // The short name in the message is the file name without "_doc.pdf": such_doc.pdf gives "such".
  EXPECT_NE(out.find("? \nNo help document for such (/q/no/such_doc.pdf)\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Opening"), std::string::npos);
  size_t first = out.find("All Right");
  EXPECT_NE(out.find("All Right", first + 1), std::string::npos);
  // A viewer started by mistake would run in the background, so it gets a moment to leave its
  // record before the absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(opener.record));
}

}  // namespace
