// Object methods that choose the asset class and the model of a problem and
// read the current choice.
#include <cstdlib>

#include "common/lookup.h"
#include "toolbox/quorveltb.h"

namespace {

QuorvelModelObj *self_of(IvraObj *obj) { return reinterpret_cast<QuorvelModelObj *>(obj); }

// The named string argument "str", or null when absent or unreadable.
const char *str_argument(Stack stack, int rhs, int opt) {
  IvraNamedArg rows[] = {{"str", IVRA_KIND_STRING, nullptr, -1}, {nullptr, IVRA_KIND_END, nullptr, -1}};
  const char *value = nullptr;
  if (get_optional_args(stack, rhs, opt, rows, &value) != 0) return nullptr;
  return value;
}

int move_name(Stack stack, const char *name) {
  if (name == nullptr) return quorvel_move_empty(stack);
  if (ivra_move_string(stack, 1, name, -1) != 0) return IVRA_FAIL;
  return 1;
}

// Gives the problem its own copy of the catalogue model and of its
// parameters.
int install_model(QuorvelProblem *problem, const Model *m) {
  VAR *params = nullptr;
  if (quorvel_clone_vars(&params, 1, m->ModelParams, m->nvar) != 0) {
    // Entries past the failure still share the catalogue's storage: only
    // the array goes.
    free(params);
    return IVRA_FAIL;
  }
  problem->model = *m;
  problem->model.ModelParams = params;
  return 0;
}

} // namespace

int ivra_quorvelmodel_set_asset(QuorvelModelObj *obj, const char *name) {
  QuorvelAsset *asset = quorvel_get_asset_from_name(name);
  if (asset == nullptr) {
    ivra_error("asset type unknown, accepted values are : ");
    quorvel_report_asset_names();
    return IVRA_FAIL;
  }
  obj->problem->asset = *asset;
  quorvel_free_attr(obj, 1);
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  return 0;
}

int ivra_quorvelmodel_set_model_with_str(QuorvelModelObj *obj, const char *name) {
  quorvel_free_attr(obj, 1);
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  Model *m = quorvel_get_model_from_name(&obj->problem->asset, name);
  if (m == nullptr) return IVRA_FAIL;
  return install_model(obj->problem, m);
}

int ivra_quorvelmodel_set_model(QuorvelModelObj *obj, int k0) {
  quorvel_free_attr(obj, 1);
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  Model *m = quorvel_get_model_from_index(k0, &obj->problem->asset);
  if (m == nullptr) {
    ivra_error("Error: model %d does not exist\n", k0 + 1);
    return IVRA_FAIL;
  }
  m->Init(m);
  return install_model(obj->problem, m);
}

int _wrap_quorvelmodel_set_asset(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  if (opt != 1) return quorvel_bad_opt_count(stack, opt);
  const char *name = str_argument(stack, rhs, opt);
  if (name == nullptr) return IVRA_FAIL;
  return ivra_quorvelmodel_set_asset(self_of(self), name);
}

int _wrap_quorvelmodel_get_asset(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  return move_name(stack, self_of(self)->problem->asset.name);
}

int _wrap_quorvelmodel_set_model(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  const int positional = rhs - opt;
  if (positional > 1) return quorvel_bad_arg_count(stack, positional);
  QuorvelModelObj *obj = self_of(self);
  if (obj->problem->asset.name == nullptr) {
    ivra_error("Error: you must first set an asset type\n");
    return IVRA_FAIL;
  }
  if (positional == 1) {
    int k = 0;
    if (GetScalarInt(stack, 1, &k) != 0) return IVRA_FAIL;
    return ivra_quorvelmodel_set_model(obj, k - 1);
  }
  const char *name = str_argument(stack, rhs, opt);
  if (name == nullptr) return IVRA_FAIL;
  return ivra_quorvelmodel_set_model_with_str(obj, name);
}

int _wrap_quorvelmodel_get_model(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  const QuorvelProblem *problem = self_of(self)->problem;
  return move_name(stack, problem->model.ModelParams != nullptr ? problem->model.Name : nullptr);
}

int _wrap_quorvelmodel_get_models(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  const QuorvelProblem *problem = self_of(self)->problem;
  if (problem->asset.name == nullptr) return quorvel_move_empty(stack);
  IvraSMatrix *column = quorvel_get_models_aux(&problem->asset);
  if (column == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, &column->h) != 0) return IVRA_FAIL;
  return 1;
}
