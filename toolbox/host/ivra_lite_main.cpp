// ivra-lite: the stand-in interpreter host as a program. It loads the plug-in
// by file name, binds its functions and runs a script of the small language
// of ivra_script.h read from a file or from the standard input. The program
// exports the host services, so the plug-in binds to them when loaded.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "toolbox/host/ivra_lite.h"
#include "toolbox/host/ivra_script.h"

namespace {

// Turns the command line into one script run: the arguments pick a plug-in path and a script, the
// plug-in is loaded, the directory for relative paths is set, and the statements go to
// lite::run_script with the standard streams. The program's own directory, read from /proc,
// supplies both the default plug-in path and the base for relative paths. Loading comes first
// because a script can only call functions that are already bound. Unexpected arguments and files
// that do not open return 2, while the runner's 0 or 1 is passed on unchanged.
const char kUsage[] =
    "Usage: ivra-lite [--plugin PATH] [SCRIPT]\n"
    "Runs SCRIPT (the standard input when it is missing or \"-\") in a stand-in\n"
    "interpreter host that has loaded the Quorvel plug-in, by default\n"
    "<install root>/lib/libquorveltb.so beside this program's bin/.\n"
    "A relative path given to quorvel_init is taken from the program's\n"
    "directory: quorvel_init(\"..\") is the install root.\n"
    "\n"
    "An example script, one statement per line ('#' starts a comment); a\n"
    "statement may end with ';'. Models are named by their ID (as in batch\n"
    "files) or by their name; options and methods by name, in any case.\n"
    "  quorvel_init(\"..\")\n"
    "  p = quorvel_create()\n"
    "  p.set_asset(str=\"equity_Black_Scholes_type\")\n"
    "  p.set_model(str=\"BS1D\")\n"
    "  p.set_option(str=\"CallEuro\")\n"
    "  p.set_method(str=\"CF_Call\")\n"
    "  p.compute()\n"
    "  r = p.get_method_results()     # a list of (kind, name, value, settable)\n"
    "  print r                        # a name alone prints it too\n"
    "  v = p.get_model_values()       # the same for the model's parameters\n"
    "  v = set_value(v, \"Spot\", 110)  # a copy of v with that value replaced\n"
    "  p.set_model_values(v)\n"
    "  p.compute()\n"
    "  r = p.get_method_results()\n"
    "  x = value(r, \"Price\")         # one value, by its name\n"
    "  print x\n"
    "  q = p                          # copies of a problem share it\n"
    "  clear q\n"
    "\n"
    "Exit status: 0 every statement ran; 1 a statement failed (the script\n"
    "stops there); 2 the plug-in or the script could not be opened.\n";

// The directory of the running program, "" when it cannot be read.
std::string program_dir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero, which is why one byte of the buffer is held back and the
  // zero is added by hand at index n.
  if (n <= 0) return "";
  path[n] = '\0';
  std::string p(path);
  const size_t slash = p.find_last_of('/');
  // For /opt/q/bin/ivra-lite this gives /opt/q/bin, without the final slash.
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

int main(int argc, char **argv) {
  std::string plugin, script;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    }
    // A --plugin given as the last argument has no path to take, so it falls through to the error
    // branch.
    if (a == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else if (script.empty() && (a == "-" || a.rfind('-', 0) != 0)) {
      // A second script name also ends in the error branch, since script is no longer empty by
      // then.
      script = a;
    } else {
      std::cerr << "ivra-lite: unexpected argument " << a << "\n" << kUsage;
      return 2;
    }
  }
  const std::string dir = program_dir();
  // With the program in /opt/q/bin the default is /opt/q/bin/../lib/libquorveltb.so; an unreadable
  // program directory falls back to the current one.
  if (plugin.empty()) plugin = (dir.empty() ? std::string(".") : dir) + "/../lib/libquorveltb.so";
  std::string error;
  if (!lite::load_plugin(plugin, &error)) {
    std::cerr << "ivra-lite: cannot load the plug-in " << plugin << ": " << error << "\n";
    return 2;
  }
  lite::set_exec_dir(dir.empty() ? "." : dir);

  int status = 0;
  if (script.empty() || script == "-") {
    status = lite::run_script(std::cin, "<stdin>", std::cout, std::cerr);
  } else {
    std::ifstream in(script);
    if (!in) {
      std::cerr << "ivra-lite: cannot open the script " << script << "\n";
      return 2;
    }
    status = lite::run_script(in, script, std::cout, std::cerr);
  }
  std::cout.flush();
  return status;
}
