// American options on several assets by a random quantization tree: the
// cells are N Brownian paths simulated forward through the exercise dates,
// and a Brownian value belongs at a date to the cell whose path is nearest
// at that date. Transition counting, dynamic programming ("Backward Price")
// and the forward estimate of the exercise rule ("Forward Price") are those
// of the quantization tree on a stored grid.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_quantization.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param_ { N_ITERATIONS = 0, RANDOM_GENERATOR, EXERCISE_DATES, TESSELATION_SIZE, NPAR };
// Default sizes. A grid of 200 cells leaves the puts of the family 3-5%
// high (each cell pays its own average of the payoff, and the maximum of
// payoff and continuation on coarse cells lifts the value). A finer grid
// needs more paths with it: the transitions of 1000 cells counted from
// 10,000 paths make the forward rule exercise the calls early by mistake
// (5-6% low). 500 cells and 50,000 paths bring the puts within 1% and the
// calls within 2%, in about two seconds.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Tesselation Size", QUORVEL_INTEGERTYPE, 500)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kExerciseDates =
    quorvel_param<int>(kParams, EXERCISE_DATES, "Number of Exercise Dates");
constexpr auto kTesselationSize = quorvel_param<int>(kParams, TESSELATION_SIZE, "Tesselation Size");
enum Result_ { FORWARD_PRICE = 0, BACKWARD_PRICE, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Forward Price"), quorvel_result("Backward Price"),
                  quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

// The cells of the random grid: the grid path nearest at the date.
class PathCells : public QuantizationCells {
 public:
  PathCells(const std::vector<double> &Q, int N, int M, int d) : Q(Q), N(N), M(M), d(d) {}
  int cell(const double *w, int k) override {
    if (d == 1) return NearestCellD1Path(k, w[0]);
    return NearestCell(Q.data(), k, N, M * d, d, w);
  }

 private:
  // The one-asset search over the N values of date k.
  int NearestCellD1Path(int k, double y) const {
    double best = 0.0;
    int index = 0;
    for (int i = 0; i < N; i++) {
      const double e = std::fabs(y - Q[static_cast<size_t>(i) * M + k]);
      if (i == 0 || e < best) {
        best = e;
        index = i;
      }
    }
    return index;
  }
  const std::vector<double> &Q;
  int N, M, d;
};

int random_quantization(double *forward, double *backward, double *forward_error,
                        const BsndInputs &m, const BsndOptionInputs &o, const KovaVect *spot,
                        const BsndQuantizationSizes &z) {
  const long P = z.P;
  const int gen = z.gen, M = z.M, N = z.N;
  BsndSimulation bs;
  double h = 0.0;
  if (const int st = bsnd_quantization_start(m, o.T, z, bs, &h); st != 0) return st;
  const int d = m.d;

  std::vector<double> Q, BSQ;
  quorvel_reserve(quorvel_bytes(2LL * N * M * d, sizeof(double)));
  Q.assign(static_cast<size_t>(N) * M * d, 0.0);
  BSQ.assign(static_cast<size_t>(N) * M * d, 0.0);
  // The grid: date by date, path by path, d normal draws per step.
  const double sqh = std::sqrt(h);
  for (int k = 1; k < M; k++)
    for (int i = 0; i < N; i++) {
      double *q = &Q[(static_cast<size_t>(i) * M + k) * d];
      const double *prev = q - d;
      for (int j = 0; j < d; j++) q[j] = prev[j] + sqh * kova_rand_normal(gen);
      bs.BlackScholes_Transformation(&BSQ[(static_cast<size_t>(i) * M + k) * d], q, d,
                                     m.spot.data(), k * h);
    }
  PathCells cells(Q, N, M, d);
  const QuantizationTreeInputs in{N, M, d, gen, P, h, m.r, BSQ.data(), spot, o.payoff, &m, &bs};
  if (const int st = quantization_tree_prices(in, cells, forward, backward, forward_error); st != 0)
    return st;
  return quorvel_finite({*forward, *backward});
}

}  // namespace

int CALC_BSND_STDND_MC_RandomQuantizationND(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return random_quantization(&out[FORWARD_PRICE], &out[BACKWARD_PRICE], &out[ERROR_PRICE], m,
                                   o, kBsndSpot(mod),
                                   {kNIterations(met->Par), kRandomGenerator(met->Par),
                                    kExerciseDates(met->Par), kTesselationSize(met->Par)});
      });
}

PricingMethod BSND_STDND_MC_RandomQuantizationND =
    quorvel_method("MC_Random_Quantization_nd", kParams, CALC_BSND_STDND_MC_RandomQuantizationND,
                   kResults, bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init<kParams>);
