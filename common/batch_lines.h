// What a batch session made of each line of its input file, so that a line
// that sets nothing is reported (with its line number in the file and its
// text) instead of vanishing: a misspelt name, a set line that does not
// start with 'm', a value followed by more text, a parameter line outside
// the method block that reads it, a second line for the same parameter, a
// line naming a compound parameter (Payoff, Limit, ...) that none of its
// parameters reads, a method that no "ma" line lets run.
//
// The reader of the input file records the file line of every stored line;
// the batch choices and FScanVar record which lines they used. The record
// operations receive copies of the lines: the batch choices say which line
// of the file the first copy is (quorvel_batch_block) for the time of the
// call, and outside such a call nothing is recorded.
//
// Before any method runs, the session reads every method block ahead in a
// survey (quorvel_batch_survey_begin ... _end): FScanVar then records what
// each line names and sets, prints and changes nothing, so that the lines
// that set nothing are known, and reported, before the first result.
#ifndef QUORVEL_COMMON_BATCH_LINES_H
#define QUORVEL_COMMON_BATCH_LINES_H

#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/record_ops.h"

// Forgets everything recorded (a new input file).
void quorvel_batch_lines_reset(void);
// Stored line i comes from line file_line (counted from 1) of the file.
void quorvel_batch_set_file_line(int i, int file_line);
int quorvel_batch_file_line(int i);

// The lines that the next record operations read start at line first of the
// input file; -1 ends the block (nothing is recorded).
void quorvel_batch_block(int first);
// The same for the time of a scope.
class QuorvelBatchBlock {
 public:
  explicit QuorvelBatchBlock(int first) { quorvel_batch_block(first); }
  ~QuorvelBatchBlock() { quorvel_batch_block(-1); }
  QuorvelBatchBlock(const QuorvelBatchBlock &) = delete;
  QuorvelBatchBlock &operator=(const QuorvelBatchBlock &) = delete;
};

// A batch choice (asset class, action, model, option, method, test, "ma")
// took line i of the file.
void quorvel_batch_line_chosen(int i);

// What FScanVar made of a parameter's line (i: the line in the current
// block).
enum QuorvelLineUse {
  QUORVEL_LINE_READ,       // set or iterated
  QUORVEL_LINE_NO_ACTION,  // found, but the line starts with neither 'm' nor 'i'
  QUORVEL_LINE_LOCKED,     // found, but the parameter is hidden or read-only
  QUORVEL_LINE_COMPOUND    // names a compound parameter: read once one of its own reads it
};
void quorvel_batch_param_line(const VAR *v, int i, QuorvelLineUse use);
// The text after the value of line i (of the current block) was not read.
void quorvel_batch_line_rest(int i, const char *rest);
// A parameter that no line of the current block names; owner, when not
// null, is the compound parameter (Payoff, PathDep, Limit, ...) that a line
// must name before its parameters are read.
void quorvel_batch_param_missing(const VAR *v, const VAR *owner);
// The parameters that come with the choices of an enumeration parameter v
// (the flat curve's value, a copula's parameter), whose choice is now key: a
// batch file sets the choice only, and a line that names one of them is
// reported so, with the choice made (a name that several choices share
// belongs to that one).
void quorvel_batch_choice_params(const VAR *v, int key);
// The parameters of a method, read from the lines of its block; called in
// the method's block, before its parameters are read.
void quorvel_batch_method_params(const PricingMethod *met);
// The parameters of the chosen test: a batch file does not set them.
void quorvel_batch_test_params(const DynamicTest *t);
// The words of line i of the file, a method's line, besides the method's
// name: they set nothing, and the line is reported.
void quorvel_batch_method_line_rest(int i, const char *rest);
// An occurrence of a method's name at line i of the file; the session runs
// the occurrences in line order.
void quorvel_batch_method_occurrence(int i, const char *method);

// A line of the file that the reader did not store: it is longer than
// QUORVEL_INPUT_LINE_SIZE - 1 characters, or it holds a NUL byte. start is
// its beginning as read.
void quorvel_batch_line_cut(int file_line, const char *start, const char *why);

// ---- The parameter names of the session.
// A line is read by the parameter whose whole name it holds: a name that
// lies inside a longer name of the session ("Spot" inside "Lambda Spot
// Jump", "Number of time intervals" inside "Number of time intervals on
// each cubature interval", "Strike" inside the compound form "Payoff
// Strike") is not named by it. Two settable parameters of the model and the
// option with the same name, or of one record, are told apart by a word
// written before the name: the record's name (m DYNAMIC Recovery 0.3,
// m CreditDefaultSwap Recovery 0.5), or inside one record the group the
// parameter follows, which is the text before the ':' of the nearest earlier
// parameter whose name holds one (m Vols b 0.2). A line naming such a
// parameter without that word sets nothing and is reported.

enum QuorvelScopeKind { QUORVEL_SCOPE_MODEL, QUORVEL_SCOPE_OPTION, QUORVEL_SCOPE_METHOD };
// The n parameters of list (or those up to its end entry when n < 0) belong
// to the record of that kind and name.
void quorvel_batch_scope_record(const VAR *list, int n, QuorvelScopeKind kind, const char *record);
// The parameters of the compound owner, named by a line as "<owner> <name>".
void quorvel_batch_scope_compound(const VAR *owner);
// The line of lines (the current block) that names v, and the position of
// its value (one character past the name); owner is the compound whose
// parameters are read, or null. False when no line names v; a line naming
// v without the word that v needs is then noted for the report.
bool quorvel_batch_find_name(char **lines, const VAR *v, const VAR *owner, int *line, int *pos);

// ---- The survey of the method blocks, before any method runs.
// Saves what is recorded so far and starts the survey: FScanVar records the
// lines that the parameters it is given name, and sets, plans and prints
// nothing.
void quorvel_batch_survey_begin(void);
bool quorvel_batch_surveying(void);
// Ends the survey: what it recorded is forgotten (the session records again
// as it reads each method for its run).
void quorvel_batch_survey_end(void);

// ---- The report.
// A line of the file that set nothing: its line number in the file, the
// report ("line <n>, <text>: <reason>"), the method block that holds it
// (the index, in line order, of the method name it follows; -1 before the
// first method name) and the method, if any, whose runs it leaves at a
// default (a method's parameter written outside the method's block).
struct QuorvelUnreadLine {
  int file_line = 0;
  std::string report;
  int block = -1;
  std::string method;
};
// Every line of the file that set nothing, in file order. action is 't' for
// a test session; methods_run the number of methods the session runs.
std::vector<QuorvelUnreadLine> quorvel_batch_unread(const QuorvelInputLines lines, char action,
                                                    int methods_run);
// Prints the reports (an empty line before them) and returns their number.
int quorvel_batch_print_unread(const std::vector<QuorvelUnreadLine> &unread);
// Both: prints a report line for every line of the file that set nothing
// and returns their number.
int quorvel_batch_report_unread(const QuorvelInputLines lines, char action, int methods_run);

#endif
