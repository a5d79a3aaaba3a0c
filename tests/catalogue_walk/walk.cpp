// The catalogue walk: enumeration of the offered pairs, the batch file of
// each pair, the runs of the program (an argument vector, no shell, a time
// limit per pair) and the judgement of each run's output.
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/lookup.h"
#include "common/record_ops.h"
#include "tests/catalogue_walk/catalogue_walk.h"

namespace {

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

bool matches(const std::string &pattern, const char *name) {
  return pattern.empty() || (name != nullptr && fnmatch(pattern.c_str(), name, 0) == 0);
}

// Size classes, recognised by the parameter's name (lower case), with the
// largest value a walk uses. Monte Carlo paths and iterations stay near the
// small sizes the command-line tests always used; time and space grids keep
// enough points for the schemes' own checks.
long size_cap(const std::string &name) {
  // Number of paths or of iterations of a Monte Carlo estimate.
  if (has(name, "iteration") || has(name, "simulation") || has(name, "sim.") || has(name, "path") ||
      has(name, "sample") || has(name, "replication"))
    return 2000;
  // Space grids of finite differences and finite elements.
  if (has(name, "space") && has(name, "step")) return 100;
  // Time grids: tree steps, time steps, exercise dates.
  if (has(name, "step") || has(name, "date")) return 50;
  // Meshes, grids, cells, bases and other approximation sizes.
  if (has(name, "mesh") || has(name, "grid") || has(name, "cell") || has(name, "basis") ||
      has(name, "tesselation") || has(name, "dimension") || has(name, "size"))
    return 100;
  return 0;
}

std::string trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
  return s.substr(b, e - b);
}

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A result line "<label>: <number>", with the number in *value.
bool result_line(const std::string &line, double *value) {
  const size_t colon = line.rfind(": ");
  if (colon == std::string::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(line[0])))
    return false;
  const std::string number = trim(line.substr(colon + 2));
  if (number.empty()) return false;
  char *end = nullptr;
  *value = std::strtod(number.c_str(), &end);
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

// The last lines of an output, for a failure report.
std::string tail(const std::string &output, size_t count) {
  const std::vector<std::string> lines = split_lines(output);
  const size_t from = lines.size() > count ? lines.size() - count : 0;
  std::string text;
  for (size_t i = from; i < lines.size(); i++) text += "    | " + lines[i] + "\n";
  return text;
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
// output in <dir>/out.txt. Returns -1 when it cannot start.
pid_t start_program(const std::string &cli, const std::string &dir) {
  const std::string input = dir + "/pair.in";
  const std::string out = dir + "/out.txt";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  const int in = open("/dev/null", O_RDONLY);
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(fd, 1);
  dup2(fd, 2);
  char *argv[] = {const_cast<char *>(cli.c_str()), const_cast<char *>(input.c_str()), nullptr};
  execv(cli.c_str(), argv);
  _exit(127);
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

std::string WalkPair::label() const {
  return std::string(asset->name) + " " + model->ID + " " + option->Name + " " + method->Name;
}

std::string WalkPair::batch_text() const {
  std::string text = std::string("pro ") + asset->label + "\nact p\nmod " + model->ID + "\n";
  for (const std::string &line : model_lines) text += line + "\n";
  text += std::string("opt ") + option->Name + "\n" + method->Name + "\n";
  for (const std::string &line : size_lines) text += line + "\n";
  return text;
}

std::vector<std::string> walk_model_lines(const char *model_id, const char *method_name) {
  struct Setting {
    const char *model, *method, *line;
  };
  static const Setting settings[] = {
      // At the default rate volatility (0.3) the withdrawal and surrender
      // choices alone are worth more than the premium: no fee balances it,
      // and the method says so at the defaults.
      {"BSHW1D", "FD_GMWB_BSHW", "m Interest Rate Volatility 0.05"},
      // A value at risk needs a level inside (0, 1); the option's default
      // "Alpha" is 0.
      {"CGMY1D", "AP_VAR_FFT", "m Alpha 0.95"},
  };
  std::vector<std::string> lines;
  for (const Setting &s : settings)
    if (std::strcmp(s.model, model_id) == 0 && std::strcmp(s.method, method_name) == 0)
      lines.push_back(s.line);
  return lines;
}

// Size settings for methods whose grids multiply: the size classes cap
// each count on its own, which leaves a three-dimensional grid at tens of
// thousands of nodes.
std::vector<std::string> walk_method_lines(const char *model_id, const char *method_name) {
  struct Setting {
    const char *model, *method, *line;
  };
  static const Setting settings[] = {
      {"FPS2D", "FD_NataliniBriani_FPS2d", "m SpaceStepNumber 1  41"},
      {"FPS2D", "FD_NataliniBriani_FPS2d", "m SpaceStepNumber 2  11"},
      {"FPS2D", "FD_NataliniBriani_FPS2d", "m SpaceStepNumber 3 5"},
      // The quadrature Asian methods cost the square of their point count
      // per date.
      {"MER1D", "AP_Asian_FMM_Mer", "m Nb.of Integration Points  400"},
      {"MER1D", "AP_FixedAsian_FusaiMeucci_Mer", "m Nb.of Integration Points  400"},
      {"KOU1D", "AP_Asian_FMM_KOU", "m Nb.of Integration Points  400"},
      {"KOU1D", "AP_FixedAsian_FusaiMeucci_Kou", "m Nb.of Integration Points  400"},
      {"NIG1D", "AP_Asian_FMM_NIG", "m Nb.of Integration Points  400"},
      {"NIG1D", "AP_FixedAsian_FusaiMeucci_NIG", "m Nb.of Integration Points  400"},
      {"CGMY1D", "AP_Asian_FMM_CGMY", "m Nb.of Integration Points  400"},
      {"CGMY1D", "AP_FixedAsian_FusaiMeucci_CGMY", "m Nb.of Integration Points  400"},
      // At the CGMY defaults a month's density needs about a thousand
      // points; twelve dates keep 400 points above the refusal.
      {"CGMY1D", "AP_FixedAsian_FusaiMeucci_CGMY", "m Nb.of Monitoring Dates 12"},
      // The Variance Gamma finite differences: the grid step is a real
      // parameter, and the stable time step shrinks with it.
      {"VARIANCEGAMMA1D", "FD_ImpExp", "m Space Discretization Step 0.01"},
      {"VARIANCEGAMMA1D", "FD_ImpExpDownOut", "m Space Discretization Step 0.01"},
      {"VARIANCEGAMMA1D", "FD_ImpExpUpOut", "m Space Discretization Step 0.01"},
      // The tempered stable methods: the same real grid step, and the dense
      // operator matrices of AP_ITKIN, whose exponentials cost the cube of
      // the point count.
      {"TEMPEREDSTABLE1D", "FD_ImpExp", "m Space Discretization Step 0.01"},
      {"TEMPEREDSTABLE1D", "AP_FastWHAmer_Digital", "m Space Discretization Step 0.01"},
      {"TEMPEREDSTABLE1D", "AP_ITKIN", "m Number of Space Points 100"},
      {"TEMPEREDSTABLE1D", "FD_KLZ", "m SpaceStep 0.02"},
      {"TEMPEREDSTABLE1D", "FD_KLZ_EPUT", "m SpaceStep 0.02"},
      // The two-level sample sizes grow as eps^(2Y - 4): millions at the
      // default eps.
      {"CGMY1D", "MC_TwoLevel", "m Eps (jumps smaller than eps are truncated) 0.05"},
  };
  std::vector<std::string> lines;
  for (const Setting &s : settings)
    if (std::strcmp(s.model, model_id) == 0 && std::strcmp(s.method, method_name) == 0)
      lines.push_back(s.line);
  return lines;
}

std::string walk_size_line(const VAR &par) {
  if (par.Vname == nullptr || par.Viterable == QUORVEL_HIDDEN || par.Vreadonly != 0) return "";
  const int kind = quorvel_storage_kind(par.Vtype);
  if (kind != QUORVEL_STORE_INT && kind != QUORVEL_STORE_LONG) return "";
  long cap = size_cap(lower(par.Vname));
  // A count whose label asks for a power of 2 gets one.
  if (cap > 0 && has(lower(par.Vname), "power of 2"))
    while ((cap & (cap - 1)) != 0) cap &= cap - 1;
  const long value = kind == QUORVEL_STORE_INT ? par.Vvalue.V_INT : par.Vvalue.V_LONG;
  if (cap == 0 || value <= cap) return "";
  return std::string("m ") + par.Vname + " " + std::to_string(cap);
}

std::vector<WalkPair> walk_pairs(QuorvelAsset *assets, const WalkFilter &filter) {
  std::vector<WalkPair> pairs;
  for (QuorvelAsset *a = assets; a->name != nullptr; a++) {
    for (Model **m = a->models; m != nullptr && *m != nullptr; m++) {
      if (!matches(filter.model, (*m)->ID)) continue;
      (*m)->Init(*m);
      for (Family *fam = a->families; fam != nullptr && *fam != nullptr; fam++) {
        // The families the option menu lists for the model.
        if ((*fam)[0] == nullptr || MatchingPricing(*m, (*fam)[0], a->pricings) != 0) continue;
        for (Option **o = *fam; *o != nullptr; o++) {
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
              WalkPair pair{a, *m, *o, *met, {}, walk_model_lines((*m)->ID, (*met)->Name)};
              // A name that holds a shorter one as a word comes after it: the
              // batch reader takes the first line that holds a name.
              std::vector<const VAR *> sizes;
              for (const VAR *v = (*met)->Par;
                   v < (*met)->Par + QUORVEL_METHOD_NPAR && v->Vtype != QUORVEL_NULLTYPE; v++)
                if (!walk_size_line(*v).empty()) sizes.push_back(v);
              std::stable_sort(sizes.begin(), sizes.end(), [](const VAR *x, const VAR *y) {
                return std::strlen(x->Vname) < std::strlen(y->Vname);
              });
              // A method's own line for a parameter replaces the general cap:
              // the reader would keep the first of two lines.
              const std::vector<std::string> own = walk_method_lines((*m)->ID, (*met)->Name);
              for (const VAR *v : sizes) {
                const std::string head = std::string("m ") + v->Vname + " ";
                bool replaced = false;
                for (const std::string &line : own) replaced = replaced || line.rfind(head, 0) == 0;
                if (!replaced) pair.size_lines.push_back(walk_size_line(*v));
              }
              for (const std::string &line : own) pair.size_lines.push_back(line);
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

std::string walk_judge(const WalkPair &pair, const WalkRun &run) {
  if (run.timed_out) return "hang: still running at the time limit";
  const std::vector<std::string> lines = split_lines(run.output);
  for (const std::string &line : lines)
    if (has(line, "Sanitizer") || has(line, "runtime error:"))
      return "sanitizer report: " + trim(line);
  if (WIFSIGNALED(run.wait_status))
    return "crash: signal " + std::to_string(WTERMSIG(run.wait_status));
  if (!has(run.output, std::string("A model has been found: ") + pair.model->ID + "\n"))
    return "the batch file did not select the model";
  if (!has(run.output, std::string("An Option has been found: ") + pair.option->Name + "\n"))
    return "the batch file did not select the option";
  // A size the walk set was refused.
  for (const std::string &line : lines)
    if (has(line, "is kept") || has(line, "Unreadable value") || has(line, "Bad value"))
      return "value refused: " + trim(line);
  size_t at = lines.size();
  int runs = 0;
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i] == "Computing...") {
      runs++;
      at = i;
    }
  if (runs != 1) return "the method did not run (" + std::to_string(runs) + " runs)";
  // The first line after "Computing..." is a result; an error text instead
  // is the method's error index. Every result line holds a finite number.
  // Warnings a method prints while it computes (a step count it forced, for
  // instance) come before the results.
  while (at + 1 < lines.size() && lines[at + 1].rfind("WARNING", 0) == 0) at++;
  if (at + 1 >= lines.size()) return "no result line";
  double value = 0;
  std::vector<double> values;
  if (!result_line(lines[at + 1], &value) && !vector_result_line(lines[at + 1], &values))
    return "error: " + trim(lines[at + 1]);
  for (size_t i = at + 1; i < lines.size() && !trim(lines[i]).empty(); i++) {
    if (vector_result_line(lines[i], &values)) {
      for (double v : values)
        if (!std::isfinite(v)) return "non-finite result: " + trim(lines[i]);
      continue;
    }
    if (!result_line(lines[i], &value)) break;
    if (!std::isfinite(value)) return "non-finite result: " + trim(lines[i]);
  }
  if (!WIFEXITED(run.wait_status) || WEXITSTATUS(run.wait_status) != 0)
    return "exit status " + std::to_string(WEXITSTATUS(run.wait_status));
  return "";
}

int WalkReport::pairs_of_model(const std::string &model_id) const {
  return static_cast<int>(std::count(pair_models.begin(), pair_models.end(), model_id));
}

WalkReport walk_catalogue(QuorvelAsset *assets, const WalkFilter &filter,
                          const WalkOptions &options) {
  WalkReport report;
  for (QuorvelAsset *a = assets; a->name != nullptr; a++) report.assets.push_back({a->name, 0, 0});
  const std::vector<WalkPair> pairs = walk_pairs(assets, filter);

  char root_template[] = "/tmp/quorvel_walk_XXXXXX";
  const char *root = mkdtemp(root_template);
  if (root == nullptr) {
    report.failures.push_back("cannot create a working directory");
    return report;
  }
  std::vector<std::string> verdicts(pairs.size());
  std::deque<size_t> waiting;
  for (size_t i = 0; i < pairs.size(); i++) waiting.push_back(i);
  std::vector<Running> running;
  std::vector<WalkRun> runs(pairs.size());
  const auto limit = std::chrono::duration<double>(options.seconds);
  while (!waiting.empty() || !running.empty()) {
    while (!waiting.empty() && static_cast<int>(running.size()) < std::max(1, options.jobs)) {
      const size_t i = waiting.front();
      waiting.pop_front();
      const std::string dir = std::string(root) + "/" + std::to_string(i);
      mkdir(dir.c_str(), 0755);
      std::ofstream(dir + "/pair.in") << pairs[i].batch_text();
      const pid_t pid = start_program(options.cli, dir);
      if (pid < 0) {
        verdicts[i] = "cannot start " + options.cli;
        continue;
      }
      running.push_back({pid, i, std::chrono::steady_clock::now(), dir});
    }
    bool progressed = false;
    for (auto r = running.begin(); r != running.end();) {
      int status = 0;
      const pid_t done = waitpid(r->pid, &status, WNOHANG);
      const bool late = std::chrono::steady_clock::now() - r->start > limit;
      if (done == 0 && !late) {
        ++r;
        continue;
      }
      WalkRun &run = runs[r->index];
      if (done == 0) {
        // Over the time limit: the program and anything it started go.
        kill(-r->pid, SIGKILL);
        waitpid(r->pid, &status, 0);
        run.timed_out = true;
      }
      run.wait_status = status;
      run.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - r->start).count();
      run.output = read_file(r->dir + "/out.txt");
      const std::string why = walk_judge(pairs[r->index], run);
      verdicts[r->index] = why.empty() ? "ok" : why;
      std::error_code ignored;
      std::filesystem::remove_all(r->dir, ignored);
      r = running.erase(r);
      progressed = true;
    }
    if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);

  for (size_t i = 0; i < pairs.size(); i++) {
    const WalkPair &pair = pairs[i];
    WalkReport::AssetCount &count = report.assets[static_cast<size_t>(pair.asset - assets)];
    report.pair_labels.push_back(pair.label());
    report.pair_models.push_back(pair.model->ID);
    if (runs[i].seconds > report.slowest_seconds) {
      report.slowest_seconds = runs[i].seconds;
      report.slowest = pair.label();
    }
    if (verdicts[i] == "ok") {
      count.priced++;
      report.priced++;
      continue;
    }
    count.failed++;
    std::string text = pair.label() + ": " + verdicts[i] + "\n  batch file:\n";
    for (const std::string &line : split_lines(pair.batch_text())) text += "    | " + line + "\n";
    text += "  end of the output:\n" + tail(runs[i].output, 25);
    report.failures.push_back(text);
  }
  return report;
}
