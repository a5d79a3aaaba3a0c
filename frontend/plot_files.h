// Plot and report files of a session: gnuplot scripts, per-method data
// files, a LaTeX report and its titles file, built from the results file.
#ifndef QUORVEL_FRONTEND_PLOT_FILES_H
#define QUORVEL_FRONTEND_PLOT_FILES_H

#include <cstdio>

#include "common/catalogue.h"
#include "common/planning.h"

// Common preamble of both gnuplot scripts.
void begin_gnu(FILE *f);
// Opening and closing lines of the LaTeX report.
void begin_tex_file(FILE *f);
void end_tex_file(FILE *f);
// Instruction box printed on the screen after the files were written.
void FurtherMsg(void);

// Titles file of an iterated pricing: the headings of the data files of
// methods 0..counter as links, their parameter lines as text. Returns 0, 2
// when a data file cannot be opened, 1 when the titles file cannot be created.
int make_titles_file(const char *path, Model *m, Option *o, Pricing *unused,
                     PricingMethod **methods, int counter);

// Plot and report files of a pricing session over at least one iterated
// parameter; methods[0..p->MethodIndex] are the methods run. Called after
// the results file was closed. Returns 0, or 1 when a file could not be read
// or written (a message was printed; nothing ends the process).
int BuildGnuStuff(Planning *p, Model *m, Option *o, Pricing *pr, PricingMethod **methods);

// Plot and report files of a dynamic test, reading the results file.
// Returns 0, or 1 when a file could not be written or the test has no graph
// layout (a message was printed; nothing ends the process).
int BuildGnuStuffTest(Model *m, Option *o, Pricing *pr, PricingMethod *met, DynamicTest *t);

// End of a session: closes the results file when still open, then writes
// the plot and report files the session calls for (iterated pricing or
// dynamic test). methods[k] is the method run as number k.
int quorvel_session_plots(Planning *p, Model *m, Option *o, Pricing *pr, PricingMethod **methods,
                          DynamicTest *t);

#endif
