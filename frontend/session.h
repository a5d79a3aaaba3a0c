// Sessions: pricing and test runs over the plan, the interactive menus and
// the batch twins that read the same choices from an input file.
#ifndef QUORVEL_FRONTEND_SESSION_H
#define QUORVEL_FRONTEND_SESSION_H

#include <cstdio>
#include <vector>

#include "common/catalogue.h"
#include "common/planning.h"
#include "common/record_ops.h"

// ---- Runs. Action checks the records and computes once (mode 3: header
// pass, checks and result names only); Iterate repeats it over the plan,
// one results-file line per grid point. "MeanTime(ms)" of a timed run holds
// milliseconds of processor time per single Compute call.
int Action(Model *m, Option *o, Pricing *pr, PricingMethod *met, DynamicTest *t, int mode,
           Planning *p, TimeInfo *ti);
int Iterate(Planning *p, PlanningSlot *slot, int step, char action, Model *m, Option *o,
            Pricing *pr, PricingMethod *met, DynamicTest *t, int mode, TimeInfo *ti);

// ---- Interactive menus. A letter answer that a question does not take is
// refused where it is typed ("Bad Choice: should be ... ! New value?: ").
// At the end of the standard input every menu returns its failure value
// ('\0' for the asset and action letters, 1 for the record menus and
// MoreAction) and NextSession ends the session loop.
void InputMode(int *user);
void WellcomeMsg(int mode);
int ChooseProduct(void);
int ChooseAction(char letter);
int OutputFile(FILE **out);
// Batch twin of OutputFile: the results go to a temporary stream until
// quorvel_results_commit, called before the first computation, writes them
// to the results file and continues there; a session that fails before it
// leaves an existing results file alone. Both return 0, or 2 when the
// results file cannot be created ("Unable to open output file").
int quorvel_results_deferred(FILE **out);
int quorvel_results_commit(FILE **out);
int SelectModel(int user, Planning *p, Model **models, Family *families, Pricing **pricings,
                Model **chosen);
int SelectOption(int user, Planning *p, Family *families, Model *m, Pricing **pricings,
                 Option **chosen);
int SelectMethod(int user, Planning *p, Pricing *pr, Option *o, Model *m, PricingMethod **chosen);
int SelectTest(int user, Planning *p, Pricing *pr, Option *o, Model *m, PricingMethod *met,
               DynamicTest **chosen);
int MoreAction(int *counter);
int NextSession(Planning *p, char action, int mode);

// ---- Edits kept from an interactive session whose pricing failed: a deep
// copy of the model's, the option's and the method's values (each record
// may be null), given back by the menus when the next session chooses the
// same record, after its defaults are set and before its dialogue.
void quorvel_keep_edits(Model *m, Option *o, PricingMethod *met);
void quorvel_drop_edits(void);
void quorvel_restore_model_edits(Model *m);
void quorvel_restore_option_edits(Option *o);
void quorvel_restore_method_edits(PricingMethod *met);

// ---- The batch input file. Fills lines from the file. Returns 0, or
// UNABLE_TO_OPEN_FILE (3) after "Unable to open Input File %s" when the file
// cannot be read (the caller ends the program with status 1).
int ReadInputFile(const char *path, QuorvelInputLines lines);

// ---- Batch choices, read from the input file's lines.
int FChooseProduct(const QuorvelInputLines lines);
int FChooseAction(const QuorvelInputLines lines);
int FSelectModel(const QuorvelInputLines lines, int user, Planning *p, Model **models,
                 Model **chosen);
int FSelectOption(const QuorvelInputLines lines, int user, Planning *p, Family *families, Model *m,
                  Pricing **pricings, Option **chosen);
int FSelectPricing(const QuorvelInputLines lines, int user, Model *m, Option *o, Pricing **pricings,
                   Pricing **chosen);
int FSelectMethod(const QuorvelInputLines lines, int user, Planning *p, Pricing *pr, Option *o,
                  Model *m, PricingMethod **chosen);
int FSelectTest(const QuorvelInputLines lines, int user, Planning *p, Pricing *pr, Option *o,
                Model *m, PricingMethod *met, DynamicTest **chosen);
int FGetTimeInfo(const QuorvelInputLines lines, int user, Planning *p, TimeInfo *ti);
int FMoreAction(const QuorvelInputLines lines, int *methodIndex);

// ---- Lines that set nothing, found before any method runs.
// quorvel_batch_plan_methods reads every method block that the session runs
// ahead (after the model and the option, before the first method), prints a
// report line for each line of the file that sets nothing, then which
// methods are not priced for it: all of them for a line before the first
// method's name, else the method of the line's block and a method whose
// parameter the line names outside the method's block. priced holds, for
// each method that the session runs (in line order, as MethodIndex counts
// them), whether it is priced; reported the file lines reported. Empty when
// the file names no method of the pricing.
struct QuorvelBatchPlan {
  std::vector<bool> priced;
  std::vector<int> reported;
};
QuorvelBatchPlan quorvel_batch_plan_methods(const QuorvelInputLines lines, Planning *p, Pricing *pr,
                                            Option *o, Model *m);
// After the run: reports the lines that set nothing and that the plan did
// not report (the lines of the methods not priced aside); returns their
// number.
int quorvel_batch_report_late(const QuorvelInputLines lines, char action,
                              const QuorvelBatchPlan &plan);

#endif
