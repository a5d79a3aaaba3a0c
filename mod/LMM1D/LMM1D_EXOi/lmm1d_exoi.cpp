// The pricing record LMM1D_EXOi: its method table, the consistency check,
// the products' net payments and the Longstaff-Schwartz engine its four
// methods share.
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"
#include "common/record_init.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lmm/libor_simulation.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "kova/kova_basis.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/LMM1D/lmm1d.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "opt/EXOi/EXOi.h"

namespace {

// Prices the right to enter a callable structured swap by simulation and regression. The compute
// function converts dates to times from the current date, packs the product's coupon terms into a
// vector and builds the rate and volatility objects for the engine. The engine simulates the rates
// once, then walks back over the reset dates, taking each period's deflated payment from
// ProductPayment and fitting entry and continuation values. Coupon terms travel by position, so
// the packing order and the reads in ProductPayment must change together.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is(const char *product, const char *name) { return std::strcmp(product, name) == 0; }

bool is_floater(const char *product) {
  return is(product, "CallableCappedFloater") || is(product, "CallableInverseFloater");
}

// The grid end index of a CMS maturity for the coupon of period i: the
// nearest grid date, at least one period after T_i.
int cms_end(double maturity, double delta, int i) {
  // With delta 0.5 a maturity of 5 gives index 10; for i = 3 that is kept, while for i = 10 it
  // becomes 11, so the swap never has zero length.
  const int j = kova_iround(maturity / delta);
  return j > i ? j : i + 1;
}

}  // namespace

int LMM1D_EXOi_ChkMix(Option *opt, Model *mod) {
  if (!is_floater(opt->Name)) return 0;
  const double t0 = kLmm1dCurrentDate(mod->ModelParams);
  const double Tf = kExoiFirstExerciseDate(opt->OptionParams);
  const double Tl = kExoiLastPaymentDate(opt->OptionParams);
  // The tests are independent and equality fails both: t0 = 2, Tf = 1, Tl = 1 prints two messages
  // and returns 2.
  int count = 0;
  if (t0 >= Tf) {
    Fprintf(2, "Current date greater than first exercise date!\n");
    count++;
  }
  if (Tf >= Tl) {
    Fprintf(2, "First exercise date greater than last payment date!\n");
    count++;
  }
  return count;
}

double ProductPayment(const char *product, int i, const Libor *L, const KovaVect *coupon,
                      int spot) {
  // Tested before the rate array is read at i.
  if (i < 0 || i >= L->n) return kNaN;
  const double *cp = coupon->array;
  const double delta = L->tenor, l = L->rate->array[i];
  double c;
  if (is(product, "CallableCappedFloater")) {
    c = std::fmin(l + cp[0], cp[1]);
  } else if (is(product, "CallableInverseFloater")) {
    // The cap is applied last, so it wins if the floor is set above it; in the CMS spread below
    // the floor is last and wins instead.
    c = std::fmin(std::fmax(cp[1] - cp[2] * l, cp[3]), cp[0]);
  } else if (is(product, "CallableRangeAccrual")) {
    c = cp[1] <= l && l <= cp[2] ? cp[0] : 0.0;
  } else if (is(product, "CallableCMSSpread")) {
    const double S1 = computeSwapRate(L, i, i, cms_end(cp[2], delta, i));
    const double S2 = computeSwapRate(L, i, i, cms_end(cp[3], delta, i));
    c = std::fmax(std::fmin(S1 - S2, cp[0]), cp[1]);
  } else {
    return kNaN;
  }
  // The division by 1 + delta l brings the payment from the period's end back to T_i, where the
  // numeraire is taken. For a capped floater with l = 0.04, spread 0.01, cap 0.045 and delta 0.5,
  // c is 0.045 and the amount before the numeraire is 0.005 * 0.5 / 1.02, about 0.00245.
  return (c - l) * delta / (1.0 + delta * l) / Numeraire(i, L, spot);
}

namespace {

// Owns the engine's work objects. The pointers start null and the destructor hands each to its
// free function, so an early return from the engine needs no cleanup of its own.
struct EngineWork {
  KovaBasis *basis = nullptr;
  KovaMat *paths = nullptr, *x = nullptr;
  KovaVect *H = nullptr, *V = nullptr, *h = nullptr, *v = nullptr;
  Libor *state = nullptr;
  ~EngineWork() {
    kova_basis_free(&basis);
    kova_mat_free(&paths);
    kova_mat_free(&x);
    kova_vect_free(&H);
    kova_vect_free(&V);
    kova_vect_free(&h);
    kova_vect_free(&v);
    freeLibor(&state);
  }
};

}  // namespace

int MC_ExoticProduct_LongstaffSchwartz(const char *product, const KovaVect *coupon,
                                       const Libor *L, const Volatility *V, const ExoticDates &d,
                                       const Lmm1dRegression &reg, double *result, double *error) {
  const double Tf = d.Tf, Tl = d.Tl, N = d.N;
  const long P = reg.P;
  const int gen = reg.gen, family = reg.family, dim = reg.dim, steps = reg.steps, spot = reg.spot;
  // Cleared before any check, so a run that fails early leaves zero and not an old figure.
  if (error != nullptr) *error = 0.0;
  return quorvel_guard([&]() -> int {
    const double delta = L->tenor;
    // P is cast to int for the simulation and the work arrays, hence the upper bound.
    if (dim < 1 || steps < 1 || P < 1 || P > INT_MAX) {
      Fprintf(2,
              "The path count must lie between 1 and %d, Dimension Approximation and the "
              "sub-steps per period be at least 1!\n",
              INT_MAX);
      return COMPUTATION_FAILED;
    }
    int b = 0;
    if (int err = lmm1d_index(Tl, delta, LMM1D_NEAREST, &b)) return err;
    // L holds n periods, so b may not pass n; b = 0 would leave no reset date to enter at.
    if (b < 1 || b > L->n) {
      Fprintf(2,
              "The last payment date must lie at least one reset period after the current "
              "date!\n");
      return COMPUTATION_FAILED;
    }
    // A first exercise date already passed leaves the right exercisable
    // from now on.
    int a = 0;
    if (Tf > 0.0 && (lmm1d_index(Tf, delta, LMM1D_NEAREST, &a) != 0))
      return COMPUTATION_FAILED;  // reason printed by the callee
    // a = b - 1 is allowed: it leaves one entry date, and the backward loop then does not run.
    if (a > b - 1) {
      Fprintf(2, "First exercise date greater than last payment date!\n");
      return COMPUTATION_FAILED;
    }
    EngineWork w;
    w.basis = kova_basis_create(family, dim, 2);
    if (w.basis == nullptr || mallocLibor(&w.state, L->n, delta, 0.0) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    // Payments are deflated by the numeraire, so the mean is multiplied by its initial value to
    // give a price.
    const double num0 = Numeraire(0, L, spot);
    const int periods = b - 1;
    if (int err = lmm1d_simulation_range(V->level, periods, delta)) return err;
    w.paths = kova_mat_new();
    if (w.paths == nullptr) return MEMORY_ALLOCATION_FAILURE;
    const int r = Sim_Libor_Glasserman(
        0, periods, L, V,
        {.gen = gen, .npaths = static_cast<int>(P), .nsteps = steps, .save_all = 1, .draw_mode = 0},
        w.paths, nullptr, spot);
    if (int err = lmm1d_sim_status(r)) return err;
    // Four doubles a path: two regressors in x and one each in H and V.
    quorvel_reserve(quorvel_bytes(4LL * P, sizeof(double)));
    w.x = kova_mat_create(static_cast<int>(P), 2);
    w.H = kova_vect_create(static_cast<int>(P));
    w.V = kova_vect_create(static_cast<int>(P));
    w.h = kova_vect_create(w.basis->nb_func);
    w.v = kova_vect_create(w.basis->nb_func);
    if (w.x == nullptr || w.H == nullptr || w.V == nullptr || w.h == nullptr || w.v == nullptr)
      return MEMORY_ALLOCATION_FAILURE;
    double *H = w.H->array, *Vr = w.V->array, *x = w.x->array;
    auto load = [&](long p, int k) {
      // Row 0 is the starting state shared by all paths, and path p then holds rows p * periods +
      // 1 to (p + 1) * periods. With periods = 3, date 1 of path 2 is row 7. Each call overwrites
      // the single scratch state, so the state must be used before the next load.
      const int row = k == 0 ? 0 : static_cast<int>(p) * periods + k;
      const double *src = w.paths->array + static_cast<long>(row) * w.paths->n;
      for (int j = 0; j < L->n; j++) w.state->rate->array[j] = src[j];
    };
    // The price averages fitted values: a path's value is the regression of
    // the swap's realised value H at its first entry date. Its noise is that
    // of the values plus that of the fitted coefficients, which move the
    // fitted value of every path entering at the date at once. To first
    // order a date's coefficients move the sum of those fitted values by
    // sum_p g(x_p) r_p, with r the regression's residuals and g the
    // regression of the indicator of entering at that date on the same
    // basis; the standard error is that of V_p plus those terms (the spread
    // of the realised flows the rule pays gives half the price's scatter at
    // the default paths). The regressors and residuals of each entry date
    // are kept for that.
    const std::size_t paths = static_cast<std::size_t>(P);
    // Counts the dates a to b - 2, which need a regression; at b - 1 the value is read straight
    // from the payment.
    const int dates = b - 1 - a;
    std::vector<double> xs, rs;
    // -1 marks a path for which the backward loop has chosen no entry date.
    std::vector<int> first(paths, -1);
    // The history is kept only when an error is asked for; an empty rs later switches off both the
    // storing and the correction.
    if (error != nullptr && dates > 0) {
      quorvel_reserve(quorvel_bytes(3LL * dates * P, sizeof(double)));
      xs.resize(2 * paths * static_cast<std::size_t>(dates));
      rs.resize(paths * static_cast<std::size_t>(dates));
    }
    for (long p = 0; p < P; p++) {
      load(p, b - 1);
      Vr[p] = std::fmax(ProductPayment(product, b - 1, w.state, coupon, spot), 0.0);
      H[p] = Vr[p];
    }
    // The order must be from late to early: H adds each date's payment to what later dates left
    // there, and V must already hold the value of waiting. An earlier entry overwrites a later
    // one, so first ends as the earliest date chosen.
    for (int e = b - 2; e >= a; e--) {
      for (long p = 0; p < P; p++) {
        load(p, e);
        x[2 * p] = computeSwapRate(w.state, e, e, b);
        x[2 * p + 1] = w.state->rate->array[e];
        H[p] += ProductPayment(product, e, w.state, coupon, spot);
      }
      // Both fits use the same regressors: h gives the value of entering now, v that of keeping
      // the right. V still holds the later dates' values here, as it is updated only after the
      // fits.
      if (kova_basis_fit_ls(w.basis, w.h, w.x, w.H) != 0 ||
          kova_basis_fit_ls(w.basis, w.v, w.x, w.V) != 0) {
        Fprintf(2, "The regression of the continuation values failed!\n");
        return COMPUTATION_FAILED;
      }
      const bool keep = !rs.empty();
      // Dates are stored in blocks of one entry per path, counted from a. With 1000 paths, path 5
      // in slot 2 has its residual at rs[2005] and its regressors at xs[4010] and xs[4011].
      const std::size_t slot = static_cast<std::size_t>(e - a);
      for (long p = 0; p < P; p++) {
        const double hx = kova_basis_eval(w.basis, w.h, &x[2 * p]);
        if (keep) {
          rs[slot * paths + p] = H[p] - hx;
          xs[2 * (slot * paths + p)] = x[2 * p];
          xs[2 * (slot * paths + p) + 1] = x[2 * p + 1];
        }
        // On entry the path takes the fitted value hx, not its realised H. With hx = 0.02 against
        // a fitted 0.015 for waiting, V becomes 0.02; otherwise V keeps its earlier value and is
        // not replaced by the fitted one.
        if (hx > 0.0 && hx > kova_basis_eval(w.basis, w.v, &x[2 * p])) {
          Vr[p] = hx;
          first[p] = e;
        }
      }
    }
    double sum = 0.0;
    for (long p = 0; p < P; p++) sum += Vr[p];
    *result = N * num0 * sum / static_cast<double>(P);
    if (error != nullptr) {
      // A copy, so the corrections below leave V and the price as they are.
      std::vector<double> psi(Vr, Vr + P);
      // With a single entry date rs is empty, the loop is skipped and the error is the plain
      // sampling error of V.
      for (int e = a; e <= b - 2 && !rs.empty(); e++) {
        const std::size_t slot = static_cast<std::size_t>(e - a);
        bool any = false;
        for (long p = 0; p < P; p++) {
          // H, x and the coefficients h are reused from here on, which is possible because the
          // price has already been taken. H now holds the indicator of entering at e, and x gets
          // back the regressors saved for that date.
          H[p] = first[p] == e ? 1.0 : 0.0;
          any = any || first[p] == e;
          x[2 * p] = xs[2 * (slot * paths + p)];
          x[2 * p + 1] = xs[2 * (slot * paths + p) + 1];
        }
        // If no path enters at e the indicator is zero throughout, so its fit would add nothing.
        if (!any) continue;
        if (kova_basis_fit_ls(w.basis, w.h, w.x, w.H) != 0) {
          Fprintf(2, "The regression of the continuation values failed!\n");
          return COMPUTATION_FAILED;
        }
        for (long p = 0; p < P; p++)
          psi[p] += kova_basis_eval(w.basis, w.h, &x[2 * p]) * rs[slot * paths + p];
      }
      // The sums of the corrected values and of their squares feed the standard error, which is
      // scaled by the absolute value of N * num0 so that a negative nominal does not flip its
      // sign.
      double s1 = 0.0, s2 = 0.0;
      for (const double v : psi) {
        s1 += v;
        s2 += v * v;
      }
      *error = std::fabs(N * num0) * sample_mean_error(s1, s2, static_cast<double>(P));
    }
    // Only the price is tested for being finite; the error estimate is not.
    return quorvel_finite({*result});
  });
}

int lmm1d_exoi_chk(const Option *opt, const char *product) {
  return is(opt->Name, product) ? 0 : 1;
}

int lmm1d_exoi_compute(const char *product, void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double t0 = kLmm1dCurrentDate(mod);
  // Both dates become times from t0, the origin of the simulated grid, so Tf is zero or negative
  // once the first exercise date is reached.
  const double Tf = kExoiFirstExerciseDate(opt) - t0, Tl = kExoiLastPaymentDate(opt) - t0;
  const double delta = kExoiResetPeriod(opt);
  // The last branch takes every name not matched above, so callers must pass one of the four
  // product names; ProductPayment gives NaN for others.
  std::vector<double> cp;
  if (is(product, "CallableCappedFloater"))
    cp = {kExoiSpreadRate(opt), kExoiCapRate(opt)};
  else if (is(product, "CallableInverseFloater"))
    cp = {kExoiCapRate(opt), kExoiStrike(opt), kExoiGearing(opt), kExoiFloorRate(opt)};
  else if (is(product, "CallableRangeAccrual"))
    cp = {kExoiFixedRate(opt), kExoiLowerRangeBound(opt), kExoiUpperRangeBound(opt)};
  else
    cp = {kExoiCapRate(opt), kExoiFloorRate(opt), kExoiCms1Maturity(opt), kExoiCms2Maturity(opt)};
  return quorvel_guard([&]() -> int {
    int n = 0;
    if (int err = lmm1d_index(Tl, delta, LMM1D_NEAREST, &n)) return err;
    if (is(product, "CallableCMSSpread")) {
      // The CMS swaps are read on the simulated grid, which ends at T_n.
      int j1 = 0, j2 = 0;
      // For a last payment at 5 and delta 0.5, n is 10, so a CMS maturity of 6, index 12, is
      // refused.
      if (lmm1d_index(cp[2], delta, LMM1D_NEAREST, &j1) != 0 ||
          lmm1d_index(cp[3], delta, LMM1D_NEAREST, &j2) != 0 || j1 > n || j2 > n) {
        Fprintf(2, "The CMS maturities must not lie after the last payment date!\n");
        return COMPUTATION_FAILED;
      }
    }
    Libor *L = nullptr;
    Volatility *V = nullptr;
    KovaVect *coupon = nullptr;
    // Keeps the addresses of the three pointers, not their values, because they are still null
    // here and are filled in later. Every return below then frees what has been built.
    struct Release {
      Libor **L;
      Volatility **V;
      KovaVect **c;
      ~Release() {
        freeLibor(L);
        freeVolatility(V);
        kova_vect_free(c);
      }
    } release{&L, &V, &coupon};
    if (n < 1) {
      Fprintf(2,
              "The last payment date must lie at least one reset period after the current "
              "date!\n");
      return COMPUTATION_FAILED;
    }
    if (mallocLibor(&L, n, delta, kLmm1dFlatInitialRate(mod)) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    // Success is judged by the null test on V below, not by a return value.
    mallocVolatility(&V, kLmm1dNumberOfFactors(mod), kLmm1dFlatVolatility(mod));
    coupon = kova_vect_create(static_cast<int>(cp.size()));
    if (V == nullptr || coupon == nullptr) return MEMORY_ALLOCATION_FAILURE;
    for (size_t k = 0; k < cp.size(); k++) coupon->array[k] = cp[k];
    const Lmm1dRegression reg = lmm1d_regression(met->Par);
    // The basis size is checked against the path count, and the generator set up for the number of
    // factors, before the engine starts simulating.
    if (int err = lmm_basis_dimension_check(met->Name, reg.dim, reg.P)) return err;
    if (int status = kova_rand_init(reg.gen, V->nfactors, reg.P)) return status;
    return MC_ExoticProduct_LongstaffSchwartz(product, coupon, L, V,
                                              {Tf, Tl, kExoiNominalValue(opt)}, reg,
                                              &kLmm1dExoiPrice(met->Res),
                                              &kLmm1dExoiErrorPrice(met->Res));
  });
}

// The null entry marks the end of the table and must stay last.
PricingMethod *LMM1D_EXOi_methods[] = {&LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater,
                                       &LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater,
                                       &LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual,
                                       &LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread, nullptr};

DynamicTest *LMM1D_EXOi_tests[] = {nullptr};

Pricing LMM1D_EXOi_pricing = {"LMM1D_EXOi", LMM1D_EXOi_methods, LMM1D_EXOi_tests,
                              LMM1D_EXOi_ChkMix};
