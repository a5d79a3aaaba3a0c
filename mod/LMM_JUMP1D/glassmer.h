// The jump LIBOR market model as one object: the tenor grid, the LIBORs of
// a simulated path, the jump intensities and exponents, the Euler scheme
// under the spot measure with its jump compensators, and the two caplet
// prices (Monte Carlo and Fourier inversion of an approximate
// characteristic function).
//
// Tenor dates T_i = i delta, i = 0 .. M; LIBOR k covers [T_k, T_(k+1)].
// During (T_i, T_(i+1)] the period is i + 1, jumps arrive with intensity
// lambda_i and move LIBOR k by the factor Y^gamma[k][i], ln Y ~ N(0, 1).
#ifndef QUORVEL_MOD_LMM_JUMP1D_GLASSMER_H
#define QUORVEL_MOD_LMM_JUMP1D_GLASSMER_H

#include <vector>

class GlassMer {
 public:
  GlassMer(double delta, double L0, double sigma, double dt, int M);

  // Starts a path: the initial LIBORs at time 0 in period 1, the drift terms
  // due for a refresh, and the integrated intensity at which the first jump
  // occurs (-ln U, U uniform from gen), which it returns.
  double InitialCond(int gen);
  // The period of time t: ceil(t / delta) for t > 0, 1 otherwise.
  int eta(double t) const;
  // Moves the clock to t and keeps the period and the refresh counter.
  // Returns 0, or 1 after "_t-alert !" when t has left the dt grid by more
  // than 0.01.
  int Set_t(double t);
  // The jump return y^gamma[k][eta(t) - 1] - 1 of LIBOR k.
  double H(int k, double y, double t) const;
  // The jump returns of the LIBORs eta .. M for the jump variable y.
  void Set_H(double y);
  // prod_(j = eta .. k) (1 + delta L_j) / (1 + delta L_j (1 + H_j)); 1 for
  // k < eta.
  double phi(int k) const;
  // sigma^2 delta sum_(j = eta .. k) L_j / (1 + delta L_j); 0 for k < eta.
  double psi(int k) const;
  // The jump compensator of LIBOR k under the spot measure at the current
  // time, integrated against the lognormal density on the quadrature grid.
  double a(int k);
  // When a refresh is due: the drift terms of LIBORs k .. M and the counter
  // back to 0.
  void Set_a(int k);
  // The integrated intensity up to t.
  double Lambda(double t) const;
  // One Euler step from t to t + dt. Returns 0, or Set_t's status.
  int Scheme(int gen);
  // The Monte Carlo caplet price on LIBOR M (per unit nominal, paid at
  // T_(M+1)) from N paths into *price, and its standard error into *error
  // when not null. Returns 0, or 1 when the clock left its grid.
  int CapletMC(double K, long N, int gen, double *price, double *error = nullptr);
  // The caplet price on LIBOR M by Fourier inversion.
  double CapletCF(double K);

  // The current LIBOR k and drift term k (for checks of the scheme).
  double libor(int k) const { return L_[k]; }
  double drift(int k) const { return drift_[k]; }
  // The working storage of an object with these sizes, in bytes.
  static double storage_bytes(int M);

 private:
  // The column of the exponents and intensities of time t: eta(t) - 1,
  // at most M - 1.
  int period_column(double t) const;
  // The drift terms of LIBORs from .. M at the current time in one pass
  // over the quadrature grid (the product of a(k) runs upward from eta, so
  // each LIBOR's term is the same sum a(k) forms alone).
  void refresh_drifts(int from);
  // The jump returns y_q^gamma[k][c] - 1 of every LIBOR k at every
  // quadrature point y_q for period column c, computed on first use: LIBOR
  // k's returns at the points are the entries k Q .. k Q + Q - 1, Q points.
  const double *returns_column(int c);

  double delta_;
  double sigma_;
  double dt_;
  double sqrt_dt_;
  double t_ = 0.0;
  double next_jump_ = 0.0;
  double sigma2_delta_;
  double y_first_ = 1e-4;
  double y_end_ = 100.0;
  double y_step_ = 0.05;
  int refresh_period_ = 20;
  int M_;
  int eta_ = 1;
  int previous_eta_ = 1;
  int since_refresh_ = 20;
  std::vector<double> T_;
  std::vector<double> L_init_;
  std::vector<double> L_;
  std::vector<double> lambda_;
  std::vector<double> gamma_;  // (M + 1) x M, row-major
  std::vector<double> jump_;
  std::vector<double> drift_;
  std::vector<double> H_;
  // The quadrature grid y_q, the weights e^(-(ln y)^2 / 2) / y of the
  // lognormal density, and the cached jump returns per period column.
  std::vector<double> y_, p_;
  std::vector<std::vector<double>> returns_;
  // The running products of refresh_drifts, one per quadrature point.
  std::vector<double> products_;
};

// The caplet on the LIBOR fixing at T (the Fourier price, time step 0.01).
void lmm_jump_caplet_GlassMer_pricer(double delta, double T, double K, double L0, double sigma,
                                     double *out);
// The caplet by Monte Carlo with N paths on generator gen (time step 0.05),
// and its standard error into *error when not null. Returns 0, or 1 when
// the simulation clock left its grid.
int lmm_jump_caplet_MC_pricer(double delta, double T, double K, double L0, double sigma, long N,
                              int gen, double *out, double *error = nullptr);
// The lognormal density of log-mean m and log-variance v at x, without its
// normalising constant.
double LN_density(double x, double m, double v);

#endif
