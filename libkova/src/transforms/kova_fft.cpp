// Fourier transforms of vectors, matrices and arrays over the kernels.
#include "kova/kova_fft.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The buffers come from malloc, so unique_ptr must release them with free and not with its default
// delete.
struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<double, FreeDeleter>;

double *alloc_doubles(std::size_t count) {
  return static_cast<double *>(std::malloc(sizeof(double) * count));
}

// Workspace length that cffti requires for length n. rffti needs less, 2n + 15, so a buffer of
// this size serves both kinds of transform.
std::size_t complex_wspace_size(int n) { return 4 * static_cast<std::size_t>(n) + 15; }

void scale_complex(double *c, int n, double factor) {
  for (int k = 0; k < 2 * n; k++) c[k] *= factor;
}

// Full spectrum of length n from the packed half-complex array p.
void unpack_full(const double *p, int n, dcomplex *out) {
  // The packed order is r0, r1, i1, r2, i2, and so on, with a lone real value at the end when n is
  // even. For n = 4, p = (10, -2, 2, -2) unpacks to 10, -2+2i, -2, -2-2i.
  out[0] = dcomplex{p[0], 0.0};
  for (int k = 1; 2 * k < n; k++) {
    out[k] = dcomplex{p[2 * k - 1], p[2 * k]};
    // The input of the forward transform was real, so the upper half mirrors the lower half with
    // the imaginary sign flipped.
    out[n - k] = dcomplex{p[2 * k - 1], -p[2 * k]};
  }
  if (n % 2 == 0 && n > 1) out[n / 2] = dcomplex{p[n - 1], 0.0};
}

// Packed half-complex array of the conjugate-symmetric spectrum X.
void pack_half(const dcomplex *X, int n, double *p) {
  // Reads entries 0 to n / 2 alone. The upper half is implied by symmetry, and the imaginary parts
  // of entry 0 and of the middle entry of an even length are dropped.
  p[0] = X[0].r;
  for (int k = 1; 2 * k < n; k++) {
    p[2 * k - 1] = X[k].r;
    p[2 * k] = X[k].i;
  }
  if (n % 2 == 0 && n > 1) p[n - 1] = X[n / 2].r;
}

int complex_1d(KovaVectComplex *v, const char *name, bool inverse) {
  const int n = v->size;
  // name selects the workspace size in the table of kova_fft_alloc_wspace. An empty vector still
  // gets 15 doubles, so it passes the null test and the kernel wrapper returns 0.
  Buffer w(kova_fft_alloc_wspace(name, n));
  if (!w) return 1;
  return inverse ? kova_ifft_inplace_with_wspace(v, w.get())
                 : kova_fft_inplace_with_wspace(v, w.get());
}

int complex_arrays(double *re, double *im, int n, bool inverse) {
  KovaVectComplex *v = kova_vect_complex_create(n);
  if (v == nullptr) return 1;
  for (int k = 0; k < n; k++) v->array[k] = dcomplex{re[k], im[k]};
  const int status = complex_1d(v, inverse ? "kova_ifft_inplace" : "kova_fft_inplace", inverse);
  // The results are written back on success alone, so re and im keep their input after a failure.
  if (status == 0)
    for (int k = 0; k < n; k++) {
      re[k] = v->array[k].r;
      im[k] = v->array[k].i;
    }
  kova_vect_complex_free(&v);
  return status;
}

// Rows then columns of a complex matrix, forward or inverse (scaled).
int complex_2d(KovaMatComplex *M, bool inverse) {
  const int m = M->m, n = M->n;
  if (m <= 0 || n <= 0) return 0;
  // Sized for the longer side, because the same workspace is set up first for length n and then
  // for length m.
  Buffer w(alloc_doubles(complex_wspace_size(m > n ? m : n)));
  if (!w) return 1;
  double *data = reinterpret_cast<double *>(M->array);
  cffti(n, w.get());
  for (int i = 0; i < m; i++) {
    if (inverse)
      cfftb(n, data + 2 * static_cast<std::size_t>(i) * n, w.get());
    else
      cfftf(n, data + 2 * static_cast<std::size_t>(i) * n, w.get());
  }
  // The tables depend on the length, so they must be rebuilt between the row pass and the column
  // pass.
  cffti(m, w.get());
  std::unique_ptr<dcomplex, FreeDeleter> col(
      static_cast<dcomplex *>(std::malloc(sizeof(dcomplex) * m)));
  if (!col) return 1;
  // Column entries lie n apart while the kernel wants them contiguous, hence the copy out and
  // back. The inverse divides by m before and by n after the column transform, 1 / (m n) in total,
  // as cfftb does not scale.
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < m; i++)
      col.get()[i] = inverse ? CRdiv(M->array[i * n + j], m) : M->array[i * n + j];
    double *c = reinterpret_cast<double *>(col.get());
    if (inverse)
      cfftb(m, c, w.get());
    else
      cfftf(m, c, w.get());
    for (int i = 0; i < m; i++)
      M->array[i * n + j] = inverse ? CRdiv(col.get()[i], n) : col.get()[i];
  }
  return 0;
}

}  // namespace

double *kova_fft_alloc_wspace(const char *name, int n) {
  // Doubles needed per point, on top of a fixed 15. The out-of-place real transform takes one more
  // per point for its copy of the input: n = 8 gives 55 instead of 47.
  static const struct {
    const char *name;
    int per_n;
  } table[] = {
      {"kova_fft_inplace", 4},       {"kova_ifft_inplace", 4}, {"kova_real_fft_inplace", 4},
      {"kova_real_ifft_inplace", 4}, {"kova_real_ifft", 4},    {"kova_real_fft", 5},
  };
  for (const auto &entry : table)
    if (std::strcmp(entry.name, name) == 0)
      return alloc_doubles(
          static_cast<std::size_t>(entry.per_n) * static_cast<std::size_t>(n > 0 ? n : 0) + 15);
  // A name that is not in the table ends here, and the null result makes the callers above and
  // below return 1.
  std::perror("un");
  return nullptr;
}

int kova_fft_inplace_with_wspace(KovaVectComplex *v, double *wspace) {
  const int n = v->size;
  if (n <= 0) return 0;
  // The tables are rebuilt on each call, so wspace may arrive uninitialised but must hold 4n + 15
  // doubles.
  cffti(n, wspace);
  cfftf(n, reinterpret_cast<double *>(v->array), wspace);
  return 0;
}

int kova_ifft_inplace_with_wspace(KovaVectComplex *v, double *wspace) {
  const int n = v->size;
  if (n <= 0) return 0;
  cffti(n, wspace);
  cfftb(n, reinterpret_cast<double *>(v->array), wspace);
  // cfftb is unnormalised: a forward and a backward pass multiply the data by n, which this factor
  // undoes.
  scale_complex(reinterpret_cast<double *>(v->array), n, 1.0 / n);
  return 0;
}

int kova_real_fft_inplace_with_wspace(double *data, double *wspace, int n) {
  if (n <= 0) return 0;
  rffti(n, wspace);
  // data is left in the packed half-complex order that unpack_full reads, not as a full spectrum.
  rfftf(n, data, wspace);
  return 0;
}

int kova_real_ifft_inplace_with_wspace(double *data, double *wspace, int n) {
  if (n <= 0) return 0;
  rffti(n, wspace);
  rfftb(n, data, wspace);
  for (int k = 0; k < n; k++) data[k] /= n;
  return 0;
}

int kova_real_fft_with_wspace(const KovaVect *in, KovaVectComplex *out, double *wspace) {
  const int n = in->size;
  if (n <= 0) return 0;
  // rfftf overwrites its input and in is const, so the first n doubles of wspace carry a copy, and
  // the tables start at offset n.
  std::memcpy(wspace, in->array, sizeof(double) * n);
  rffti(n, wspace + n);
  rfftf(n, wspace, wspace + n);
  kova_vect_complex_resize(out, n);
  unpack_full(wspace, n, out->array);
  return 0;
}

int kova_real_ifft_with_wspace(const KovaVectComplex *in, KovaVect *out, double *wspace) {
  const int n = in->size;
  if (n <= 0) return 0;
  // out needs its n entries before packing, since it serves both as the packed spectrum and as the
  // place where the real result appears.
  kova_vect_resize(out, n);
  pack_half(in->array, n, out->array);
  return kova_real_ifft_inplace_with_wspace(out->array, wspace, n);
}

int kova_fft_inplace(KovaVectComplex *v) { return complex_1d(v, "kova_fft_inplace", false); }
int kova_ifft_inplace(KovaVectComplex *v) { return complex_1d(v, "kova_ifft_inplace", true); }

int kova_fft(const KovaVectComplex *in, KovaVectComplex *out) {
  kova_vect_complex_clone(out, in);
  return kova_fft_inplace(out);
}

int kova_ifft(const KovaVectComplex *in, KovaVectComplex *out) {
  kova_vect_complex_clone(out, in);
  return kova_ifft_inplace(out);
}

// These variants take real and imaginary parts in separate arrays; the two-dimensional transforms
// have 2d in their names.
int kova_fft2(double *re, double *im, int n) { return complex_arrays(re, im, n, false); }
int kova_ifft2(double *re, double *im, int n) { return complex_arrays(re, im, n, true); }

int kova_real_fft_inplace(double *data, int n) {
  Buffer w(kova_fft_alloc_wspace("kova_real_fft_inplace", n));
  if (!w) return 1;
  return kova_real_fft_inplace_with_wspace(data, w.get(), n);
}

int kova_real_ifft_inplace(double *data, int n) {
  Buffer w(kova_fft_alloc_wspace("kova_real_ifft_inplace", n));
  if (!w) return 1;
  return kova_real_ifft_inplace_with_wspace(data, w.get(), n);
}

int kova_real_fft(const KovaVect *in, KovaVectComplex *out) {
  Buffer w(kova_fft_alloc_wspace("kova_real_fft", in->size));
  if (!w) return 1;
  return kova_real_fft_with_wspace(in, out, w.get());
}

int kova_real_ifft(const KovaVectComplex *in, KovaVect *out) {
  Buffer w(kova_fft_alloc_wspace("kova_real_ifft", in->size));
  if (!w) return 1;
  return kova_real_ifft_with_wspace(in, out, w.get());
}

int kova_real_fft2(double *re, double *im, int n) {
  if (n <= 0) return 0;
  Buffer w(kova_fft_alloc_wspace("kova_real_fft_inplace", n));
  if (!w) return 1;
  kova_real_fft_inplace_with_wspace(re, w.get(), n);
  im[0] = 0.0;
  // The unpacking runs inside re. Going upwards is essential: step k writes re[k] and reads re[2k
  // - 1] and re[2k], which earlier steps have not overwritten.
  for (int k = 1; 2 * k < n; k++) {
    re[k] = re[2 * k - 1];
    im[k] = re[2 * k];
  }
  // Must come before the mirroring loop, whose first step overwrites re[n - 1].
  if (n % 2 == 0 && n > 1) {
    re[n / 2] = re[n - 1];
    im[n / 2] = 0.0;
  }
  for (int k = 1; 2 * k < n; k++) {
    re[n - k] = re[k];
    im[n - k] = -im[k];
  }
  return 0;
}

int kova_real_ifft2(double *re, double *im, int n) {
  if (n <= 0) return 0;
  // The middle value moves first, because the loop below may overwrite re[n / 2]: for n = 4 it
  // stores im[1] in re[2].
  if (n % 2 == 0 && n > 1) re[n - 1] = re[n / 2];
  // Runs downwards, the reverse of the unpacking, so that re[k] is read before a smaller k writes
  // there. (n - 1) / 2 is the largest k with 2k < n, 3 for both n = 7 and n = 8.
  for (int k = (n - 1) / 2; k >= 1; k--) {
    re[2 * k] = im[k];
    re[2 * k - 1] = re[k];
  }
  // The result is real; im can be cleared only now that the loop above has read it.
  for (int k = 0; k < n; k++) im[k] = 0.0;
  Buffer w(kova_fft_alloc_wspace("kova_real_ifft_inplace", n));
  if (!w) return 1;
  return kova_real_ifft_inplace_with_wspace(re, w.get(), n);
}

int kova_fft2d_inplace(KovaMatComplex *M) { return complex_2d(M, false); }
int kova_ifft2d_inplace(KovaMatComplex *M) { return complex_2d(M, true); }

int kova_fft2d(const KovaMatComplex *in, KovaMatComplex *out) {
  kova_mat_complex_clone(out, in);
  return kova_fft2d_inplace(out);
}

int kova_ifft2d(const KovaMatComplex *in, KovaMatComplex *out) {
  kova_mat_complex_clone(out, in);
  return kova_ifft2d_inplace(out);
}

int kova_real_fft2d(const KovaMat *in, KovaMatComplex *out) {
  const int m = in->m, n = in->n;
  if (kova_mat_complex_resize(out, m, n) != 0) return 1;
  if (m <= 0 || n <= 0) return 0;
  const int mx = m > n ? m : n;
  Buffer w(alloc_doubles(complex_wspace_size(mx)));
  Buffer row(alloc_doubles(static_cast<std::size_t>(mx)));
  if (!w || !row) return 1;
  rffti(n, w.get());
  for (int i = 0; i < m; i++) {
    std::memcpy(row.get(), in->array + static_cast<std::size_t>(i) * n, sizeof(double) * n);
    rfftf(n, row.get(), w.get());
    // Rows are expanded to full spectra because the column pass then runs complex transforms over
    // all n columns.
    unpack_full(row.get(), n, out->array + static_cast<std::size_t>(i) * n);
  }
  // Overwrites the real tables in the same workspace, so no rfftf call may follow this line.
  cffti(m, w.get());
  std::unique_ptr<dcomplex, FreeDeleter> col(
      static_cast<dcomplex *>(std::malloc(sizeof(dcomplex) * m)));
  if (!col) return 1;
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < m; i++) col.get()[i] = out->array[i * n + j];
    cfftf(m, reinterpret_cast<double *>(col.get()), w.get());
    for (int i = 0; i < m; i++) out->array[i * n + j] = col.get()[i];
  }
  return 0;
}

int kova_real_ifft2d(const KovaMatComplex *in, KovaMat *out) {
  const int m = in->m, n = in->n;
  if (kova_mat_resize(out, m, n) != 0) return 1;
  if (m <= 0 || n <= 0) return 0;
  const int mx = m > n ? m : n;
  Buffer w(alloc_doubles(complex_wspace_size(mx)));
  KovaMatComplex *copy = kova_mat_complex_copy(in);
  if (!w || copy == nullptr) {
    kova_mat_complex_free(&copy);
    return 1;
  }
  // The rows are inverted first, on a copy since in is const. For a conjugate-symmetric spectrum
  // each column is then the spectrum of a real column, so rows 0 to m / 2 suffice and a real
  // inverse finishes the work.
  cffti(n, w.get());
  for (int i = 0; i < m; i++)
    cfftb(n, reinterpret_cast<double *>(copy->array + static_cast<std::size_t>(i) * n), w.get());
  rffti(m, w.get());
  Buffer col(alloc_doubles(static_cast<std::size_t>(m)));
  if (!col) {
    kova_mat_complex_free(&copy);
    return 1;
  }
  double *p = col.get();
  for (int j = 0; j < n; j++) {
    // Division by n happens while packing and by m after rfftb, so the total factor is 1 / (m n),
    // as in complex_2d.
    p[0] = copy->array[j].r / n;
    for (int k = 1; 2 * k < m; k++) {
      p[2 * k - 1] = copy->array[k * n + j].r / n;
      p[2 * k] = copy->array[k * n + j].i / n;
    }
    if (m % 2 == 0 && m > 1) p[m - 1] = copy->array[(m / 2) * n + j].r / n;
    rfftb(m, p, w.get());
    for (int i = 0; i < m; i++) out->array[i * n + j] = p[i] / m;
  }
  kova_mat_complex_free(&copy);
  return 0;
}
