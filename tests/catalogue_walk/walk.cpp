// The catalogue walk: the offered pairs with their sizes shrunk, priced by
// the program (see tools/catalogue/catalogue_run.h), and the report per
// asset class.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "tests/catalogue_lookup.h"
#include "tests/catalogue_walk/catalogue_walk.h"

namespace {

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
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

}  // namespace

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
      {"FPS2D", "FD_NataliniBriani_FPS2d", "m SpaceStepNumber 1  61"},
      // The fixed-point American's "TimeStepNumber" counts price intervals
      // on [0, 5K]: 100 put a quarter of S sigma sqrt(T) in each.
      {"BS1D", "FD_FixedPoint", "m TimeStepNumber 100"},
      // A European knock-out between two limits decays over the maturity:
      // the implicit grid and the tree take 264 steps for it at the
      // defaults; the barrier trees take at least 60 steps, the lookback
      // tree as many as keep its missed extremum within 5% (364 for the
      // put at the defaults).
      {"BS1D", "FD_Gauss_Out", "m TimeStepNumber 300"},
      // Under Crank-Nicolson the double knock-out's finite elements take as
      // many time steps as sigma sqrt(T) over the space step.
      {"BS1D", "FD_Fem_Out", "m TimeStepNumber 100"},
      {"BS1D", "TR_Ritchken_Out", "m StepNumber 300"},
      {"BS1D", "TR_Ritchken_In", "m StepNumber 60"},
      {"BS1D", "TR_Ritchken_DownOut", "m StepNumber 60"},
      {"BS1D", "TR_Ritchken_UpOut", "m StepNumber 60"},
      {"BS1D", "TR_Ritchken_DownIn", "m StepNumber 60"},
      {"BS1D", "TR_Ritchken_UpIn", "m StepNumber 60"},
      {"BS1D", "TR_DermanKani", "m StepNumber 60"},
      {"BS1D", "TR_Babbs_Call", "m StepNumber 400"},
      {"BS1D", "TR_Babbs_Put", "m StepNumber 400"},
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
      // At the CGMY and NIG defaults a week's density needs about a
      // thousand points; twelve dates keep 400 points above the refusal.
      {"CGMY1D", "AP_FixedAsian_FusaiMeucci_CGMY", "m Nb.of Monitoring Dates 12"},
      {"NIG1D", "AP_FixedAsian_FusaiMeucci_NIG", "m Nb.of Monitoring Dates 12"},
      // The Variance Gamma finite differences: the grid step is a real
      // parameter, and the stable time step shrinks with it.
      {"VARIANCEGAMMA1D", "FD_ImpExp", "m Space Discretization Step 0.01"},
      {"VARIANCEGAMMA1D", "FD_ImpExpDownOut", "m Space Discretization Step 0.01"},
      {"VARIANCEGAMMA1D", "FD_ImpExpUpOut", "m Space Discretization Step 0.01"},
      // The tempered stable methods: the same real grid step, and the dense
      // operator matrices of AP_ITKIN, whose exponentials cost the cube of
      // the point count (the fewest its step rule takes at the defaults).
      {"TEMPEREDSTABLE1D", "FD_ImpExp", "m Space Discretization Step 0.01"},
      {"TEMPEREDSTABLE1D", "AP_FastWHAmer_Digital", "m Space Discretization Step 0.01"},
      {"TEMPEREDSTABLE1D", "AP_ITKIN", "m Number of Space Points 250"},
      {"TEMPEREDSTABLE1D", "FD_KLZ", "m SpaceStep 0.02"},
      // The barrier is observed at the time steps: on the normal inverse
      // Gaussian's down-and-out put 50 of them leave the price 7% high,
      // which the method refuses.
      {"NIG1D", "AP_FastWHBar_Nig", "m TimeStepNumber 200"},
      {"TEMPEREDSTABLE1D", "FD_KLZ_EPUT", "m SpaceStep 0.02"},
      // The Heston hybrid scheme's log-price grid must resolve the
      // log-price's law: a sixth (a twelfth by a barrier) of its standard
      // deviation, 0.099 at the defaults, on a grid of length about 3.7.
      {"HES1D", "FD_BRIANICARAMELLINOZANETTE", "m N steps space 240"},
      // The Merton jump-grid schemes refuse a grid whose step does not
      // resolve the law (169 nodes at the defaults, 264 for the butterfly).
      // The CIR++ bond option's factor grid of [0, 2] needs a step of at
      // most the factor's standard deviation at the expiry (352 nodes at
      // the defaults).
      {"CirPP1D", "FD_Cirpp1d_ZBO", "m SpaceStepNumber 400"},
      {"MER1D", "FD_ImpExp", "m SpaceStepNumber 300"},
      {"MER1D", "FD_Explicit", "m SpaceStepNumber 300"},
      {"MER1D", "FD_AndersenAndreasen",
       "m SpaceStepNumber MUST be an integer power of 2 (this is not checked for!) 512"},
      // Grids that must resolve the law: the lifetime withdrawal grid 10
      // nodes per sigma over its log-account span, the Rogers-Shi grid 8
      // steps per sigma sqrt(T), the adjustment's integrand 60 dates.
      {"BS1D", "FD_GLWB_BS", "m SpaceStepNumber 1140"},
      {"BS1D", "FD_FixedAsian_RodgerShi", "m SpaceStepNumber 240"},
      {"BS1D_DEFAULT", "AP_CVABenTaaritLapeyre", "m Numbers of Integration Steps 60"},
      // The uncertain-volatility butterfly's cosine terms resolve its
      // strikes: eight per ln(K2/K1) of the range (121 at the defaults).
      {"UVM1D", "AP_UVMFOURIERCOSINE", "m Step of Fourier Cosine Expansion 128"},
      // The Heston two-rate cosine sum reaches the transform's decay with
      // 64 terms at the defaults.
      {"HESHW2D", "AP_FourierCosine", "m Number of integration steps (power of 2) 64"},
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
  return catalogue_pairs(assets, filter, [](CataloguePair &pair) {
    pair.model_lines = walk_model_lines(pair.model->ID, pair.method->Name);
    // A name that holds a shorter one as a word comes after it: the batch
    // reader takes the first line that holds a name.
    std::vector<const VAR *> sizes;
    for (const VAR &v : par_entries(*pair.method))
      if (!walk_size_line(v).empty()) sizes.push_back(&v);
    std::stable_sort(sizes.begin(), sizes.end(), [](const VAR *x, const VAR *y) {
      return std::strlen(x->Vname) < std::strlen(y->Vname);
    });
    // A method's own line for a parameter replaces the general cap: the
    // reader would keep the first of two lines.
    const std::vector<std::string> own = walk_method_lines(pair.model->ID, pair.method->Name);
    for (const VAR *v : sizes) {
      const std::string head = std::string("m ") + v->Vname + " ";
      bool replaced = false;
      for (const std::string &line : own) replaced = replaced || line.rfind(head, 0) == 0;
      if (!replaced) pair.method_lines.push_back(walk_size_line(*v));
    }
    for (const std::string &line : own) pair.method_lines.push_back(line);
  });
}

int WalkReport::pairs_of_model(const std::string &model_id) const {
  return static_cast<int>(std::count(pair_models.begin(), pair_models.end(), model_id));
}

namespace {

// Pairs of one model and option whose batch files differ only in the method
// run together in one program, up to kMethodsPerRun methods to a session: a
// sanitized program spends most of a short pricing starting and stopping (a
// second or so), so one start for several methods saves most of the walk's
// time. A pair with model lines of its own runs alone (they would apply to
// the whole session). A session gets the time limit of one run for every
// kMethodsPerLimit methods it holds.
constexpr size_t kMethodsPerRun = 24;
constexpr size_t kMethodsPerLimit = 6;

bool same_session(const WalkPair &a, const WalkPair &b) {
  return a.asset == b.asset && a.model == b.model && a.option == b.option &&
         a.model_lines.empty() && b.model_lines.empty();
}

std::vector<std::vector<size_t>> session_groups(const std::vector<WalkPair> &pairs) {
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < pairs.size(); i++) {
    if (!groups.empty() && groups.back().size() < kMethodsPerRun &&
        same_session(pairs[groups.back().front()], pairs[i]))
      groups.back().push_back(i);
    else
      groups.push_back({i});
  }
  return groups;
}

// The batch file of several pairs of one session: the methods one after the
// other, each after a line "ma" but the first, each with its own lines.
std::string session_text(const std::vector<WalkPair> &pairs, const std::vector<size_t> &group) {
  std::string text;
  for (size_t k = 0; k < group.size(); k++) {
    const std::string one = pairs[group[k]].batch_text();
    if (k == 0) {
      text = one;
      continue;
    }
    // The part of the pair's own file from its method's name on.
    const std::string head = std::string("opt ") + pairs[group[k]].option->Name + "\n";
    text += "ma\n" + one.substr(one.find(head) + head.size());
  }
  return text;
}

// One run per method of a grouped run: the session's text up to the first
// method choice, then that method's own part. Empty when the output does
// not hold one method choice per pair.
std::vector<ProgramRun> method_runs(const ProgramRun &run, size_t methods) {
  static const std::string mark = "_______________________METHOD CHOICE:";
  std::vector<size_t> at;
  for (size_t p = run.output.find(mark); p != std::string::npos; p = run.output.find(mark, p + 1))
    at.push_back(p);
  if (at.size() != methods) return {};
  std::vector<ProgramRun> runs;
  for (size_t k = 0; k < methods; k++) {
    ProgramRun one = run;
    const size_t end = k + 1 < methods ? at[k + 1] : run.output.size();
    one.output = run.output.substr(0, at[0]) + run.output.substr(at[k], end - at[k]);
    runs.push_back(one);
  }
  return runs;
}

}  // namespace

WalkReport walk_catalogue(QuorvelAsset *assets, const WalkFilter &filter,
                          const WalkOptions &options) {
  WalkReport report;
  for (QuorvelAsset *a = assets; a->name != nullptr; a++) report.assets.push_back({a->name, 0, 0});
  const std::vector<WalkPair> pairs = walk_pairs(assets, filter);

  // First the grouped sessions; a group whose run is not clean in every
  // method (a failure, a refused line, a status other than 0, a time-out)
  // is priced again pair by pair, so that each failure is judged and shown
  // exactly as a run of its pair alone.
  const std::vector<std::vector<size_t>> groups = session_groups(pairs);
  std::vector<ProgramBatch> batches;
  for (const std::vector<size_t> &g : groups) {
    const size_t limits = (g.size() + kMethodsPerLimit - 1) / kMethodsPerLimit;
    batches.push_back({session_text(pairs, g), limits > 1 ? options.seconds * limits : 0});
  }
  const std::vector<ProgramRun> group_runs = run_batches(batches, options);
  std::vector<ProgramRun> runs(pairs.size());
  std::vector<size_t> alone;
  for (size_t g = 0; g < groups.size(); g++) {
    const std::vector<size_t> &group = groups[g];
    if (group.size() == 1) {
      runs[group[0]] = group_runs[g];
      continue;
    }
    std::vector<ProgramRun> split = method_runs(group_runs[g], group.size());
    bool clean = !split.empty();
    for (size_t k = 0; clean && k < group.size(); k++)
      clean = judge_run(pairs[group[k]], split[k]).empty();
    if (clean) {
      for (size_t k = 0; k < group.size(); k++) runs[group[k]] = split[k];
    } else {
      alone.insert(alone.end(), group.begin(), group.end());
    }
  }
  std::vector<ProgramBatch> single;
  for (size_t i : alone) single.push_back({pairs[i].batch_text(), 0});
  const std::vector<ProgramRun> single_runs = run_batches(single, options);
  for (size_t k = 0; k < alone.size(); k++) runs[alone[k]] = single_runs[k];

  // The longest program run: a pair alone, or a session of several pairs.
  auto note_slowest = [&report](const ProgramRun &run, const std::string &label) {
    if (run.seconds <= report.slowest_seconds) return;
    report.slowest_seconds = run.seconds;
    report.slowest = label;
  };
  for (size_t g = 0; g < groups.size(); g++)
    note_slowest(group_runs[g], groups[g].size() == 1 ? pairs[groups[g][0]].label()
                                                      : pairs[groups[g][0]].label() + " and " +
                                                            std::to_string(groups[g].size() - 1) +
                                                            " more methods of its session");
  for (size_t k = 0; k < alone.size(); k++) note_slowest(single_runs[k], pairs[alone[k]].label());

  for (size_t i = 0; i < pairs.size(); i++) {
    const WalkPair &pair = pairs[i];
    WalkReport::AssetCount &count = report.assets[static_cast<size_t>(pair.asset - assets)];
    report.pair_labels.push_back(pair.label());
    report.pair_models.push_back(pair.model->ID);
    const std::string why = judge_run(pair, runs[i]);
    if (why.empty()) {
      count.priced++;
      report.priced++;
      continue;
    }
    count.failed++;
    std::string text = pair.label() + ": " + why + "\n  batch file:\n";
    std::istringstream batch(pair.batch_text());
    for (std::string line; std::getline(batch, line);) text += "    | " + line + "\n";
    text += "  end of the output:\n" + output_tail(runs[i].output, 25);
    report.failures.push_back(text);
  }
  return report;
}
