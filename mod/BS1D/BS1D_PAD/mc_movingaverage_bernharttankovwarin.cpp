// American options on a moving average of the spot (exercise on the
// simulation dates): least-squares regression Monte Carlo with a basis in
// the spot and its moving average, the exercise rule built backwards from
// the realised discounted cash flows.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_basis.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

// "Price" and the standard error of its cash flows' mean.
enum Result { MA_PRICE = RES_PRICE, MA_ERROR_PRICE, MA_NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultMaErrorPrice = quorvel_param<double>(kResults, MA_ERROR_PRICE, "Error Price");
// Stops the build if a result is added to the list without its position in the enum, or the
// reverse.
static_assert(kResults.n == MA_NRES);

// Positions in the parameter list below; the accessors read by them, so both must change together.
enum Param { ITERATIONS = 0, GENERATOR = 1, BASIS = 2, DEGREE = 3 };

constexpr QuorvelVarList params =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Approximation degree", QUORVEL_INTEGERTYPE, 3)});
constexpr auto kIterations = quorvel_param<long>(params, ITERATIONS, "N iterations");
constexpr auto kGenerator = quorvel_param<int>(params, GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(params, BASIS, "Basis");
constexpr auto kDegree = quorvel_param<int>(params, DEGREE, "Approximation degree");

// The generator whose seed is drawn from the clock.
constexpr int RANDOM_SEED_GENERATOR = 7;

// The regression storage, released on every exit.
struct Workspace {
  // The pointers start null so that a return after a failed creation never hands the destructor an
  // uninitialised one.
  KovaBasis *basis = nullptr;
  KovaMat *x = nullptr;
  KovaVect *y = nullptr, *coef = nullptr;
  ~Workspace() {
    kova_basis_free(&basis);
    kova_mat_free(&x);
    kova_vect_free(&y);
    kova_vect_free(&coef);
  }
};

}  // namespace

// Discounts the payoff back to the pricing date, so that cash flows of different exercise dates
// compare and add directly: a payoff of 10 at time 0.5 with r = 0.05 counts as 9.75.
double payoff_func(void *par, double x, double y, double time) {
  const PadMovingAveragePayoff *p = static_cast<const PadMovingAveragePayoff *>(par);
  return p->payoff->Compute(p->payoff->Par, x, y) * std::exp(-time * p->r);
}

int CALC_BS1D_PAD_MC_MovingAverage_BernhartTankovWarin(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  const long N = kIterations(met->Par);
  const int gen = kGenerator(met->Par);
  const int basis_key = kBasis(met->Par), degree = kDegree(met->Par);
  // The family gives no slot for these positions: their types differ
  // between its records.
  const VAR *dep = in.path->Par;
  const int D = dep[PAD_PATH_DEP_NB_DATES].Vvalue.V_INT;  // raw: no family slot
  const int w = dep[PAD_PATH_DEP_WINDOW].Vvalue.V_INT;    // raw: no family slot
  const int L = dep[PAD_PATH_DEP_DELAY].Vvalue.V_INT;     // raw: no family slot
  if (N < 1) {
    Fprintf(0, "At least 1 path is needed, untreated case\n");
    return COMPUTATION_FAILED;
  }
  if (gen < 0 || gen > RANDOM_SEED_GENERATOR) {
    Fprintf(0, "Unknown random generator, untreated case\n");
    return COMPUTATION_FAILED;
  }
  if (degree < 0) {
    Fprintf(0, "Approximation degree must not be negative, untreated case\n");
    return COMPUTATION_FAILED;
  }
  // The moving average at date j is the mean of S_(j-L-w+1)..S_(j-L): it
  // needs a delay that does not look ahead, and at least the maturity must
  // carry it.
  if (D < 1 || w < 1 || L < 0 || static_cast<long>(L) + w - 1 > D) {
    Fprintf(0,
            "Nb Dates, Window and Delay must satisfy Nb Dates >= 1, Window >= 1, Delay >= 0 "
            "and Window + Delay <= Nb Dates + 1, untreated case\n");
    return COMPUTATION_FAILED;
  }
  // Number of polynomials in two variables of total degree up to the chosen one: degree 3 gives 4
  // * 5 / 2 = 10.
  const long nb_func = (static_cast<long>(degree) + 1) * (degree + 2) / 2;
  const long long bytes = sizeof(double);
  // Tested before anything is allocated. The path table dominates: 50000 paths over 50 dates take
  // 50000 * 51 * 2 * 8 bytes, about 41 MB.
  if (const int e = quorvel_check_budget(
          quorvel_size_sum(quorvel_size_product({N, D + 1LL, 2, bytes}),
                           quorvel_size_sum(quorvel_size_product({N, 4, bytes}),
                                            quorvel_size_product({nb_func + 2, nb_func, bytes})))))
    return e;
  return quorvel_guard([&]() -> int {
    const double tau = in.tau, dt = tau / D, r = in.r, sigma = in.sigma;
    const double mu = r - in.q - sigma * sigma / 2, vol = sigma * std::sqrt(dt);
    const int M = L + w, rows = D + 1;
    // The other generators restart from a fixed seed, so repeated runs with the same inputs give
    // the same price.
    if (gen == RANDOM_SEED_GENERATOR)
      kova_rand_init(gen, 1, N);
    else
      kova_rand_sseed(gen, 0);
    // Per path, rows 0..D of (spot, moving average).
    std::vector<double> paths(static_cast<std::size_t>(N) * rows * 2, 0.0);
    // Each path is a contiguous block of rows pairs: with rows = 11, path 1 at date 2 has its spot
    // at index 26 and its average at 27.
    auto spot = [&](long p, int j) -> double & { return paths[(p * rows + j) * 2]; };
    auto avg = [&](long p, int j) -> double & { return paths[(p * rows + j) * 2 + 1]; };
    for (long p = 0; p < N; p++) {
      spot(p, 0) = in.S;
      for (int j = 0; j < D; j++)
        spot(p, j + 1) = spot(p, j) * std::exp(vol * kova_rand_normal(gen) + mu * dt);
      double first = 0;
      for (int j = 0; j < w; j++) first += spot(p, j);
      // Date M - 1 is the first with a full window, S_0 to S_(w-1). Earlier averages stay at zero
      // and are never read.
      avg(p, M - 1) = first / w;
      // Rolls the window by adding the spot that enters and dropping the one that leaves: with L =
      // 2 and w = 3, date 5 adds S_3 and drops S_0. Starting at M keeps the dropped index from
      // going below 0.
      for (int j = M; j <= D; j++)
        avg(p, j) = avg(p, j - 1) + (spot(p, j - L) - spot(p, j - L - w)) / w;
    }
    PadMovingAveragePayoff pay{r, in.payoff};
    Workspace ws;
    ws.basis = kova_basis_create_from_degree(basis_key, degree, 2);
    ws.x = kova_mat_create(static_cast<int>(N), 2);
    ws.y = kova_vect_create(static_cast<int>(N));
    if (ws.basis == nullptr || ws.x == nullptr || ws.y == nullptr) return MEMORY_ALLOCATION_FAILURE;
    // The coefficient vector takes its size from the basis, so it can only be created after the
    // null check above.
    ws.coef = kova_vect_create(ws.basis->nb_func);
    if (ws.coef == nullptr) return MEMORY_ALLOCATION_FAILURE;
    const double centre_v[2] = {in.S, in.S};
    // Three standard deviations of the log-spot at maturity above its mean: S = 100, sigma = 0.2,
    // tau = 1 and mu = 0.03 give about 188. The spot and its average share this scale.
    const double width = in.S * std::exp(3 * sigma * std::sqrt(tau) + mu * tau);
    const double width_v[2] = {width, width};
    KovaVect centre = kova_vect_wrap_array(centre_v, 2), widths = kova_vect_wrap_array(width_v, 2);
    kova_basis_set_reduced(ws.basis, &centre, &widths);

    // Every path first stops at maturity. The backward loop overwrites this with earlier dates, so
    // the entry left at the end is the earliest date at which the rule exercises.
    std::vector<int> stop(N, D);
    // V is the regression's target vector itself, not a copy: a cash flow changed at date j is
    // what the fit at date j - 1 sees.
    double *V = ws.y->array;
    for (long p = 0; p < N; p++) V[p] = payoff_func(&pay, spot(p, D), avg(p, D), tau);
    // Runs backwards because the fit at date j needs the cash flows that follow from the decisions
    // at later dates. When M reaches D the loop is empty and only the payoff at maturity counts.
    for (int j = D - 1; j >= M; j--) {
      for (long p = 0; p < N; p++) {
        ws.x->array[2 * p] = spot(p, j);
        ws.x->array[2 * p + 1] = avg(p, j);
      }
      // The fit uses all the paths, in the money or not; only the exercise decision below is
      // limited to those with a positive payoff.
      if (kova_basis_fit_ls(ws.basis, ws.coef, ws.x, ws.y) != 0) {
        Fprintf(0, "The regression of the continuation values failed, untreated case\n");
        return COMPUTATION_FAILED;
      }
      for (long p = 0; p < N; p++) {
        const double e = payoff_func(&pay, spot(p, j), avg(p, j), j * dt);
        // Written as a negation so that a NaN payoff is skipped as well as a zero one.
        if (!(e > 0)) continue;
        const double c = kova_basis_eval(ws.basis, ws.coef, &ws.x->array[2 * p]);
        // The fitted value c only decides. V receives the realised payoff e, never c, so
        // regression errors do not build up in the cash flows. On a tie the path continues.
        if (c < e) {
          stop[p] = j;
          V[p] = e;
        }
      }
    }
    double sum = 0, sum2 = 0;
    for (long p = 0; p < N; p++) {
      // The cash flow is read again at the final stopping date and is already discounted, so the
      // mean below needs no further factor.
      const double cash = payoff_func(&pay, spot(p, stop[p]), avg(p, stop[p]), stop[p] * dt);
      sum += cash;
      sum2 += cash * cash;
    }
    kResultPrice(met->Res) = sum / N;
    kResultMaErrorPrice(met->Res) = sample_mean_error(sum, sum2, static_cast<double>(N));
    return quorvel_finite({sum, sum2});
  });
}

static constexpr QuorvelAccepts BS1D_PAD_MC_MovingAverage_BernhartTankovWarin_accepts =
    quorvel_accepts({"MovingAverageCallFixedAmer", "MovingAveragePutFixedAmer",
                     "MovingAverageCallFloatingAmer", "MovingAveragePutFloatingAmer"});

PricingMethod BS1D_PAD_MC_MovingAverage_BernhartTankovWarin =
    quorvel_method("MC_MovingAverage_BernhartTankovWarin", params,
                   CALC_BS1D_PAD_MC_MovingAverage_BernhartTankovWarin, kResults,
                   quorvel_chk_accepts<BS1D_PAD_MC_MovingAverage_BernhartTankovWarin_accepts>,
                   CHK_ok, quorvel_method_init<params>);
