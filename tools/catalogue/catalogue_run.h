// The pairs of the catalogue and their runs through the command-line
// program: every (method, option) pair that an asset table offers, the batch
// file that prices a pair, runs of the program side by side with a time
// limit per run (an argument vector, no shell), and the reading of a run's
// results. The catalogue walk test and the accuracy table both use it.
#ifndef QUORVEL_TOOLS_CATALOGUE_CATALOGUE_RUN_H
#define QUORVEL_TOOLS_CATALOGUE_CATALOGUE_RUN_H

#include <functional>
#include <string>
#include <vector>

#include "common/catalogue.h"

// Which pairs to take: glob patterns (fnmatch) on the model ID, the method
// name and the option name; an empty pattern takes everything.
struct PairFilter {
  std::string model;
  std::string method;
  std::string option;
};

// One pair the session would offer: the pricing's ChkMix and the method's
// ChkOpt both accept the option under the model.
struct CataloguePair {
  const QuorvelAsset *asset;
  Model *model;
  Option *option;
  PricingMethod *method;
  // "m <name> <value>" lines after the method's name (method parameters).
  std::vector<std::string> method_lines;
  // "m <name> <value>" lines after the model's ID (model parameters).
  std::vector<std::string> model_lines;

  std::string label() const;       // "<asset> <model> <option> <method>"
  std::string batch_text() const;  // the batch file that prices the pair
};

// Called on each pair while its model, option and method hold their
// defaults (initialised), to fill in its parameter lines.
using PairSetup = std::function<void(CataloguePair &pair)>;

// The pairs of the table in menu order (asset, model, family, option,
// method).
std::vector<CataloguePair> catalogue_pairs(QuorvelAsset *assets, const PairFilter &filter,
                                           const PairSetup &setup = nullptr);

// How a finished run of the program ended.
struct ProgramRun {
  bool timed_out = false;
  bool started = true;
  int wait_status = 0;  // as waitpid gives it
  std::string output;   // standard output and error together
  double seconds = 0;   // wall time
  long max_rss_kb = 0;  // peak resident memory of the run, in KiB
};

struct RunOptions {
  std::string cli;      // the program to run
  double seconds = 60;  // time limit per run
  int jobs = 2;         // programs run at the same time
  // Address space each run may map, in bytes (0: no limit): an allocation
  // beyond it fails in the run instead of pressing on the machine's memory.
  unsigned long long memory_limit = 0;
};

// A batch file to run and its own time limit (0: the options' limit).
struct ProgramBatch {
  std::string text;
  double seconds = 0;
};

// Runs the program once on each batch file, at most `jobs` at a time, in the
// order given, each in a working directory of its own that is removed
// afterwards. `done` is called in the calling thread as each run ends.
std::vector<ProgramRun> run_batches(
    const std::vector<ProgramBatch> &batches, const RunOptions &options,
    const std::function<void(size_t, const ProgramRun &)> &done = nullptr);

// "" when the run priced the pair with finite results; else why not.
std::string judge_run(const CataloguePair &pair, const ProgramRun &run);
// The same for a run that selects the model and option of these names.
std::string judge_output(const std::string &model_id, const std::string &option_name,
                         const ProgramRun &run);

// A scalar result line of a pricing: "<name>: <value>".
struct PricingResult {
  std::string name;
  double value = 0;
};

// The scalar results of the one pricing of a run, in printed order; empty
// when the run printed none.
std::vector<PricingResult> pricing_results(const std::string &output);

// The whole file at path; *found tells whether it could be opened.
std::string read_file(const std::string &path, bool *found);

// The program `name` in this program's folder (name itself when that folder
// cannot be found).
std::string beside_this_program(const char *name);

// The valued options the catalogue programs share: --model, --option and
// --method (the filter's patterns), --jobs (1 to max_jobs), --docs and --cli.
bool is_shared_option(const std::string &a);
// Stores the value v of option a when it is a shared one and returns 1; a
// bad value returns -1 with the message; any other option returns 0.
int read_shared_option(const std::string &a, const std::string &v, int max_jobs, PairFilter *filter,
                       RunOptions *run, std::string *docs, std::string *message);

// The text without its leading and trailing white space.
std::string trim_text(const std::string &text);

// The last lines of an output, each led by "    | ", for a failure report.
std::string output_tail(const std::string &output, size_t count);

#endif
