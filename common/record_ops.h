// Parameter display and keyboard entry, the lines of the batch input file
// (read into them by the front end) and the parameters they set, and the
// generic get / get-from-file / show / check operations of models, options,
// methods, dynamic tests and time settings.
//
// user 0 is the interactive dialogue. Print modes: 0 screen, 1 results
// file, 2 both, 3 names only (results file), 4 values only (results file).
// At the end of the standard input every dialogue ends with the values it
// holds; a batch (get-from-file) operation never reads the keyboard.
#ifndef QUORVEL_COMMON_RECORD_OPS_H
#define QUORVEL_COMMON_RECORD_OPS_H

#include "common/catalogue.h"
#include "common/planning.h"
#include "common/var.h"

// ---- Display and keyboard entry of parameters.
int ShowParVar(Planning *p, int mode, const VAR *list);
int ShowParVarTestRes(Planning *p, int mode, const VAR *results);
// A method's results, each by PrintResultVar.
int ShowResultVar(Planning *p, int mode, const VAR *results);
int ScanVar(Planning *p, int mode, VAR *v);
int GetParVar(Planning *p, int mode, VAR *list);
int charPtr_to_KovaVect(KovaVect *x, const char *text);
int charPtr_to_KovaType(VAR *v, const char *text);

// ---- Batch input file: at most 100 non-empty lines of at most 199
// characters, comments and carriage returns removed.
constexpr int QUORVEL_INPUT_LINES = 100;
constexpr int QUORVEL_INPUT_LINE_SIZE = 200;
typedef char QuorvelInputLines[QUORVEL_INPUT_LINES][QUORVEL_INPUT_LINE_SIZE];

// lines: QUORVEL_INPUT_LINES texts (a null entry reads as an empty line).
int FGetParVar(char **lines, Planning *p, int user, VAR *list);
int FScanVar(char **lines, Planning *p, int user, VAR *v);
int CheckIterationValue(char **lines, Planning *p, int dest, VAR *v, int line, int pos);
int StrCasecmp(const char *a, const char *b);

// ---- Models (the option twins are declared in catalogue.h).
int Get_model_gen(int user, Planning *p, Model *m);
int FGet_model_gen(char **lines, int user, Planning *p, Model *m);
int Show_model_gen(int mode, Planning *p, Model *m);
int chk_model_gen(int user, Planning *p, Model *m);
// The end of a model check that counted bad values: the count itself when
// the screen output is duplicated or the user is not the dialogue, else the
// "All Right" confirmation.
int quorvel_model_check_result(int user, Model *m, int bad);
// The same for an option check.
int quorvel_option_check_result(int user, Option *o, int bad);

// ---- Methods.
int ShowMethod(int mode, Planning *p, Pricing *pr, PricingMethod *met, Option *o);
int GetMethod(int user, Planning *p, Pricing *pr, PricingMethod *met, Option *o);
int FGetMethod(char **lines, int user, Planning *p, Pricing *pr, PricingMethod *met, Option *o);
int ShowResultMethod(int mode, Planning *p, int code, PricingMethod *met);

// ---- Dynamic tests.
int GetTest(int user, Planning *p, Pricing *pr, Option *o, DynamicTest *t);
int ShowTest(int mode, Planning *p, Pricing *pr, DynamicTest *t);
int ShowResultTest(int mode, Planning *p, int code, DynamicTest *t);

// ---- Time settings.
int GetTimeInfo(int user, Planning *p, TimeInfo *ti);
int ShowTimeInfo(int mode, Planning *p, TimeInfo *ti);
int ShowResultTimeInfo(int mode, Planning *p, int code, TimeInfo *ti);

#endif
