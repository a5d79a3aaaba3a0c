// A small stand-in for the interpreter that hosts the plug-in: it implements
// the host services of toolbox/host/ivra_host.h (exported from the test
// program so that the plug-in binds to them when loaded), loads the plug-in
// by file name, binds its functions and calls them like the interpreter
// would, capturing the error and print texts.
#ifndef QUORVEL_TOOLBOX_HOST_IVRA_LITE_H
#define QUORVEL_TOOLBOX_HOST_IVRA_LITE_H

#include <string>
#include <utility>
#include <vector>

#include "toolbox/host/ivra_host.h"

namespace lite {

// Loads the plug-in and binds every function it lists, in its order. Returns
// false with the loader's message in *error.
bool load_plugin(const std::string &path, std::string *error);
// Binds the entry points of a plug-in linked into the test program.
void bind_plugin(int (*interf)(int, Stack, int, int, int),
                 void (*info)(int, const char **, IvraGateway *));
const std::vector<std::pair<std::string, IvraGateway>> &bound_functions();

// Captured texts since the last reset.
void reset_capture();
const std::string &errors();
const std::string &output();

// Directory that relative paths are taken from.
void set_exec_dir(const std::string &dir);

// Argument values (owned by the caller until handed to call()).
IvraObj *str(const std::string &text);
IvraObj *num(double value);
IvraObj *column(const std::vector<std::string> &texts);

// What a call gave: its return code, the values placed (owned here) and the
// texts it wrote.
struct Result {
  int rc = 0;
  std::vector<IvraObj *> values;
  std::string err, out;
  Result() = default;
  Result(const Result &) = delete;
  Result &operator=(const Result &) = delete;
  Result(Result &&other) noexcept;
  ~Result();
  // Hands value i (from 0) to the caller.
  IvraObj *take(size_t i);
};

using Named = std::vector<std::pair<std::string, IvraObj *>>;

// Calls a bound function by name. The arguments are destroyed after the call.
Result call(const std::string &fname, std::vector<IvraObj *> args = {}, Named named = {},
            int lhs = -1);
// Calls a method of obj's type by name (obj stays the caller's).
Result call_method(IvraObj *obj, const std::string &method, std::vector<IvraObj *> args = {},
                   Named named = {}, int lhs = -1);

// Readers of result values.
std::vector<std::string> strings(const IvraObj *obj);  // elements by columns
int rows(const IvraObj *obj);
int cols(const IvraObj *obj);
bool is_smatrix(const IvraObj *obj);
bool is_bmatrix(const IvraObj *obj);

// In a list of parameters or results (elements kind, name, value, ...), the
// nested lists searched in order: the place of the value of the first element
// named name, null when there is none.
IvraObj **named_value(IvraObj *list, const std::string &name);

// Serial object holding obj as the host saves it.
IvraSerial *serialize(IvraObj *obj);
// A handle standing for obj (obj stays the caller's).
IvraObj *handle(IvraObj *obj);

// Printing as the host's display does.
std::string print(IvraObj *obj, const char *name, int depth, bool as_input = false);

}  // namespace lite

#endif
