// Steps of the STDa initialisers beyond storing defaults: the surrender
// vectors and the mortality-table file names of the options that have them.
#include "common/paths.h"
#include "opt/STDa/STDa.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// Stores a copy of `values` in the vector parameter `v`; 1 when it cannot be
// allocated.
template <std::size_t N>
int set_vector(VAR *v, const double (&values)[N]) {
  v->Vvalue.V_VECT = kova_vect_create_from_ptr(static_cast<int>(N), values);
  return v->Vvalue.V_VECT == nullptr ? 1 : 0;
}

// Names the file `file` of the data directory in the file parameter `v`
// unless it names one already; 2 when the name cannot be allocated.
int set_data_file(VAR *v, const char *file) {
  if (v->Vvalue.V_FILENAME != nullptr) return 0;
  char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
  if (path == nullptr) return 2;
  // A name that does not fit is left empty rather than cut to another path.
  if (snprintf(path, QUORVEL_PATH_SIZE, "%s%s%s", quorvel_data_dir, path_sep, file) >=
      QUORVEL_PATH_SIZE)
    *path = '\0';
  v->Vvalue.V_FILENAME = path;
  return 0;
}

}  // namespace

int STDa_EquityLinkedSurrenderEndowment_data(VAR *opt) {
  return set_data_file(&opt[STDA_MORTALITY_DATA], "Mortality.dat");
}

int STDa_GLWB_data(VAR *opt) {
  // Release whatever the file name and the vectors still hold, then build them.
  free_quorvel_var(&opt[STDA_MORTALITY_DATA]);
  free_quorvel_var(&opt[STDA_SURRENDER_CHARGES]);
  free_quorvel_var(&opt[STDA_SURRENDER_TIMES]);
  static const double charges[] = {0.05, 0.04, 0.03, 0.02, 0.01, 0.0};
  static const double times[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  if (set_vector(&opt[STDA_SURRENDER_CHARGES], charges) != 0) return 1;
  if (set_vector(&opt[STDA_SURRENDER_TIMES], times) != 0) return 1;
  return set_data_file(&opt[STDA_MORTALITY_DATA], "mortalityDAV2004R.dat");
}

int STDa_GMWB_data(VAR *opt) {
  free_quorvel_var(&opt[STDA_SURRENDER_CHARGES]);
  free_quorvel_var(&opt[STDA_SURRENDER_TIMES]);
  static const double charges[] = {0.08, 0.07, 0.06, 0.05, 0.04, 0.03, 0.0};
  static const double times[] = {1.999, 2.999, 3.999, 4.999, 5.999, 6.999, 100.0};
  if (set_vector(&opt[STDA_SURRENDER_CHARGES], charges) != 0) return 1;
  return set_vector(&opt[STDA_SURRENDER_TIMES], times);
}
