// The shared enumeration tables: each member is a label, its key and the
// number of extra parameters (named and filled by the initialiser of the
// record that uses the table).
#include "common/var.h"

namespace {

// Defines the choice tables behind enumerated parameters and the descriptors through which other
// code reaches them. A table is an array of rows ended by a row with a null label, and its
// descriptor joins a pointer to that array with the row size and a name. Printing and the keyboard
// dialogue use a parameter's stored integer to look up a row, then go on to that row's extra
// parameters. The rows are writable and belong to the table, so parameters using the same
// descriptor share them. This first table offers no choice, just the closing row.
QuorvelEnumMember QuorvelEnumNull_members[] = {
    {nullptr, 0, 0, {}},
};
// The closing row carries key 0, the same as "No", so the null label and not the key has to mark
// the end.
QuorvelEnumMember QuorvelEnumBool_members[] = {
    {"No", 0, 0, {}},
    {"Yes", 1, 0, {}},
    {nullptr, 0, 0, {}},
};
// The key is one less than the order it selects: 1 means second order and 2 means third.
QuorvelEnumMember QuorvelEnumCirOrder_members[] = {
    {"Second Order for the CIR", 1, 0, {}},
    {"Third Order for the CIR", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumAfd_members[] = {
    {"Terminal Measure", 0, 0, {}},
    {"Spot Measure", 1, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumAveraging_members[] = {
    {"Averaged Vol", 0, 0, {}},
    {"Time-Dep Vol", 1, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumBoundaryCond_members[] = {
    {"Dirichlet", 0, 0, {}},
    {"Andreasen", 1, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumDiscretizationScheme_members[] = {
    {"Exact Scheme for Wishart and Weak Scheme for Stock", 1, 0, {}},
    {"Weak Scheme for Stock and Wishart", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
// Keys start at 1 here, so a value left at zero selects neither preconditioner; 0 appears just in
// the closing row.
QuorvelEnumMember QuorvelEnumPrecond_members[] = {
    {"Diagonal", 1, 0, {}},
    {"ILU", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumSchemeTreeMSS_members[] = {
    {"Improved Scheme", 1, 0, {}},
    {"MSS Scheme", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumExpPart_members[] = {
    {"Decentered", 1, 0, {}},
    {"Centered", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
// The results file records the key without its label, so a line ending in 2 means "Malliavin".
// Renumbering the rows would change the meaning of results already written.
QuorvelEnumMember QuorvelEnumDeltaMC_members[] = {
    {"Finite Difference", 1, 0, {}},
    {"Malliavin", 2, 0, {}},
    {"Malliavin Local", 3, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumIntegralScheme_members[] = {
    {"Riemann", 1, 0, {}},
    {"Trapezoidal", 2, 0, {}},
    {"Brownian Bridge", 3, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumVolatility_members[] = {
    {"15/x", 0, 0, {}},
    {"0.01+0.1*exp(-x/100)+0.01*t", 1, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumISType_members[] = {
    {"Gaussian only", 1, 0, {}},
    {"Jump only", 2, 0, {}},
    {"Gaussian and Jump", 3, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumRegressionType_members[] = {
    {"Original method (polynomial of the assets)", 1, 0, {}},
    {"Matching Projection Pursuit", 2, 0, {}},
    {"Orthogonal Matching Pursuit", 3, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumclusteringMethod_members[] = {
    {"kmeans", 1, 0, {}},
    {"recursive bifurcation", 2, 0, {}},
    {"recursive bifurcation reduced state space", 3, 0, {}},
    {nullptr, 0, 0, {}},
};
// Keys 1 and 2 agree with the longer clustering table above, but key 3, the reduced state space
// variant, has no row here.
QuorvelEnumMember QuorvelEnumclusteringMethod1_members[] = {
    {"kmeans", 1, 0, {}},
    {"recursive bifurcation", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnumMember QuorvelEnumBasis_members[] = {
    {"Canonical", 0, 0, {}},
    {"Hermite", 1, 0, {}},
    {"Tchebychev", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
// Keys run from 0 to 13 without a gap, two rows to a line. Keys 0 to 7 are repeated in the next
// table and need to stay the same in both.
QuorvelEnumMember QuorvelEnumRNGs_members[] = {
    {"KNUTH", 0, 0, {}},     {"MRGK3", 1, 0, {}},
    {"MRGK5", 2, 0, {}},     {"SHUFL", 3, 0, {}},
    {"L'ECUYER", 4, 0, {}},  {"TAUSWORTHE", 5, 0, {}},
    {"MERSENNE", 6, 0, {}},  {"MERSENNE (Random Seed)", 7, 0, {}},
    {"SQRT", 8, 0, {}},      {"HALTON", 9, 0, {}},
    {"FAURE", 10, 0, {}},    {"SOBOL_I4", 11, 0, {}},
    {"SOBOL_I8", 12, 0, {}}, {"NIEDERREITER", 13, 0, {}},
    {nullptr, 0, 0, {}},
};
// Stops before SQRT, so the low-discrepancy sequences such as HALTON (key 9) and SOBOL are not
// offered. A key from 0 to 7 names the same generator as in the full table.
QuorvelEnumMember QuorvelEnumMCRNGs_members[] = {
    {"KNUTH", 0, 0, {}},    {"MRGK3", 1, 0, {}},
    {"MRGK5", 2, 0, {}},    {"SHUFL", 3, 0, {}},
    {"L'ECUYER", 4, 0, {}}, {"TAUSWORTHE", 5, 0, {}},
    {"MERSENNE", 6, 0, {}}, {"MERSENNE (Random Seed)", 7, 0, {}},
    {nullptr, 0, 0, {}},
};
// Both choices bring one extra parameter, which is printed and asked for after the choice itself.
// Each row has its own parameter storage, so the two choices do not share a value.
QuorvelEnumMember QuorvelEnumFlat_members[] = {
    {"Flat ZCB Prices", 0, 1, {}},
    {"No_Flat ZCB Prices", 1, 1, {}},
    {nullptr, 0, 0, {}},
};
// Same labels, keys and counts as the table before, but separate rows: a record that needs two
// independent curves can fill one without overwriting the other.
QuorvelEnumMember QuorvelEnumFlatCopy_members[] = {
    {"Flat ZCB Prices", 0, 1, {}},
    {"No_Flat ZCB Prices", 1, 1, {}},
    {nullptr, 0, 0, {}},
};
// Key 1 brings two extra parameters instead of one. Two is also the limit of the loops that print
// and scan them, so a third would be neither shown nor asked for.
QuorvelEnumMember QuorvelEnumFlat2_members[] = {
    {"Flat ZCB Prices", 0, 1, {}},
    {"No_Flat ZCB Prices", 1, 2, {}},
    {nullptr, 0, 0, {}},
};

}  // namespace

// The first field is the size of one row in bytes, not the number of rows, so adding a choice to a
// table needs no change here. The arrays are local to this source file; the descriptors are what
// other sources can name.
QuorvelEnum QuorvelEnumNull = {sizeof(QuorvelEnumMember), QuorvelEnumNull_members,
                               "QuorvelEnumNull"};
QuorvelEnum QuorvelEnumBool = {sizeof(QuorvelEnumMember), QuorvelEnumBool_members,
                               "QuorvelEnumBool"};
QuorvelEnum QuorvelEnumCirOrder = {sizeof(QuorvelEnumMember), QuorvelEnumCirOrder_members,
                                   "QuorvelEnumCirOrder"};
QuorvelEnum QuorvelEnumAfd = {sizeof(QuorvelEnumMember), QuorvelEnumAfd_members, "QuorvelEnumAfd"};
QuorvelEnum QuorvelEnumAveraging = {sizeof(QuorvelEnumMember), QuorvelEnumAveraging_members,
                                    "QuorvelEnumAveraging"};
QuorvelEnum QuorvelEnumBoundaryCond = {sizeof(QuorvelEnumMember), QuorvelEnumBoundaryCond_members,
                                       "QuorvelEnumBoundaryCond"};
QuorvelEnum QuorvelEnumDiscretizationScheme = {sizeof(QuorvelEnumMember),
                                               QuorvelEnumDiscretizationScheme_members,
                                               "QuorvelEnumDiscretizationScheme"};
QuorvelEnum QuorvelEnumPrecond = {sizeof(QuorvelEnumMember), QuorvelEnumPrecond_members,
                                  "QuorvelEnumPrecond"};
QuorvelEnum QuorvelEnumSchemeTreeMSS = {sizeof(QuorvelEnumMember), QuorvelEnumSchemeTreeMSS_members,
                                        "QuorvelEnumSchemeTreeMSS"};
QuorvelEnum QuorvelEnumExpPart = {sizeof(QuorvelEnumMember), QuorvelEnumExpPart_members,
                                  "QuorvelEnumExpPart"};
QuorvelEnum QuorvelEnumDeltaMC = {sizeof(QuorvelEnumMember), QuorvelEnumDeltaMC_members,
                                  "QuorvelEnumDeltaMC"};
QuorvelEnum QuorvelEnumIntegralScheme = {
    sizeof(QuorvelEnumMember), QuorvelEnumIntegralScheme_members, "QuorvelEnumIntegralScheme"};
QuorvelEnum QuorvelEnumVolatility = {sizeof(QuorvelEnumMember), QuorvelEnumVolatility_members,
                                     "QuorvelEnumVolatility"};
QuorvelEnum QuorvelEnumISType = {sizeof(QuorvelEnumMember), QuorvelEnumISType_members,
                                 "QuorvelEnumISType"};
QuorvelEnum QuorvelEnumRegressionType = {
    sizeof(QuorvelEnumMember), QuorvelEnumRegressionType_members, "QuorvelEnumRegressionType"};
QuorvelEnum QuorvelEnumclusteringMethod = {
    sizeof(QuorvelEnumMember), QuorvelEnumclusteringMethod_members, "QuorvelEnumclusteringMethod"};
// Points to the two-row table; pointing it at the longer one would also offer key 3.
QuorvelEnum QuorvelEnumclusteringMethod1 = {sizeof(QuorvelEnumMember),
                                            QuorvelEnumclusteringMethod1_members,
                                            "QuorvelEnumclusteringMethod1"};
QuorvelEnum QuorvelEnumBasis = {sizeof(QuorvelEnumMember), QuorvelEnumBasis_members,
                                "QuorvelEnumBasis"};
QuorvelEnum QuorvelEnumRNGs = {sizeof(QuorvelEnumMember), QuorvelEnumRNGs_members,
                               "QuorvelEnumRNGs"};
QuorvelEnum QuorvelEnumMCRNGs = {sizeof(QuorvelEnumMember), QuorvelEnumMCRNGs_members,
                                 "QuorvelEnumMCRNGs"};
QuorvelEnum QuorvelEnumFlat = {sizeof(QuorvelEnumMember), QuorvelEnumFlat_members,
                               "QuorvelEnumFlat"};
// Must keep pointing to its own array: sharing the rows of QuorvelEnumFlat would make both curves
// use the same extra parameters.
QuorvelEnum QuorvelEnumFlatCopy = {sizeof(QuorvelEnumMember), QuorvelEnumFlatCopy_members,
                                   "QuorvelEnumFlatCopy"};
QuorvelEnum QuorvelEnumFlat2 = {sizeof(QuorvelEnumMember), QuorvelEnumFlat2_members,
                                "QuorvelEnumFlat2"};
