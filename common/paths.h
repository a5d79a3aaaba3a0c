// Install root, data and help directories, output file names, help
// documents and the help viewer.
#ifndef QUORVEL_COMMON_PATHS_H
#define QUORVEL_COMMON_PATHS_H

constexpr int QUORVEL_MAX_PATH = 1024;

struct Model;
struct Option;
struct PricingMethod;
struct DynamicTest;

// Fixed once by quorvel_self_set_global_vars (at most 1023 characters each).
extern char quorvel_data_dir[QUORVEL_MAX_PATH];
extern char quorvel_man_dir[QUORVEL_MAX_PATH];
extern char QUORVEL_OUT[QUORVEL_MAX_PATH];
extern char GNUPLOT_DAT[QUORVEL_MAX_PATH];
extern char TITLES_TEX[QUORVEL_MAX_PATH];
extern char GNUPLOT_SCREEN_PLT[QUORVEL_MAX_PATH];
extern char GNUPLOT_FILE_PLT[QUORVEL_MAX_PATH];
extern char GNU_TEX[QUORVEL_MAX_PATH];
extern char QUORVEL_LOG[QUORVEL_MAX_PATH];
extern char SESSION_LOG[QUORVEL_MAX_PATH];
extern const char *path_sep;

// Writes into buffer (QUORVEL_MAX_PATH characters) the real path of
// program_path with its last two components removed and returns a pointer to
// the last cut. When the path cannot be resolved or does not fit, the buffer
// is left as it was and the result is null.
char *get_exec_directory(char *buffer, const char *program_path);

// Fixes every path global from the install root (which may be cut in place
// to its parent). Returns 0, or PATH_TOO_LONG (6) when a root-based name did
// not fit (that name is then left empty).
int quorvel_self_set_global_vars(char *root);

// Help-document paths into out (QUORVEL_MAX_PATH characters): the length
// written, or, when the path does not fit, the screen count of the
// "PATH_TOO_LONG" message with out empty.
int get_model_helpfile(const Model *m, char *out);
int get_option_helpfile(const Option *o, char *out);
int get_method_helpfile_with_ids(const PricingMethod *met, const char *model_id,
                                 const char *family_id, char *out);
int get_method_helpfile(const char *pricing_id, const PricingMethod *met, char *out);
// The dynamic test's document: <help>/mod/<model>/<pricing>/<test>_src.pdf,
// the names as they are (not lower-cased); the model identifier is the
// pricing identifier up to its last '_' (model identifiers may hold '_').
int get_test_helpfile(const char *pricing_id, const DynamicTest *t, char *out);
// The time settings' document: <help>/common/timeinfo_src.pdf.
int get_timeinfo_helpfile(char *out);
// The overview of every model (<help>/mod_doc.pdf) and of every option
// family (<help>/opt_doc.pdf), as the menus and the plug-in open them
// before a record is chosen; not lower-cased.
int get_models_overview_helpfile(char *out);
int get_options_overview_helpfile(char *out);
// An option family's document: <help>/opt/<family>/<family>_doc.pdf,
// lower-cased after the help directory.
int get_family_helpfile(const char *family_id, char *out);

// Opens path with the program named by command (trailing blanks ignored),
// the path being its single argument, without a shell. Mode 1 does not wait
// for the viewer. Prints "WARNING: NO HELP AVAILABLE ON YOUR OS" when the
// viewer cannot be started. Returns 0, or PATH_TOO_LONG (6) when the
// command and path do not fit (nothing is started).
int Spawnlp(int mode, const char *command, const char *label, const char *path);
int quorvel_spawnlp(const char *path);
// Help asked in a dialogue: opens the document when it exists; otherwise
// prints "No help document for <name> (<path>)" on a line of its own, and the
// dialogue goes on. Returns 0.
int quorvel_show_help(const char *path);

#endif
