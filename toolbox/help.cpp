// "get_help": opens the help document of the chosen model, option or method,
// or the general document of models or options while none is chosen.
#include <strings.h>

#include <cstdio>
#include <string>

#include "common/paths.h"
#include "toolbox/quorveltb.h"

namespace {

// The general document of a kind, under the help directory; false when the
// path does not fit.
bool general_document(const char *file, char *path) {
  const int n = snprintf(path, IVRA_PATH_SIZE, "%s%s%s", quorvel_man_dir, path_sep, file);
  return n > 0 && n < IVRA_PATH_SIZE;
}

}  // namespace

int _wrap_quorvel_get_help(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  if (rhs != 1) return quorvel_bad_arg_count(stack, rhs);
  if (lhs != -1 && lhs != 0) {
    ivra_error("Error %d returned values is incorrect for function %s\n", lhs, stack.fname);
    return IVRA_FAIL;
  }
  char *kind = GetString(stack, 1);
  if (kind == nullptr) return IVRA_FAIL;
  const std::string word = kind;
  ivra_string_destroy(&kind);
  const QuorvelProblem *problem = reinterpret_cast<QuorvelModelObj *>(self)->problem;
  char path[IVRA_PATH_SIZE] = "";
  bool fits = true;
  if (strcasecmp(word.c_str(), "model") == 0) {
    if (problem->model.ModelParams != nullptr)
      get_model_helpfile(&problem->model, path);
    else
      fits = general_document("mod_doc.pdf", path);
  } else if (strcasecmp(word.c_str(), "option") == 0) {
    if (problem->option.OptionParams != nullptr)
      get_option_helpfile(&problem->option, path);
    else
      fits = general_document("opt_doc.pdf", path);
  } else if (strcasecmp(word.c_str(), "method") == 0) {
    if (problem->method.Name == nullptr) {
      ivra_error("No help available : choose a method first.\n");
      return IVRA_FAIL;
    }
    get_method_helpfile_with_ids(&problem->method, problem->model.ID, problem->option.ID, path);
  } else {
    ivra_error("only accepts \"model\", \"option\", or \"method\"\n");
    return IVRA_FAIL;
  }
  if (!fits || path[0] == '\0') {
    ivra_error("path too long\n");
    return IVRA_FAIL;
  }
  quorvel_spawnlp(path);
  return 0;
}
