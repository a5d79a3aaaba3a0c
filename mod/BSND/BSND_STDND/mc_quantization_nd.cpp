// American options on several assets by a quantization tree: at each
// exercise date the cells are those of an optimal quantizer of the standard
// Gaussian law read from a grid file, scaled to the Brownian motion of the
// date; the transition probabilities between the cells of consecutive dates
// are counted on Brownian paths drawn backwards by the Brownian bridge.
// Dynamic programming gives the "Backward Price"; a forward simulation that
// exercises by the rule those values define gives the "Forward Price".
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/paths.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_quantization.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param_ { N_ITERATIONS = 0, RANDOM_GENERATOR, EXERCISE_DATES, TESSELATION_SIZE, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Tesselation Size", QUORVEL_INTEGERTYPE, 200)});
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

// The cells of the grid file: a Brownian value at date k is divided by
// sqrt(k h) and placed in the cell of the nearest grid point.
class GridCells : public QuantizationCells {
 public:
  GridCells(QuantizationGrid &g, const std::vector<double> &sqrt_inv_time)
      : grid(g), inv(sqrt_inv_time), point(g.d) {}
  int cell(const double *w, int k) override {
    const int d = grid.d;
    if (d == 1) return NearestCellD1(grid.points.data(), grid.N, w[0] * inv[k]);
    for (int j = 0; j < d; j++) point[j] = w[j] * inv[k];
    return FastNearestCell(grid, point.data());
  }

 private:
  QuantizationGrid &grid;
  const std::vector<double> &inv;
  std::vector<double> point;
};

int quantization(double *forward, double *backward, double *forward_error, const BsndInputs &m,
                 const BsndOptionInputs &o, const KovaVect *spot, const BsndQuantizationSizes &z) {
  const long P = z.P;
  const int gen = z.gen, M = z.M, N = z.N;
  BsndSimulation bs;
  double h = 0.0;
  if (const int st = bsnd_quantization_start(m, o.T, z, bs, &h); st != 0) return st;
  const int d = m.d;

  std::vector<double> Q, BSQ, sqrt_inv_time;
  quorvel_reserve(quorvel_bytes(2LL * N * M * d + M, sizeof(double)));
  Q.assign(static_cast<size_t>(N) * M * d, 0.0);
  BSQ.assign(static_cast<size_t>(N) * M * d, 0.0);
  sqrt_inv_time.assign(M, 0.0);
  for (int k = 1; k < M; k++) sqrt_inv_time[k] = 1.0 / std::sqrt(k * h);

  char path[QUORVEL_MAX_PATH];
  if (const int st = tesselation_path(path, d, N); st != 0) return st;
  QuantizationGrid grid;
  if (const int st = read_tesselation(path, d, N, &grid); st != 0) return st;

  for (int k = 1; k < M; k++) {
    const double s = std::sqrt(k * h);
    for (int i = 0; i < N; i++) {
      double *q = &Q[(static_cast<size_t>(i) * M + k) * d];
      for (int j = 0; j < d; j++) q[j] = s * grid.points[static_cast<size_t>(i) * d + j];
      bs.BlackScholes_Transformation(&BSQ[(static_cast<size_t>(i) * M + k) * d], q, d,
                                     m.spot.data(), k * h);
    }
  }
  GridCells cells(grid, sqrt_inv_time);
  const QuantizationTreeInputs in{N, M, d, gen, P, h, m.r, BSQ.data(), spot, o.payoff, &m, &bs};
  if (const int st = quantization_tree_prices(in, cells, forward, backward, forward_error); st != 0)
    return st;
  return quorvel_finite({*forward, *backward});
}

}  // namespace

int CALC_BSND_STDND_MC_QuantizationND(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return quantization(&out[FORWARD_PRICE], &out[BACKWARD_PRICE], &out[ERROR_PRICE], m, o,
                            kBsndSpot(mod),
                            {kNIterations(met->Par), kRandomGenerator(met->Par),
                             kExerciseDates(met->Par), kTesselationSize(met->Par)});
      });
}

PricingMethod BSND_STDND_MC_QuantizationND =
    quorvel_method("MC_Quantization_nd", kParams, CALC_BSND_STDND_MC_QuantizationND, kResults,
                   bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init<kParams>);
