# Flat LIBOR market model from batch files: the bank-account regression and
# the two primal-dual methods on the Bermudan swaptions they accept, and the
# four callable structured swaps, each with reduced sizes, price with a
# finite result and status 0; the default CMS spread is a number; a swap
# maturity off the grid of the bank-account regression and a capped floater
# whose first exercise date is the current date are refused with their
# messages and a non-zero status.
. "$2/common.inc"
runs="PayerBermudanSwaption:MC_Pedersen_BermSwaption:m_N_Simulation_2000
PayerBermudanSwaption:MC_AndersenBroadie_BermudanSwaption:m_N_iterations_Primal_2000:m_N_iterations_Dual_50:m_N_iterations_Dual_internal_50
ReceiverBermudanSwaption:MC_AndersenBroadie_BermudanSwaption:m_N_iterations_Primal_2000:m_N_iterations_Dual_50:m_N_iterations_Dual_internal_50
PayerBermudanSwaption:MC_Schoenmakers_BermudanSwaption:m_N_iterations_Primal_2000:m_N_iterations_Dual_200:m_Nbr_discretisation_step_per_periode_2
ReceiverBermudanSwaption:MC_Schoenmakers_BermudanSwaption:m_N_iterations_Primal_2000:m_N_iterations_Dual_200:m_Nbr_discretisation_step_per_periode_2
CallableCappedFloater:MC_LongstaffSchwartz_Callable_Capped_Floater:m_N_Simulation_2000
CallableInverseFloater:MC_LongstaffSchwartz_Callable_Inverse_Floater:m_N_Simulation_2000
CallableRangeAccrual:MC_LongstaffSchwartz_Callable_Range_Accrual:m_N_Simulation_2000
CallableCMSSpread:MC_LongstaffSchwartz_Callable_CMS_Spread:m_N_Simulation_2000"
for r in $runs; do
  o=${r%%:*}; rest=${r#*:}; meth=${rest%%:*}; sets=${rest#*:}
  lines=''
  IFS=: read -ra parts <<< "$sets"
  for s in "${parts[@]}"; do lines="$lines${s//_/ }\n"; done
  printf "pro i\nact p\nmod LMM1D\nm Number of Factors 2\nopt %s\n%s\n$lines" "$o" "$meth" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$o $meth: status $status"; }
  grep -qE '^Price: [0-9]' out.txt || { cat out.txt; fail "$o $meth: no finite price"; }
done
run_batch ped.in 'pro i\nact p\nmod LMM1D\nopt PayerBermudanSwaption\nm Option Maturity 0.2\nm Contract Maturity 0.7\nm Reset Period 0.1\nMC_Pedersen_BermSwaption\n' '-ne 0' "swap maturity 0.7 with reset 0.1"
expect_in out.txt " swap maturity must be a multiple of period"
run_batch chk.in 'pro i\nact p\nmod LMM1D\nm Current Date 2\nopt CallableCappedFloater\nMC_LongstaffSchwartz_Callable_Capped_Floater\nm N Simulation 2000\n' '-ne 0' "current date on the first exercise date"
expect_in out.txt "Current date greater than first exercise date!"
exit 0
