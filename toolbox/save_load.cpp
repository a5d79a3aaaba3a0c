// Saving a pricing problem to one of the interpreter's streams and reading
// it back: the choices by name, every parameter list in save mode (so the
// contents of file-valued parameters travel with the problem), the last
// compute error and the method's results.
#include <cstdlib>

#include "common/error_msg.h"
#include "common/var.h"
#include "toolbox/quorveltb.h"

namespace {

constexpr int kObjectNameSize = 128;
constexpr int kNameSize = 256;

const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

// Writes the list of n parameters in save mode. false when the list cannot
// be made or written.
bool save_list(IvraStream *stream, QuorvelModelObj *obj, VAR *vars, int n) {
  IvraList *list = ivra_quorvel_get_var_names_util(obj, vars, n, 1);
  if (list == nullptr) return false;
  const int failed = ivra_object_xdr_save(stream, reinterpret_cast<IvraObj *>(list));
  ivra_list_destroy(list);
  return failed == 0;
}

// Reads a list and sets n parameters from it in load mode. false when no
// list can be read or an element does not fit its parameter.
bool load_list(IvraStream *stream, QuorvelModelObj *obj, VAR *vars, int n, VAR *owner) {
  IvraObj *loaded = ivra_object_xdr_load(stream);
  if (loaded == nullptr) return false;
  if (!IsList(loaded)) {
    ivra_object_destroy(loaded);
    return false;
  }
  IvraList *list = reinterpret_cast<IvraList *>(loaded);
  const int failed = ivra_quorvel_set_var_names_util(obj, vars, n, list, 1, owner);
  ivra_list_destroy(list);
  return failed == 0;
}

// Reads the object's part of the stream into obj, which already has its
// name. false after the first failed step (with its message where it has
// one).
bool load_problem(IvraStream *stream, QuorvelModelObj *obj, char *name) {
  InitErrorMsg();
  InitVar();
  QuorvelProblem *problem = obj->problem;

  if (ivra_xdr_load_string(stream, name, kNameSize) != 0 ||
      ivra_quorvelmodel_set_asset(obj, name) != 0)
    return false;
  if (ivra_xdr_load_string(stream, name, kNameSize) != 0 ||
      ivra_quorvelmodel_set_model_with_str(obj, name) != 0)
    return false;
  if (!load_list(stream, obj, problem->model.ModelParams, problem->model.nvar,
                 problem->model.ModelParams)) {
    ivra_error("Error: while trying to set model values\n");
    return false;
  }
  if (ivra_xdr_load_string(stream, name, kNameSize) != 0 ||
      ivra_quorvelmodel_set_option_with_str(obj, name) != 0)
    return false;
  if (!load_list(stream, obj, problem->option.OptionParams, problem->option.nvar,
                 problem->option.OptionParams)) {
    ivra_error("Error: while trying to set option values\n");
    return false;
  }
  problem->option.Init(&problem->option, &problem->model);
  // Choosing a method drops the iteration record; the model's and the
  // option's iterated parameters are kept registered across that choice
  // (their copies stay where they are).
  QuorvelIteration *iteration = problem->iteration;
  problem->iteration = nullptr;
  const bool chosen = ivra_xdr_load_string(stream, name, kNameSize) == 0 &&
                      ivra_quorvelmodel_set_method_with_str(obj, name) == 0;
  problem->iteration = iteration;
  if (!chosen) return false;
  if (!load_list(stream, obj, problem->method.Par, ivra_quorvel_get_nvar(problem->method.Par),
                 nullptr)) {
    ivra_error("Error: while trying to set method values\n");
    return false;
  }
  int err = -1;
  if (ivra_xdr_load_i(stream, &err) != 0) return false;
  problem->compute_err = err;
  if (!load_list(stream, obj, problem->method.Res, ivra_quorvel_get_nvar(problem->method.Res),
                 nullptr)) {
    ivra_error("Error: while trying to set result values\n");
    return false;
  }
  return true;
}

}  // namespace

int ivra_quorvelmodel_xdr_save(IvraStream *stream, IvraObj *object) {
  QuorvelModelObj *obj = reinterpret_cast<QuorvelModelObj *>(object);
  QuorvelProblem *problem = obj->problem;
  // A level not chosen is written as an empty name and an empty list: the
  // load of such a record stops at that name.
  const bool has_model = problem->model.ModelParams != nullptr;
  const bool has_option = problem->option.OptionParams != nullptr;
  const bool has_method = problem->method.Name != nullptr;
  VAR *method_par = has_method ? problem->method.Par : nullptr;
  VAR *method_res = has_method ? problem->method.Res : nullptr;
  if (ivra_xdr_save_id(stream, object) != 0 ||
      ivra_xdr_save_string(stream, or_empty(object->name)) != 0 ||
      ivra_xdr_save_string(stream, or_empty(problem->asset.name)) != 0 ||
      ivra_xdr_save_string(stream, has_model ? or_empty(problem->model.Name) : "") != 0 ||
      !save_list(stream, obj, problem->model.ModelParams, has_model ? problem->model.nvar : 0) ||
      ivra_xdr_save_string(stream, has_option ? or_empty(problem->option.Name) : "") != 0 ||
      !save_list(stream, obj, problem->option.OptionParams,
                 has_option ? problem->option.nvar : 0) ||
      ivra_xdr_save_string(stream, has_method ? problem->method.Name : "") != 0 ||
      !save_list(stream, obj, method_par, ivra_quorvel_get_nvar(method_par)) ||
      ivra_xdr_save_i(stream, problem->compute_err) != 0 ||
      !save_list(stream, obj, method_res, ivra_quorvel_get_nvar(method_res)))
    return 1;
  return 0;
}

IvraObj *ivra_quorvelmodel_xdr_load(IvraStream *stream) {
  char object_name[kObjectNameSize];
  if (ivra_xdr_load_string(stream, object_name, kObjectNameSize) != 0) return nullptr;
  char *name = static_cast<char *>(malloc(kNameSize));
  if (name == nullptr) return nullptr;
  QuorvelModelObj *obj = nullptr;
  if (new_type_quorvelmodel(0) != nullptr) obj = quorvelmodel_create(object_name, nullptr);
  if (obj != nullptr && !load_problem(stream, obj, name)) {
    ivra_quorvelmodel_destroy(&obj->h);
    obj = nullptr;
  }
  free(name);
  return obj != nullptr ? &obj->h : nullptr;
}
