/*
 * Times American approximations and one European method on the BS1D model with a dividend, all
 * through one runner. A macro turns a label, a method record and an option into a registered
 * benchmark, and the runner picks the reference price from the option.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

namespace {

// One price and delta of an American approximation at the defaults with a
// 3% dividend (so that calls have an exercise boundary). Every approximation
// is within 3% of the reference price (the European one for the European
// method).
void run_method(benchmark::State &state, PricingMethod &m, Option &o) {
  BS1D_Init(&BS1D_model);
  // In percent, and set between the model's initialisation and the option's, so the default does
  // not replace it.
  BS1D_model.ModelParams[BS1D_DIVIDEND].Vvalue.V_DOUBLE = 3;
  o.Init(&o, &BS1D_model);
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = res_value<double>(m, "Price");
  // The option's address selects the reference; anything but the European put and the American
  // call falls through to the American put's value, so another option needs its own branch.
  const double expected = &o == &STD_PutEuro ? bench_cf_put(o.OptionParams, BS1D_model.ModelParams)
                          : &o == &STD_CallAmer ? BENCH_CALL_AMER_Q3
                                                : BENCH_PUT_AMER_Q3;
  // For the American put the band is 0.03 * 5.5576 = 0.167, so about 5.391 to 5.724 passes.
  bench_check_price(state, status, price, expected, 0.03 * expected);
}

// The label becomes part of the function name, so it must be unique here.
#define BS1D_APPROX_BENCH(name, record, option)                                  \
  void BM_##name(benchmark::State &state) { run_method(state, record, option); } \
  BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond);

BS1D_APPROX_BENCH(JuPut, BS1D_STD_AP_Ju_PutAmer, STD_PutAmer)
BS1D_APPROX_BENCH(BjerksundStenslandPut, BS1D_STD_AP_BjerksundStensland, STD_PutAmer)
BS1D_APPROX_BENCH(BjerksundStenslandCall, BS1D_STD_AP_BjerksundStensland, STD_CallAmer)
BS1D_APPROX_BENCH(BunchJohnsonPut, BS1D_STD_AP_BunchJohnsonn, STD_PutAmer)
BS1D_APPROX_BENCH(HoStapletonSubrahmanyamPut, BS1D_STD_AP_HoStapletonSubrahmanyam, STD_PutAmer)
BS1D_APPROX_BENCH(McMillanPut, BS1D_STD_AP_McMillan, STD_PutAmer)
BS1D_APPROX_BENCH(WhaleyPut, BS1D_STD_AP_Whaley, STD_PutAmer)
BS1D_APPROX_BENCH(WhaleyCall, BS1D_STD_AP_Whaley, STD_CallAmer)
BS1D_APPROX_BENCH(CosineEuroPut, BS1D_STD_AP_Cosine_Euro, STD_PutEuro)
BS1D_APPROX_BENCH(CarrPut, BS1D_STD_AP_Carr_PutAmer, STD_PutAmer)
BS1D_APPROX_BENCH(LubaPut, BS1D_STD_AP_Luba_CallAmer, STD_PutAmer)
BS1D_APPROX_BENCH(LbaPut, BS1D_STD_AP_Lba_CallAmer, STD_PutAmer)
BS1D_APPROX_BENCH(CosineAmerPut, BS1D_STD_AP_Cosine_Amer, STD_PutAmer)

}  // namespace
