// Every model record, parameter by parameter (label, type, default, state,
// read-only flag, setter, enumeration and the parameters of its members),
// against the table in expected_models.txt; then the same after the record
// was released and initialised again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "mod/ACDP1D/acdp1d.h"
#include "mod/AFFINE3D/affine3d.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "mod/BERGOMI2D/bergomi2d.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "mod/BHARCHIARELLA1D/bharchiarella1d.h"
#include "mod/BLACK_COX_EXTENDED/black_cox_extended.h"
#include "mod/BMSPECTRALY_NEGATIVE1D/bmspectraly_negative1d.h"
#include "mod/BNS/bns.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D_DEFAULT/bs1d_default.h"
#include "mod/BS2D/bs2d.h"
#include "mod/BSCIR2D/bscir2d.h"
#include "mod/BSDISDIV1D/bsdisdiv1d.h"
#include "mod/BSHW1D/bshw1d.h"
#include "mod/BSND/bsnd.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "mod/CEV1D/cev1d.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/CIR1D/cir1d.h"
#include "mod/CIR2D/cir2d.h"
#include "mod/CIRPP1D/cirpp1d.h"
#include "mod/CIRPP2D/cirpp2d.h"
#include "mod/COPULA/copula.h"
#include "mod/DOUBLEHES1D/doublehes1d.h"
#include "mod/DPS/dps.h"
#include "mod/DUP1D/dup1d.h"
#include "mod/DYNAMIC/dynamic.h"
#include "mod/FPS1D/fps1d.h"
#include "mod/FPS2D/fps2d.h"
#include "mod/GARCH1D/garch1d.h"
#include "mod/GUYON1D/guyon1d.h"
#include "mod/GUYON2D/guyon2d.h"
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"
#include "mod/HAWKES_TRADING/hawkes_trading.h"
#include "mod/HES1D/hes1d.h"
#include "mod/HES1D_DEFAULT/hes1d_default.h"
#include "mod/HES1D_MULTIFACTOR/hes1d_multifactor.h"
#include "mod/HES1D_SLV/hes1d_slv.h"
#include "mod/HES4over2/hes4over2.h"
#include "mod/HESCIR1D/hescir1d.h"
#include "mod/HESHW1D/heshw1d.h"
#include "mod/HESHW2D/heshw2d.h"
#include "mod/HESVASICEK1D/hesvasicek1d.h"
#include "mod/HESVASICEK2D/hesvasicek2d.h"
#include "mod/HHW4D/hhw4d.h"
#include "mod/HULLWHITE1D/hullwhite1d.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "mod/INFLATION_LMM_HESTON1D/inflation_lmm_heston1d.h"
#include "mod/JARROWYILDIRIM1D/jarrowyildirim1d.h"
#include "mod/JUMP1D/jump1d.h"
#include "mod/KOU1D/kou1d.h"
#include "mod/LIBOR_AFFINE_CIR1D/libor_affine_cir1d.h"
#include "mod/LIBOR_AFFINE_GOU1D/libor_affine_gou1d.h"
#include "mod/LMM1D_CGMY/lmm1d_cgmy.h"
#include "mod/LMM_HESTON1D/lmm_heston1d.h"
#include "mod/LMM_JUMP1D/lmm_jump1d.h"
#include "mod/LMM_STOCHVOL_PITERBARG/lmm_stochvol_piterbarg.h"
#include "mod/LOCAL_VOL/local_vol.h"
#include "mod/LOCVOLHW1D/locvolhw1d.h"
#include "mod/MER1D/mer1d.h"
#include "mod/MER1DLOCVOL/mer1dlocvol.h"
#include "mod/MER2D/mer2d.h"
#include "mod/MERHES1D/merhes1d.h"
#include "mod/MERHES1D_DEFAULT/merhes1d_default.h"
#include "mod/MRC30D/mrc30d.h"
#include "mod/NIG1D/nig1d.h"
#include "mod/NIG1FACT1D/nig1fact1d.h"
#include "mod/NONPAR1D/nonpar1d.h"
#include "mod/OU1D/ou1d.h"
#include "mod/PUREJUMP1D/purejump1d.h"
#include "mod/QTSM2D/qtsm2d.h"
#include "mod/ROUGHBERGOMI2D/roughbergomi2d.h"
#include "mod/RSKOU1D/rskou1d.h"
#include "mod/RSTEMPEREDSTABLE1D/rstemperedstable1d.h"
#include "mod/SABR1D/sabr1d.h"
#include "mod/SCHWARTZ/schwartz.h"
#include "mod/SCHWARTZTROLLE/schwartztrolle.h"
#include "mod/SCOTT1D/scott1d.h"
#include "mod/SG1D/sg1d.h"
#include "mod/SLI/sli.h"
#include "mod/STATIC_MERTON/static_merton.h"
#include "mod/STEIN1D/stein1d.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "mod/TIMEHES1D/timehes1d.h"
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"
#include "mod/UVM1D/uvm1d.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "mod/VARIANCEGAMMA2D/variancegamma2d.h"
#include "mod/VARSWAP3D/varswap3d.h"
#include "mod/VASICEK1D/vasicek1d.h"
#include "mod/WISHART2D/wishart2d.h"
#include "tests/catalogue/catalogue_util.h"

namespace {

using catalogue_test::data_dir;

// Turns model records into lines of text and compares them by position with a stored table. dump
// writes a record using var_line, value_text and number, while expected reads the table. The order
// of this array is therefore part of the test: a model added, removed or moved here needs the same
// change in the table, or the lines after it no longer match. The records are globals shared by
// the tests, so the fixture releases them after each one. A separate test checks that a repeated
// Init leaves entered values alone.
Model *const kModels[] = {&BS1D_model,
                          &BSDISDIV1D_model,
                          &BS2D_model,
                          &BSND_model,
                          &BS1D_DEFAULT_model,
                          &BSND_DEFAULT_model,
                          &MRC30D_model,
                          &SLI_model,
                          &COPULA_model,
                          &DYNAMIC_model,
                          &HAWKES_INTENSITY_model,
                          &BLACK_COX_EXTENDED_model,
                          &Vasicek1D_model,
                          &HullWhite1D_model,
                          &SG1D_model,
                          &HES1D_model,
                          &HESHW1D_model,
                          &DOUBLEHES1D_model,
                          &GARCH1D_model,
                          &FPS1D_model,
                          &FPS2D_model,
                          &DPS_model,
                          &BSHW1D_model,
                          &BSCIR2D_model,
                          &DUP1D_model,
                          &GUYON1D_model,
                          &GUYON2D_model,
                          &HESCIR1D_model,
                          &ALSABR11D_model,
                          &ALSABR21D_model,
                          &BERGOMI2D_model,
                          &BERGOMIREV2D_model,
                          &BNS_model,
                          &HWSV1D_model,
                          &HES4over2_model,
                          &HES1D_MULTIFACTOR_model,
                          &HES1D_SLV_model,
                          &HES1D_DEFAULT_model,
                          &WISHART2D_model,
                          &ROUGHBERGOMI2D_model,
                          &MER1D_model,
                          &MER2D_model,
                          &MER1DLOCVOL_model,
                          &KOU1D_model,
                          &VARIANCEGAMMA1D_model,
                          &LOCAL_VOL_model,
                          &LOCVOLHW1D_model,
                          &UVM1D_model,
                          &OU1D_model,
                          &HESHW2D_model,
                          &HESVASICEK1D_model,
                          &HESVASICEK2D_model,
                          &HHW4D_model,
                          &JarrowYildirim1D_model,
                          &INFLATION_LMM_HESTON1D_model,
                          &JUMP1D_model,
                          &NONPAR1D_model,
                          &VARSWAP3D_model,
                          &CGMY1D_model,
                          &NIG1D_model,
                          &MERHES1D_model,
                          &MERHES1D_DEFAULT_model,
                          &STEIN1D_model,
                          &TWOHYPERGEOMETRIC1D_model,
                          &TIMEHES1D_model,
                          &SCOTT1D_model,
                          &SABR1D_model,
                          &Cir1D_model,
                          &Cir2D_model,
                          &CEV1D_model,
                          &TEMPEREDSTABLE1D_model,
                          &NIG1FACT1D_model,
                          &CirPP1D_model,
                          &CirPP2D_model,
                          &VARIANCEGAMMA2D_model,
                          &PUREJUMP1D_model,
                          &BharChiarella1D_model,
                          &Affine3D_model,
                          &ACDP1D_model,
                          &HAWKES_TRADING_model,
                          &LMM_STOCHVOL_PITERBARG_model,
                          &LIBOR_AFFINE_CIR1D_model,
                          &LIBOR_AFFINE_GOU1D_model,
                          &SCHWARTZTROLLE_model,
                          &SCHWARTZ_model,
                          &STATIC_MERTON_model,
                          &BMSPECTRALY_NEGATIVE1D_model,
                          &RSKOU1D_model,
                          &RSTEMPEREDSTABLE1D_model,
                          &LMM1D_CGMY_model,
                          &LMM_HESTON1D_model,
                          &LMM_JUMP1D_model,
                          &QTSM2D_model};

// Seventeen significant digits are enough to tell any two doubles apart, so comparing the text is
// as strict as comparing the values. The price is that 0.1 appears as 0.10000000000000001 in the
// table. The longest finite result has 24 characters and fits the buffer.
std::string number(double x) {
  char buf[40];
  snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

// The default as text: by the storage kind of the type; a file name
// relative to the data directory.
std::string value_text(const VAR &v) {
  // The storage kind decides which member of Vvalue is valid; reading another one would give
  // meaningless text.
  switch (quorvel_storage_kind(v.Vtype)) {
    case QUORVEL_STORE_INT:
    case QUORVEL_STORE_ENUM:
      // For an enumeration this is the key of the chosen member, which can be matched with the
      // keys on the "e" lines.
      return std::to_string(v.Vvalue.V_INT);
    case QUORVEL_STORE_DOUBLE:
      return number(v.Vvalue.V_DOUBLE);
    case QUORVEL_STORE_LONG:
      return std::to_string(v.Vvalue.V_LONG);
    case QUORVEL_STORE_PATH: {
      if (v.Vvalue.V_FILENAME == nullptr) return "(null)";
      // The slash at the end keeps a sibling directory from matching: with a data directory
      // /src/data, the path /src/data2/x stays as it is.
      const std::string path = v.Vvalue.V_FILENAME, dir = data_dir() + "/";
      // The directory differs between machines, so it is replaced to let one table serve them all:
      // /src/data/a.dat becomes $DATA/a.dat. A path outside the directory, or one shorter than it,
      // is written whole.
      return path.compare(0, dir.size(), dir) == 0 ? "$DATA/" + path.substr(dir.size()) : path;
    }
    case QUORVEL_STORE_VECT: {
      // A missing vector reads "(null)", while a vector of size 0 gives an empty field, so the two
      // can be told apart in the table.
      if (v.Vvalue.V_VECT == nullptr) return "(null)";
      std::string s;
      for (int i = 0; i < v.Vvalue.V_VECT->size; i++)
        s += (i ? "," : "") + number(v.Vvalue.V_VECT->array[i]);
      return s;
    }
    case QUORVEL_STORE_MAT: {
      if (v.Vvalue.V_MAT == nullptr) return "(null)";
      const KovaMat *a = v.Vvalue.V_MAT;
      // The dimensions come first because the entries alone would not tell a 2x3 matrix from a 3x2
      // one.
      std::string s = std::to_string(a->m) + "x" + std::to_string(a->n) + ":";
      // Entries follow in storage order as one run of m * n numbers.
      for (int i = 0; i < a->m * a->n; i++) s += (i ? "," : "") + number(a->array[i]);
      return s;
    }
    default:
      // Keeps the line for a kind that has no text form here. The rest of the parameter is still
      // compared, but its default is not.
      return "?";
  }
}

// Joins the fields of one parameter with semicolons, which are not escaped. The same layout serves
// a model's own parameters and those of enumeration members, so a change here alters the "p" and
// "ep" lines of the table alike.
std::string var_line(const VAR &v) {
  std::ostringstream out;
  // The setter is written only as 1 or 0 for present or absent, since its address can change from
  // build to build.
  out << (v.Vname ? v.Vname : "(null)") << ";" << v.Vtype << ";" << v.Viterable << ";"
      << v.Vreadonly << ";" << (v.Vsetter != nullptr) << ";" << value_text(v);
  // The enumeration's label is an extra last field, so these lines have one field more than the
  // others.
  if (v.Vtype == QUORVEL_ENUMTYPE) out << ";" << (v.Venum ? v.Venum->label : "(null)");
  return out.str();
}

// One line per parameter, then one per enumeration member and one per
// member parameter.
std::vector<std::string> dump(const Model *m) {
  std::vector<std::string> lines;
  // The parameter count is in the header line, so a parameter added or dropped shows up here
  // before the lines below it shift.
  lines.push_back(std::string("model;") + m->ID + ";" + m->Name + ";" + std::to_string(m->nvar));
  int i = 0;
  for (const VAR &v : std::span<const VAR>(m->ModelParams, m->nvar)) {
    // Model ID and parameter index start each line below, so a mismatch names its place and two
    // parameters with the same label remain distinct.
    const std::string at = std::string(m->ID) + ";" + std::to_string(i++) + ";";
    lines.push_back("p;" + at + var_line(v));
    // Only an enumeration has members to list; one without a table is already shown as "(null)" by
    // var_line.
    if (v.Vtype != QUORVEL_ENUMTYPE || v.Venum == nullptr) continue;
    // The member table has no count; it ends at the entry whose label is null.
    for (const QuorvelEnumMember *e = v.Venum->members; e->label != nullptr; e++) {
      // The count is written as stored, before the limit applied below, so a count of 3 would
      // appear as 3 although only two parameters follow.
      lines.push_back("e;" + at + std::to_string(e->key) + ";" + e->label + ";" +
                      std::to_string(e->nvar));
      int k = 0;
      // Limits the read of Par to two entries whatever the count says. A negative count becomes 0;
      // passed on as it is, it would turn into a huge unsigned size.
      for (const VAR &p : std::span<const VAR>(e->Par, std::clamp(e->nvar, 0, 2)))
        lines.push_back("ep;" + at + std::to_string(e->key) + ";" + std::to_string(k++) + ";" +
                        var_line(p));
    }
  }
  return lines;
}

std::vector<std::string> expected() {
  // A file that cannot be opened is not reported here: the loop reads nothing and the result is
  // empty, which the caller tests for.
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/tests/catalogue/expected_models.txt");
  std::vector<std::string> lines;
  std::string line;
  // Blank lines and lines starting with '#' are dropped, so the table can hold notes without
  // shifting the comparison.
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Releases the records after each test, also when an ASSERT has ended the test early.
class ModelRecords : public catalogue_test::Fixture {
 protected:
  void TearDown() override {
    // After an early end some records may not have been initialised, hence the test of the flag
    // before the release.
    for (Model *m : kModels)
      if (m->init == 1) free_quorvel_model(m);
    // The base class is torn down last, in reverse order of the set-up.
    catalogue_test::Fixture::TearDown();
  }
};

TEST_F(ModelRecords, EveryModelMatchesTheTableAndAgainAfterRelease) {
  const std::vector<std::string> want = expected();
  // The second round shows that a release followed by Init gives the same record as the first
  // Init, with nothing left over and no default lost.
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round == 0 ? "first initialisation" : "after release");
    std::vector<std::string> got;
    for (Model *m : kModels) {
      // No test of the flag is needed: this round is reached only if Init succeeded for each model
      // in the first one.
      if (round == 1) free_quorvel_model(m);
      ASSERT_EQ(m->Init(m), 0) << m->ID;
      for (const std::string &l : dump(m)) got.push_back(l);
    }
    // Comes before the comparison, so the dump is written even when the table is out of date,
    // which is when a new one is wanted. Each round that gets here overwrites the file. Notes from
    // the old table are not carried over.
    if (const char *out = std::getenv("QUORVEL_DUMP_MODELS")) {
      std::ofstream f(out);
      for (const std::string &l : got) f << l << "\n";
    }
    // Gives an unreadable or empty table a failure of its own, apart from a mere difference in
    // length.
    ASSERT_FALSE(want.empty());
    // The loop below indexes both lists with one counter, so the lengths must agree before it
    // starts.
    ASSERT_EQ(got.size(), want.size());
    // EXPECT lets the loop go on, so one run lists each line that differs.
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], want[i]);
  }
}

// A second Init without a release keeps what the user entered.
TEST_F(ModelRecords, InitKeepsEnteredValues) {
  // The records hold their defaults here, so this loop shows that a second Init succeeds and
  // changes nothing visible in the dump. It could not tell keeping the values from setting the
  // defaults again; the lines after the loop do that.
  for (Model *m : kModels) {
    SCOPED_TRACE(m->ID);
    ASSERT_EQ(m->Init(m), 0);
    const std::vector<std::string> before = dump(m);
    ASSERT_EQ(m->Init(m), 0);
    EXPECT_EQ(dump(m), before);
  }
  // The record was initialised by the loop, so its parameters can be written. The value has to
  // differ from the default of this parameter, or an Init that restores defaults would pass as
  // well.
  BS1D_model.ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE = 90.0;
  ASSERT_EQ(BS1D_model.Init(&BS1D_model), 0);
  // Exact equality is right here: the value is only stored and read back, with no arithmetic in
  // between.
  EXPECT_EQ(BS1D_model.ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE, 90.0);
}

}  // namespace
