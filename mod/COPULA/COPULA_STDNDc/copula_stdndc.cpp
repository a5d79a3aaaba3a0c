// The pricing record COPULA_STDNDc, its method table, and the driver the
// analytic methods share: inputs from the parameters, then portfolio, copula,
// discount curve, loss computation and legs.
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"

#include <cmath>
#include <memory>
#include <new>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/model_domain.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector.h"
#include "mod/COPULA/copula.h"
#include "mod/COPULA/stdndc_option_slots.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// Payment dates: the integer part of f T, allowing for the rounding of the
// product (11 x 15/11 is 14.999999999999998 in doubles and gives 15 dates).
constexpr double kDateCountSlack = 1e-9;
// The smallest positive double: the first loss-grid point, which stands for
// no loss.
constexpr double kSmallestPositive = 4.9406564584124654e-324;
// Refinement of the loss grid of the name-by-name loss build when some loss
// is off the plain grid.
constexpr int kHwFineSteps = 8;
// Working storage per name that every method keeps whatever its grids: the
// nominal and the intensity read, the name's record with its intensity, its
// integrated intensity and its recovery law (some 400 bytes with the
// allocator's overhead), and the Monte Carlo path arrays.
constexpr long long kBytesPerName = 512;

// Number of parameters each copula reads from its "Copula Parameters".
int copula_param_count(int key) {
  switch (key) {
    case COPULA_GAUSSIAN:
    case COPULA_CLAYTON:
      return 1;
    case COPULA_STUDENT:
      return 2;
    case COPULA_NIG:
    case COPULA_DOUBLE_T:
      return 3;
    default:
      return 0;
  }
}

// The n values of a vector file into out; 0, or an error index after a
// message naming the file and what is wrong with it.
int read_name_values(const char *method, const char *what, const char *path, int n, bool positive,
                     std::vector<double> *out) {
  if (path == nullptr || path[0] == '\0') {
    Fprintf(0, "%s: no %s file is named\n", method, what);
    return UNABLE_TO_OPEN_FILE;
  }
  KovaVect *v = kova_vect_create_from_file(path);
  if (v == nullptr) {
    Fprintf(0, "%s: the %s file %s cannot be read\n", method, what, path);
    return UNABLE_TO_OPEN_FILE;
  }
  int status = 0;
  if (v->size < n) {
    Fprintf(0, "%s: the %s file %s holds %d values, fewer than the %d names\n", method, what, path,
            v->size, n);
    status = COMPUTATION_FAILED;
  }
  for (int i = 0; status == 0 && i < n; i++) {
    const double x = v->array[i];
    if (!std::isfinite(x) || x < 0.0 || (positive && x == 0.0)) {
      Fprintf(0, "%s: value %d of the %s file %s is %g; it must be %s\n", method, i + 1, what, path,
              x, positive ? "positive" : "zero or positive");
      status = COMPUTATION_FAILED;
    }
  }
  if (status == 0) out->assign(v->array, v->array + n);
  kova_vect_free(&v);
  return status;
}

// Recovery arguments inside the model: a constant R in [0, 1), or a uniform
// law on [a, b] with 0 <= a < b <= 1.
int check_recovery(const char *method, int key, const std::vector<double> &rec) {
  if (key == COPULA_RECOVERY_CONSTANT && rec.size() == 1 && rec[0] >= 0.0 && rec[0] < 1.0) return 0;
  if (key == COPULA_RECOVERY_UNIFORM && rec.size() == 2 && rec[0] >= 0.0 && rec[0] < rec[1] &&
      rec[1] <= 1.0)
    return 0;
  if (key == COPULA_RECOVERY_CONSTANT)
    Fprintf(0, "%s: the constant recovery must lie in [0, 1)\n", method);
  else if (key == COPULA_RECOVERY_UNIFORM)
    Fprintf(0, "%s: the uniform recovery needs two bounds 0 <= a < b <= 1\n", method);
  else
    Fprintf(0, "%s: unknown recovery type %d\n", method, key);
  return COMPUTATION_FAILED;
}

struct CdoFree {
  void operator()(CDO *c) const { free_cdo(&c); }
};
struct CopulaFree {
  void operator()(copula *c) const { free_copula(&c); }
};
struct StepFunFree {
  void operator()(step_fun *f) const { free_step_fun(&f); }
};
struct GridFree {
  void operator()(loss_grid *g) const { free_grid(g); }
};
struct CondProbFree {
  void operator()(cond_prob *p) const { free_cond_prob(p); }
};
struct ArrayFree {
  void operator()(double *a) const { delete[] a; }
};

// Expected tranche losses on a time grid, released with their CDO.
struct MeanLosses {
  const CDO *cdo;
  loss_grid **EL;
  ~MeanLosses() { free_mean_losses(cdo, EL); }
};

std::vector<const double *> rows(const CdoDistribution &dist) {
  std::vector<const double *> r(dist.size());
  for (size_t j = 0; j < dist.size(); j++) r[j] = dist[j].data();
  return r;
}

// Points per factor raised to the number of factors.
long long factor_points(const copula *c) {
  return c->nfactor == 2 ? static_cast<long long>(c->size) * c->size : c->size;
}

// The method-parameter table of the shared initialiser, by method record.
struct MethodDefaults {
  const PricingMethod *met;
  const QuorvelVarList *params;
};
const MethodDefaults kMethodDefaults[] = {
    {&COPULA_STDNDc_Stein, &COPULA_STEIN_PARAMS},
    {&COPULA_STDNDc_LaurentGregory, &COPULA_LG_PARAMS},
    {&COPULA_STDNDc_HullWhite, &COPULA_HW_PARAMS},
    {&COPULA_STDNDc_MonteCarlo, &COPULA_MC_PARAMS},
    {&COPULA_STDNDc_Saddlepoint, &COPULA_SADDLE_PARAMS},
};

}  // namespace

int COPULA_STDNDc_ChkMix(Option *, Model *) { return 0; }

int COPULA_STDNDc_check_counts(int, Planning *, PricingMethod *met) {
  int bad = 0;
  for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Par[i].Vtype != QUORVEL_NULLTYPE; i++) {
    const VAR &v = met->Par[i];
    if (v.Vtype != QUORVEL_INTEGERTYPE) continue;
    const int count = v.Vvalue.V_INT;  // raw: every integer entry of the method's list, by type
    if (count >= 1) continue;
    quorvel_domain_refuse(v.Vname, count, "at least 1");
    bad++;
  }
  return bad;
}

int COPULA_STDNDc_Init(PricingMethod *met, Option *opt) {
  const QuorvelVarList *params = &quorvel_no_params;
  for (const MethodDefaults &d : kMethodDefaults)
    if (d.met == met) params = d.params;
  if (!quorvel_method_defaults(met, *params)) return 0;
  int m = 1;
  if (opt != nullptr && opt->OptionParams != nullptr) {
    const KovaVect *tr = kStdndcTranches(opt->OptionParams);
    if (tr != nullptr && tr->size > 1) m = tr->size - 1;
  }
  for (const QuorvelParam<KovaVect *> &r : {kCopulaResPrice, kCopulaResDleg, kCopulaResPleg}) {
    KovaVect *&v = r(met->Res);
    if (v == nullptr)
      v = kova_vect_create_from_zero(m);
    else
      kova_vect_resize(v, m);
  }
  return 0;
}

std::vector<double> get_t_recovery_arg(const VAR *recovery_type) {
  const int key = recovery_type->Vvalue.V_INT;  // raw: one entry passed alone, not its list
  const VAR *arg = lookup_quorvel_enum_par(recovery_type, key);
  if (arg == nullptr) return {};
  // Raw below: the member's parameter, a real or a vector by the member.
  if (key == COPULA_RECOVERY_CONSTANT) return {arg->Vvalue.V_DOUBLE};  // raw: the member's real
  const KovaVect *bounds = key == COPULA_RECOVERY_UNIFORM ? arg->Vvalue.V_VECT : nullptr;  // raw
  if (bounds != nullptr) return std::vector<double>(bounds->array, bounds->array + bounds->size);
  return {};
}

loss_grid *cdo_time_grid(const loss_grid *dates, int k) {
  if (dates == nullptr || dates->size < 1 || k < 1) return nullptr;
  std::vector<double> points(dates->size + 1, 0.0);
  for (int i = 0; i < dates->size; i++) points[i + 1] = dates->data[i];
  std::unique_ptr<loss_grid, GridFree> periods(
      init_grid_cdo(static_cast<int>(points.size()), points.data()));
  if (!periods) return nullptr;
  loss_grid *t = init_fine_grid(periods.get(), k);
  // The start is a point of its own: nothing happens before it.
  if (t != nullptr) t->delta[0] = 0.0;
  return t;
}

namespace {

// Tranches and the result vectors, one entry per tranche. 0 or an error
// index after a message.
int tranche_inputs(const char *name, const VAR *opt, PricingMethod *met, CdoPricingInputs *in) {
  const KovaVect *tr = kStdndcTranches(opt);
  if (tr == nullptr || tr->size < 2) {
    Fprintf(0, "%s: \"Tranches\" needs at least two attachment points\n", name);
    return COMPUTATION_FAILED;
  }
  for (int j = 0; j < tr->size; j++)
    if (!std::isfinite(tr->array[j]) || (j > 0 && !(tr->array[j] > tr->array[j - 1]))) {
      Fprintf(0, "%s: the attachment points of \"Tranches\" must increase\n", name);
      return COMPUTATION_FAILED;
    }
  in->m = tr->size - 1;
  in->tranches = tr->array;
  for (const QuorvelParam<KovaVect *> &r : {kCopulaResPrice, kCopulaResDleg, kCopulaResPleg}) {
    KovaVect *&v = r(met->Res);
    if (v == nullptr) v = kova_vect_create_from_zero(in->m);
    if (v == nullptr || kova_vect_resize(v, in->m) != 0 || v->size != in->m)
      return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

// Payment dates and the discount curve. 0 or an error index after a
// message.
int date_inputs(const char *name, const VAR *opt, const VAR *mod, CdoPricingInputs *in) {
  const double T = kStdndcMaturity(opt);
  const int f = kStdndcCoupons(opt);
  const double r = kCopulaInterest(mod);
  if (f < 1) {
    Fprintf(0, "%s: the number of coupon payments per year must be at least 1\n", name);
    return COMPUTATION_FAILED;
  }
  if (!std::isfinite(r) || r < 0.0) {
    Fprintf(0, "%s: the interest rate must be zero or positive\n", name);
    return COMPUTATION_FAILED;
  }
  const double count = std::isfinite(T) ? std::floor(f * T + kDateCountSlack) : -1.0;
  if (!(count >= 1.0)) {
    Fprintf(0, "%s: a maturity of %g years with %d coupons a year leaves no payment date\n", name,
            T, f);
    return COMPUTATION_FAILED;
  }
  if (int err =
          quorvel_check_budget(quorvel_bytes(static_cast<long long>(count), 2 * sizeof(double))))
    return err;
  const int D = static_cast<int>(count);
  in->dates.resize(D);
  for (int k = 0; k < D; k++) in->dates[k] = static_cast<double>(k + 1) / f;
  in->curve_t = {0.0, T};
  in->curve_r = {0.0, r * T};
  return 0;
}

// Nominals and intensities of the names; *nominal_key and *intensity_key
// the kinds chosen. 0 or an error index after a message.
int name_inputs(const char *name, const VAR *opt, const VAR *mod, CdoPricingInputs *in,
                int *nominal_key_out, int *intensity_key_out) {
  const int n = in->n;
  const int nominal_key = kStdndcNominals(opt);
  *nominal_key_out = nominal_key;
  if (nominal_key == STDNDC_NON_HOMOGENEOUS) {
    const VAR *file = lookup_quorvel_enum_par(&opt[STDNDC_NOMINALS], nominal_key);
    const char *path = file ? file->Vvalue.V_FILENAME : nullptr;  // raw: the member's file
    if (int err = read_name_values(name, "nominal", path, n, true, &in->nominals))
      return err;
  } else {
    in->nominals.assign(n, 1.0 / n);
  }
  const int intensity_key = kCopulaIntensityType(mod);
  *intensity_key_out = intensity_key;
  const VAR *intensity = lookup_quorvel_enum_par(&mod[COPULA_INTENSITY_TYPE], intensity_key);
  if (intensity == nullptr) {
    Fprintf(0, "%s: unknown intensity type %d\n", name, intensity_key);
    return COMPUTATION_FAILED;
  }
  if (intensity_key == COPULA_INTENSITY_HOMOGENEOUS) {
    const double lambda = intensity->Vvalue.V_DOUBLE;  // raw: the member's real
    if (!std::isfinite(lambda) || lambda < 0.0) {
      Fprintf(0, "%s: the intensity must be zero or positive\n", name);
      return COMPUTATION_FAILED;
    }
    in->intensities.assign(n, lambda);
  } else if (int err = read_name_values(name, "intensity",
                                        intensity->Vvalue.V_FILENAME,  // raw: the member's file
                                        n, false, &in->intensities)) {
    return err;
  }
  return 0;
}

// Recovery and copula. 0 or an error index after a message.
int recovery_copula_inputs(const char *name, const VAR *mod, CdoPricingInputs *in) {
  in->recovery_key = kCopulaRecoveryType(mod);
  in->recovery = get_t_recovery_arg(&mod[COPULA_RECOVERY_TYPE]);
  if (int err = check_recovery(name, in->recovery_key, in->recovery)) return err;
  in->copula_key = kCopulaCopula(mod);
  const VAR *cpar = lookup_quorvel_enum_par(&mod[COPULA_COPULA], in->copula_key);
  const int needed = copula_param_count(in->copula_key);
  const KovaVect *cv = cpar != nullptr ? cpar->Vvalue.V_VECT : nullptr;  // raw: the member's vector
  if (needed == 0 || cv == nullptr || cv->size < needed) {
    Fprintf(0, "%s: the copula needs %d entries in \"Copula Parameters\"\n", name, needed);
    return COMPUTATION_FAILED;
  }
  in->copula_params.assign(cv->array, cv->array + cv->size);
  return 0;
}

}  // namespace

int quorvel_interf_price_cdo(const VAR *opt, const VAR *mod, PricingMethod *met,
                             CdoPricingInputs *in) {
  const char *name = met->Name;
  in->n = kCopulaCompanies(mod);
  if (in->n < 1) {
    Fprintf(0, "%s: the number of companies must be at least 1\n", name);
    return COMPUTATION_FAILED;
  }
  const int n = in->n;
  if (int err = quorvel_check_budget(quorvel_size_product({n, kBytesPerName}))) return err;
  if (int err = tranche_inputs(name, opt, met, in)) return err;
  if (int err = date_inputs(name, opt, mod, in)) return err;
  int nominal_key = 0, intensity_key = 0;
  if (int err = name_inputs(name, opt, mod, in, &nominal_key, &intensity_key)) return err;
  if (int err = recovery_copula_inputs(name, mod, in)) return err;

  in->homogeneous = nominal_key == STDNDC_HOMOGENEOUS &&
                    intensity_key == COPULA_INTENSITY_HOMOGENEOUS &&
                    in->recovery_key == COPULA_RECOVERY_CONSTANT;

  // The method's integer parameters, then the loss-grid steps.
  in->method_params.clear();
  for (int i = 0; met->Par[i].Vtype != QUORVEL_NULLTYPE; i++) {
    if (met->Par[i].Vtype != QUORVEL_INTEGERTYPE) continue;
    const int v = met->Par[i].Vvalue.V_INT;  // raw: every integer entry of the method's list
    if (v < 1) {
      Fprintf(0, "%s: \"%s\" must be at least 1\n", name, met->Par[i].Vname);
      return COMPUTATION_FAILED;
    }
    in->method_params.push_back(v);
  }
  in->method_params.push_back(CDO_LOSS_GRID_STEPS);
  kova_rand_init(0, 1, 1);
  return 0;
}

namespace {

// The method of each code, for the messages.
const char *const kCodeNames[] = {
    "Laurent_Gregory", "Laurent_Gregory", "Hull_White", "Hull_White", "", "",
    "Saddlepoint",     "Monte_Carlo",     "Monte_Carlo"};

bool known_code(int code) {
  switch (code) {
    case CDO_LG_HOMOGENEOUS:
    case CDO_LG_NONHOMOGENEOUS:
    case CDO_HW_HOMOGENEOUS:
    case CDO_HW_NONHOMOGENEOUS:
    case CDO_SADDLEPOINT:
    case CDO_MONTE_CARLO:
    case CDO_MONTE_CARLO_CV:
      return true;
    default:
      return false;
  }
}

// Legs of every tranche from the expected tranche losses of a distribution
// of the number of defaults (on_grid false) or of the loss on the grid L.
void legs_from_distribution(const CDO *cdo, const step_fun *R, const loss_grid *t,
                            const loss_grid *L, const CdoDistribution &dist, double *dlegs,
                            double *plegs) {
  MeanLosses el{cdo, nullptr};
  el.EL = L != nullptr ? mean_losses(cdo, t, L, rows(dist).data())
                       : mean_losses_from_numdef(cdo, t, rows(dist).data());
  if (el.EL == nullptr) throw std::bad_alloc();
  std::unique_ptr<double, ArrayFree> pay(payment_leg(cdo, R, t, el.EL));
  std::unique_ptr<double, ArrayFree> def(default_leg(cdo, R, t, el.EL));
  for (int j = 0; j < cdo->n_tranches - 1; j++) {
    plegs[j] = pay.get()[j];
    dlegs[j] = def.get()[j];
  }
}

}  // namespace

namespace {

// A CDO pricing that cannot go on: the reason on the screen, and
// COMPUTATION_FAILED.
int cdo_failed(const char *why) {
  Fprintf(0, "CDO pricing: %s\n", why);
  return COMPUTATION_FAILED;
}

// One pricing's portfolio, copula and discount curve, with the inputs the
// methods read.
struct CdoRun {
  int n, n_dates, m, copula_key, code;
  const double *nominals, *dates, *recovery;
  const int *method_params;
  CDO *cdo;
  copula *cop;
  step_fun *R;
  long long Q;  // the copula's factor points
  bool two_factor;
};

// The legs by simulation of the defaults, with the homogenised portfolio's
// semi-analytic legs as control variate for CDO_MONTE_CARLO_CV. 0 or an
// error index.
int monte_carlo_legs(const CdoRun &c, double *spreads, double *dlegs, double *plegs) {
  const int n = c.n, n_dates = c.n_dates, m = c.m;
  const long N = c.method_params[0];
  // Two arrays of n entries per path, and with the control variate the
  // homogenised portfolio's probabilities and distribution on the dates.
  long long bytes = quorvel_size_product({n, 2, static_cast<long long>(sizeof(double))});
  if (c.code == CDO_MONTE_CARLO_CV)
    bytes += quorvel_size_product({n, n_dates, c.Q, static_cast<long long>(sizeof(double))}) +
             quorvel_size_product({n_dates, n + 4 * m + 2, static_cast<long long>(sizeof(double))});
  if (int err = quorvel_check_budget(static_cast<std::size_t>(bytes))) return err;
  std::vector<double> hp(m, 0.0), hd(m, 0.0), sp(m), sd(m);
  if (c.code == CDO_MONTE_CARLO_CV) {
    std::unique_ptr<CDO, CdoFree> hom(homogenize_CDO(c.cdo));
    std::unique_ptr<loss_grid, GridFree> t(cdo_time_grid(hom->dates, 1));
    if (!hom || !t) return MEMORY_ALLOCATION_FAILURE;
    std::unique_ptr<cond_prob, CondProbFree> cp(init_cond_prob(hom.get(), c.cop, t.get()));
    if (!cp) return cdo_failed("the conditional default probabilities could not be built");
    const CdoDistribution dist = c.two_factor ? lg_numdef1(hom.get(), c.cop, t.get(), cp.get())
                                              : lg_numdef(hom.get(), c.cop, t.get(), cp.get());
    legs_from_distribution(hom.get(), c.R, t.get(), nullptr, dist, hd.data(), hp.data());
    if (mc_payment_vc_leg(c.cdo, c.cop, c.R, N, sp.data()) != 0 ||
        mc_default_vc_leg(c.cdo, c.cop, c.R, N, sd.data()) != 0)
      return cdo_failed("the simulated legs could not be computed");
  } else if (mc_payment_leg(c.cdo, c.cop, c.R, N, sp.data()) != 0 ||
             mc_default_leg(c.cdo, c.cop, c.R, N, sd.data()) != 0) {
    return cdo_failed("the simulated legs could not be computed");
  }
  for (int j = 0; j < m; j++) {
    plegs[j] = hp[j] + sp[j];
    dlegs[j] = hd[j] + sd[j];
    spreads[j] = 10000.0 * dlegs[j] / plegs[j];
  }
  return 0;
}

// The loss grid of the semi-analytic methods: from no loss to *top in
// *steps steps.
struct LossGridSize {
  double top;
  int steps;
};

// The loss grid runs from no loss to 1 - R (R the constant recovery or
// the lower bound of the uniform one) in steps of (1 - R) / steps; when
// the nominals add up to more than 1 it is extended by whole steps to
// the largest loss, which the Fourier inversion would otherwise fold
// back onto small losses and the name-by-name build would lose.
LossGridSize loss_grid_size(const CdoRun &c) {
  double total = 0.0;
  for (int i = 0; i < c.n; i++) total += c.nominals[i];
  const int grid_steps = c.method_params[1];
  const double extend = std::fmax(1.0, std::ceil(total * grid_steps - 1e-9) / grid_steps);
  const double top = (1.0 - c.recovery[0]) * extend;
  const int base_steps = static_cast<int>(std::lround(grid_steps * extend));
  int steps = base_steps;
  if (c.code == CDO_LG_NONHOMOGENEOUS) steps = lg_loss_steps(c.cdo, top, base_steps);
  // Name by name on the grid: losses off the grid are split between
  // neighbouring points, which adds spread; a finer grid keeps it small.
  if (c.code == CDO_HW_NONHOMOGENEOUS && lg_loss_steps(c.cdo, top, base_steps) != base_steps)
    steps = base_steps * kHwFineSteps;
  return {top, steps};
}

// The budget of the working storage and of the work of the semi-analytic
// methods on n_time dates of the time grid. 0 or an error index.
int check_semi_analytic_budget(const CdoRun &c, long long n_time, bool on_grid, int steps) {
  const int n = c.n, m = c.m, code = c.code;
  const long long Q = c.Q;
  const long long levels = on_grid ? steps + 1 : n + 1;
  long long bytes =
      quorvel_size_product({n, n_time, Q, static_cast<long long>(sizeof(double))}) +
      quorvel_size_product({n_time, levels + 4 * m + 2, static_cast<long long>(sizeof(double))});
  if (code == CDO_LG_NONHOMOGENEOUS)
    bytes += quorvel_size_product({levels, n + 4, static_cast<long long>(2 * sizeof(double))});
  if (code == CDO_HW_NONHOMOGENEOUS)
    bytes += quorvel_size_product({levels, 2, static_cast<long long>(sizeof(double))});
  if (code == CDO_SADDLEPOINT)  // saddle points, then the exact law's own table
    bytes += quorvel_size_product({m + 1, n_time, Q, static_cast<long long>(sizeof(double))}) +
             quorvel_size_product({n, n_time, Q, static_cast<long long>(sizeof(double))});
  if (int err = quorvel_check_budget(static_cast<std::size_t>(bytes))) return err;
  // The work: the names' probabilities at every time and factor point,
  // then per time and factor point the law of the defaults (name by name
  // over the counts) or of the loss (name by name over the grid, or a
  // product over the names at every frequency), or the saddle points (a
  // Newton search over the names for every attachment point).
  const double cells = static_cast<double>(n_time) * static_cast<double>(Q);
  double per_cell = on_grid ? static_cast<double>(n) * levels : 0.5 * n * (n + 1.0);
  if (code == CDO_HW_HOMOGENEOUS) per_cell *= 2.0;
  if (code == CDO_SADDLEPOINT) per_cell = 25.0 * n * (m + 1.0);
  return cdo_check_work(kCodeNames[code], cells * (n + per_cell));
}

// The legs by the semi-analytic methods on the time grid of k points a
// period: the saddle points, the loss distribution on the loss grid, or the
// law of the number of defaults. 0 or an error index.
int semi_analytic_legs(const CdoRun &c, double *spreads, double *dlegs, double *plegs) {
  const int m = c.m, code = c.code;
  const bool two_factor = c.two_factor;
  CDO *cdo = c.cdo;
  copula *cop = c.cop;
  // The time grid, the loss grid when a loss distribution is built, and
  // the budget of the working storage.
  const int k = c.method_params[0];
  const long long n_time = static_cast<long long>(k) * c.n_dates + 1;
  const bool on_grid = code == CDO_LG_NONHOMOGENEOUS || code == CDO_HW_NONHOMOGENEOUS;
  const LossGridSize lg = loss_grid_size(c);
  if (int err = check_semi_analytic_budget(c, n_time, on_grid, lg.steps)) return err;
  std::unique_ptr<loss_grid, GridFree> t(cdo_time_grid(cdo->dates, k));
  if (!t) return MEMORY_ALLOCATION_FAILURE;
  std::unique_ptr<cond_prob, CondProbFree> cp(init_cond_prob(cdo, cop, t.get()));
  if (!cp) return cdo_failed("the conditional default probabilities could not be built");

  if (code == CDO_SADDLEPOINT) {
    const SaddlePoints u = Uoptimal(cdo, cop, t.get(), cp.get());
    const std::vector<std::vector<double>> V = saddlepoint(cdo, cop, t.get(), cp.get(), u);
    cp.reset();
    const std::vector<double> def = default_leg_sadd(cdo, c.R, t.get(), V, cop);
    const std::vector<double> pay = payment_leg_sadd(cdo, c.R, t.get(), V, cop);
    if (def.size() != static_cast<size_t>(m) || pay.size() != static_cast<size_t>(m))
      return cdo_failed("the saddle-point legs do not cover every tranche");
    for (int j = 0; j < m; j++) {
      dlegs[j] = def[j];
      plegs[j] = pay[j];
    }
  } else if (on_grid) {
    std::unique_ptr<loss_grid, GridFree> L(
        init_hom_grid(kSmallestPositive, lg.top, lg.top / lg.steps));
    if (!L) return cdo_failed("the loss grid could not be built");
    CdoDistribution dist;
    if (code == CDO_LG_NONHOMOGENEOUS)
      dist = two_factor ? lg_losses1(cdo, cop, t.get(), L.get(), cp.get())
                        : lg_losses(cdo, cop, t.get(), L.get(), cp.get());
    else
      dist = two_factor ? hw_losses_h1(cdo, cop, t.get(), L.get(), cp.get())
                        : hw_losses_h(cdo, cop, t.get(), L.get(), cp.get());
    if (dist.empty()) return cdo_failed("the loss distribution could not be built");
    legs_from_distribution(cdo, c.R, t.get(), L.get(), dist, dlegs, plegs);
  } else {
    CdoDistribution dist;
    if (code == CDO_LG_HOMOGENEOUS)
      dist = two_factor ? lg_numdef1(cdo, cop, t.get(), cp.get())
                        : lg_numdef(cdo, cop, t.get(), cp.get());
    else
      dist = two_factor ? hw_numdef1(cdo, cop, t.get(), cp.get())
                        : hw_numdef(cdo, cop, t.get(), cp.get());
    legs_from_distribution(cdo, c.R, t.get(), nullptr, dist, dlegs, plegs);
  }
  for (int j = 0; j < m; j++) spreads[j] = 10000.0 * dlegs[j] / plegs[j];
  return 0;
}

}  // namespace

int price_cdo(const CdoPricingInputs &in, int code, double *spreads, double *dlegs, double *plegs) {
  const int n = in.n, n_dates = static_cast<int>(in.dates.size()), n_points = in.m + 1;
  const int n_curve = static_cast<int>(in.curve_t.size());
  const double *nominals = in.nominals.data(), *dates = in.dates.data(), *tranches = in.tranches;
  const double *intensities = in.intensities.data(), *curve_t = in.curve_t.data(),
               *curve_r = in.curve_r.data();
  const int recovery_key = in.recovery_key, copula_key = in.copula_key;
  const double *recovery = in.recovery.data(), *copula_params = in.copula_params.data();
  const int *method_params = in.method_params.data();
  if (!known_code(code)) {
    Fprintf(0, "Unknown method\n");
    return UNTREATED_CASE;
  }
  if (code == CDO_SADDLEPOINT && (copula_key == COPULA_CLAYTON || copula_key == COPULA_STUDENT)) {
    Fprintf(0, "NON TREATED CASE\n");
    return UNTREATED_CASE;
  }
  const int m = n_points - 1;
  if (n < 1 || n_dates < 1 || m < 1 || n_curve < 2)
    return cdo_failed("it needs at least one name, one date, one tranche and two curve points");
  if (code == CDO_MONTE_CARLO || code == CDO_MONTE_CARLO_CV) {
    // A mean of one path has no spread to judge it by: at least two.
    if (method_params[0] < 2)
      return quorvel_refuse_param("Monte_Carlo", "N simulations", method_params[0],
                                  "it takes at least 2 (a Monte Carlo mean needs two paths)");
    // Per path and leg: a draw per name, the premium at every date, the
    // sorting of the defaults and the tranches at each of them.
    double defaults = 0.0;
    for (int i = 0; i < n; i++) defaults += -std::expm1(-intensities[i] * dates[n_dates - 1]);
    const double per_path = n + n_dates * (m + 1.0) + defaults * (0.5 * defaults + 2.0 * m);
    if (int err = cdo_check_work("Monte_Carlo", 2.0 * method_params[0] * per_path)) return err;
  }
  return quorvel_guard([&]() -> int {
    // The names, each with its intensity constant up to the last date.
    const double x[2] = {0.0, dates[n_dates - 1]};
    company **names = new company *[n];
    for (int i = 0; i < n; i++) names[i] = nullptr;
    std::unique_ptr<CDO, CdoFree> cdo;
    for (int i = 0; i < n; i++) {
      const double lambda[2] = {intensities[i], intensities[i]};
      names[i] = recovery_key == COPULA_RECOVERY_UNIFORM
                     ? init_company_cov_unif(1, x, lambda, nominals[i], recovery[0], recovery[1])
                     : init_company_cov_cst(1, x, lambda, nominals[i], recovery[0]);
    }
    // Generator 0 afresh, then the portfolio (which takes the names).
    kova_rand_init(0, 1, 1);
    cdo.reset(init_CDO(n, names, n_dates, dates, n_points, tranches));

    // The copula.
    std::unique_ptr<copula, CopulaFree> cop(init_copula(copula_key, copula_params));
    if (!cop) {
      Fprintf(0, "The copula parameters are outside the copula's model\n");
      return COMPUTATION_FAILED;
    }
    // The integrated short rate R(t); discount factors exp(-R(t)).
    std::unique_ptr<step_fun, StepFunFree> R(init_cont_linear_sf(n_curve - 1, curve_t, curve_r));
    const CdoRun c{n,
                   n_dates,
                   m,
                   copula_key,
                   code,
                   nominals,
                   dates,
                   recovery,
                   method_params,
                   cdo.get(),
                   cop.get(),
                   R.get(),
                   factor_points(cop.get()),
                   copula_key == COPULA_STUDENT};
    if (code == CDO_MONTE_CARLO || code == CDO_MONTE_CARLO_CV)
      return monte_carlo_legs(c, spreads, dlegs, plegs);
    return semi_analytic_legs(c, spreads, dlegs, plegs);
  });
}

int cdo_prepare_inputs(void *Opt, void *Mod, PricingMethod *met, CdoPricingInputs *in) {
  return quorvel_guard([&]() {
    return quorvel_interf_price_cdo(static_cast<const VAR *>(Opt), static_cast<const VAR *>(Mod),
                                    met, in);
  });
}

int cdo_price_inputs(const CdoPricingInputs &in, int code, PricingMethod *met) {
  double *spreads = kCopulaResPrice(met->Res)->array;
  double *dlegs = kCopulaResDleg(met->Res)->array;
  double *plegs = kCopulaResPleg(met->Res)->array;
  if (int e = price_cdo(in, code, spreads, dlegs, plegs)) return e;
  for (int j = 0; j < in.m; j++)
    if (int e = quorvel_finite({spreads[j], dlegs[j], plegs[j]})) return e;
  return 0;
}

PricingMethod *COPULA_STDNDc_methods[] = {&COPULA_STDNDc_Stein,       &COPULA_STDNDc_LaurentGregory,
                                          &COPULA_STDNDc_HullWhite,   &COPULA_STDNDc_MonteCarlo,
                                          &COPULA_STDNDc_Saddlepoint, nullptr};

DynamicTest *COPULA_STDNDc_tests[] = {nullptr};

Pricing COPULA_STDNDc_pricing = {"COPULA_STDNDc", COPULA_STDNDc_methods, COPULA_STDNDc_tests,
                                 COPULA_STDNDc_ChkMix};
