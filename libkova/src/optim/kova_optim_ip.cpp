// Feasible primal-dual interior-point method with a damped, scaled BFGS
// approximation of the Hessian of the Lagrangian
//   L(x, lambda) = f(x) - sum_j lambda_j g_j(x),
// where g stacks the non-linear constraints c(x), then x_i - l_i for the
// finite lower bounds, then u_i - x_i for the finite upper bounds. Barrier
// stages of at most five inner iterations shrink the barrier parameter mu;
// each inner iteration solves the primal-dual Newton system for the primal
// direction and backtracks on the merit function
//   phi(x, lambda) = f(x) + sum_j (lambda_j g_j - mu ln(lambda_j g_j^2)).
#include "kova/kova_optim_ip.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_text_io.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Backtracking halves the step at most this often before giving up (the
// relative step test alone never ends when x_old = 0).
constexpr int kMaxHalvings = 200;

// Owned library vector / matrix released on scope exit.
struct Vec {
  KovaVect *v;
  explicit Vec(int n) : v(kova_vect_create_from_zero(n)) {}
  Vec() : v(kova_vect_new()) {}
  ~Vec() { kova_vect_free(&v); }
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
  double &operator[](int i) { return v->array[i]; }
  double operator[](int i) const { return v->array[i]; }
  int size() const { return v->size; }
};
struct Mat {
  KovaMat *a;
  Mat(int m, int n) : a(kova_mat_create_from_zero(m, n)) {}
  ~Mat() { kova_mat_free(&a); }
  Mat(const Mat &) = delete;
  Mat &operator=(const Mat &) = delete;
  double &operator()(int i, int j) { return a->array[static_cast<std::size_t>(i) * a->n + j]; }
  double operator()(int i, int j) const { return a->array[static_cast<std::size_t>(i) * a->n + j]; }
};

// The constraints of one call: the non-linear constraint function, then the
// finite lower and upper bounds with the coordinates they apply to.
struct KovaConstraintSet {
  const KovaFuncRnRm *constraint;
  KovaVect *lower;
  KovaVect *upper;
  KovaVectInt *ind_lower;
  KovaVectInt *ind_upper;
  int nc, nl, nu;
};

// c(x) into cwork, copied into g[0 .. nc-1]. A constraint function that
// returns fewer values than it did at the start leaves NaN in their place,
// which no test accepts.
void eval_c(const KovaConstraintSet &cs, const KovaVect *x, KovaVect *cwork, double *g) {
  if (cs.constraint == nullptr) return;
  cs.constraint->function(x, cwork, cs.constraint->params);
  for (int j = 0; j < cs.nc; j++) g[j] = j < cwork->size ? cwork->array[j] : kNaN;
}

// g(x): the nc constraint values, then the nl lower and nu upper margins.
void eval_g(const KovaConstraintSet &cs, const KovaVect *x, KovaVect *cwork, KovaVect *g) {
  eval_c(cs, x, cwork, g->array);
  for (int k = 0; k < cs.nl; k++)
    g->array[cs.nc + k] = x->array[cs.ind_lower->array[k]] - cs.lower->array[k];
  for (int k = 0; k < cs.nu; k++)
    g->array[cs.nc + cs.nl + k] = cs.upper->array[k] - x->array[cs.ind_upper->array[k]];
}

// Central-difference step for coordinate value xi and base step b.
inline double diff_step(double xi, double b) { return std::fabs(xi) < b ? b : b * xi; }

// Work copies of x and constraint values for the differences, made once
// per call.
struct DiffWork {
  Vec xp, xm, cp, cm;
  std::vector<double> gp, gm;
  DiffWork(int n, int nc) : xp(n), xm(n), gp(nc), gm(nc) {}
};

// Gradient of f at x: the caller's gradient, or central differences.
void gradient_f(const KovaFuncRnRm *grad, const KovaFuncRnR *obj, const KovaVect *x, KovaVect *gf,
                DiffWork &w) {
  const int n = x->size;
  if (grad != nullptr) {
    grad->function(x, gf, grad->params);
    if (gf->size != n) {  // a gradient of the wrong length is unusable
      kova_vect_resize(gf, n);
      for (int i = 0; i < n; i++) gf->array[i] = kNaN;
    }
    return;
  }
  kova_vect_resize(gf, n);
  Vec &xp = w.xp, &xm = w.xm;
  for (int i = 0; i < n; i++) xp[i] = xm[i] = x->array[i];
  for (int i = 0; i < n; i++) {
    const double h = diff_step(x->array[i], 1e-5);
    xp[i] = x->array[i] + h;
    xm[i] = x->array[i] - h;
    gf->array[i] = (obj->function(xp.v, obj->params) - obj->function(xm.v, obj->params)) / (2 * h);
    xp[i] = xm[i] = x->array[i];
  }
}

// Jacobian of g at x, n x m: column j is the gradient of g_j.
void gradient_c(const KovaConstraintSet &cs, const KovaVect *x, KovaMat *J, DiffWork &w) {
  const int n = x->size, m = cs.nc + cs.nl + cs.nu;
  kova_mat_resize(J, n, m);
  kova_mat_set_zero(J);
  if (cs.constraint != nullptr && cs.nc > 0) {
    Vec &xp = w.xp, &xm = w.xm, &cp = w.cp, &cm = w.cm;
    std::vector<double> &gp = w.gp, &gm = w.gm;
    for (int i = 0; i < n; i++) xp[i] = xm[i] = x->array[i];
    for (int i = 0; i < n; i++) {
      const double h = diff_step(x->array[i], 1e-4);
      xp[i] = x->array[i] + h;
      xm[i] = x->array[i] - h;
      eval_c(cs, xp.v, cp.v, gp.data());
      eval_c(cs, xm.v, cm.v, gm.data());
      for (int j = 0; j < cs.nc; j++)
        J->array[static_cast<std::size_t>(i) * m + j] = (gp[j] - gm[j]) / (2 * h);
      xp[i] = xm[i] = x->array[i];
    }
  }
  for (int k = 0; k < cs.nl; k++)
    J->array[static_cast<std::size_t>(cs.ind_lower->array[k]) * m + cs.nc + k] = 1.0;
  for (int k = 0; k < cs.nu; k++)
    J->array[static_cast<std::size_t>(cs.ind_upper->array[k]) * m + cs.nc + cs.nl + k] = -1.0;
}

double merit(double f, const KovaVect *lambda, const KovaVect *g, double mu) {
  double phi = f;
  for (int j = 0; j < g->size; j++) {
    const double lg = lambda->array[j] * g->array[j];
    phi += lg - mu * std::log(lg * g->array[j]);
  }
  return phi;
}

double norm_one(const KovaVect *v) {
  double s = 0.0;
  for (int i = 0; i < v->size; i++) s += std::fabs(v->array[i]);
  return s;
}

void copy_into(KovaVect *dst, const KovaVect *src) {
  for (int i = 0; i < src->size; i++) dst->array[i] = src->array[i];
}

void print_separator() {
  std::printf("\n");
  for (int i = 0; i < 82; i++) std::putchar('*');
  std::printf("\n");
}

}  // namespace

int kova_optim_intpoints_bfgs_solve(const KovaFuncRnR *objective, const KovaFuncRnRm *gradient,
                                    const KovaFuncRnRm *constraints, const KovaVect *lower,
                                    const KovaVect *upper, const KovaVect *x0, double tol,
                                    int max_iter, int verbosity, KovaVect *x_out) {
  const std::clock_t t_start = std::clock();
  const int n = x0->size;
  bool feasible = true;

  // Non-linear constraints at the start fix their count nc.
  Vec cwork;
  int nc = 0;
  if (constraints != nullptr) {
    constraints->function(x0, cwork.v, constraints->params);
    nc = cwork.size();
    for (int j = 0; j < nc; j++)
      if (!(cwork[j] > 0.0)) feasible = false;
  }
  // Finite bounds, in increasing coordinate order.
  std::vector<double> lo_val, up_val;
  std::vector<int> lo_ind, up_ind;
  if (lower != nullptr)
    for (int i = 0; i < n && i < lower->size; i++) {
      const double l = lower->array[i];
      if (kova_isinf(l)) continue;
      lo_val.push_back(l);
      lo_ind.push_back(i);
      if (!(l < x0->array[i])) feasible = false;
    }
  if (upper != nullptr)
    for (int i = 0; i < n && i < upper->size; i++) {
      const double u = upper->array[i];
      if (kova_isinf(u)) continue;
      up_val.push_back(u);
      up_ind.push_back(i);
      if (!(u > x0->array[i])) feasible = false;
    }

  if (!feasible) {
    std::printf("Initial point must be strictly admissible. ie constraint(x) > 0.\n");
    kova_vect_clone(x_out, x0);
    return 0;
  }

  const int nl = static_cast<int>(lo_val.size()), nu = static_cast<int>(up_val.size());
  const int m = nc + nl + nu;
  Vec lower_v(nl), upper_v(nu);
  KovaVectInt *ind_lower = kova_vect_int_create_from_zero(nl);
  KovaVectInt *ind_upper = kova_vect_int_create_from_zero(nu);
  for (int k = 0; k < nl; k++) {
    lower_v[k] = lo_val[k];
    ind_lower->array[k] = lo_ind[k];
  }
  for (int k = 0; k < nu; k++) {
    upper_v[k] = up_val[k];
    ind_upper->array[k] = up_ind[k];
  }
  const KovaConstraintSet cs{constraints, lower_v.v, upper_v.v, ind_lower, ind_upper, nc, nl, nu};
  const bool diff_grad = gradient == nullptr;

  // Iteration state.
  Vec x(n), x_old(n), x_best(n), d(n), s(n), y(n), Hs(n), Hts(n), gf(n), gf_old(n), r(n);
  DiffWork work(n, nc);
  Vec lambda(m), lambda_old(m), lambda_best(m), dlambda(m), g(m);
  Mat J(n, m), J_old(n, m), H(n, n), M(n, n);
  copy_into(x.v, x0);
  eval_g(cs, x.v, cwork.v, g.v);
  const double f0 = objective->function(x.v, objective->params);
  int n_eval = 1;

  double log_sum = 0.0;
  for (int j = 0; j < m; j++) log_sum += std::log(g[j]);
  const double ratio = std::fabs(f0 / log_sum);
  double mu = std::isnan(ratio) ? 0.1 : std::fmin(10.0, std::fmax(0.1, ratio));

  for (int j = 0; j < m; j++) lambda[j] = mu / g[j];
  kova_mat_set_id(H.a);
  copy_into(x_best.v, x.v);
  copy_into(lambda_best.v, lambda.v);
  double f_best = f0;
  int iter = 0;
  double norm_grad_lagr = 0.0, norm_comp = 0.0;
  int status = 0;

  for (;;) {  // barrier stages
    copy_into(x.v, x_best.v);
    copy_into(lambda.v, lambda_best.v);
    eval_g(cs, x.v, cwork.v, g.v);
    double f_cur = f_best;
    int inner = 0;
    bool optimal = false, gave_up = false;

    while (!optimal && !gave_up && inner < 5) {
      // Derivatives at the current point.
      gradient_f(gradient, objective, x.v, gf.v, work);
      if (diff_grad) n_eval += 2;
      gradient_c(cs, x.v, J.a, work);

      // Primal direction: (H + sum lambda_j/g_j J_j J_j') d = -grad f + mu sum J_j/g_j.
      for (int i = 0; i < n; i++) {
        double ri = -gf[i];
        for (int j = 0; j < m; j++) ri += mu * J(i, j) / g[j];
        r[i] = ri;
        for (int k = 0; k < n; k++) {
          double mik = H(i, k);
          for (int j = 0; j < m; j++) mik += (lambda[j] / g[j]) * J(i, j) * J(k, j);
          M(i, k) = mik;
        }
      }
      kova_mat_ls(M.a, r.v);  // least-squares solution when singular
      copy_into(d.v, r.v);

      // Dual direction.
      for (int j = 0; j < m; j++) {
        double jd = 0.0;
        for (int i = 0; i < n; i++) jd += J(i, j) * d[i];
        dlambda[j] = (mu - lambda[j] * jd) / g[j] - lambda[j];
      }

      // Merit and its directional derivative.
      const double phi0 = merit(f_cur, lambda.v, g.v, mu);
      double D = 0.0;
      for (int i = 0; i < n; i++) {
        double gi = gf[i];
        for (int j = 0; j < m; j++) gi += (lambda[j] - 2 * mu / g[j]) * J(i, j);
        D += gi * d[i];
      }
      for (int j = 0; j < m; j++) D += (g[j] - mu / lambda[j]) * dlambda[j];

      iter++;
      inner++;
      copy_into(x_old.v, x.v);
      copy_into(lambda_old.v, lambda.v);
      copy_into(gf_old.v, gf.v);
      kova_mat_clone(J_old.a, J.a);

      // Backtracking line search.
      const double d_norm = norm_one(d.v), x_norm = norm_one(x_old.v);
      double alpha = 1.0;
      bool accepted = false;
      for (int halving = 0; !accepted; halving++) {
        if (!(alpha * d_norm >= 1e-15 * x_norm) || halving > kMaxHalvings) {
          gave_up = true;
          break;
        }
        for (int i = 0; i < n; i++) x[i] = x_old[i] + alpha * d[i];
        for (int j = 0; j < m; j++) lambda[j] = lambda_old[j] + alpha * dlambda[j];
        eval_g(cs, x.v, cwork.v, g.v);
        // Iterates stay strictly inside: the barrier terms divide by g and lambda.
        bool inside = true;
        for (int j = 0; j < m && inside; j++)
          if (!(lambda[j] > 0.0) || !(g[j] > 0.0)) inside = false;
        if (!inside) {
          alpha *= 0.5;
          continue;
        }
        const double f_trial = objective->function(x.v, objective->params);
        n_eval++;
        if (f_trial < f_best) {
          copy_into(x_best.v, x.v);
          copy_into(lambda_best.v, lambda.v);
          f_best = f_trial;
        }
        if (merit(f_trial, lambda.v, g.v, mu) < phi0 + 1e-4 * alpha * D) {
          accepted = true;
          f_cur = f_trial;
        } else {
          alpha *= 0.5;
        }
      }
      if (gave_up) {
        copy_into(x.v, x_best.v);
        copy_into(lambda.v, lambda_best.v);
        break;
      }

      // Derivatives at the accepted point.
      gradient_f(gradient, objective, x.v, gf.v, work);
      if (diff_grad) n_eval += 2;
      gradient_c(cs, x.v, J.a, work);

      // Secant pair of the Lagrangian, with the new multipliers.
      double sy = 0.0, sHs = 0.0;
      for (int i = 0; i < n; i++) s[i] = x[i] - x_old[i];
      for (int i = 0; i < n; i++) {
        double yi = gf[i] - gf_old[i];
        for (int j = 0; j < m; j++) yi -= (J(i, j) - J_old(i, j)) * lambda[j];
        y[i] = yi;
        sy += s[i] * yi;
      }
      for (int i = 0; i < n; i++) {
        double hs = 0.0;
        for (int k = 0; k < n; k++) hs += H(i, k) * s[k];
        Hs[i] = hs;
        sHs += s[i] * hs;
      }

      // Damped, scaled BFGS update.
      if (std::fabs(sy) > 1e-50 && std::fabs(sHs) > 1e-50) {
        double sy_d = sy;
        if (sy < 0.2 * sHs) {
          const double theta = 0.8 * sHs / (sHs - sy);
          for (int i = 0; i < n; i++) y[i] = theta * y[i] + (1 - theta) * Hs[i];
          sy_d = 0.2 * sHs;
        }
        const double rho = sHs > sy_d ? sy_d / sHs : 1.0;
        for (int i = 0; i < n; i++) {  // H' s
          double hts = 0.0;
          for (int k = 0; k < n; k++) hts += H(k, i) * s[k];
          Hts[i] = hts;
        }
        for (int i = 0; i < n; i++)
          for (int k = 0; k < n; k++)
            H(i, k) = rho * (H(i, k) - Hs[i] * Hts[k] / sHs) + y[i] * y[k] / sy_d;
      }

      // Optimality test.
      norm_grad_lagr = 0.0;
      norm_comp = 0.0;
      for (int i = 0; i < n; i++) {
        double gl = gf[i];
        for (int j = 0; j < m; j++) gl -= J(i, j) * lambda[j];
        norm_grad_lagr = std::fmax(norm_grad_lagr, std::fabs(gl));
        if (std::isnan(gl)) norm_grad_lagr = kNaN;
      }
      for (int j = 0; j < m; j++) {
        const double c = std::fabs(lambda[j] * g[j]);
        norm_comp = std::fmax(norm_comp, c);
      }
      optimal = norm_grad_lagr < tol && norm_comp < tol;

      if (verbosity >= 2) {
        std::printf("iter=%3i  f_eval=%3i   mu=%.3e   f=%.10e   ", iter, n_eval, mu, f_cur);
        std::printf("|grad_lagr|=%e   |comp_cond|=%e |Step|=%e\n", norm_grad_lagr, norm_comp,
                    alpha * d_norm);
      }
    }

    if (optimal) {
      status = 3;
      break;
    }
    mu *= inner < 3 ? 0.1 : 0.5;
    if (mu <= 1e-30) {
      status = iter >= max_iter ? 2 : 1;
      break;
    }
    if (iter >= max_iter) {
      status = 2;
      break;
    }
  }

  kova_vect_clone(x_out, x_best.v);
  const std::clock_t t_end = std::clock();

  if (verbosity >= 1) {
    print_separator();
    switch (status) {
      case 1:
        std::printf("************ Output Status: Step too small, we stop the algorithm. \n");
        break;
      case 2:
        std::printf("************ Output Status: Maximum iteration reached. \n");
        break;
      default:
        std::printf(
            "************ Output Status: A solution has been found up to the required "
            "accuracy. \n");
        break;
    }
    std::printf("\n****** Initial point= ");
    kova_vect_print(x0);
    std::printf("****** Objective_function(Initial point)  = %e \n\n",
                objective->function(x0, objective->params));
    std::printf("******** Output primal-point= ");
    kova_vect_print(x_best.v);
    std::printf("******** Objective_function(Output point)  = %.10e \n", f_best);
    std::printf("******** Output dual-point  = ");
    kova_vect_print(lambda_best.v);
    std::printf("******** Norm_Grad_Lagrangien(Output point)= %.10e \n", norm_grad_lagr);
    std::printf("******** Norm_Comp_Condition(Output point) = %.10e \n", norm_comp);
    std::printf("******** Nbr of iterations  = %i \n", iter);
    std::printf("******** Nbr of evaluations = %i \n", n_eval);
    std::printf("******** Time elapsed       = %f seconds",
                static_cast<double>(t_end - t_start) / 1000000.0);
    print_separator();
  }

  kova_vect_int_free(&ind_lower);
  kova_vect_int_free(&ind_upper);
  return status;
}
