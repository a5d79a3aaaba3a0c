// Constraint vectors of the Levy processes and Levy diffusions.
#include "common/math/levy/levy_constraints.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "common/error_msg.h"

namespace {

// c resized to n entries. A view on a caller's array is not resized by the
// library, so its size is checked rather than trusted.
bool resized(KovaVect *c, int n) { return kova_vect_resize(c, n) == 0 && c->size == n; }

// c := the listed values.
int fill(KovaVect *c, std::initializer_list<double> values) {
  // The length of the list sets the size of the vector, so adding a bound to a caller's list needs
  // no other count to change. The values are already computed when the vector is resized.
  const int n = static_cast<int>(values.size());
  if (!resized(c, n)) return MEMORY_ALLOCATION_FAILURE;
  int k = 0;
  for (double v : values) c->array[k++] = v;
  return 0;
}

int to_do() {
  std::printf("to do \n");
  return 0;
}

// The flush puts the message out before the caller acts on the error code. The vector is not
// touched.
int unknown_kind() {
  std::printf(" constaints do no exists for thhis kind of process \n");
  std::fflush(stdout);
  return UNTREATED_CASE;
}

// The three entries on the Variance Gamma record (nu, theta, sigma) of a
// time-changed kind's clock, appended to c after its first n entries.
int append_vg(KovaVect *c, int n, const void *levy_params) {
  // The record is read as three leading doubles, so its layout must begin with them. The first n
  // entries are not written again and have to survive the resize.
  const double *q = static_cast<const double *>(levy_params);
  if (!resized(c, n + 3)) return MEMORY_ALLOCATION_FAILURE;
  c->array[n] = q[0];
  c->array[n + 1] = 2.0 - std::fabs(q[1]);
  c->array[n + 2] = q[2];
  return 0;
}

}  // namespace

int BS_process_constraints(KovaVect *, const BS_process *) { return to_do(); }

int Merton_process_constraints(KovaVect *, const Merton_process *) { return to_do(); }

// Keeps C and G above 0.0001, Y between 0.1 and 1.9, and M above G. With Y = 1.95 the third entry
// is -0.05 and marks the point as outside.
int CGMY_process_constraints(KovaVect *c, const CGMY_process *p) {
  return fill(c, {p->C - 0.0001, p->Y - 0.1, 1.9 - p->Y, p->G - 0.0001, p->M - p->G});
}

// The entries with |c - 1| cut a band out of the region around 1, where c = 1.005 gives -0.005.
// Each of c_p and c_m therefore has two separate admissible ranges, from 0.01 to 0.99 and from
// 1.01 upwards.
int Temperedstable_process_constraints(KovaVect *c, const Temperedstable_process *p) {
  return fill(c, {p->alpha_p - 0.1, p->alpha_m - 0.1, p->lambda_p - 0.2, p->lambda_m - 0.2,
                  10.0 - p->lambda_p, 10.0 - p->lambda_m, std::fabs(p->c_p - 1.0) - 0.01,
                  p->c_p - 0.01, std::fabs(p->c_m - 1.0) - 0.01, p->c_m - 0.01});
}

// The two entries on theta together mean |theta| < 2; append_vg expresses the same bound as a
// single entry.
int VG_process_constraints(KovaVect *c, const VG_process *p) {
  return fill(c, {p->nu - 0.0001, 2.0 - p->theta, 2.0 + p->theta, p->sigma - 0.0001});
}

// The fifth entry is 2 - beta and is tighter than the fourth: at beta = 3 the fourth is still 2
// but the fifth is -1. The effective range of beta is thus -5 to 2.
int NIG_process_constraints(KovaVect *c, const NIG_process *p) {
  return fill(c, {p->alpha + 20.0, 20.0 - p->alpha, p->beta + 5.0, 5.0 - p->beta,
                  (1.0 - p->beta) + 1.0, 5.0 + p->delta});
}

int Meixner_process_constraints(KovaVect *c, const Meixner_process *p) {
  return fill(c, {p->a - 0.0001, p->b - 0.0001, p->d - 0.0001});
}

int z_distribution_process_constraints(KovaVect *c, const z_distribution_process *p) {
  return fill(c, {p->a - 0.0001, p->b1 - 0.0001, p->b2 - 0.0001, p->d - 0.0001});
}

// The parameters arrive as an untyped pointer and the casts check nothing, so the type code must
// agree with the record that params points to.
int Levy_process_constraints(KovaVect *c, const Levy_process *L) {
  const void *p = L->params;
  switch (L->type) {
    case 1:
      return BS_process_constraints(c, static_cast<const BS_process *>(p));
    case 2:
      return Merton_process_constraints(c, static_cast<const Merton_process *>(p));
    case 3:
      return CGMY_process_constraints(c, static_cast<const CGMY_process *>(p));
    case 4:
      return Temperedstable_process_constraints(c, static_cast<const Temperedstable_process *>(p));
    case 5:
      return VG_process_constraints(c, static_cast<const VG_process *>(p));
    case 6:
      return NIG_process_constraints(c, static_cast<const NIG_process *>(p));
    case 7:
      return Meixner_process_constraints(c, static_cast<const Meixner_process *>(p));
    case 8:
      return z_distribution_process_constraints(c, static_cast<const z_distribution_process *>(p));
    default:
      return unknown_kind();
  }
}

// The last entry is the Feller condition 2 eta kappa > theta^2, which keeps the variance away from
// 0. With eta = 0.04 and kappa = 2, theta = 0.3 gives 0.16 - 0.09 = 0.07 and is admitted, while
// theta = 0.5 gives -0.09.
int Heston_diffusion_constraints(KovaVect *c, const Heston_diffusion *p) {
  return fill(c, {5.0 - p->eta, p->eta, 5.0 - p->kappa, p->kappa, 0.99 - p->rho, 0.99 + p->rho,
                  1.0 - p->theta, p->theta, 1.0 - p->sigma_0, p->sigma_0,
                  2.0 * p->eta * p->kappa - p->theta * p->theta});
}

namespace {

// The sixteen first Bates entries on the eight leading doubles q[0..7].
void bates_entries(double *e, const double *q) {
  // The bounds go by position, not by name, so the order in which a caller fills q decides which
  // parameter meets which bound. The small offsets on q[6] and q[7] let these two be exactly 0 and
  // still give a positive entry.
  const double v[16] = {1.0 - q[0],   q[0],        5.0 - q[1],    q[1],
                        5.0 - q[2],   q[2],        1.0 - q[3],    q[3],
                        0.99 - q[4],  0.99 + q[4], q[5] + 5.0,    5.0 - q[5],
                        q[6] + 0.001, 5.0 - q[6],  q[7] + 0.0001, 10.0 - q[7]};
  for (int k = 0; k < 16; ++k) e[k] = v[k];
}

}  // namespace

int Bates_diffusion_constraints(KovaVect *c, const Bates_diffusion *p) {
  const double q[8] = {p->eta,     p->kappa, p->theta,   p->rho,
                       p->sigma_0, p->mu_J,  p->sigma_J, p->lambda_J};
  // Sixteen entries from bates_entries and one more written below. The resize must come first, as
  // bates_entries writes through the bare pointer without checking a size.
  if (!resized(c, 17)) return MEMORY_ALLOCATION_FAILURE;
  bates_entries(c->array, q);
  c->array[16] = 2.0 * q[1] * q[2] - q[3] * q[3];
  return 0;
}

// Bounds on one parameter are not always next to each other: lambda, kept between 0.05 and 1, has
// the first and ninth entries, and rho, kept between -5 and 0, the second and last.
int BNS_diffusion_constraints(KovaVect *c, const BNS_diffusion *p) {
  return fill(c, {p->lambda - 0.05, -p->rho, p->beta, 50.0 - std::fabs(p->beta), p->alpha - 0.1,
                  5.0 - std::fabs(p->alpha), p->sigma_0, 1.0 - std::fabs(p->sigma_0),
                  1.0 - p->lambda, p->rho + 5.0});
}

int DPS_diffusion_constraints(KovaVect *c, const DPS_diffusion *p) {
  const double q[15] = {
      p->eta,           p->kappa,    p->rho,  p->theta,    p->sigma,          p->mu_y,
      p->half_sigma_y2, p->lambda_y, p->mu_v, p->lambda_v, p->half_sigma_cy2, p->mu_cy,
      p->mu_cv,         p->lambda_c, p->rho_j};
  // The size is the sixteen shared entries plus the fourteen in rest; a bound added to either list
  // must be counted here and in its copying loop.
  if (!resized(c, 30)) return MEMORY_ALLOCATION_FAILURE;
  double *e = c->array;
  bates_entries(e, q);
  const double rest[14] = {2.0 * q[1] * q[2] - q[3] * q[3],
                           q[8] + 5.0,
                           5.0 - q[8],
                           q[9] + 0.0001,
                           10.0 - q[9],
                           0.001 + q[10],
                           5.0 - q[10],
                           q[11] + 5.0,
                           5.0 - q[11],
                           q[12] + 5.0,
                           5.0 - q[12],
                           0.0001 + q[13],
                           10.0 - q[13],
                           1.0 - std::fabs(q[14])};
  for (int k = 0; k < 14; ++k) e[16 + k] = rest[k];
  return 0;
}

int CIR_diffusion_constraints(KovaVect *c, const CIR_diffusion *p) {
  // Refused before anything is written, so a record without a clock leaves the vector as it was.
  if (p->levy_params == nullptr) return unknown_kind();
  const int err = fill(c, {1.0 - p->eta, p->eta, 5.0 - p->kappa, p->kappa, 5.0 - p->lambda,
                           p->lambda, 2.0 * p->kappa * p->eta - p->lambda * p->lambda});
  // The 7 must equal the number of entries just filled, because append_vg starts writing at that
  // index; the finished vector has ten.
  return err != 0 ? err : append_vg(c, 7, p->levy_params);
}

// Follows the same two steps as the CIR kind, with six entries of its own before the three of the
// clock, nine in all.
int GammaOU_diffusion_constraints(KovaVect *c, const GammaOU_diffusion *p) {
  if (p->levy_params == nullptr) return unknown_kind();
  const int err =
      fill(c, {50.0 - p->lambda, p->lambda, 10.0 - p->alpha, p->alpha, p->beta, 10.0 - p->beta});
  return err != 0 ? err : append_vg(c, 6, p->levy_params);
}

// The codes are separate from those of Levy_process_constraints: 1 is Heston here and
// Black-Scholes there, so a code means nothing without its kind of record.
int Levy_diffusion_constraints(KovaVect *c, const Levy_diffusion *L) {
  const void *p = L->params;
  switch (L->type) {
    case 1:
      return Heston_diffusion_constraints(c, static_cast<const Heston_diffusion *>(p));
    case 2:
      return Bates_diffusion_constraints(c, static_cast<const Bates_diffusion *>(p));
    case 3:
      return BNS_diffusion_constraints(c, static_cast<const BNS_diffusion *>(p));
    case 4:
      return DPS_diffusion_constraints(c, static_cast<const DPS_diffusion *>(p));
    case 5:
      return CIR_diffusion_constraints(c, static_cast<const CIR_diffusion *>(p));
    case 6:
      return GammaOU_diffusion_constraints(c, static_cast<const GammaOU_diffusion *>(p));
    default:
      return unknown_kind();
  }
}
