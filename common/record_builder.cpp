// Default storage of vector and file parameters.
#include "common/record_builder.h"

#include <cstdio>
#include <cstdlib>

#include "common/paths.h"

// Each function tests the value's pointer for null before it allocates, so a repeated call leaves
// existing storage alone and still returns 0.
int quorvel_vector_default(VAR *v, int n, const double *values) {
  if (v->Vvalue.V_VECT == nullptr) v->Vvalue.V_VECT = kova_vect_create_from_ptr(n, values);
  return v->Vvalue.V_VECT == nullptr ? 1 : 0;
}

int quorvel_vector_fill_default(VAR *v, int n, double value) {
  if (v->Vvalue.V_VECT == nullptr) v->Vvalue.V_VECT = kova_vect_create_from_scalar(n, value);
  return v->Vvalue.V_VECT == nullptr ? 1 : 0;
}

int quorvel_data_file_default(VAR *v, const char *file) {
  if (v->Vvalue.V_FILENAME != nullptr) return 0;
  char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
  if (path == nullptr) return 1;
  // snprintf returns the full length without the terminator, so a result equal to
  // QUORVEL_PATH_SIZE already means that the last character was cut.
  if (snprintf(path, QUORVEL_PATH_SIZE, "%s%s%s", quorvel_data_dir, path_sep, file) >=
      QUORVEL_PATH_SIZE)
    path[0] = '\0';
  v->Vvalue.V_FILENAME = path;
  return 0;
}
