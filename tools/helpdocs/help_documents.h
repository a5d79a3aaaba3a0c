// The help documents of the catalogue: one PDF per model, option, option
// family, pricing method (per pricing), dynamic test (per pricing), the time
// settings and the two overviews, each at the path the program opens
// (common/paths.h). Their texts are made from what the catalogue knows: the
// records' names, parameters, defaults, ranges and results, the model
// domains, the leading comment of each record's source file, and the rows of
// the accuracy table. They are typeset by one LaTeX run per batch of
// documents, each document on pages of its own, and the pages are split
// into one file per document afterwards.
#ifndef QUORVEL_TOOLS_HELPDOCS_HELP_DOCUMENTS_H
#define QUORVEL_TOOLS_HELPDOCS_HELP_DOCUMENTS_H

#include <map>
#include <string>
#include <vector>

#include "common/catalogue.h"

struct AccuracyTable;
class SourceIndex;

// One document: where the program looks for it, what it documents, and its
// text (LaTeX, the body of its pages).
struct HelpDocument {
  std::string path;  // absolute, as the path builders give it
  std::string kind;  // "model", "option", "family", "method", "test", "time settings", "overview"
  // The records it documents ("BS1D", "STD CallEuro", "BS1D_STD CF_Call",
  // ...); several when records share a document through their help hint.
  std::vector<std::string> records;
  std::string body;
};

struct HelpInputs {
  SourceIndex *sources = nullptr;           // leading comments of the records' files
  const AccuracyTable *accuracy = nullptr;  // rows of the methods; null: none
  std::string data_dir;                     // shown as "<data>" in default file names
};

// Every document of the registries of assets, in menu order. The help
// directory is quorvel_man_dir. A record whose path does not fit, or two
// different records kinds meeting at one path, add a message to *problems.
std::vector<HelpDocument> collect_help_documents(QuorvelAsset *assets, const HelpInputs &in,
                                                 std::vector<std::string> *problems);

// Text for LaTeX: the special characters escaped, the non-ASCII characters
// of the sources (Greek letters, signs, accented letters) given their LaTeX
// forms; a character without one becomes "?".
std::string latex_text(const std::string &utf8);

// The leading comment of a source file: its first block of "//" lines
// (before any code), as paragraphs (blank comment lines separate them); a
// line indented further than the prose (a formula) starts after a '\n',
// and prose after such a line after a '\r'.
std::vector<std::string> leading_comment(const std::string &file_text);
// The first sentence of a text: up to the first full stop that ends a
// sentence (followed by a blank and a capital, or by the end).
std::string opening_sentence(const std::string &text);

// What a pricing method's name says of its technique ("MC_..." a Monte
// Carlo simulation, "FD_..." finite differences, ...); "" when its prefix
// is not known.
std::string method_technique(const std::string &name);

// What an option pays, for the option `option` of the family `family`: one
// sentence that says it, the payoff as a formula (after a '\n') and the
// exercise rule (after a '\r'), the shape comment_paragraph typesets. ""
// for an option without a text.
std::string option_payoff_text(const std::string &family, const std::string &option);
// The meaning and unit of an option parameter by its name ("Strike",
// "Recovery", ...), as the family `family` uses it; "" when the name has no
// entry.
std::string option_parameter_meaning(const std::string &family, const std::string &name);

// The meaning and unit of a method parameter by its name ("Theta", "N
// Iterations", ...), as the method `method` uses it; "" when the name has no
// entry.
std::string method_parameter_meaning(const std::string &method, const std::string &name);

// What a result of the method `method` is, where the method gives its
// result a name in a sense of its own; "" when the shared meaning of the
// name holds.
std::string method_result_meaning(const std::string &method, const std::string &name);

// The rules between parameters that the model `model`'s check enforces
// besides the intervals of single parameters, one sentence each; empty for a
// model without such rules.
std::vector<std::string> model_relation_rules(const std::string &model);

// A range that a method's own check enforces on one of its real parameters
// beyond the range of the parameter's type: the method, the parameter, the
// range as the documents state it, values outside the range that the method
// refuses, and the pricings whose method of that name checks it.
struct MethodParameterRange {
  const char *method;
  const char *parameter;
  const char *range;
  std::vector<double> refused;
  std::vector<const char *> pricings;
};
const std::vector<MethodParameterRange> &method_parameter_ranges();
// The range the method `method` of the pricing `pricing` enforces on its
// parameter `parameter`; "" when only the parameter's type bounds it.
std::string method_parameter_range(const std::string &pricing, const std::string &method,
                                   const std::string &parameter);

// The range that a method's source text enforces on its count parameter
// `name` through a size kit's call naming it ("a whole number from 2,
// within the Monte Carlo work budget ..."); "" when no kit call names it.
// The method documents state it for a count without a range of its own.
std::string count_range_in_source(const std::string &source, const std::string &name);

// The range a method's check enforces on its count parameter `name`, read
// from what the method printed with the count at 0 (`said`): the refusal
// naming the parameter and the whole numbers it takes ("a whole number from
// 2 to 500000000 (with 2 steps, ...)"), the ends as the other parameters'
// values give them; "" when nothing printed refuses the parameter so.
std::string count_range_in_refusal(const std::string &said, const std::string &name);
// The range the checks of the method `met` (initialised, with its option and
// model) enforce on its count parameter number `index`: their refusals of
// the count 0 read by count_range_in_refusal, every other parameter at its
// value. The method runs in a child process; "" when nothing refuses 0 so.
std::string method_count_range(PricingMethod *met, Option *o, Model *m, int index);

// ---- Typesetting.

struct TypesetOptions {
  std::string man_dir;  // the help directory: documents and the manifest
  std::string pdflatex = "pdflatex";
  std::string qpdf = "qpdf";
  int jobs = 2;        // LaTeX runs (and splits) at the same time
  bool force = false;  // typeset every document, changed or not
  bool keep = false;   // keep the working folder (for a failed run)
};

struct TypesetReport {
  int documents = 0;     // in the set
  int typeset = 0;       // written by this run
  int kept = 0;          // unchanged since the manifest's run, not typeset again
  int removed = 0;       // files of documents no longer registered, removed
  int pages = 0;         // pages typeset
  std::string work_dir;  // the working folder when kept
};

// Writes the documents that changed since the last run (the manifest
// <man_dir>/.help-manifest holds a hash of each document's text), removes
// the files of documents no longer in the set, and rewrites the manifest.
// False with *error when LaTeX or the splitting fails (the manifest is then
// left as it was).
bool typeset_help_documents(const std::vector<HelpDocument> &docs, const TypesetOptions &options,
                            TypesetReport *report, std::string *error);

// The manifest's file name in the help directory.
extern const char *const kHelpManifest;

#endif
