// Calibration routines for a homogeneous credit portfolio quoted through an
// index default swap and its five standard tranches: the flat default
// intensity implied by the index spread, default swap and tranche prices in
// the one-factor Gaussian model with a binomial loss law, implied tranche
// ("compound") correlations, the base-correlation curve and the correlation
// of any tranche read off it, and a mixture of intensities fitted to all
// quotes at once.
//
// Dates: t_i = 0.25 i, i = 0 .. 4T. Standard tranche sets by type: type 1
// has the points 0, 0.03, 0.06, 0.09, 0.12, 0.22; any other type 0, 0.03,
// 0.07, 0.10, 0.15, 0.30. The five tranches are the consecutive pairs and
// copy the number of names, recovery, nominal, maturity and rate of the
// index contract. Quotes: five doubles, the equity tranche [0, 0.03] in per
// cent upfront (with 500 basis points running), the others in basis points.
// Attachment points, losses and the nominal of one name are in the same
// units; the upfront formula of the equity tranche takes its notional as
// Kd n N, so quotes are meant for a portfolio of total notional n N = 1.
//
// Factor: a name defaults before t given the common factor v with
// probability Phi((Phi^-1(1 - e^(-lambda t)) - rho v) / sqrt(1 - rho^2));
// the correlation between names is rho^2. Integrals over v use the 21-point
// Gauss-Kronrod rule on [-4, 4] (tables xgk, wgk).
//
// The searches stop after a fixed number of iterations and then return the
// value stated with each routine, as they would on convergence.
#ifndef QUORVEL_COMMON_MATH_CREDIT_BASE_CORRELATION_H
#define QUORVEL_COMMON_MATH_CREDIT_BASE_CORRELATION_H

// One default swap or tranche on nb_names identical names.
struct contrat {
  int nb_names;     // n
  double recovery;  // R
  double nominal;   // N, the notional of one name
  int maturity;     // T in whole years
  double attach;    // Ka
  double detach;    // Kd
  double rate;      // flat continuously compounded interest rate r
};

// The 21-point Gauss-Kronrod rule on [-1, 1], one-based: entries 1 .. 10
// are the positive nodes (decreasing) and their weights, entry 11 the
// centre (node 0) and its weight; entry 0 is not used.
extern const double xgk[12];
extern const double wgk[12];

// Par spread in basis points of the default swap at flat intensity lambda.
double spread_CDS(const contrat *c, double lambda);
// s 1e-4 A - P: the value of the default swap paying s basis points.
double prix_contrat_CDS(double lambda, double s, const contrat *c);
// Intensity whose par spread is s: Newton's method from 0 with difference
// slopes, at most 10 steps; 0 when it does not come within 0.001 bp.
double intens1(const contrat *c, double s);
// Intensity in [0, 0.5] at which prix_contrat_CDS vanishes, by a Newton
// search safeguarded by bisection (10 iterations, tolerance 1e-5). 0 when the
// value vanishes at 0, when it has the same sign at both ends, or when the
// search does not converge; 0.5 when the value vanishes at 0.5.
double intens2(const contrat *c, double s);

// Expected loss of c's tranche when each name defaults with probability p
// (binomial number of defaults).
double perte(const contrat *c, double p);
// Default probability by t given the factor v.
double cond_prob1(double lambda, double t, double v, double rho);

// Legs given the factor v: discounted protection, premium per unit of
// spread, and s times the premium minus the protection.
double eval_loss(double rho, double lambda, double v, const contrat *c);
double payleg_cond_CDO(double rho, double lambda, double v, const contrat *c);
double eval_contrat(double s, double rho, double lambda, double v, const contrat *c);
// The same integrated over the factor.
double loss(double rho, double lambda, const contrat *c);
double payment_leg_CDO(double rho, double lambda, const contrat *c);
// Value of the tranche at quote s: above Kd = 0.03 the running spread s bp;
// at or below, s per cent upfront plus 500 bp running.
double prix_contrat_CDO(double s, double rho, double lambda, const contrat *c);
// The quote of the tranche that gives it value 0 (bp, or per cent upfront).
double spread_CDO(const contrat *c, double rho, double lambda);

// Implied correlations (rho^2) of the five tranches of the type's set, the
// intensity implied by the index spread s (intens2). out: 5 values.
void tranche_correl(const contrat *c, const double *quotes, int type, double s, double *out);
// The base-correlation curve: the equity correlation and the correlations
// (rho^2) of the base tranches [0, K_2] .. [0, K_5]. out: 5 values.
void Base_correl(const contrat *c, const double *quotes, int type, double s, double *out);
// The factor loading rho of c's own tranche read off the base-correlation
// curve (intensity by intens1), and the premium and protection legs of c at
// that rho.
double rhobase(const contrat *c, const double *quotes, int type, double s);
double pay_leg_base(const contrat *c, const double *quotes, int type, double s);
double dl_leg_base(const contrat *c, const double *quotes, int type, double s);

// Intensity mixture on the grid lambda_i = 0.1 i / (n - 1), i = 0 .. n-1.
// Each returns 0, or UNTREATED_CASE (nothing written) for a count below 2.
// lambdaimpl: count intensities reaching evenly spaced values of the
// aggregate price (index swap plus the five tranches at correlation 0)
// between its values at 0 and 0.18.
int lambdaimpl(const contrat *c, const double *quotes, int count, int type, double s, double *out);
// H (n x n, row-major): the Hessian of q'Gq plus 1e-9 times the sum of the
// squared second differences of q divided by lambda_(i+1) - lambda_(i-1),
// G_ij = v_i . v_j with v_i the six values at lambda_i.
int gradient(const contrat *c, const double *quotes, int n, int type, double s, double *H);
// Mixture weights (n values, positive, summing to 1) by the fixed-point
// iteration on H (at most 100 steps).
int probaimpl(const contrat *c, const double *quotes, int n, int type, double s, double *q);
// Legs of c under the weights q: sum q_i payment_leg_CDO(0, lambda_i), and
// sum q_i loss(0, lambda_i).
int pay_leg_impl(const contrat *c, const double *q, int n, double *leg);
int dl_leg_impl(const contrat *c, const double *q, int n, double *leg);

#endif
