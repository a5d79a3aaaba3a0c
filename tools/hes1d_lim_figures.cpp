// Figures of the Heston knock-out methods: prices one barrier option by the
// methods named on the command line, each with its own sizes, and prints
// price, delta (and the standard error of a simulation) and the time taken.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/hes1d_lim_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/hes1d_lim_fig
//   /tmp/hes1d_lim_fig <option> <limit> <strike> <rebate> [rho=<value>] \
//     '<method>:<parameter>=<value>;<parameter>=<value>' ...
// e.g. /tmp/hes1d_lim_fig CallUpOutEuro 130 100 0 AP_FastWHBar_HES: \
//     'FD_CHIARELLA:N steps volatility=120' 'MC_Alfonsi_Out:N iterations=1000000'
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"
#include "opt/STD/STD.h"
static double &model(int i) { return HES1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
static void set_barrier(Option *o, double L, double K, double R) {
  o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = L;
  o->OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  o->OptionParams[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = R;
}
static void set_par(PricingMethod &m, const char *name, double v) {
  for (int i = 0; m.Par[i].Vname != nullptr; i++) {
    if (std::string(m.Par[i].Vname) != name) continue;
    VAR &p = m.Par[i];
    if (p.Vtype == QUORVEL_REALTYPE)
      p.Vvalue.V_DOUBLE = v;
    else if (p.Vtype == QUORVEL_COUNTTYPE)
      p.Vvalue.V_LONG = (long)v;
    else
      p.Vvalue.V_INT = (int)v;
    return;
  }
  std::printf("no par %s\n", name);
  std::exit(1);
}
static void run(PricingMethod &m, Option *o) {
  auto t0 = std::chrono::steady_clock::now();
  int st = m.Compute(o->OptionParams, HES1D_model.ModelParams, &m);
  double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%-28s %-16s st=%d price=%.5f delta=%.5f", m.Name, o->Name, st,
              m.Res[0].Vvalue.V_DOUBLE, m.Res[1].Vvalue.V_DOUBLE);
  if (m.Res[2].Vname) std::printf(" err=%.5f", m.Res[2].Vvalue.V_DOUBLE);
  std::printf("  (%.2fs)\n", sec);
}
int main(int argc, char **argv) {
  InitErrorMsg();
  HES1D_model.init = 0;
  HES1D_Init(&HES1D_model);
  for (Option **o = LIM_family; *o; o++) {
    (*o)->init = 0;
    (*o)->Init(*o, &HES1D_model);
  }
  for (PricingMethod **m = HES1D_LIM_methods; *m; m++) {
    (*m)->init = 0;
    (*m)->Init(*m, &LIM_CallUpOutEuro);
  }
  for (int i = 0; i < HES1D_model.nvar; i++)
    std::printf("%s=%g ", HES1D_model.ModelParams[i].Vname,
                HES1D_model.ModelParams[i].Vvalue.V_DOUBLE);
  std::printf("\nT=%g\n", LIM_CallUpOutEuro.OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE);
  if (argc < 5) {
    std::printf("usage: option limit strike rebate [rho=x] method:par=value;...\n");
    return 1;
  }
  std::string on = argv[1];
  double L = atof(argv[2]), K = atof(argv[3]), R = atof(argv[4]);
  Option *opt = nullptr;
  for (Option **o = LIM_family; *o; o++)
    if (on == (*o)->Name) opt = *o;
  if (opt == nullptr) {
    std::printf("no option %s\n", on.c_str());
    return 1;
  }
  set_barrier(opt, L, K, R);
  for (int a = 5; a < argc; a++) {
    std::string s = argv[a];
    if (s.rfind("rho=", 0) == 0) {
      model(HES1D_RHO) = atof(s.c_str() + 4);
      continue;
    }
    auto c = s.find(':');
    std::string mn = s.substr(0, c);
    PricingMethod *pm = nullptr;
    for (PricingMethod **m = HES1D_LIM_methods; *m; m++)
      if (mn == (*m)->Name) pm = *m;
    if (pm == nullptr) {
      std::printf("no method %s\n", mn.c_str());
      return 1;
    }
    auto rest = s.substr(c + 1);
    while (!rest.empty()) {
      auto e = rest.find('=');
      auto sc = rest.find(';');
      std::string k = rest.substr(0, e);
      double v = atof(
          rest.substr(e + 1, sc == std::string::npos ? std::string::npos : sc - e - 1).c_str());
      if (!k.empty()) set_par(*pm, k.c_str(), v);
      if (sc == std::string::npos) break;
      rest = rest.substr(sc + 1);
    }
    if (pm->ChkOpt(opt, &HES1D_model) == 0)
      run(*pm, opt);
    else
      std::printf("%s refuses %s\n", pm->Name, opt->Name);
  }
}
