// Enumeration of the offered pairs, the batch file of each pair, the runs of
// the program and the reading of each run's output.
#include "tools/catalogue/catalogue_run.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/lookup.h"
#include "common/record_ops.h"

namespace {

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

bool matches(const std::string &pattern, const char *name) {
  return pattern.empty() || (name != nullptr && fnmatch(pattern.c_str(), name, 0) == 0);
}

std::string trim(const std::string &s) { return trim_text(s); }

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A result line "<label>: <number>", with the label in *name and the number
// in *value.
bool result_line(const std::string &line, std::string *name, double *value) {
  const size_t colon = line.rfind(": ");
  if (colon == std::string::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(line[0])))
    return false;
  const std::string number = trim(line.substr(colon + 2));
  if (number.empty()) return false;
  char *end = nullptr;
  *value = std::strtod(number.c_str(), &end);
  *name = line.substr(0, colon);
  return end != nullptr && *end == '\0';
}

// A vector result line "#<label>: <number> <number> ...", with its numbers
// in *values; at least one number, each one readable.
bool vector_result_line(const std::string &line, std::vector<double> *values) {
  const size_t colon = line.find(": ");
  if (line.size() < 2 || line[0] != '#' || colon == std::string::npos ||
      !std::isalpha(static_cast<unsigned char>(line[1])))
    return false;
  std::istringstream in(line.substr(colon + 2));
  values->clear();
  for (std::string word; in >> word;) {
    char *end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == nullptr || *end != '\0') return false;
    values->push_back(v);
  }
  return !values->empty();
}

// Index of the line "Computing..." of the one pricing, or lines.size() when
// the output holds none or several; *runs gets their count.
size_t computing_line(const std::vector<std::string> &lines, int *runs) {
  size_t at = lines.size();
  *runs = 0;
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i] == "Computing...") {
      (*runs)++;
      at = i;
    }
  return *runs == 1 ? at : lines.size();
}

// Index of the first result line after "Computing...": warnings a method
// prints while it computes (a step count it forced, for instance) come
// before the results.
size_t first_result_line(const std::vector<std::string> &lines, size_t at) {
  while (at + 1 < lines.size() && lines[at + 1].rfind("WARNING", 0) == 0) at++;
  return at + 1;
}

// ---- Runs of the program.

struct Running {
  pid_t pid;
  size_t index;
  std::chrono::steady_clock::time_point start;
  std::string dir;
};

// Starts the program on <dir>/pair.in in its own process group, with the
// directory as working directory (the results file lands there) and the
// output in <dir>/out.txt, its address space capped at memory_limit bytes
// when that is not 0. Returns -1 when it cannot start.
// The first words of the output of a run whose program could not be started.
constexpr const char *kCannotStart = "cannot start ";

pid_t start_program(const std::string &cli, const std::string &dir,
                    unsigned long long memory_limit) {
  const std::string input = dir + "/pair.in";
  const std::string out = dir + "/out.txt";
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  // A run does not outlive the program that started it (interrupted, it
  // would no longer be timed).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(126);
  if (memory_limit > 0) {
    const rlimit cap{static_cast<rlim_t>(memory_limit), static_cast<rlim_t>(memory_limit)};
    setrlimit(RLIMIT_AS, &cap);
  }
  const int in = open("/dev/null", O_RDONLY);
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(fd, 1);
  dup2(fd, 2);
  char *argv[] = {const_cast<char *>(cli.c_str()), const_cast<char *>(input.c_str()), nullptr};
  execv(cli.c_str(), argv);
  // The run's output says why the program did not start, for the judge.
  const std::string why = std::string(kCannotStart) + cli + ": " + std::strerror(errno) + "\n";
  if (write(1, why.data(), why.size()) < 0) _exit(127);
  _exit(127);
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

std::string CataloguePair::label() const {
  return std::string(asset->name) + " " + model->ID + " " + option->Name + " " + method->Name;
}

std::string CataloguePair::batch_text() const {
  std::string text = std::string("pro ") + asset->label + "\nact p\nmod " + model->ID + "\n";
  for (const std::string &line : model_lines) text += line + "\n";
  text += std::string("opt ") + option->Name + "\n" + method->Name + "\n";
  for (const std::string &line : method_lines) text += line + "\n";
  return text;
}

std::vector<CataloguePair> catalogue_pairs(QuorvelAsset *assets, const PairFilter &filter,
                                           const PairSetup &setup) {
  std::vector<CataloguePair> pairs;
  for (QuorvelAsset *a = assets; a->name != nullptr; a++) {
    for (Model **m = a->models; m != nullptr && *m != nullptr; m++) {
      if (!matches(filter.model, (*m)->ID)) continue;
      (*m)->Init(*m);
      for (Family *fam = a->families; fam != nullptr && *fam != nullptr; fam++) {
        // The families the option menu lists for the model.
        if ((*fam)[0] == nullptr || MatchingPricing(*m, (*fam)[0], a->pricings) != 0) continue;
        for (Option **o = *fam; *o != nullptr; o++) {
          if (!matches(filter.option, (*o)->Name)) continue;
          (*o)->Init(*o, *m);
          Pricing *pr = nullptr;
          for (Pricing **p = a->pricings; *p != nullptr; p++)
            if (std::string((*m)->ID) + "_" + (*o)->ID == (*p)->ID) pr = *p;
          // The session goes on only when the pricing takes the mix.
          if (pr != nullptr && pr->Methods != nullptr &&
              (pr->ChkMix == nullptr || pr->ChkMix(*o, *m) == 0)) {
            for (PricingMethod **met = pr->Methods; *met != nullptr; met++) {
              if (!matches(filter.method, (*met)->Name) || (*met)->ChkOpt(*o, *m) != 0) continue;
              (*met)->Init(*met, *o);
              CataloguePair pair{a, *m, *o, *met, {}, {}};
              if (setup) setup(pair);
              free_quorvel_method(*met);
              pairs.push_back(pair);
            }
          }
          free_quorvel_option(*o);
        }
      }
      free_quorvel_model(*m);
    }
  }
  return pairs;
}

std::vector<ProgramRun> run_batches(const std::vector<ProgramBatch> &batches,
                                    const RunOptions &options,
                                    const std::function<void(size_t, const ProgramRun &)> &done) {
  std::vector<ProgramRun> runs(batches.size());
  // Each program runs in a working directory of its own: a relative path
  // to it is taken from the caller's directory.
  std::error_code absolute_error;
  const std::filesystem::path absolute_cli = std::filesystem::absolute(options.cli, absolute_error);
  const std::string cli = absolute_error ? options.cli : absolute_cli.string();
  char root_template[] = "/tmp/quorvel_runs_XXXXXX";
  const char *root = mkdtemp(root_template);
  if (root == nullptr) {
    for (size_t i = 0; i < runs.size(); i++) {
      runs[i].started = false;
      runs[i].output = "cannot create a working directory";
      if (done) done(i, runs[i]);
    }
    return runs;
  }
  std::deque<size_t> waiting;
  for (size_t i = 0; i < batches.size(); i++) waiting.push_back(i);
  std::vector<Running> running;
  while (!waiting.empty() || !running.empty()) {
    while (!waiting.empty() && static_cast<int>(running.size()) < std::max(1, options.jobs)) {
      const size_t i = waiting.front();
      waiting.pop_front();
      const std::string dir = std::string(root) + "/" + std::to_string(i);
      mkdir(dir.c_str(), 0755);
      std::ofstream(dir + "/pair.in") << batches[i].text;
      const pid_t pid = start_program(cli, dir, options.memory_limit);
      if (pid < 0) {
        runs[i].started = false;
        runs[i].output = kCannotStart + cli;
        if (done) done(i, runs[i]);
        continue;
      }
      running.push_back({pid, i, std::chrono::steady_clock::now(), dir});
    }
    bool progressed = false;
    for (auto r = running.begin(); r != running.end();) {
      int status = 0;
      rusage usage{};
      const pid_t ended = wait4(r->pid, &status, WNOHANG, &usage);
      const double seconds =
          batches[r->index].seconds > 0 ? batches[r->index].seconds : options.seconds;
      const bool late =
          std::chrono::steady_clock::now() - r->start > std::chrono::duration<double>(seconds);
      if (ended == 0 && !late) {
        ++r;
        continue;
      }
      ProgramRun &run = runs[r->index];
      if (ended == 0) {
        // Over the time limit: the program and anything it started go.
        kill(-r->pid, SIGKILL);
        wait4(r->pid, &status, 0, &usage);
        run.timed_out = true;
      }
      run.wait_status = status;
      run.max_rss_kb = usage.ru_maxrss;
      run.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - r->start).count();
      run.output = read_file(r->dir + "/out.txt");
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127 &&
          run.output.rfind(kCannotStart, 0) == 0) {
        run.started = false;
        while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
      }
      std::error_code ignored;
      std::filesystem::remove_all(r->dir, ignored);
      const size_t index = r->index;
      r = running.erase(r);
      progressed = true;
      if (done) done(index, run);
    }
    if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return runs;
}

std::string judge_run(const CataloguePair &pair, const ProgramRun &run) {
  return judge_output(pair.model->ID, pair.option->Name, run);
}

std::string judge_output(const std::string &model_id, const std::string &option_name,
                         const ProgramRun &run) {
  if (!run.started) return run.output;
  if (run.timed_out) return "hang: still running at the time limit";
  const std::vector<std::string> lines = split_lines(run.output);
  for (const std::string &line : lines)
    if (has(line, "Sanitizer") || has(line, "runtime error:"))
      return "sanitizer report: " + trim(line);
  if (WIFSIGNALED(run.wait_status))
    return "crash: signal " + std::to_string(WTERMSIG(run.wait_status));
  if (!has(run.output, "A model has been found: " + model_id + "\n"))
    return "the batch file did not select the model";
  if (!has(run.output, "An Option has been found: " + option_name + "\n"))
    return "the batch file did not select the option";
  // A value the batch file set was refused.
  for (const std::string &line : lines)
    if (has(line, "is kept") || has(line, "Unreadable value") || has(line, "Bad value"))
      return "value refused: " + trim(line);
  int runs = 0;
  const size_t at = computing_line(lines, &runs);
  if (runs != 1) return "the method did not run (" + std::to_string(runs) + " runs)";
  // A price outside its option's model-free bounds, refused by the
  // framework: "<method>: the price <value> is below|above <bound>, ...".
  for (size_t i = at; i < lines.size(); i++)
    if (has(lines[i], ": the price ") &&
        (has(lines[i], " is below ") || has(lines[i], " is above ")))
      return "price refused: " + trim(lines[i]);
  // The first line after "Computing..." is a result; an error text instead
  // is the method's error index. Every result line holds a finite number.
  size_t first = first_result_line(lines, at);
  if (first >= lines.size()) return "no result line";
  std::string name;
  double value = 0;
  std::vector<double> values;
  if (!result_line(lines[first], &name, &value) && !vector_result_line(lines[first], &values)) {
    // Lines a method writes while it computes (progress) come before the
    // results, which the framework prints last: the results are then the
    // trailing result lines; without them the first line is the error.
    size_t end = lines.size();
    while (end > first && trim(lines[end - 1]).empty()) end--;
    size_t block = end;
    while (block > first + 1 && (result_line(lines[block - 1], &name, &value) ||
                                 vector_result_line(lines[block - 1], &values)))
      block--;
    if (block == end) return "error: " + trim(lines[first]);
    first = block;
  }
  for (size_t i = first; i < lines.size() && !trim(lines[i]).empty(); i++) {
    if (vector_result_line(lines[i], &values)) {
      for (double v : values)
        if (!std::isfinite(v)) return "non-finite result: " + trim(lines[i]);
      continue;
    }
    if (!result_line(lines[i], &name, &value)) break;
    if (!std::isfinite(value)) return "non-finite result: " + trim(lines[i]);
  }
  if (!WIFEXITED(run.wait_status) || WEXITSTATUS(run.wait_status) != 0)
    return "exit status " + std::to_string(WEXITSTATUS(run.wait_status));
  return "";
}

std::vector<PricingResult> pricing_results(const std::string &output) {
  std::vector<PricingResult> results;
  const std::vector<std::string> lines = split_lines(output);
  int runs = 0;
  const size_t at = computing_line(lines, &runs);
  if (runs != 1) return results;
  std::vector<double> values;
  for (size_t i = first_result_line(lines, at); i < lines.size() && !trim(lines[i]).empty(); i++) {
    if (vector_result_line(lines[i], &values)) continue;
    PricingResult r;
    if (!result_line(lines[i], &r.name, &r.value)) break;
    results.push_back(r);
  }
  return results;
}

std::string read_file(const std::string &path, bool *found) {
  std::ifstream f(path, std::ios::binary);
  *found = static_cast<bool>(f);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string beside_this_program(const char *name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  return (self.parent_path() / name).string();
}

bool is_shared_option(const std::string &a) {
  return a == "--model" || a == "--option" || a == "--method" || a == "--jobs" || a == "--docs" ||
         a == "--cli";
}

int read_shared_option(const std::string &a, const std::string &v, int max_jobs, PairFilter *filter,
                       RunOptions *run, std::string *docs, std::string *message) {
  if (a == "--model") {
    filter->model = v;
  } else if (a == "--option") {
    filter->option = v;
  } else if (a == "--method") {
    filter->method = v;
  } else if (a == "--jobs") {
    char *end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (*end != '\0' || n < 1 || n > max_jobs) {
      *message = "--jobs takes a count from 1 to " + std::to_string(max_jobs);
      return -1;
    }
    run->jobs = static_cast<int>(n);
  } else if (a == "--docs") {
    *docs = v;
  } else if (a == "--cli") {
    run->cli = v;
  } else {
    return 0;
  }
  return 1;
}

std::string trim_text(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
  return s.substr(b, e - b);
}

std::string output_tail(const std::string &output, size_t count) {
  const std::vector<std::string> lines = split_lines(output);
  const size_t from = lines.size() > count ? lines.size() - count : 0;
  std::string text;
  for (size_t i = from; i < lines.size(); i++) text += "    | " + lines[i] + "\n";
  return text;
}
