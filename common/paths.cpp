// Install root, data and help directories, output file names, help
// documents and the help viewer.
#include "common/paths.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"

// Finds the data and help directories under the install root, builds the paths of the help
// documents and starts a viewer on them. get_exec_directory can derive a root from the program's
// own path, and quorvel_self_set_global_vars turns a root into the shared path globals. It must
// run before the help getters, since they prefix quorvel_man_dir as it then stands. The getters
// only build a name and check its length; whether the document exists is tested later, in
// quorvel_show_help, which hands an existing file to Spawnlp. Spawnlp keeps a list of viewers
// still running and clears the ended ones at its next call.
extern char **environ;

char quorvel_data_dir[QUORVEL_MAX_PATH] = "";
char quorvel_man_dir[QUORVEL_MAX_PATH] = "";
char QUORVEL_OUT[QUORVEL_MAX_PATH] = "";
char GNUPLOT_DAT[QUORVEL_MAX_PATH] = "";
char TITLES_TEX[QUORVEL_MAX_PATH] = "";
char GNUPLOT_SCREEN_PLT[QUORVEL_MAX_PATH] = "";
char GNUPLOT_FILE_PLT[QUORVEL_MAX_PATH] = "";
char GNU_TEX[QUORVEL_MAX_PATH] = "";
char QUORVEL_LOG[QUORVEL_MAX_PATH] = "";
char SESSION_LOG[QUORVEL_MAX_PATH] = "";
const char *path_sep = "/";

namespace {

bool is_directory(const char *path) {
  struct stat st;
  return path[0] != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Cuts text at its last separator; returns the cut position or null.
char *cut_last_sep(char *text) {
  // Only the first character of path_sep is searched, while the length sums below use
  // strlen(path_sep), so the separator must stay one character long for both to agree.
  char *p = strrchr(text, path_sep[0]);
  if (p != nullptr) *p = '\0';
  return p;
}

// Bounded formatting into a path global: true when it fit; an over-long
// result leaves the global empty.
bool set_path(char *dst, const char *fmt, const char *a, const char *b, const char *c) {
  int n = snprintf(dst, QUORVEL_MAX_PATH, fmt, a, b, c);
  // snprintf returns the length the full text needs without its terminator, so a result of exactly
  // 1024 has already been truncated; 1023 is the longest that fits.
  if (n < 0 || n >= QUORVEL_MAX_PATH) {
    dst[0] = '\0';
    return false;
  }
  return true;
}

// The result is the count from Fprintf, not an error code, so a caller of the help getters
// recognises a path that did not fit by the empty out, not by the returned number.
int path_too_long(char *out) {
  if (out != nullptr) out[0] = '\0';
  return Fprintf(0, "%s\n", quorvel_error_text(PATH_TOO_LONG));
}

// Joins parts with the separator into out and lower-cases everything after
// the help directory (the first part).
int join_help_path(char *out, const std::vector<std::string> &parts) {
  std::string path = parts[0];
  for (size_t i = 1; i < parts.size(); i++) {
    path += path_sep;
    path += parts[i];
  }
  if (path.size() >= static_cast<size_t>(QUORVEL_MAX_PATH)) return path_too_long(out);
  // Lower-casing starts after parts[0] because the help directory is a real location whose case
  // matters on a case-sensitive file system. The cast to unsigned char keeps tolower defined for
  // bytes above 127.
  for (size_t i = parts[0].size(); i < path.size(); i++)
    path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  memcpy(out, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}

const char *nz(const char *s) { return s != nullptr ? s : ""; }

// A help path used as it is: copied into out, or reported when it does not
// fit.
int copy_help_path(char *out, const std::string &path) {
  if (path.size() >= static_cast<size_t>(QUORVEL_MAX_PATH)) return path_too_long(out);
  memcpy(out, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}

// Viewers started in the background, reaped when they have ended.
std::vector<pid_t> &background_viewers() {
  // One list for the whole process, created at first use. Nothing locks it, so viewers must be
  // started from one thread at a time.
  static std::vector<pid_t> pids;
  return pids;
}

void reap_background_viewers() {
  auto &pids = background_viewers();
  for (size_t i = 0; i < pids.size();) {
    // Zero means the viewer is still running. Its pid means it has ended and is now reaped, and -1
    // that it can no longer be waited for; both leave the list, as a reaped pid may be given to
    // another process.
    if (waitpid(pids[i], nullptr, WNOHANG) != 0) {
      // The last pid fills the gap and i stays put so that it is examined too: with {a, b, c} and
      // a ended, the list becomes {c, b} and c is tested next.
      pids[i] = pids.back();
      pids.pop_back();
    } else {
      i++;
    }
  }
}

}  // namespace

char *get_exec_directory(char *buffer, const char *program_path) {
  if (buffer == nullptr || program_path == nullptr) return nullptr;
  // With a null second argument realpath allocates the result, which is why both ways out below
  // free it. Symbolic links are resolved, so the root is that of the real program and not of a
  // link to it.
  char *real = realpath(program_path, nullptr);
  if (real == nullptr) return nullptr;
  size_t len = strlen(real);
  if (len >= static_cast<size_t>(QUORVEL_MAX_PATH)) {
    free(real);
    return nullptr;
  }
  memcpy(buffer, real, len + 1);
  free(real);
  // The first cut drops the program name, the second its directory: "/opt/app/bin/prog" becomes
  // "/opt/app/bin", then "/opt/app". The returned pointer is the place of the second cut, so it
  // reads as an empty string; the root itself is in buffer. A program directly under "/" has no
  // second separator and gives null, with buffer already changed.
  if (cut_last_sep(buffer) == nullptr) return nullptr;
  return cut_last_sep(buffer);
}

int quorvel_self_set_global_vars(char *root) {
  // A writable array, not a literal, because cut_last_sep may write into root.
  static char empty[1] = "";
  if (root == nullptr) root = empty;
  bool fit = true;

  // The &= always evaluates its right side, so one name that does not fit is remembered while the
  // later names are still set.
  fit &= set_path(quorvel_data_dir, "%s%s%s", root, path_sep, "data");
  if (!is_directory(quorvel_data_dir)) {
    // Without a data directory under root, its parent is tried: "/opt/app/src" leads to
    // "/opt/app/data". The cut stays in the caller's string, and the help directory below is then
    // looked for under the parent as well.
    cut_last_sep(root);
    fit &= set_path(quorvel_data_dir, "%s%s%s", root, path_sep, "data");
  }
  if (!is_directory(quorvel_data_dir))
    printf("Cannot determine data directory. Some functionnalities will not work.\n");
  else
    printf("quorvel_data_dir: %s.\n", quorvel_data_dir);

  char man[QUORVEL_MAX_PATH];
  std::string fmt = std::string("%s") + path_sep + "%s" + path_sep + "%s";
  fit &= set_path(man, fmt.c_str(), root, "man", "pdf_html");
  if (!is_directory(man)) fit &= set_path(man, "%s%s%s", root, path_sep, "man");
  memcpy(quorvel_man_dir, man, sizeof(man));
  if (!is_directory(quorvel_man_dir))
    printf("Cannot determine man directory.\n");
  else
    printf("quorvel_man_dir: %s.\n", quorvel_man_dir);

  snprintf(QUORVEL_OUT, QUORVEL_MAX_PATH, "%s", "quorvel.out");
  snprintf(TITLES_TEX, QUORVEL_MAX_PATH, "%s", "titles.tex");
  // The plot, report and marker files go where the user runs the program,
  // beside quorvel.out and the data files: the install root may not be
  // writable, and is shared between users.
  snprintf(GNUPLOT_DAT, QUORVEL_MAX_PATH, "%s", "gnuquorvel.dat");
  snprintf(GNUPLOT_SCREEN_PLT, QUORVEL_MAX_PATH, "%s", "gnutoscreen.plt");
  snprintf(GNUPLOT_FILE_PLT, QUORVEL_MAX_PATH, "%s", "gnutofile.plt");
  snprintf(GNU_TEX, QUORVEL_MAX_PATH, "%s", "gnuquorvel.tex");
  snprintf(QUORVEL_LOG, QUORVEL_MAX_PATH, "%s", "quorvel.log");
  snprintf(SESSION_LOG, QUORVEL_MAX_PATH, "%s", "session.log");
  if (!fit) {
    printf("%s\n", quorvel_error_text(PATH_TOO_LONG));
    return PATH_TOO_LONG;
  }
  return 0;
}

int get_model_helpfile(const Model *m, char *out) {
  const char *name = m->HelpDocName != nullptr ? m->HelpDocName : m->ID;
  size_t sep = strlen(path_sep);
  // The constant 11 is "mod" (3) plus "_doc.pdf" (8). Four separators are counted where the path
  // has three, so this test already refuses a path of 1023 characters, which join_help_path alone
  // would accept.
  if (strlen(quorvel_man_dir) + 2 * strlen(name) + 4 * sep + 11 >=
      static_cast<size_t>(QUORVEL_MAX_PATH))
    return path_too_long(out);
  return join_help_path(out, {quorvel_man_dir, "mod", name, std::string(name) + "_doc.pdf"});
}

int get_option_helpfile(const Option *o, char *out) {
  const char *name = o->HelpDocName != nullptr ? o->HelpDocName : nz(o->Name);
  size_t sep = strlen(path_sep);
  if (strlen(quorvel_man_dir) + strlen(name) + strlen(o->ID) + 4 * sep + 11 >=
      static_cast<size_t>(QUORVEL_MAX_PATH))
    return path_too_long(out);
  return join_help_path(out, {quorvel_man_dir, "opt", o->ID, std::string(name) + "_doc.pdf"});
}

int get_method_helpfile_with_ids(const PricingMethod *met, const char *model_id,
                                 const char *family_id, char *out) {
  const char *name = met->HelpDocName != nullptr ? met->HelpDocName : nz(met->Name);
  model_id = nz(model_id);
  family_id = nz(family_id);
  size_t sep = strlen(path_sep);
  // Here 12 is "mod" (3), the '_' between model and family (1) and "_doc.pdf" (8); the model
  // identifier counts twice because it names both its own directory and the start of the next one.
  if (strlen(quorvel_man_dir) + 2 * strlen(model_id) + strlen(family_id) + 5 * sep + strlen(name) +
          12 >=
      static_cast<size_t>(QUORVEL_MAX_PATH))
    return path_too_long(out);
  return join_help_path(out,
                        {quorvel_man_dir, "mod", model_id, std::string(model_id) + "_" + family_id,
                         std::string(name) + "_doc.pdf"});
}

int get_method_helpfile(const char *pricing_id, const PricingMethod *met, char *out) {
  std::string id = nz(pricing_id);
  // Splitting at the last '_' keeps model identifiers that contain one whole: "a_b_std" gives
  // model "a_b" and family "std". Without any '_' the whole identifier is the model and the family
  // is empty.
  size_t cut = id.rfind('_');
  std::string model_id = cut == std::string::npos ? id : id.substr(0, cut);
  std::string family_id = cut == std::string::npos ? std::string() : id.substr(cut + 1);
  return get_method_helpfile_with_ids(met, model_id.c_str(), family_id.c_str(), out);
}

int get_test_helpfile(const char *pricing_id, const DynamicTest *t, char *out) {
  const std::string id = nz(pricing_id);
  const size_t cut = id.rfind('_');
  const std::string model = cut == std::string::npos ? id : id.substr(0, cut);
  const std::string path = std::string(quorvel_man_dir) + path_sep + "mod" + path_sep + model +
                           path_sep + id + path_sep + nz(t->Name) + "_src.pdf";
  return copy_help_path(out, path);
}

int get_timeinfo_helpfile(char *out) {
  return copy_help_path(
      out, std::string(quorvel_man_dir) + path_sep + "common" + path_sep + "timeinfo_src.pdf");
}

int get_models_overview_helpfile(char *out) {
  return copy_help_path(out, std::string(quorvel_man_dir) + path_sep + "mod_doc.pdf");
}

int get_options_overview_helpfile(char *out) {
  return copy_help_path(out, std::string(quorvel_man_dir) + path_sep + "opt_doc.pdf");
}

int get_family_helpfile(const char *family_id, char *out) {
  const std::string id = nz(family_id);
  return join_help_path(out, {quorvel_man_dir, "opt", id, id + "_doc.pdf"});
}

int Spawnlp(int mode, const char *command, const char *label, const char *path) {
  (void)label;
  command = nz(command);
  path = nz(path);
  // The command is measured before its trailing blanks are removed. With "open " (5) the longest
  // path accepted is 1015 characters, less than the 1023 a help getter can produce.
  if (strlen(command) + strlen(path) + 3 >= static_cast<size_t>(QUORVEL_MAX_PATH)) {
    Fprintf(0, "%s\n", quorvel_error_text(PATH_TOO_LONG));
    return PATH_TOO_LONG;
  }
  Fprintf(0, "Opening %s \n", path);
  // Buffered text is pushed out first so that it appears ahead of anything a foreground program
  // writes to the same output.
  fflush(stdout);
  reap_background_viewers();

  std::string program = command;
  while (!program.empty() && std::isspace(static_cast<unsigned char>(program.back())))
    program.pop_back();
  std::string argument = path;
  char *argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // A viewer started in the background writes nothing over the dialogue:
  // its output and its launcher's complaints go to the null device.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  if (mode == 1) {
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // posix_spawnp looks the program up in PATH and returns an error number instead of setting
  // errno. A command that was only blanks gets ENOENT directly, without a spawn.
  int rc = program.empty() ? ENOENT
                           : posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) {
    Fprintf(0, "WARNING: NO HELP AVAILABLE ON YOUR OS\n");
    return 0;
  }
  if (mode == 1) {
    // A launcher that finds no viewer gives up at once with a failure: that
    // is told in one line. One still running (or done) has shown the file.
    for (int i = 0; i < 50; i++) {
      int status = 0;
      // WNOHANG makes this a poll: 50 rounds of 10 ms give the launcher about half a second to
      // fail before it is taken as running.
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (done == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            Fprintf(0, "WARNING: NO HELP AVAILABLE ON YOUR OS\n");
      }
      return 0;
    }
    // Still running after the polls, so its pid is kept for reap_background_viewers; otherwise it
    // would remain a zombie after it ends.
    background_viewers().push_back(pid);
  } else {
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. If waitpid fails for another
    // reason, status keeps its 0 and no warning is printed.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that could not be executed ends with status 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
      Fprintf(0, "WARNING: NO HELP AVAILABLE ON YOUR OS\n");
  }
  return 0;
}

int quorvel_spawnlp(const char *path) { return Spawnlp(1, "open ", "_spawnlp", path); }

int quorvel_show_help(const char *path) {
  path = nz(path);
  struct stat st;
  // Only a regular file, or a link to one, is opened; a directory counts as no document. The
  // result is that of Spawnlp, so a path too long for it gives PATH_TOO_LONG.
  if (path[0] != '\0' && stat(path, &st) == 0 && S_ISREG(st.st_mode)) return quorvel_spawnlp(path);
  // The document's name: its file name without the "_doc.pdf" ending.
  std::string name = path;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // The plain ".pdf" comes last because the other two also end with it: "call_doc.pdf" must become
  // "call", not "call_doc". The strict size test keeps a suffix from erasing the whole name.
  for (const char *suffix : {"_doc.pdf", "_src.pdf", ".pdf"}) {
    const size_t n = strlen(suffix);
    if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  if (name.empty()) name = "this entry";
  Fprintf(0, "\nNo help document for %s (%s)\n", name.c_str(), path);
  fflush(stdout);
  return 0;
}
