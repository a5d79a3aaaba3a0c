// The minimum withdrawal benefit under Black-Scholes dynamics of the account
// and Hull-White rates, valued by an alternating-direction scheme in the
// account value W and the short rate r: the contract's terms, its grids, the
// cash of a withdrawal and the secant search of the fee.
#ifndef QUORVEL_MOD_BSHW1D_BSHW1D_STDA_BSHW1D_GMWB_H
#define QUORVEL_MOD_BSHW1D_BSHW1D_STDA_BSHW1D_GMWB_H

#include <cstddef>
#include <functional>
#include <vector>

// The withdrawal terms: G is the amount of one period, K the largest number
// of multiples of G a date allows (floor(S0 / G)), levels the remaining
// guarantees c S0 / Nm, c = 0 .. Nm.
struct HybridGmwbTerms {
  double G = 0.0;
  int K = 0;
  std::vector<double> levels;
};

// Terms of a contract with yearly withdrawal amount max_rate, Nm dates up to
// T and premium S0: G = max_rate / floor(Nm / T). Needs Nm >= T.
HybridGmwbTerms hybrid_gmwb_terms(double max_rate, int Nm, double T, double S0);

// The account grid of Nw + 1 points from 0 to 5 T S0 (both exactly),
// uniform between 0.8 S0 and 1.2 S0, stretched by sinh outside.
std::vector<double> hybrid_gmwb_account_grid(double S0, double T, int Nw);

// 0 when the account grid's step at the premium, the uniform step of
// hybrid_gmwb_account_grid(S0, T, Nw), resolves with per_deviation steps
// the smaller of the account's move between two withdrawal dates, S0 vol
// sqrt(period), and the withdrawal G of a date (the kinks it leaves);
// otherwise the refusal of "SpaceStepNumber W" (for the method named) with
// the range from that count to `most`, and COMPUTATION_FAILED.
int hybrid_gmwb_account_check(const char *method, int Nw, double S0, double T, double vol,
                              double period, double G, double per_deviation, long long most);

// The rate grid of Nr + 1 points from -10 r0 to 10 r0, stretched around r0
// with scale r0 / 40; r0 itself is a grid point. Needs r0 > 0. When five
// standard deviations of the rate at the maturity (`spread` each) reach
// beyond ten times r0, the grid is widened to them with the same shape.
std::vector<double> hybrid_gmwb_rate_grid(double r0, int Nr, double spread);

// Cash of withdrawing k G at a date whose surrender charge is kappa: up to G
// is free, the excess over G is charged kappa.
double hybrid_gmwb_cash(int k, double G, double kappa);

// Where a withdrawal of k G moves each account node j: the account
// max(W_j - k G, 0) lies in the cell starting at cell[j (K + 1) + k], at the
// fraction weight of it (0 at or below W_0).
struct HybridGmwbMoves {
  std::vector<int> cell;
  std::vector<double> weight;
};
HybridGmwbMoves hybrid_gmwb_moves(const std::vector<double> &W, const HybridGmwbTerms &t);

// The withdrawal rule at a date whose surrender charge is charge: V holds
// one plane of n_second x (W grid) values per guarantee level (the account
// index fastest); each value becomes the largest, over the amounts k G not
// above its level, of the cash of k G and the value read at the level left
// (the first not below A - k G) and the account moved. scratch receives the
// values before the rule.
void hybrid_gmwb_withdraw(const HybridGmwbTerms &t, const HybridGmwbMoves &moves,
                          std::size_t n_second, double charge, double S0, std::vector<double> *V,
                          std::vector<double> *scratch);

// The value at the level at or just below S0 (the nearest level, lowered by
// one when above S0), bilinear in the cells of S0 on the account grid W and
// of y0 on the second grid Y (each found the same way).
double hybrid_gmwb_read(const std::vector<double> &A, const std::vector<double> &W,
                        const std::vector<double> &Y, double S0, double y0,
                        const std::vector<double> &V);

// The secant method on value(fee) = target from the fees x0 and x1, stopped
// when |value - target| <= tol. Returns 0 with *fee the last fee, or
// COMPUTATION_FAILED (after a message naming the method) when max_steps
// steps do not reach the tolerance or a value or step is not finite.
int hybrid_gmwb_secant(const std::function<double(double)> &value, double target, double x0,
                       double x1, double tol, int max_steps, double *fee,
                       const char *method = "FD_GMWB_BSHW");

#endif
