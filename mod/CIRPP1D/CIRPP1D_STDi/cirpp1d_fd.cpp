// The finite-difference grid of the CIR++ bonds and bond options.
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_fd.h"

#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/credit/cirpp.h"

// Carries bond and option values back through time on a grid of factor values. The build method
// lays out the times and has build_section prepare one matrix pair per distinct step length; step
// then applies the explicit matrix and solves the implicit one, and value_at reads the result. It
// must succeed before either is used. The vectors in and out are scratch space shared by all calls
// of step, so one grid cannot be stepped from two threads at once. The free functions at the end
// supply the curve's shift and the factor value to read at.
CirPP1dFdGrid::~CirPP1dFdGrid() {
  for (Section &sec : sections) {
    kova_tridiag_mat_free(&sec.B);
    kova_tridiag_mat_lu_free(&sec.LU);
  }
  kova_vect_free(&in);
  kova_vect_free(&out);
}

int CirPP1dFdGrid::build(const CirPP1dInputs &m, int M_, int N_, double S_, double xmax_,
                         double Theta, bool top_zero, long long rows, std::vector<double> dates) {
  if (M_ < 3 || N_ < 1) return STEP_NUMBER_TOO_SMALL;
  if (!(S_ > 0.0)) {
    Fprintf(2, "Contract Maturity must be positive!\n");
    return COMPUTATION_FAILED;
  }
  M = M_;
  S = S_;
  xmax = xmax_;
  h = xmax / M;
  // The spans between the dates inside (0, S), each with its share of the
  // N steps (at least one).
  std::vector<double> ends;
  // Dates practically at 0 or S are dropped, as they would create steps of almost no length. The
  // upper margin also keeps the merge below from removing S itself.
  for (double d : dates)
    if (d > 1e-9 * S && d < S * (1.0 - 1e-9)) ends.push_back(d);
  ends.push_back(S);
  std::sort(ends.begin(), ends.end());
  ends.erase(
      std::unique(ends.begin(), ends.end(), [&](double a, double b) { return b - a <= 1e-9 * S; }),
      ends.end());
  t.assign(1, 0.0);
  double last = 0.0;
  for (double e : ends) {
    // With N_ = 10, S = 5 and a date at 1, the spans get 2 and 8 steps. Rounding and the minimum
    // of one can change the total, so N is reset from the grid afterwards.
    const int n = std::max(1, static_cast<int>(std::lround(N_ * (e - last) / S)));
    for (int k = 1; k < n; k++) t.push_back(last + (e - last) * k / n);
    // The end is stored as given, not computed, so the date lies exactly on the grid.
    t.push_back(e);
    last = e;
  }
  N = static_cast<int>(t.size()) - 1;
  if (int err = quorvel_check_budget(quorvel_bytes(
          (rows + 6 + 6 * static_cast<long long>(ends.size())) * static_cast<long long>(M_), 8)))
    return err;
  in = kova_vect_create_from_zero(M);
  out = kova_vect_create_from_zero(M);
  if (in == nullptr || out == nullptr) return MEMORY_ALLOCATION_FAILURE;
  section.assign(N, 0);
  for (int n = 0; n < N; n++) {
    const double dt = t[n + 1] - t[n];
    int found = -1;
    for (size_t k = 0; k < sections.size() && found < 0; k++)
      if (std::fabs(sections[k].dt - dt) <= 1e-12 * dt) found = static_cast<int>(k);
    if (found < 0) {
      Section sec;
      sec.dt = dt;
      // Stored before its matrices are created, so the destructor frees them if build_section
      // fails.
      sections.push_back(sec);
      found = static_cast<int>(sections.size()) - 1;
      if (int err = build_section(m, Theta, top_zero, &sections.back())) return err;
    }
    section[n] = found;
  }
  return 0;
}

int CirPP1dFdGrid::build_section(const CirPP1dInputs &m, double Theta, bool top_zero,
                                 Section *sec) {
  const double dt = sec->dt;
  KovaTridiagMat *A = kova_tridiag_mat_create(M);
  sec->B = kova_tridiag_mat_create(M);
  sec->LU = kova_tridiag_mat_lu_create(M);
  if (A == nullptr || sec->B == nullptr || sec->LU == nullptr) {
    kova_tridiag_mat_free(&A);
    return MEMORY_ALLOCATION_FAILURE;
  }
  KovaTridiagMat *B = sec->B;
  // dt times the operator's row j: lo W[j-1] + di W[j] + up W[j+1].
  for (int j = 0; j < M; j++) {
    double lo = 0.0, di = 0.0, up = 0.0;
    if (j == 0) {
      di = -dt * m.k * m.theta / h;
      up = dt * m.k * m.theta / h;
    } else if (j < M - 1) {
      const double x = j * h;
      const double drift = dt * m.k * (m.theta - x) / (2.0 * h);
      const double diffusion = dt * m.sigma * m.sigma * x / (2.0 * h * h);
      lo = diffusion - drift;
      // Central differences; the term dt * x is the discounting at the factor.
      di = -2.0 * diffusion - dt * x;
      up = diffusion + drift;
    }
    if (j < M - 1) {
      // A is I - Theta L and B is I + (1 - Theta) L, with L the row computed above.
      A->D[j] = 1.0 - Theta * di;
      B->D[j] = 1.0 + (1.0 - Theta) * di;
      A->DU[j] = -Theta * up;
      B->DU[j] = (1.0 - Theta) * up;
      if (j > 0) {
        A->DL[j - 1] = -Theta * lo;
        B->DL[j - 1] = (1.0 - Theta) * lo;
      }
    } else {
      // The top node: W = 0, or W equal to the node below.
      A->D[j] = 1.0;
      // The zero row makes the right-hand side 0, so the solve imposes the top condition whatever
      // W held there.
      B->D[j] = 0.0;
      A->DL[j - 1] = top_zero ? 0.0 : -1.0;
      B->DL[j - 1] = 0.0;
    }
  }
  const int err = kova_tridiag_mat_lu_compute(sec->LU, A);
  kova_tridiag_mat_free(&A);
  return err == 0 ? 0 : COMPUTATION_FAILED;
}

int CirPP1dFdGrid::index_at_most(double s) const {
  // The margin lets a date just under a grid time through rounding still select that time.
  const double limit = s + 1e-9 * std::fmax(1.0, std::fabs(s));
  const auto above = std::upper_bound(t.begin(), t.end(), limit);
  if (above == t.begin()) return 0;
  return static_cast<int>(above - t.begin()) - 1;
}

void CirPP1dFdGrid::step(double *W, int n) const {
  // Needs n in 1..N, as section[n - 1] describes the step between rows n - 1 and n.
  const Section &sec = sections[section[n - 1]];
  for (int j = 0; j < M; j++) in->array[j] = W[j];
  kova_tridiag_mat_mult_vect_inplace(out, sec.B, in);
  kova_tridiag_mat_lu_syslin_inplace(sec.LU, out);
  for (int j = 0; j < M; j++) W[j] = out->array[j];
}

int CirPP1dFdGrid::value_at(const double *W, double x, double *value) const {
  if (x < 0.0) {
    Fprintf(2, "x(s) IS NON POSITIVE, OUT OF RANGE OF EDP COMPUTION, rx0 MUST BE CHANGED\n");
    return COMPUTATION_FAILED;
  }
  // Written as a negation so that NaN is refused too.
  if (!(x <= (M - 1) * h)) {
    Fprintf(2, "x(s) IS TOO BIG, OUT OF RANGE OF EDP COMPUTION, rx0 MUST BE CHANGED\n");
    return COMPUTATION_FAILED;
  }
  // j is the node at or above x: with h = 0.01 and x = 0.025, j = 3 and w = 0.5, the mean of W[3]
  // and W[2]. At x = 0, j is raised to 1 and w = 1 picks W[0].
  int j = static_cast<int>(std::ceil(x / h));
  if (j < 1) j = 1;
  if (j > M - 1) j = M - 1;
  const double w = j - x / h;
  *value = (1.0 - w) * W[j] + w * W[j - 1];
  return 0;
}

double cirpp1d_fd_shift_integral(const ZCMarketData *zc, const CirPP1dInputs &m, double x0,
                                 double a, double b) {
  return std::log(BondPrice(zc, a)) - std::log(BondPrice(zc, b)) -
         std::log(cirpp_zero_coupon(m.k, m.theta, m.sigma, x0, a)) +
         std::log(cirpp_zero_coupon(m.k, m.theta, m.sigma, x0, b));
}

double cirpp1d_fd_start(const CirPP1dInputs &) { return 0.0; }

double cirpp1d_fd_factor(const ZCMarketData *zc, const CirPP1dInputs &m) {
  const double x0 = cirpp1d_fd_start(m);
  // At time 0 the model's short rate is not used.
  if (m.t == 0.0) return x0;
  return m.r - cirpp1d_shift(zc, m, x0, m.t);
}
