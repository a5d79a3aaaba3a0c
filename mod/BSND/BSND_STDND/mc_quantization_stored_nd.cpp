// American options on several assets by a quantization tree computed
// beforehand and stored in two data files: a text grid file with the
// Brownian nodes of every time layer and the number of sample paths through
// each, and a binary graph file with each node's successors and the number
// of sample paths that made each move. The stored nodes are mapped to asset
// prices, dynamic programming runs on the option value minus a closed-form
// control variate (where one exists the tree prices only the early-exercise
// premium of that difference, its European part coming from simulation),
// the hedge ratios come from a regression over the
// successors of the root, and the exercise policy is simulated forwards on
// the graph.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/param_binder.h"
#include "common/paths.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_closed_forms.h"
#include "mod/BSND/BSND_STDND/bsnd_quantization.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param_ { N_ITERATIONS = 0, RANDOM_GENERATOR, GRAPH_FILE, GRID_FILE, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_read_only(quorvel_storage_var("Graph File Name", QUORVEL_FILETYPE)),
                  quorvel_read_only(quorvel_storage_var("Grig File Name", QUORVEL_FILETYPE))});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kGraphFile = quorvel_param<char *>(kParams, GRAPH_FILE, "Graph File Name");
constexpr auto kGridFile = quorvel_param<char *>(kParams, GRID_FILE, "Grig File Name");
enum Result_ { FORWARD_PRICE = 0, BACKWARD_PRICE, DELTA, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Forward Price"), quorvel_result("Backward Price"),
                  quorvel_storage_var("Delta", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE),
                  quorvel_result("Error Price")});
constexpr auto kResultForwardPrice =
    quorvel_param<double>(kResults, FORWARD_PRICE, "Forward Price");
constexpr auto kResultBackwardPrice =
    quorvel_param<double>(kResults, BACKWARD_PRICE, "Backward Price");
constexpr auto kResultDelta = quorvel_param<KovaVect *>(kResults, DELTA, "Delta");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

// The largest model size of the stored trees.
constexpr int kMaxSize = 10;

int BSND_STDND_Init(PricingMethod *met, Option *opt) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[N_ITERATIONS].Vvalue = kParams.v[N_ITERATIONS].Vvalue;
    met->Par[RANDOM_GENERATOR].Vvalue = kParams.v[RANDOM_GENERATOR].Vvalue;
    for (const QuorvelParam<char *> &file : {kGraphFile, kGridFile})
      if (char *&path = file(met->Par); path == nullptr) {
        path = static_cast<char *>(std::calloc(QUORVEL_MAX_PATH, 1));
        if (path == nullptr) return MEMORY_ALLOCATION_FAILURE;
      }
  }
  const int size = bsnd_stdnd_option_size(opt);
  KovaVect *&delta = kResultDelta(met->Res);
  bsnd_stdnd_size_result(delta, size);
  if (delta == nullptr) return MEMORY_ALLOCATION_FAILURE;
  // A name that does not fit is left empty rather than cut to another path.
  char *graph = kGraphFile(met->Par);
  char *grid = kGridFile(met->Par);
  if (graph == nullptr || grid == nullptr) return MEMORY_ALLOCATION_FAILURE;
  if (std::snprintf(graph, QUORVEL_MAX_PATH, "%s%smb_tes%sgraphe0_%dd_10_MC100000",
                    quorvel_data_dir, path_sep, path_sep, size) >= QUORVEL_MAX_PATH)
    graph[0] = '\0';
  if (std::snprintf(grid, QUORVEL_MAX_PATH, "%s%smb_tes%sgrille0_%dd_10_MC100000", quorvel_data_dir,
                    path_sep, path_sep, size) >= QUORVEL_MAX_PATH)
    grid[0] = '\0';
  return 0;
}

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The next white-space-separated field of f (at most 63 characters).
bool next_field(FILE *f, char *word) {
  constexpr int size = 64;
  int c = std::fgetc(f);
  while (c != EOF && std::isspace(c)) c = std::fgetc(f);
  if (c == EOF) return false;
  int n = 0;
  while (c != EOF && !std::isspace(c)) {
    if (n == size - 1) return false;
    word[n++] = static_cast<char>(c);
    c = std::fgetc(f);
  }
  word[n] = '\0';
  return true;
}

bool read_real(FILE *f, double *x) {
  char word[64];
  if (!next_field(f, word)) return false;
  char *end = nullptr;
  *x = std::strtod(word, &end);
  return end != word && *end == '\0' && std::isfinite(*x);
}

// A decimal integer of at most max_digits digits (a leading zero is a
// decimal digit, never an octal prefix).
bool read_count(FILE *f, int max_digits, long *n) {
  char word[64];
  if (!next_field(f, word)) return false;
  const int len = static_cast<int>(std::strlen(word));
  if (len == 0 || len > max_digits) return false;
  long v = 0;
  for (int i = 0; i < len; i++) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    v = 10 * v + (word[i] - '0');
  }
  *n = v;
  return true;
}

// The stored tree: layers 0 .. n_steps, layer k holding the nodes first[k]
// to first[k + 1] - 1; per node its weight, its d coordinates, and its
// successors with their move counts at entries start[n] .. start[n + 1] - 1.
struct StoredTree {
  double T_grid = 0.0;
  int n_steps = 0, d = 0;
  long n_nodes = 0;
  std::vector<long> first;
  std::vector<double> W, coords;
  std::vector<long> start;
  std::vector<int> succ;
  std::vector<double> count;
};

int read_grid(const char *path, int d, StoredTree *t) {
  File f(std::fopen(path, "r"));
  if (f == nullptr) return UNABLE_TO_OPEN_FILE;
  long n_steps = 0, d_file = 0;
  if (!read_real(f.get(), &t->T_grid) || t->T_grid <= 0.0 || !read_count(f.get(), 5, &n_steps) ||
      n_steps < 1 || !read_count(f.get(), 5, &d_file) || d_file != d)
    return BAD_TESSELATION_FORMAT;
  t->n_steps = static_cast<int>(n_steps);
  t->d = d;
  t->first.assign(n_steps + 2, 0);
  for (long k = 0; k <= n_steps; k++) {
    long size = 0;
    if (!read_count(f.get(), 5, &size) || size < 1) return BAD_TESSELATION_FORMAT;
    t->first[k + 1] = t->first[k] + size;
  }
  if (!read_count(f.get(), 9, &t->n_nodes) || t->n_nodes != t->first[n_steps + 1])
    return BAD_TESSELATION_FORMAT;
  quorvel_reserve(quorvel_bytes(t->n_nodes * (d + 1), sizeof(double)));
  t->W.assign(t->n_nodes, 0.0);
  t->coords.assign(static_cast<size_t>(t->n_nodes) * d, 0.0);
  for (long n = 0; n < t->n_nodes; n++) {
    double ignored = 0.0;
    if (!read_real(f.get(), &ignored) || !read_real(f.get(), &t->W[n]) || t->W[n] < 0.0)
      return BAD_TESSELATION_FORMAT;
    for (int j = 0; j < d; j++)
      if (!read_real(f.get(), &t->coords[static_cast<size_t>(n) * d + j]))
        return BAD_TESSELATION_FORMAT;
  }
  return 0;
}

int read_graph(const char *path, StoredTree *t) {
  File f(std::fopen(path, "rb"));
  if (f == nullptr) return UNABLE_TO_OPEN_FILE;
  std::int32_t head[2];
  if (std::fread(head, sizeof head[0], 2, f.get()) != 2 || head[0] != t->n_nodes || head[1] < 0)
    return BAD_TESSELATION_FORMAT;
  const int max_succ = head[1];
  t->start.assign(t->n_nodes + 1, 0);
  int layer = 0;
  std::vector<std::int32_t> s;
  for (long n = 0; n < t->n_nodes; n++) {
    while (n >= t->first[layer + 1]) layer++;
    std::int32_t c = 0;
    if (std::fread(&c, sizeof c, 1, f.get()) != 1 || c < 0 || c > max_succ)
      return BAD_TESSELATION_FORMAT;
    // Successors lie in the next layer; the last layer has none.
    const long lo = layer < t->n_steps ? t->first[layer + 1] : 0;
    const long hi = layer < t->n_steps ? t->first[layer + 2] : 0;
    s.resize(c);
    if (c > 0 && std::fread(s.data(), sizeof s[0], c, f.get()) != static_cast<size_t>(c))
      return BAD_TESSELATION_FORMAT;
    for (std::int32_t x : s) {
      if (x < lo || x >= hi) return BAD_TESSELATION_FORMAT;
      t->succ.push_back(x);
    }
    for (std::int32_t l = 0; l < c; l++) {
      double v = 0.0;
      if (std::fread(&v, sizeof v, 1, f.get()) != 1 || !std::isfinite(v) || v < 0.0)
        return BAD_TESSELATION_FORMAT;
      t->count.push_back(v);
    }
    t->start[n + 1] = static_cast<long>(t->succ.size());
  }
  return 0;
}

// The option priced on the stored tree t: the nodes' prices BSQ (the
// tree's coordinates mapped to the model's prices), the option less its
// control at each node (price), its European part (european), and where
// it is exercised.
struct StoredPricer {
  const BsndInputs &m;
  const BsndOptionInputs &o;
  const StoredTree &t;
  const std::vector<double> &C;  // the correlation matrix
  const KovaVect &divid, &sigma;
  BsndControlVariate &cv;
  BsndSimulation &bs;
  double h, disc;
  int n_T;
  std::vector<double> BSQ, price, european;
  std::vector<char> exercised;

  KovaVect x_of(long n) { return kova_vect_wrap_array(&BSQ[static_cast<size_t>(n) * m.d], m.d); }
  double payoff(const KovaVect &x) const { return o.payoff->Compute(o.payoff->Par, &x); }
  // The control's value with tau years left. At maturity it is the limit of
  // its closed form, so that the priced difference (option minus control)
  // ends at the option's payoff minus the control's own payoff: for a basket
  // the geometric control pays the geometric payoff there, not the basket's.
  double control(const KovaVect &x, double tau) const {
    return tau > 0.0 ? cv(o.payoff, &x, &divid, &sigma, C.data(), tau, m.r)
                     : cv.at_maturity(o.payoff, &x);
  }
  void map_node(long n, int k) {
    const int d = m.d;
    bs.BlackScholes_Transformation(&BSQ[static_cast<size_t>(n) * d],
                                   &t.coords[static_cast<size_t>(n) * d], d, m.spot.data(), k * h);
  }

  void backward(bool tree_control);
  void hedge_ratios(KovaVect *delta);
  void european_sums(long P, int gen, const BsndStoppedControl &eu_control,
                     BsndControlSums *eu_sums);
  double forward_walk(long P, int gen, SampleMoments *walk);
};

// Backward induction from the maturity layer. Where the tree prices the
// option less a closed-form control, a node is exercised where its payoff
// is above the value of holding and not below the closed-form lower bound
// of that value (bsnd_continuation_floor): the tree's error would otherwise
// exercise calls without dividends early. Without a control (the maximum
// and the minimum of several assets) the tree errs on the European part by
// as much as on the premium (the European put on the minimum of three
// assets 5.7 % low, its early-exercise premium five times too large), and
// the tree is used as it stands.
void StoredPricer::backward(bool tree_control) {
  for (long n = t.first[n_T]; n < t.first[n_T + 1]; n++) {
    map_node(n, n_T);
    const KovaVect x = x_of(n);
    price[n] = european[n] = payoff(x) - control(x, 0.0);
    exercised[n] = 1;
  }
  for (int k = n_T - 1; k >= 0; k--)
    for (long n = t.first[k]; n < t.first[k + 1]; n++) {
      double cont = 0.0, cont_eu = 0.0;
      if (t.W[n] > 1e-6) {
        for (long l = t.start[n]; l < t.start[n + 1]; l++) {
          cont += price[t.succ[l]] * t.count[l] / t.W[n];
          cont_eu += european[t.succ[l]] * t.count[l] / t.W[n];
        }
        cont *= disc;
        cont_eu *= disc;
      }
      map_node(n, k);
      const KovaVect x = x_of(n);
      const double tau = (n_T - k) * h, value = payoff(x), cv_x = control(x, tau);
      const bool ex =
          cont < value - cv_x &&
          (!tree_control || value >= bsnd_continuation_floor(m, o.payoff, x.array, tau));
      exercised[n] = ex ? 1 : 0;
      price[n] = ex ? value - cv_x : cont;
      european[n] = cont_eu;
    }
}

// Hedge ratios: a regression of the value changes on the price changes
// over the successors of the root, weighted by the move counts.
void StoredPricer::hedge_ratios(KovaVect *delta) {
  const int d = m.d;
  const long root = t.first[1] - 1;
  const KovaVect xr = x_of(root);
  const double V0 = price[root] + control(xr, n_T * h);
  double s2 = 0.0;
  for (int j = 0; j < d; j++) s2 += m.sigma[j] * m.sigma[j];
  const double sigma_bar = std::sqrt(s2 / d);
  const bool centred = d < 5 || sigma_bar > 0.35;
  std::vector<double> A(d, 0.0), B(d, 0.0);
  for (long l = t.start[root]; l < t.start[root + 1]; l++) {
    const int s = t.succ[l];
    const double p = t.count[l];
    const KovaVect xs = x_of(s);
    const double Vs = (price[s] + control(xs, (n_T - 1) * h)) * disc;
    const double change = centred ? Vs - V0 : Vs;
    for (int j = 0; j < d; j++) {
      const double dS = disc * std::exp(m.q[j] * h) * BSQ[static_cast<size_t>(s) * d + j] -
                        BSQ[static_cast<size_t>(root) * d + j];
      A[j] += p * change * dS;
      B[j] += p * dS * dS;
    }
  }
  for (int j = 0; j < d && j < delta->size; j++) delta->array[j] = B[j] > 0.0 ? A[j] / B[j] : 0.0;
}

// The European part of the option less its control by simulation: the
// discounted payoff minus control at maturity over P paths of the model,
// with the European control of BsndStoppedControl, into *eu_sums.
void StoredPricer::european_sums(long P, int gen, const BsndStoppedControl &eu_control,
                                 BsndControlSums *eu_sums) {
  const int d = m.d;
  std::vector<double> z(d), x(d);
  const double sqT = std::sqrt(n_T * h), disc_T = std::exp(-m.r * n_T * h);
  for (long p = 0; p < P; p++) {
    for (int j = 0; j < d; j++) z[j] = sqT * kova_rand_normal(gen);
    bs.BlackScholes_Transformation(x.data(), z.data(), d, m.spot.data(), n_T * h);
    const KovaVect xv = kova_vect_wrap_array(x.data(), d);
    eu_sums->add(disc_T * (payoff(xv) - control(xv, 0.0)),
                 eu_control.active ? disc_T * eu_control.at(x.data(), 0.0) : 0.0);
  }
}

// The forward walk of P paths on the graph: each pays its payoff minus the
// control at the node where it stops (an exercised node, the maturity
// layer, or a node without successors), discounted. Returns the sum of the
// payments; walk gathers them for the standard error.
double StoredPricer::forward_walk(long P, int gen, SampleMoments *walk) {
  double sum = 0.0;
  for (long p = 0; p < P; p++) {
    long node = 0;
    for (int moves = 1;; moves++) {
      const long lo = t.start[node], hi = t.start[node + 1];
      if (hi == lo) {
        // A node without successors before the maturity layer: the path
        // stops there.
        const KovaVect x = x_of(node);
        const double pay =
            (payoff(x) - control(x, (n_T - moves + 1) * h)) * std::exp(-m.r * (moves - 1) * h);
        sum += pay;
        walk->add(pay);
        break;
      }
      const double u = kova_rand_uni(gen);
      const double target = std::floor(std::floor(t.W[node]) * u) + 1.0;
      double running = 0.0;
      long next = t.succ[hi - 1];
      for (long l = lo; l < hi; l++) {
        running += t.count[l];
        if (running >= target) {
          next = t.succ[l];
          break;
        }
      }
      node = next;
      if (moves >= n_T || exercised[node] != 0) {
        const KovaVect x = x_of(node);
        const double pay = (payoff(x) - control(x, (n_T - moves) * h)) * std::exp(-m.r * moves * h);
        sum += pay;
        walk->add(pay);
        break;
      }
    }
  }
  return sum;
}

// The run's settings: P paths drawn with the generator gen, and the stored
// tree's graph and grid files.
struct StoredRun {
  long P;
  int gen;
  const char *graph_path, *grid_path;
};

int stored_quantization(double *forward, double *backward, double *forward_error, KovaVect *delta,
                        const BsndInputs &m, const BsndOptionInputs &o, const KovaVect *spot,
                        const StoredRun &run) {
  const long P = run.P;
  const int gen = run.gen;
  const char *graph_path = run.graph_path, *grid_path = run.grid_path;
  *forward_error = 0.0;
  if (P < 1) {
    Fprintf(0, "N iterations must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  const int d = m.d;
  const std::vector<double> C = bsnd_correlation_matrix(d, m.rho);
  const KovaVect divid = kova_vect_wrap_array(m.q.data(), d);
  const KovaVect sigma = kova_vect_wrap_array(m.sigma.data(), d);
  BsndControlVariate cv;
  CheckParameterOP(o.payoff, &divid, &sigma, C.data(), &cv);
  if (const int st = kova_rand_init(gen, d, P); st != 0) return st;

  StoredTree t;
  if (const int st = read_grid(grid_path, d, &t); st != 0) return st;
  if (t.T_grid < o.T) {
    Fprintf(0, "#Error : Maturity too large.\n");
    return COMPUTATION_FAILED;
  }
  if (const int st = read_graph(graph_path, &t); st != 0) return st;

  const double h = t.T_grid / t.n_steps, disc = std::exp(-m.r * h);
  const int n_T = static_cast<int>(o.T / t.T_grid * t.n_steps);
  if (n_T < 1) {
    Fprintf(0, "#Error : Maturity shorter than one step of the stored tree.\n");
    return COMPUTATION_FAILED;
  }
  BsndSimulation bs;
  if (const int st = bs.Init_BS(d, m.sigma.data(), C.data(), m.q.data(), m.r); st != 0) return st;

  quorvel_reserve(quorvel_bytes(t.n_nodes * (d + 2), sizeof(double)));
  // The value without early exercise, and the nodes where the option is
  // exercised.
  StoredPricer sp{m,
                  o,
                  t,
                  C,
                  divid,
                  sigma,
                  cv,
                  bs,
                  h,
                  disc,
                  n_T,
                  std::vector<double>(static_cast<size_t>(t.n_nodes) * d, 0.0),
                  std::vector<double>(t.n_nodes, 0.0),
                  std::vector<double>(t.n_nodes, 0.0),
                  std::vector<char>(t.n_nodes, 0)};
  const bool tree_control = !cv.none;
  sp.backward(tree_control);
  sp.hedge_ratios(delta);

  // With a control, the European part of the option less its control by
  // simulation. The tree then prices only the early-exercise premium: both
  // prices below are corrected by this mean less the tree's own value of
  // it, so that the coarse layers of the stored tree no longer err on the
  // European part (the three-asset basket call without dividends came out
  // 1.6 % below its European price).
  const BsndStoppedControl eu_control(m, o.payoff);
  BsndControlSums eu_sums;
  if (tree_control) sp.european_sums(P, gen, eu_control, &eu_sums);
  const double correction =
      tree_control
          ? eu_sums.estimate(eu_control.active ? eu_control.at(m.spot.data(), n_T * h) : 0.0) -
                sp.european[0]
          : 0.0;

  *backward = sp.price[0] + sp.control(*spot, o.T);
  if (sp.exercised[0] != 0 && sp.payoff(*spot) == *backward) {
    *forward = *backward;
    return quorvel_finite({*backward});
  }
  *backward += correction;
  // The walk only carries the early-exercise premium over the control, whose
  // price today is added back, as in the backward stage. Paying the bare
  // payoff left the whole option to the coarse layers of the stored tree
  // (the three-asset geometric put came out at 4.06 against 3.33).
  SampleMoments walk;
  const double sum = sp.forward_walk(P, gen, &walk);
  *forward = sum / static_cast<double>(P) + sp.control(*spot, o.T) + correction;
  // The walk and the European correction draw independent paths.
  const double eu_error = tree_control ? eu_sums.error() : 0.0;
  *forward_error = std::sqrt(walk.error() * walk.error() + eu_error * eu_error);
  return quorvel_finite({*forward, *backward, *forward_error});
}

}  // namespace

int CALC_BSND_STDND_MC_QuantizationStoredND(void *Opt, void *Mod, PricingMethod *met) {
  kResultForwardPrice(met->Res) = 0.0;
  kResultBackwardPrice(met->Res) = 0.0;
  kResultErrorPrice(met->Res) = 0.0;
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (const int st = bsnd_inputs_consistent(mod); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(mod);
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  KovaVect *delta = kResultDelta(met->Res);
  const char *graph = kGraphFile(met->Par);
  const char *grid = kGridFile(met->Par);
  if (delta == nullptr || graph == nullptr || grid == nullptr) return MEMORY_ALLOCATION_FAILURE;
  if (delta->size != m.d) kova_vect_resize(delta, m.d);
  if (delta->size != m.d) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < delta->size; j++) delta->array[j] = 0.0;
  double forward = 0.0, backward = 0.0, error = 0.0;
  const int st = quorvel_guard([&] {
    return stored_quantization(&forward, &backward, &error, delta, m, o, kBsndSpot(mod),
                               {.P = kNIterations(met->Par),
                                .gen = kRandomGenerator(met->Par),
                                .graph_path = graph,
                                .grid_path = grid});
  });
  if (st != 0) return st;
  kResultForwardPrice(met->Res) = forward;
  kResultBackwardPrice(met->Res) = backward;
  kResultErrorPrice(met->Res) = error;
  return 0;
}

int CHK_OPT_BSND_STDND_MC_QuantizationStoredND(Option *opt, Model *mod) {
  if (kBsndSize(mod->ModelParams) > kMaxSize) return 1;
  return bsnd_stdnd_american_only(opt);
}

PricingMethod BSND_STDND_MC_QuantizationStoredND =
    quorvel_method("MC_Quantization_Stored_nd", kParams, CALC_BSND_STDND_MC_QuantizationStoredND,
                   kResults, CHK_OPT_BSND_STDND_MC_QuantizationStoredND, CHK_mc, BSND_STDND_Init);
