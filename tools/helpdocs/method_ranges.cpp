// The ranges that methods' own checks enforce on real parameters beyond the
// range of the parameter's type (a "Confidence Value" declared as any number
// that the simulation refuses outside (0, 1), a space step it refuses at 0),
// as the method documents state them. Each entry names the method, the
// parameter, the range in the words of the documents, values outside it that
// the method refuses (the help documents' test computes the method with each
// and expects a refusal), and the pricings whose method of that name checks
// it.
#include <cstring>
#include <string>
#include <vector>

#include "tools/helpdocs/help_documents.h"

namespace {

// clang-format off
const MethodParameterRange kMethodRanges[] = {
    {"MC_MultiLevel", "Accuracy", "greater than 0", {0}, {"SCOTT1D_STD"}},
    {"MC_AM_Alfonsi_LongstaffSchwartz_Bates", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MERHES1D_STD"}},
    {"MC_AlfonsiBlanc", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"HAWKES_TRADING_STDt"}},
    {"MC_Alfonsi_Asian_Bates", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MERHES1D_PAD"}},
    {"MC_Alfonsi_Bates", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MERHES1D_STD"}},
    {"MC_Alfonsi_Bates_Out", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MERHES1D_LIM"}},
    {"MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MERHES1D_PAD"}},
    {"MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"HES1D_PAD"}},
    {"MC_Antithetic", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_STD"}},
    {"MC_Baldi_In", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_LIM"}},
    {"MC_Baldi_Out", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_LIM"}},
    {"MC_FPS", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"FPS1D_STD"}},
    {"MC_FixedAsian_ExactMethod", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_FixedAsian_Glassermann", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_FixedAsian_KemnaVorst", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_FixedAsian_Privault", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"PUREJUMP1D_PAD"}},
    {"MC_FixedAsian_RobbinsMonro", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_FixedAsian_Stratification_Adaptive", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_FixedAsian_Stratification_GHS", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_FloatingAsian_Standard", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_HybridTree", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BSHW1D_STD", "HESHW1D_STD", "HESHW2D_STD", "MERHES1D_STD"}},
    {"MC_InBaldi", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_DOUBLIM"}},
    {"MC_JourdainDavure", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BSND_STDND"}},
    {"MC_LookBackMax_Andersen", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_LookBackMin_Andersen", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_PAD"}},
    {"MC_Madan_Yor", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"CGMY1D_STD"}},
    {"MC_Merton", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MER1D_STD"}},
    {"MC_OutBaldi", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_DOUBLIM"}},
    {"MC_ParisianIn", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_DOUBLIM"}},
    {"MC_ParisianOut", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_DOUBLIM"}},
    {"MC_Parisianin", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_LIM"}},
    {"MC_Parisianout", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_LIM"}},
    {"MC_Polynomial", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MERHES1D_STD"}},
    {"MC_Privault", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"MER1D_STD"}},
    {"MC_RobbinsMoro_HW", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"HW1D_STD"}},
    {"MC_Standard", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_STD"}},
    {"MC_Standard2D", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS2D_STD2D"}},
    {"MC_TankovPoirot", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"TEMPEREDSTABLE1D_STD"}},
    {"MC_TankovPoirot_CGMY", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"CGMY1D_STD"}},
    {"MC_TwoLevel", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"CGMY1D_STD"}},
    {"MC_VarianceReduction", "Confidence Value", "strictly between 0 and 1", {0, 1}, {"BS1D_LIMDISC"}},
    {"MC_Merton", "Delta Increment  Rel (Digit)", "greater than 0", {0}, {"MER1D_STD"}},
    {"MC_Rogers", "Delta Increment  Rel (Digit)", "greater than 0", {0}, {"BS1D_STD"}},
    {"MC_Alfonsi_Bates_Out", "Delta Increment Rel", "greater than 0", {0}, {"MERHES1D_LIM"}},
    {"MC_Alfonsi_Out", "Delta Increment Rel", "greater than 0", {0}, {"HES1D_LIM"}},
    {"MC_Asian_KNN_Hes", "Delta Increment Rel", "greater than 0", {0}, {"HES1D_PAD"}},
    {"MC_Asian_NV_Hes", "Delta Increment Rel", "greater than 0", {0}, {"HES1D_PAD"}},
    {"MC_Baldi_In", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_LIM"}},
    {"MC_Baldi_Out", "Delta Increment Rel", "any number but 0", {0}, {"BS1D_LIM"}},
    {"MC_BarraquandMartineau", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_STD"}},
    {"MC_BarraquandMartineau2d", "Delta Increment Rel", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"MC_BartyRoyStrugarek", "Delta Increment Rel", "strictly between 0 and 1", {0, 1}, {"BS1D_STD"}},
    {"MC_BartyRoyStrugarek2d", "Delta Increment Rel", "strictly between 0 and 1", {0, 1}, {"BS2D_STD2D"}},
    {"MC_BroadieGlassermann", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_STD"}},
    {"MC_BroadieGlassermann2d", "Delta Increment Rel", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"MC_InBaldi", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_DOUBLIM"}},
    {"MC_JainOosterlee2D", "Delta Increment Rel", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"MC_LongstaffSchwartz", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_STD"}},
    {"MC_LongstaffSchwartz2d", "Delta Increment Rel", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"MC_OutBaldi", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_DOUBLIM"}},
    {"MC_ParisianIn", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_DOUBLIM"}},
    {"MC_ParisianOut", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_DOUBLIM"}},
    {"MC_Parisianin", "Delta Increment Rel", "any number but 0", {0}, {"BS1D_LIM"}},
    {"MC_Parisianout", "Delta Increment Rel", "any number but 0", {0}, {"BS1D_LIM"}},
    {"MC_RandomQuantization", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_STD"}},
    {"MC_RandomQuantization2d", "Delta Increment Rel", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"MC_TsitsiklisVanRoy", "Delta Increment Rel", "greater than 0", {0}, {"BS1D_STD"}},
    {"AP_BGM_Heston", "Delta increment", "strictly between 0 and 1", {0, 1}, {"HES1D_STD"}},
    {"MC_Madan_Yor", "Eps (jumps smaller than eps are truncated)", "strictly between 0 and 1", {0, 1}, {"CGMY1D_STD"}},
    {"MC_TwoLevel", "Eps (jumps smaller than eps are truncated)", "strictly between 0 and 1", {0, 1}, {"CGMY1D_STD"}},
    {"MC_AlGerbi_Clement_Jourdain", "Error", "greater than 0", {0}, {"HES1D_STD"}},
    {"MC_BSDE_Labart_nd", "Penal", "at least 0", {-1}, {"BSND_STDND"}},
    {"Hedging_CousinFermanianLaurent", "Rho", "strictly between 0 and 1", {0, 1}, {"DYNAMIC_STDNDc"}},
    {"FD_Trasparent", "S_Max", "above the spot (the grid holds the spot strictly inside)", {1}, {"BS1D_STD"}},
    {"FD_Trasparent", "S_Min", "greater than 0", {0}, {"BS1D_STD"}},
    {"AP_BackwardFourierBar_VG", "Scale of logprice range", "greater than 0", {0}, {"VARIANCEGAMMA1D_LIM"}},
    {"AP_BackwardFourier_VG", "Scale of logprice range", "greater than 0", {0}, {"VARIANCEGAMMA1D_STD"}},
    {"AP_FastWHAmer", "Scale of logprice range", "greater than 0", {0}, {"TEMPEREDSTABLE1D_STD"}},
    {"AP_FastWHAmer_HES", "Scale of logprice range", "greater than 0", {0}, {"HES1D_STD"}},
    {"AP_FastWHBar_HES", "Scale of logprice range", "greater than 0", {0}, {"HES1D_LIM"}},
    {"AP_FastWHBar_Kou", "Scale of logprice range", "greater than 0", {0}, {"KOU1D_LIM"}},
    {"AP_FastWHBar_Nig", "Scale of logprice range", "greater than 0", {0}, {"NIG1D_LIM"}},
    {"AP_FastWHBar_RSKOU", "Scale of logprice range", "greater than 0", {0}, {"RSKOU1D_LIM"}},
    {"AP_FastWHBar_RSTS", "Scale of logprice range", "greater than 0", {0}, {"RSTEMPEREDSTABLE1D_LIM"}},
    {"AP_FastWHBar_VG", "Scale of logprice range", "greater than 0", {0}, {"VARIANCEGAMMA1D_LIM"}},
    {"AP_FastWHDig_RSKOU", "Scale of logprice range", "greater than 0", {0}, {"RSKOU1D_STD"}},
    {"AP_FastWHDig_RSTS", "Scale of logprice range", "greater than 0", {0}, {"RSTEMPEREDSTABLE1D_STD"}},
    {"AP_FastWH_Kou", "Scale of logprice range", "greater than 0", {0}, {"KOU1D_STD"}},
    {"AP_FastWH_Nig", "Scale of logprice range", "greater than 0", {0}, {"NIG1D_STD"}},
    {"AP_FastWH_RSKOU", "Scale of logprice range", "greater than 0", {0}, {"RSKOU1D_STD"}},
    {"AP_FastWH_RSTS", "Scale of logprice range", "greater than 0", {0}, {"RSTEMPEREDSTABLE1D_STD"}},
    {"AP_FastWH_VG", "Scale of logprice range", "greater than 0", {0}, {"VARIANCEGAMMA1D_STD"}},
    {"AP_FastWH_ts", "Scale of logprice range", "greater than 0", {0}, {"TEMPEREDSTABLE1D_LIM"}},
    {"MC_WIENERHOPH", "Scale of logprice range", "greater than 0, and wide enough for the log-price grid to reach the spot (a smaller scale is refused with the one that does)", {0, 1}, {"TEMPEREDSTABLE1D_LIM"}},
    {"AP_FastWHAmer_HES", "Scale of volatility range", "greater than 0", {0}, {"HES1D_STD"}},
    {"AP_FastWHBar_HES", "Scale of volatility range", "greater than 0", {0}, {"HES1D_LIM"}},
    {"AP_CGMY_SWING_WIENERHOPF", "Scale parameter", "greater than 0", {0}, {"CGMY1D_STDg"}},
    {"AP_CGMY_REALVAR", "Shifting parameter for Laplace transform:", "greater than 0", {0}, {"TEMPEREDSTABLE1D_VOL"}},
    {"AP_MERHES_REALVAR", "Shifting parameter for Laplace transform:", "greater than 0", {0}, {"MERHES1D_VOL"}},
    {"AP_BackwardFourierBar_VG", "Space Discretization Step", "greater than 0", {0}, {"VARIANCEGAMMA1D_LIM"}},
    {"AP_BackwardFourier_VG", "Space Discretization Step", "greater than 0", {0}, {"VARIANCEGAMMA1D_STD"}},
    {"AP_CGMY_SWING_WIENERHOPF", "Space Discretization Step", "greater than 0", {0}, {"CGMY1D_STDg"}},
    {"AP_FastWHAmer", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"TEMPEREDSTABLE1D_STD"}},
    {"AP_FastWHAmer_HES", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"HES1D_STD"}},
    {"AP_FastWHBar_HES", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"HES1D_LIM"}},
    {"AP_FastWHBar_Kou", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"KOU1D_LIM"}},
    {"AP_FastWHBar_Nig", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"NIG1D_LIM"}},
    {"AP_FastWHBar_RSKOU", "Space Discretization Step", "greater than 0", {0}, {"RSKOU1D_LIM"}},
    {"AP_FastWHBar_RSTS", "Space Discretization Step", "greater than 0", {0}, {"RSTEMPEREDSTABLE1D_LIM"}},
    {"AP_FastWHBar_VG", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"VARIANCEGAMMA1D_LIM"}},
    {"AP_FastWHDig_RSKOU", "Space Discretization Step", "greater than 0", {0}, {"RSKOU1D_STD"}},
    {"AP_FastWHDig_RSTS", "Space Discretization Step", "greater than 0", {0}, {"RSTEMPEREDSTABLE1D_STD"}},
    {"AP_FastWH_CGMY", "Space Discretization Step", "greater than 0", {0}, {"CGMY1D_PAD"}},
    {"AP_FastWH_Kou", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"KOU1D_PAD", "KOU1D_STD"}},
    {"AP_FastWH_Nig", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"NIG1D_STD"}},
    {"AP_FastWH_RSKOU", "Space Discretization Step", "greater than 0", {0}, {"RSKOU1D_STD"}},
    {"AP_FastWH_RSTS", "Space Discretization Step", "greater than 0", {0}, {"RSTEMPEREDSTABLE1D_STD"}},
    {"AP_FastWH_VG", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"VARIANCEGAMMA1D_STD"}},
    {"AP_FastWH_ts", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"TEMPEREDSTABLE1D_LIM"}},
    {"AP_VAR_FFT", "Space Discretization Step", "greater than 0", {0}, {"CGMY1D_STDr"}},
    {"FD_BRIANICARAMELLINOZANETTE", "Space Discretization Step", "greater than 0", {0}, {"MERHES1D_STD"}},
    {"FD_ImpExp", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"KOU1D_STD", "NIG1D_STD", "TEMPEREDSTABLE1D_STD", "VARIANCEGAMMA1D_STD"}},
    {"FD_ImpExp2", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"MER1D_STD"}},
    {"FD_ImpExpDownOut", "Space Discretization Step", "greater than 0", {0}, {"KOU1D_LIM", "MER1D_LIM", "NIG1D_LIM", "TEMPEREDSTABLE1D_LIM", "VARIANCEGAMMA1D_LIM"}},
    {"FD_ImpExpUpOut", "Space Discretization Step", "greater than 0", {0}, {"KOU1D_LIM", "MER1D_LIM", "NIG1D_LIM", "TEMPEREDSTABLE1D_LIM", "VARIANCEGAMMA1D_LIM"}},
    {"FD_Swing_Jump", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"JUMP1D_STDg"}},
    {"MC_WIENERHOPH", "Space Discretization Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"TEMPEREDSTABLE1D_LIM"}},
    {"TR_RogersStapleton_DownOut", "Space Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"BS1D_LIM"}},
    {"TR_RogersStapleton_UpOut", "Space Step", "greater than 0, and small enough for the grid the method builds from it (a larger step is refused with its reason)", {0}, {"BS1D_LIM"}},
    {"FD_BCGStab", "Tol", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"FD_GMRES", "Tol", "greater than 0", {0}, {"BS2D_STD2D"}},
    {"TR_Asian_SingularPointsSup", "Tollerance Error", "greater than 0", {0}, {"BS1D_PAD"}},
    {"TR_CGMZ", "Tollerance Error", "greater than 0", {0}, {"BSCIR2D_STDa"}},
};
// clang-format on

}  // namespace

// Gives other files the whole table, which is otherwise visible only in this one. Callers that
// walk it get what the text lookup below leaves out: the refused values and the list of pricings.
// An entry stands for one method and one parameter, so a method with several checked parameters
// appears several times: MC_Merton has one entry for "Confidence Value" and another for its
// relative delta increment. Code that wants everything about a method must therefore go through
// all entries and not stop at the first with its name.
const std::vector<MethodParameterRange> &method_parameter_ranges() {
  // The vector is filled from the array on the first call and kept until the program ends; later
  // calls reuse it. The language makes this first initialization happen once even when several
  // threads call at the same time. Its size follows from std::begin and std::end, so a new row in
  // the array needs no count to be adjusted. The entries are copied in the order of the array,
  // which means that walking the vector and searching the array directly meet the rows in the same
  // sequence.
  static const std::vector<MethodParameterRange> all(std::begin(kMethodRanges),
                                                     std::end(kMethodRanges));
  // The reference stays valid for as long as the static vector lives, so callers may keep it or
  // take pointers to its elements without copying. It is const because one vector is shared by
  // every caller; one that needs to sort or filter the entries has to work on a copy of its own.
  return all;
}

// All three names must match character for character, including case, double spaces and
// punctuation. "Delta Increment  Rel (Digit)" has two spaces before Rel, and with a single space
// nothing is found; "Shifting parameter for Laplace transform:" needs its colon. Case alone
// separates some methods: for "Delta Increment Rel", MC_Parisianin under BS1D_LIM gives "any
// number but 0", while MC_ParisianIn under BS1D_DOUBLIM gives "greater than 0". Names in the table
// must therefore be changed together with the names that callers pass, even where the spelling
// looks odd.
std::string method_parameter_range(const std::string &pricing, const std::string &method,
                                   const std::string &parameter) {
  // Rows are tried in table order and the first that fits all three names wins, so two rows for
  // the same method, parameter and pricing would hide the later one. A row that fits except for
  // its pricing does not end the search, which lets a method have different ranges under different
  // pricings. FD_ImpExp with "Space Discretization Step" and NIG1D_STD matches the second pricing
  // of its row and returns that row's text; with NIG1D_LIM the inner loop runs out, the remaining
  // rows are tried, and the result is empty.
  for (const MethodParameterRange &r : kMethodRanges)
    if (method == r.method && parameter == r.parameter)
      for (const char *p : r.pricings)
        if (pricing == p) return r.range;
  // Empty means that the table states no range for this combination. An unknown method, a
  // misspelled parameter and a pricing not listed for the method all end here alike, so the caller
  // cannot tell a typing error from a parameter without an entry. No row has an empty range text,
  // so an empty result cannot be mistaken for a found one. MC_Merton's "Confidence Value" is found
  // under MER1D_STD, for example, but under BS1D_STD it gives the empty string.
  return "";
}
