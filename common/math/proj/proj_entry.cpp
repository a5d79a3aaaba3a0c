// Flat entry points of the frame-projection kit: each builds one model from
// raw parameters, runs one pricer and destroys the model. The parameters are
// checked here, where the models' formulas would otherwise give non-finite
// values or a process that is no martingale.
#include <cmath>
#include <initializer_list>
#include <memory>

#include "common/math/proj/proj_common.h"

namespace {

// Stops at the first NaN or infinity, so range tests placed after it compare ordinary numbers. An
// empty list counts as finite.
bool finite_all(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Covers only the market values common to the entry points. The date count opt.M and the grid are
// not looked at here and go on to the pricer as given. A nonzero result is already a status code
// that the caller can return unchanged.
int check_rates(double S0, double K, double r, double q, double T, const char *where) {
  if (!finite_all({S0, K, r, q, T}))
    return proj_refuse("parameters must be finite numbers", where, COMPUTATION_FAILED);
  // r and q may be zero or negative. S0 and K may not, since the European and Bermudan pricers
  // take log(K / S0).
  if (!(S0 > 0.0) || !(K > 0.0) || !(T > 0.0))
    return proj_refuse("spot, strike and maturity must be positive", where, COMPUTATION_FAILED);
  return 0;
}

// Writes *out only after every check has passed, so on a refusal the caller's pointer stays as it
// was.
int make_kou(double sigma, double lambda, double eta1, double eta2, double p, double r, double q,
             const char *where, std::unique_ptr<Kou_Model_proj> *out) {
  if (!finite_all({sigma, lambda, eta1, eta2, p}))
    return proj_refuse("parameters must be finite numbers", where, COMPUTATION_FAILED);
  // Up-jumps are exponential with rate eta1, and the mean of e^J is eta1 / (eta1 - 1): 1.25 for
  // eta1 = 5, but infinite for eta1 at or below 1, where no drift could make the price a
  // martingale. Down-jumps give eta2 / (eta2 + 1), finite for any positive eta2.
  if (sigma < 0.0 || lambda < 0.0 || p < 0.0 || p > 1.0 || !(eta1 > 1.0) || !(eta2 > 0.0))
    return proj_refuse(
        "Kou parameters need sigma >= 0, lambda >= 0, 0 <= p <= 1, eta1 > 1, eta2 > 0", where,
        COMPUTATION_FAILED);
  // With both at zero the log-return is pure drift, a point mass. Its c2 and c4 vanish, so the
  // truncation width and the grid step would be 0. One of them at zero is accepted: lambda = 0
  // leaves a plain diffusion.
  if (sigma == 0.0 && lambda == 0.0)
    return proj_refuse("Kou model without diffusion and jumps has no density", where,
                       COMPUTATION_FAILED);
  auto m = std::make_unique<Kou_Model_proj>();
  // The rates must be in place before setParams, which reads them once to fix the drift. Changing
  // them later would leave drift and c1 at the old rates.
  m->r = r;
  m->q = q;
  m->tilt = 0.0;
  // Here p comes before eta1 and eta2, unlike in make_kou's own parameter list. All are doubles,
  // so a swap would compile without notice.
  m->setParams(sigma, lambda, p, eta1, eta2, 0.0);
  *out = std::move(m);
  return 0;
}

// NIG from the Brownian-subordination parameters: beta = theta / sigma^2,
// alpha = sqrt(1 / (nu sigma^2) + beta^2), delta = sigma / sqrt(nu).
int make_nig(double sigma, double theta, double nu, double r, double q, const char *where,
             std::unique_ptr<NIG_Model_proj> *out) {
  // theta may have either sign, so finiteness is its only test here; its size matters later,
  // through beta.
  if (!finite_all({sigma, theta, nu}))
    return proj_refuse("parameters must be finite numbers", where, COMPUTATION_FAILED);
  // Both are divisors below, so zero has to be refused before beta, alpha and delta are formed.
  if (!(sigma > 0.0) || !(nu > 0.0))
    return proj_refuse("NIG parameters need sigma > 0 and nu > 0", where, COMPUTATION_FAILED);
  // For sigma = 0.2, theta = -0.1, nu = 0.5: sigma^2 = 0.04, beta = -2.5, alpha = sqrt(50 + 6.25)
  // = 7.5 and delta is about 0.283. The test below then compares 7.5 with |-1.5| and passes.
  const double beta = theta / (sigma * sigma);
  // By this construction alpha exceeds |beta|, but not necessarily |beta + 1|. Squaring alpha >
  // |beta + 1| and cancelling beta^2 leaves 1 / (nu sigma^2) > 2 beta + 1, which times sigma^2 is
  // the condition quoted in the refusal.
  const double alpha = std::sqrt(1.0 / (nu * sigma * sigma) + beta * beta);
  const double delta = sigma / std::sqrt(nu);
  // The price has a finite mean only when alpha > |beta + 1|.
  if (!(alpha > std::fabs(beta + 1.0)) || !std::isfinite(alpha))
    return proj_refuse("NIG parameters give no finite forward (need 1/nu > 2 theta + sigma^2)",
                       where, COMPUTATION_FAILED);
  auto m = std::make_unique<NIG_Model_proj>();
  // Rates first, as in make_kou: the NIG drift also starts from r - q.
  m->r = r;
  m->q = q;
  m->tilt = 0.0;
  m->setParams(alpha, beta, delta, 0.0);
  *out = std::move(m);
  return 0;
}

int make_cgmy(double C, double G, double M, double Y, double r, double q, const char *where,
              std::unique_ptr<CGMY_Model_proj> *out) {
  if (!finite_all({C, G, M, Y}))
    return proj_refuse("parameters must be finite numbers", where, COMPUTATION_FAILED);
  // setParams takes logarithms of G, M and M - 1, hence G > 0 and M > 1. Y < 2 keeps Gamma(2 - Y)
  // in the variance finite and positive. Negative Y is accepted: Y = -1 gives Gamma(1) = 1.
  if (!(C > 0.0) || !(G > 0.0) || !(M > 1.0) || !(Y < 2.0))
    return proj_refuse("CGMY parameters need C > 0, G > 0, M > 1 and Y < 2", where,
                       COMPUTATION_FAILED);
  // Gamma(-Y) has poles at Y = 0 and Y = 1.
  if (Y == 0.0 || Y == 1.0)
    return proj_refuse("CGMY parameter Y must differ from 0 and 1", where, ALPHA_Y_EQUAL_TO_ONE);
  auto m = std::make_unique<CGMY_Model_proj>();
  m->r = r;
  m->q = q;
  m->tilt = 0.0;
  // The last argument is the tilt. At 0 the stored G and M equal the ones passed in.
  m->setParams(C, G, M, Y, 0.0);
  *out = std::move(m);
  return 0;
}

// The models of the entry points, with the option's rates.
int make_model(const ProjKou &k, const ProjOption &opt, const char *where,
               std::unique_ptr<Kou_Model_proj> *out) {
  // The type of the parameter struct selects the overload, so the entry points share one call
  // form. The rates come from the option, not from the model parameters.
  return make_kou(k.sigma, k.lambda, k.eta1, k.eta2, k.p, opt.r, opt.q, where, out);
}

int make_model(const ProjNig &m, const ProjOption &opt, const char *where,
               std::unique_ptr<NIG_Model_proj> *out) {
  return make_nig(m.sigma, m.theta, m.nu, opt.r, opt.q, where, out);
}

// Two different M meet here: m.M is a model parameter, while opt.M is the number of exercise dates
// and is not used in building the model.
int make_model(const ProjCgmy &m, const ProjOption &opt, const char *where,
               std::unique_ptr<CGMY_Model_proj> *out) {
  return make_cgmy(m.C, m.G, m.M, m.Y, opt.r, opt.q, where, out);
}

}  // namespace

// ---- European ---------------------------------------------------------------

int Dozoru_PROJ_kou_european(const ProjKou &params, const ProjOption &opt, ProjGrid grid,
                             double *price_out) {
  // Handed to the checks so that a refusal names the entry point called; refusals raised inside
  // the pricer carry the pricer's own name.
  static const char *where = "Dozoru_PROJ_kou_european";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  // Owns the model for the length of the call, so it is destroyed on each return path; the pricer
  // receives only a raw pointer.
  std::unique_ptr<Kou_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  // opt.payoff selects put or call in the pricer, and *price_out is written only when it returns
  // 0.
  return price_european_model(m.get(), opt, grid, price_out);
}

int Dozoru_PROJ_CGMY_european(const ProjCgmy &params, const ProjOption &opt, ProjGrid grid,
                              double *price_out) {
  static const char *where = "Dozoru_PROJ_CGMY_european";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<CGMY_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  return price_european_model(m.get(), opt, grid, price_out);
}

int Dozoru_PROJ_NIG_european(const ProjNig &params, const ProjOption &opt, ProjGrid grid,
                             double *price_out) {
  static const char *where = "Dozoru_PROJ_NIG_european";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<NIG_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  return price_european_model(m.get(), opt, grid, price_out);
}

int price_european_cgmy(const ProjCgmy &params, const ProjOption &opt, ProjGrid grid,
                        double *price_out) {
  // Same steps as Dozoru_PROJ_CGMY_european; only the name reported in refusals differs, so a
  // change to one belongs in both.
  static const char *where = "price_european_cgmy";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<CGMY_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  return price_european_model(m.get(), opt, grid, price_out);
}

// ---- Bermudan put -------------------------------------------------------------

int Dozoru_PROJ_kou_amerput(const ProjKou &params, const ProjOption &opt, ProjGrid grid,
                            double *price_out, double *delta_out) {
  static const char *where = "Dozoru_PROJ_kou_amerput";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<Kou_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  // The Bermudan pricer does not read opt.payoff: a put is priced whatever it says. It refuses
  // opt.M < 1 itself, and writes price and delta together, only on success.
  return price_bermudan_put_for_model(m.get(), opt, grid, price_out, delta_out);
}

int Dozoru_PROJ_CGMY_amerput(const ProjCgmy &params, const ProjOption &opt, ProjGrid grid,
                             double *price_out, double *delta_out) {
  static const char *where = "Dozoru_PROJ_CGMY_amerput";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<CGMY_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  // The model's characteristic function is sampled over one exercise interval, T / opt.M, not over
  // the whole maturity.
  return price_bermudan_put_for_model(m.get(), opt, grid, price_out, delta_out);
}

int Dozoru_PROJ_NIG_amerput(const ProjNig &params, const ProjOption &opt, ProjGrid grid,
                            double *price_out, double *delta_out) {
  static const char *where = "Dozoru_PROJ_NIG_amerput";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<NIG_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  return price_bermudan_put_for_model(m.get(), opt, grid, price_out, delta_out);
}

// ---- Asian --------------------------------------------------------------------

int Dozoru_PROJ_kou_asian(const ProjKou &params, const ProjOption &opt, ProjGrid grid,
                          double *price_out, double *delta_out) {
  static const char *where = "Dozoru_PROJ_kou_asian";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<Kou_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  // opt.M and the grid sizes reach the Asian pricer without having been checked at this level.
  return price_asian_model(m.get(), opt, grid, price_out, delta_out);
}

int Dozoru_PROJ_CGMY_asian(const ProjCgmy &params, const ProjOption &opt, ProjGrid grid,
                           double *price_out, double *delta_out) {
  static const char *where = "Dozoru_PROJ_CGMY_asian";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<CGMY_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  return price_asian_model(m.get(), opt, grid, price_out, delta_out);
}

int Dozoru_PROJ_NIG_asian(const ProjNig &params, const ProjOption &opt, ProjGrid grid,
                          double *price_out, double *delta_out) {
  static const char *where = "Dozoru_PROJ_NIG_asian";
  if (const int st = check_rates(opt.S0, opt.K, opt.r, opt.q, opt.T, where)) return st;
  std::unique_ptr<NIG_Model_proj> m;
  if (const int st = make_model(params, opt, where, &m)) return st;
  // The pricer's status is returned as it is, so callers see one set of codes whether the checks,
  // the model builder or the pricer failed.
  return price_asian_model(m.get(), opt, grid, price_out, delta_out);
}
