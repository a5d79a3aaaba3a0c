// The declarations of the methods' price and standard error results.
#include "common/price_results.h"

#include <fnmatch.h>

// Two constant tables and one lookup tell which of a method's named results is its price and which
// is its error. The lookup takes a method's name, tries the globs of the first table from the top
// and hands back the first row that matches, so where two globs cover one name the upper row
// decides. A row without a star covers a single name: MC_JainOosterlee_Heston is bounded, while
// MC_JainOosterlee_HestonCVA falls to the CVA rows, which are not. A row whose label is null
// carries the text that says what is reported instead.
const QuorvelDeclaredLabel quorvel_declared_labels[] = {
    // Implied volatilities of the group's call (a value band checks them).
    {"AP_Asymptotics_ImpliedVolatility", "Asymptotics for Implied Volatility", nullptr, false},
    {"AP_SmallTime_ImpliedVolatility", "Implied Volatility for Small-Time", nullptr, false},
    // The expansion along the forward path from the spot.
    {"AP_BGM_Cev", "At the Money Price", nullptr, false},
    {"CF_GaussianMapping_CDS", "CDS Spread", nullptr, false},
    {"MC_JainOosterlee*CVA", "CVA Direct Estimator", nullptr, false},
    {"MC_JainOosterlee_HestonCVA", "CVA Direct Estimator", nullptr, false},
    {"AP_CVABenTaaritLapeyre", "CVA", nullptr, false},
    {"MC_Branch_HLabordere", "CVA", nullptr, false},
    {"*AlfonsiBlanc", "Cost", nullptr, false},
    {"Hedging_*", "Delta(bp)", nullptr, false},
    {"MC_JainOosterlee1ND", "Direct Estimator", nullptr, true},
    {"MC_JainOosterlee_Heston", "Direct Estimator", nullptr, true},
    {"AP_FOURIERCOSINE_GM*", "Fair Fee", nullptr, false},
    {"FD_HybridTree_GLWB_*", "Fair Fee", nullptr, false},
    {"FD_GLWB_BS", "Fair fee", nullptr, false},
    {"FD_GMWB_*", "Fair fee", nullptr, false},
    {"AP_NONPARAM_VARIANCESWAP_CARRLEE", "Price, in 10000 variance points", nullptr, false},
    {"*VARIANCESWAP", "Price in 10000 variance points", nullptr, false},
    {"AP_HES_VS_ZHOU", "Price in 10000 variance points", nullptr, false},
    {"AP_CGMY_VARSWAP_REP*", "Price in 10000 variance points", nullptr, false},
    {"AP_KELLERRESSEL", "Price in 10000 variance points", nullptr, false},
    {"AP_TSL_FFT", "Price in 10000 variance points", nullptr, false},
    {"AP_*_REALVAR", "Price, in annual volatility points", nullptr, false},
    {"MC_Quantization_nd", "Forward Price", nullptr, false},
    {"MC_Random_Quantization_nd", "Forward Price", nullptr, false},
    {"MC_Quantization_Stored_nd", "Forward Price", nullptr, false},
    {"MC_TsitsiklisVanRoy_ND", "Forward Price", nullptr, false},
    {"MC_BroadieGlassermann_ND", "Price Forward", nullptr, false},
    {"AP_FixedAsian_CarmonaDurlemann", "Lower Price", nullptr, false},
    {"AP_CarmonaDurrleman_nd", "Lower Price", nullptr, false},
    {"TR_Patry*", "OptimalPrice", nullptr, true},
    {"MC_AM_Alfonsi_Iterative", "Price by 2nd Strategy", nullptr, false},
    {"AP_FastWH*_RSKOU", "Price of chosen state", nullptr, true},
    {"AP_FastWH*_RSTS", "Price of chosen state", nullptr, true},
    // One spread per tranche: a vector result.
    {"Herbertsson", "Price(bp)", nullptr, true},
    {"EGG_CDO_Pricing", "Price(bp)", nullptr, true},
    {"Hull_White", "Price(bp)", nullptr, true},
    {"Laurent_Gregory", "Price(bp)", nullptr, true},
    {"Monte_Carlo", "Price(bp)", nullptr, true},
    {"Saddlepoint", "Price(bp)", nullptr, true},
    {"Stein", "Price(bp)", nullptr, true},
    {"EberleinFreyVHammerstein", "Price(bp)", nullptr, true},
    {"RogersDiGraziano", "Price(bp)", nullptr, true},
    {"MC_iCPPI_KOU", "Scenario Icppi", nullptr, false},
    {"AP_VAR_FFT", "Value At Risk", nullptr, false},
    {"AP_MASDEMONTORTIZ", "Value At Risk", nullptr, false},
    {"AP_NONPAR_*VOLATILITYINDEX*", "VolatilityIndex", nullptr, false},
    {"AP_STATICHEDGING_CARRWU", nullptr,
     "the strikes and weights of a static hedge (Strikes, Strikes Weights), no price of the "
     "option",
     false},
};
// The count is taken here because the header declares the array without a size, so sizeof works
// only where the rows are visible. It follows the table when rows are added or removed.
const size_t quorvel_declared_labels_size =
    sizeof quorvel_declared_labels / sizeof quorvel_declared_labels[0];

// Rows that name a method must stay above those with a null method, since the first match is read.
// MC_Kou_In_LRM reports a half-width under "Price Error": 0.0196 divided by 1.96 is a standard
// error of 0.01, but the general "Price Error" row, if it came first, would take 0.0196 itself and
// nearly double it.
const QuorvelErrorResult quorvel_error_results[] = {
    {"MC_WHBar_Kou", "Price_Error", 1.96},
    {"MC_MalliavinAmer", "Error", 1.96},
    {"MC_Malliavin_Heston", "Error", 1.96},
    {"MC_Kou_In_LRM", "Price Error", 1.96},
    {"MC_Kou_Out_LRM", "Price Error", 1.96},
    {"MC_Kou_Digital_LRM", "Price Error", 1.96},
    {"MC_Kou_Digital_lrm", "Price Error", 1.96},
    {"MC_Kou_LookbackFixed", "Price Error", 1.96},
    {"MC_Kou_LookbackFloating", "Price Error", 1.96},
    {"MC_Merton_FixedLookback", "Price Error", 1.96},
    {"MC_Merton_FloatingLookback", "Price Error", 1.96},
    {"MC_VG_AsianFixed", "Price Error", 1.96},
    {"MC_VG_AsianFloating", "Price Error", 1.96},
    {"MC_VG_LookbackFixed", "Price Error", 1.96},
    {"MC_VG_LookbackFloating", "Price Error", 1.96},
    {"MC_NIG_AsianFixed", "Price Error", 1.96},
    {"MC_NIG_AsianFloating", "Price Error", 1.96},
    {"MC_NIG_LookbackFixed", "Price Error", 1.96},
    {"MC_NIG_LookbackFloating", "Price Error", 1.96},
    {"MC_CGMY_FixedAsian", "Price Error", 1.96},
    {"MC_CGMY_FloatingAsian", "Price Error", 1.96},
    {"MC_CGMY_FixedLookback", "Price Error", 1.96},
    {"MC_CGMY_FloatingLookback", "Price Error", 1.96},
    {nullptr, "Error Price", 1},
    {nullptr, "Price Error", 1},
    {nullptr, "ErrorPrice", 1},
    {nullptr, "PriceError", 1},
    {nullptr, "Std_dev", 1},
    {nullptr, "MC Error", 1},
};
// A null method is an ordinary row, not an end marker, so loops over the table need this count.
const size_t quorvel_error_results_size =
    sizeof quorvel_error_results / sizeof quorvel_error_results[0];

// The result points into the constant table: it stays valid for the whole run and must not be
// freed. A null result differs from a row whose label is null, which declares that the method
// reports no price of the option.
const QuorvelDeclaredLabel *quorvel_declared_label(const char *method) {
  if (method == nullptr) return nullptr;
  // fnmatch takes the pattern first and returns 0 on a match. With no flags the whole name must
  // match, case included, and a star may stand for nothing, so AP_FastWH_RSKOU fits
  // AP_FastWH*_RSKOU.
  for (size_t i = 0; i < quorvel_declared_labels_size; i++)
    if (fnmatch(quorvel_declared_labels[i].method, method, 0) == 0)
      return &quorvel_declared_labels[i];
  // An unlisted name is the ordinary case, not an error: such a method labels its price "Price".
  return nullptr;
}
