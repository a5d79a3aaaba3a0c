// Catalogue records (models, options, pricings, pricing methods, dynamic
// tests, time settings, asset classes) and the registries that list them.
//
// Every slot returns an int. Check slots return 0 to accept, else the number
// of bad values; Compute and Simulator return 0 or an error_msg index. Mode
// arguments: 0 interactive screen, 1 results file, 2 screen and results
// file, 3 header pass, 4 value pass.
#ifndef QUORVEL_COMMON_CATALOGUE_H
#define QUORVEL_COMMON_CATALOGUE_H

#include "common/var.h"

constexpr int QUORVEL_ID_SIZE = 184;
constexpr int QUORVEL_METHOD_NPAR = 15;
constexpr int QUORVEL_TEST_NPAR = 30;

struct Planning;
struct Model;
struct Option;
struct Pricing;
struct PricingMethod;
struct DynamicTest;
struct TimeInfo;

struct Model {
  char ID[QUORVEL_ID_SIZE];
  const char *Name;
  VAR *ModelParams;
  int (*Get)(int user, Planning *p, Model *m);
  int (*FGet)(char **lines, int user, Planning *p, Model *m);
  int (*Show)(int mode, Planning *p, Model *m);
  int (*Check)(int mode, Planning *p, Model *m);
  int (*Init)(Model *m);
  int nvar;
  int init;
  const char *HelpDocName;
};

struct Option {
  char ID[QUORVEL_ID_SIZE];  // the family identifier
  const char *Name;
  VAR *OptionParams;
  int (*Get)(int user, Planning *p, Option *o, Model *m);
  int (*FGet)(char **lines, int user, Planning *p, Option *o, Model *m);
  // The show slot takes no model: showing an option never reads it.
  int (*Show)(int mode, Planning *p, Option *o);
  int (*Check)(int mode, Planning *p, Option *o);
  int (*Init)(Option *o, Model *m);
  int nvar;
  int init;
  int settable_count;
  const char *HelpDocName;
};

// A family is a null-terminated list of options; a families table is a
// null-terminated list of families.
typedef Option **Family;

struct PricingMethod {
  const char *Name;
  VAR Par[QUORVEL_METHOD_NPAR];
  int (*Compute)(void *OptionParams, void *ModelParams, PricingMethod *met);
  VAR Res[QUORVEL_METHOD_NPAR];
  int (*ChkOpt)(Option *o, Model *m);
  int (*Check)(int mode, Planning *p, PricingMethod *met);
  int (*Init)(PricingMethod *met, Option *o);
  int init;
  const char *HelpDocName;
};

struct DynamicTest {
  const char *Name;
  VAR Par[QUORVEL_TEST_NPAR];
  int (*Simulator)(void *OptionParams, void *ModelParams, PricingMethod *met, DynamicTest *t);
  VAR Res[QUORVEL_TEST_NPAR];
  int (*ChkTest)(Option *o, Model *m, PricingMethod *met);
  int (*Check)(int mode, Planning *p, DynamicTest *t);
  int (*Init)(DynamicTest *t, Option *o);
};

struct Pricing {
  char ID[QUORVEL_ID_SIZE];  // model ID, "_", family ID
  PricingMethod **Methods;
  DynamicTest **Test;
  int (*ChkMix)(Option *o, Model *m);
};

// Positions of the time-settings record's parameters ("Choice" 1 prices
// untimed) and of its one result.
enum TimeInfoParam {
  TIME_INFO_CHOICE = 0,
  TIME_INFO_AVERAGING_WIDTH = 1,
  TIME_INFO_RUNS = 2,
  TIME_INFO_NPAR = 3
};
enum TimeInfoResult { TIME_INFO_MEAN_TIME = 0 };

struct TimeInfo {
  char Name[QUORVEL_ID_SIZE];
  VAR Par[QUORVEL_METHOD_NPAR];
  VAR Res[QUORVEL_METHOD_NPAR];
  int (*Check)(int mode, Planning *p, TimeInfo *ti);
  int (*Init)(TimeInfo *ti);
};

struct QuorvelAsset {
  const char *name;  // null ends quorvel_assets
  Model **models;
  Family *families;
  Pricing **pricings;
  char label;
};

// The generic get, get-from-file, show and check operations that every
// option record puts in its four dialogue slots (Get, FGet, Show, Check).
int Get_option_gen(int user, Planning *p, Option *o, Model *m);
int FGet_option_gen(char **lines, int user, Planning *p, Option *o, Model *m);
int Show_option_gen(int mode, Planning *p, Option *o);
int chk_option_gen(int user, Planning *p, Option *o);
#define QUORVEL_OPTION_GEN_OPS Get_option_gen, FGet_option_gen, Show_option_gen, chk_option_gen

// Get_option_gen whose walk through the parameters also refuses, at its
// question, a value with which mix (a pricing's check of the option with
// the model: a maturity after the model's date, ...) refuses the pair;
// mix may be null.
using QuorvelMixCheck = int (*)(Option *o, Model *m);
int quorvel_get_option_mixed(int user, Planning *p, Option *o, Model *m, QuorvelMixCheck mix);

// The same four operations for models, for the Get, FGet, Show and Check
// slots of a model record.
int Get_model_gen(int user, Planning *p, Model *m);
int FGet_model_gen(char **lines, int user, Planning *p, Model *m);
int Show_model_gen(int mode, Planning *p, Model *m);
int chk_model_gen(int user, Planning *p, Model *m);
#define QUORVEL_MODEL_GEN_OPS Get_model_gen, FGet_model_gen, Show_model_gen, chk_model_gen

// Check slot of the time settings: every setting passes.
int Chk_TimeInfo_OK(int mode, Planning *p, TimeInfo *ti);

extern TimeInfo computation_time_info;
extern int _interactive_call;

// Asset classes: eleven rows ended by a row whose name is null.
extern QuorvelAsset quorvel_assets[];

// Registries, null-terminated, in menu order. Records not yet built are
// absent.
extern Model *models_e_bs[];
extern Model *models_e_j[];
extern Model *models_e_sv[];
extern Model *models_i[];
extern Model *models_c[];
extern Model *models_f[];
extern Model *models_g[];
extern Model *models_a[];
extern Model *models_r[];
extern Model *models_x[];
extern Model *models_t[];

extern Family families_e[];
extern Family families_i[];
extern Family families_c[];
extern Family families_f[];
extern Family families_g[];
extern Family families_a[];
extern Family families_r[];
extern Family families_x[];
extern Family families_t[];

extern Pricing *pricings_e[];
extern Pricing *pricings_i[];
extern Pricing *pricings_c[];
extern Pricing *pricings_f[];
extern Pricing *pricings_g[];
extern Pricing *pricings_a[];
extern Pricing *pricings_r[];
extern Pricing *pricings_x[];
extern Pricing *pricings_t[];

#endif
