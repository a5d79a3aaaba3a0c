// quorvel-cli: with one argument runs one batch session from that input
// file; otherwise runs interactive sessions on the terminal. The program
// only sequences the session operations of the front end (frontend/session.h).
// The exit statuses are listed in the usage text below.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/memory_budget.h"
#include "common/quorvel.h"
#include "frontend/plot_files.h"
#include "frontend/session.h"

namespace {

constexpr int MAX_METHODS = QUORVEL_MAX_METHOD_INDEX + 1;

// The records chosen so far in the current session.
struct Choices {
  QuorvelAsset *asset = nullptr;
  Model *model = nullptr;
  Option *option = nullptr;
  Pricing *pricing = nullptr;
  PricingMethod *method = nullptr;
  DynamicTest *test = nullptr;
  // The methods run, in the order they ran (a method the session left out
  // has no entry).
  PricingMethod *run[MAX_METHODS] = {};
  int runs = 0;
};

QuorvelAsset *find_asset(int letter) {
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    if (a->label == letter) return a;
  return nullptr;
}

void close_results_file() {
  if (out_stream != nullptr) fclose(out_stream);
  out_stream = nullptr;
}

// Ends a session: the results file is closed and the chosen records'
// parameter storage released (also when the session stopped early).
void finish_session(Choices &c) {
  close_results_file();
  if (c.model != nullptr) free_quorvel_model(c.model);
  if (c.option != nullptr) free_quorvel_option(c.option);
  if (c.method != nullptr) free_quorvel_method(c.method);
  c = Choices{};
}

constexpr const char *USAGE =
    "Usage: quorvel-cli [BATCH-FILE]\n"
    "  Without an argument, runs sessions with text menus on the terminal.\n"
    "  With one argument, runs one session from BATCH-FILE.\n"
    "  -h, --help  print this text\n"
    "  --version   print the program's version\n"
    "Results go to quorvel.out in the working directory, each method's as soon\n"
    "as it is computed; plot and report files are written beside it.\n"
    "\n"
    "Exit status:\n"
    "  0  every value was taken and every method priced with finite results\n"
    "     (interactive mode: the sessions ended)\n"
    "  1  the session could not run: the batch file cannot be read, is a\n"
    "     directory or is empty; no model, option, pricing or method was found;\n"
    "     a record failed its checks (a model value outside the model's domain);\n"
    "     the planning could not be allocated; in interactive mode, the input\n"
    "     ended inside a session before its pricing\n"
    "  2  more than one argument was given (nothing runs), or\n"
    "     the session ran but a value was refused (the previous value was kept),\n"
    "     a line of the batch file set nothing, the memory budget could not be\n"
    "     read, a method returned an error (COMPUTATION_FAILED,\n"
    "     NEGATIVE_PROBABILITY, MEMORY_ALLOCATION_FAILURE, ...), a printed result\n"
    "     is not finite, or the plot and report files could not be written\n"
    "  128+N  stopped by signal N (results of the methods already finished are\n"
    "     kept in quorvel.out)\n";

// Plan header, header pass, computation over the plan, then the method's
// results are flushed to the results file, so that a run stopped later
// keeps them. A method lacking a parameter that an earlier method iterated
// runs over the rest of the plan only. Returns the header pass's check
// result (0 when the records passed their checks).
int one_run(Planning *p, Choices &c) {
  Planning run;
  quorvel_plan_for_method(p, c.pricing, c.method, &run);
  ShowPlanning(3, &run);
  const int checks =
      Action(c.model, c.option, c.pricing, c.method, c.test, 3, &run, &computation_time_info);
  Fprintf(0, "\nComputing...\n");
  Iterate(&run, &run.Slots[0], 0, p->ActionType, c.model, c.option, c.pricing, c.method, c.test, 1,
          &computation_time_info);
  if (out_stream != nullptr) fflush(out_stream);
  fflush(stdout);
  if (c.runs < MAX_METHODS) c.run[c.runs++] = c.method;
  return checks;
}

// The plot and report files of the methods that ran, numbered in the order
// they ran (a session that ran none has none).
int session_plots(const Planning *p, Choices &c) {
  if (c.runs == 0) return 0;
  Planning ran = *p;
  ran.MethodIndex = c.runs - 1;
  return quorvel_session_plots(&ran, c.model, c.option, c.pricing, c.run, c.test);
}

// A batch file that is a directory or empty is named as such (status 1);
// other failures to read it are reported by ReadInputFile.
bool batch_file_usable(const char *file) {
  struct stat st;
  if (stat(file, &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    printf("Reading File %s...\n%s is a directory, not a batch file\n", file, file);
    return false;
  }
  if (S_ISREG(st.st_mode) && st.st_size == 0) {
    printf("Reading File %s...\nThe batch file %s is empty\n", file, file);
    return false;
  }
  return true;
}

// The root of the installation: the directory above the one holding the
// running program, found from the program's own real path.
void find_install_root(char *root, const char *argv0) {
  if (get_exec_directory(root, "/proc/self/exe") == nullptr) {
    memset(root, 0, QUORVEL_MAX_PATH);
    if (argv0 == nullptr || get_exec_directory(root, argv0) == nullptr) {
      memset(root, 0, QUORVEL_MAX_PATH);
      printf("Cannot determine the install root of %s.\n",
             argv0 != nullptr ? argv0 : "quorvel-cli");
    }
  }
}

int batch(const char *file, Planning *p) {
  static QuorvelInputLines lines;
  if (!batch_file_usable(file)) return 1;
  if (ReadInputFile(file, lines) != 0) return 1;
  int user = 0;
  InputMode(&user);
  WellcomeMsg(user);
  if (InitErrorMsg() != 0 || InitVar() != 0) return 1;
  ResetPlanning(p);
  Choices c;
  c.asset = find_asset(FChooseProduct(lines));
  if (c.asset == nullptr) return 1;
  p->ActionType = static_cast<char>(FChooseAction(lines));

  quorvel_run_status_reset();
  // A memory budget that cannot be read fails the run as a refused value.
  if (quorvel_memory_budget_unreadable()) quorvel_run_status_fail();
  int status = 1;
  if (quorvel_results_deferred(&out_stream) == 0 &&
      FSelectModel(lines, user, p, c.asset->models, &c.model) == 0 &&
      FSelectOption(lines, user, p, c.asset->families, c.model, c.asset->pricings, &c.option) ==
          0 &&
      FSelectPricing(lines, user, c.model, c.option, c.asset->pricings, &c.pricing) == 0) {
    // Every line that sets nothing is reported before any method runs, and
    // the methods it concerns are neither read nor priced.
    const QuorvelBatchPlan plan =
        quorvel_batch_plan_methods(lines, p, c.pricing, c.option, c.model);
    if (!plan.reported.empty()) quorvel_run_status_fail();
    auto priced = [&](int k) {
      return plan.priced.empty() ||
             (k >= 0 && k < static_cast<int>(plan.priced.size()) && plan.priced[k]);
    };
    int checks = 0;
    int ran = 0;
    bool finished = false;
    for (;;) {
      if (priced(p->MethodIndex)) {
        if (FSelectMethod(lines, user, p, c.pricing, c.option, c.model, &c.method) != 0 ||
            FSelectTest(lines, user, p, c.pricing, c.option, c.model, c.method, &c.test) != 0 ||
            FGetTimeInfo(lines, user, p, &computation_time_info) != 0 ||
            quorvel_results_commit(&out_stream) != 0)
          break;
        if (one_run(p, c) != 0) checks = 1;
        ran++;
      }
      if (p->ActionType == 't' || FMoreAction(lines, &p->MethodIndex) == 1) {
        finished = true;
        break;
      }
      if (c.method != nullptr) free_quorvel_method(c.method);
      c.method = nullptr;
    }
    // Lines that only the run showed to set nothing fail it as well.
    if ((ran > 0 || finished) && quorvel_batch_report_late(lines, p->ActionType, plan) > 0)
      quorvel_run_status_fail();
    if (finished) status = checks != 0 ? 1 : quorvel_run_status_failed() != 0 ? 2 : 0;
  }
  // Plot and report files that cannot be written fail a run that priced.
  if (session_plots(p, c) != 0 && status == 0) status = 2;
  finish_session(c);
  return status;
}

// Interactive sessions until the answer 'e' (or the end of the input) at
// "Next Session?". Returns 1 when the input ended inside a session before
// its pricing, else 0.
int interactive(Planning *p) {
  int user = 0;
  InputMode(&user);
  WellcomeMsg(user);
  if (InitErrorMsg() != 0 || InitVar() != 0) return 1;
  quorvel_memory_budget_unreadable();
  int status = 0;
  for (;;) {
    ResetPlanning(p);
    Choices c;
    // The session ran to its end: its last method priced, no more asked.
    bool ended = false;
    // A pricing of the session was refused or failed.
    bool failed = false;
    c.asset = find_asset(ChooseProduct());
    const char action = c.asset != nullptr ? static_cast<char>(ChooseAction(c.asset->label)) : '\0';
    if (action != '\0') {
      p->ActionType = action;
      if (OutputFile(&out_stream) == 0 &&
          SelectModel(user, p, c.asset->models, c.asset->families, c.asset->pricings, &c.model) ==
              0 &&
          SelectOption(user, p, c.asset->families, c.model, c.asset->pricings, &c.option) == 0 &&
          SelectPricing(user, c.model, c.option, c.asset->pricings, &c.pricing) == 0) {
        for (;;) {
          if (SelectMethod(user, p, c.pricing, c.option, c.model, &c.method) != 0 ||
              SelectTest(user, p, c.pricing, c.option, c.model, c.method, &c.test) != 0 ||
              GetTimeInfo(user, p, &computation_time_info) != 0)
            break;
          if (p->ActionType == 't' && GetTest(user, p, c.pricing, c.option, c.test) != 0) continue;
          // Input that ended inside the dialogue leaves values unconfirmed,
          // or refused: nothing is computed with them.
          if (feof(stdin)) break;
          quorvel_run_status_reset();
          one_run(p, c);
          // A refused or failed pricing keeps what the session typed for
          // the next one.
          if (quorvel_run_status_failed() != 0) {
            failed = true;
            quorvel_keep_edits(c.model, c.option, c.method);
          }
          if (p->ActionType == 't' || MoreAction(&p->MethodIndex) == 1) {
            ended = true;
            break;
          }
          free_quorvel_method(c.method);
          c.method = nullptr;
        }
      }
    }
    // A session that priced throughout starts the next one from the
    // defaults; one broken off before its pricing keeps its edits.
    if (ended && !failed)
      quorvel_drop_edits();
    else if (!ended && !feof(stdin))
      quorvel_keep_edits(c.model, c.option, nullptr);
    session_plots(p, c);
    finish_session(c);
    if (!ended && feof(stdin)) status = 1;
    if (NextSession(p, p->ActionType, user) != 0) return status;
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    fputs(USAGE, stdout);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("quorvel-cli %s\n", QUORVEL_VERSION);
    return 0;
  }
  if (argc > 2) {
    // One batch file at most: the others would be silently ignored.
    fprintf(stderr, "quorvel-cli: %d arguments given; it takes one batch file at most\n%s",
            argc - 1, USAGE);
    return 2;
  }
  char root[QUORVEL_MAX_PATH];
  memset(root, 0, sizeof(root));
  _interactive_call = 1;
  Planning *p = static_cast<Planning *>(calloc(1, sizeof(Planning)));
  if (p == nullptr) {
    puts("Memory Allocation error");
    return 1;
  }
  find_install_root(root, argc > 0 ? argv[0] : nullptr);
  quorvel_self_set_global_vars(root);
  int status = 0;
  if (argc == 2)
    status = batch(argv[1], p);
  else
    status = interactive(p);
  quorvel_drop_edits();
  ExitVar();
  free(p);
  return status;
}
