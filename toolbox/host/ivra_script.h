// The small script language of the stand-in host program: enough of the
// interpreter's syntax to load the plug-in, build a pricing problem, compute
// it and print what it holds.
//
//   # a comment, to the end of the line
//   quorvel_init("..")                 a gateway call
//   p = quorvel_create()               a call whose first value is kept as p
//   p.set_model(str="BS1D")            an object method, with a named argument
//   p.set_option(1, 2)                 numbers; a row vector is written [1, 2, 3]
//   r = p.get_method_results()
//   print r                            prints a value (a problem with its parameters)
//   r                                  the same
//   q = p                              q is a copy of p (a problem's copies share it)
//   clear q                            destroys q
//   v = p.get_model_values()
//   v = set_value(v, "Spot", 110)      a copy of the list v, the value of
//                                      its element "Spot" replaced
//   x = value(r, "Price")              the value of the element "Price"
//
// A statement may end with ';'. A variable given as an argument is passed as a
// copy. The values a call returns without an assignment are printed as "ans".
#ifndef QUORVEL_TOOLBOX_HOST_IVRA_SCRIPT_H
#define QUORVEL_TOOLBOX_HOST_IVRA_SCRIPT_H

#include <istream>
#include <ostream>
#include <string>

namespace lite {

// Runs the statements of in, one per line, through the bound plug-in: what
// the calls and print statements write goes to out, the host's error texts
// and the script's own messages ("<source>:<line>: ...") to err. Stops at the
// first statement that fails (a call returning an error, a syntax error, an
// unknown name). Returns 0 when every statement ran, else 1. The variables
// are destroyed at the end.
int run_script(std::istream &in, const std::string &source, std::ostream &out, std::ostream &err);

}  // namespace lite

#endif
