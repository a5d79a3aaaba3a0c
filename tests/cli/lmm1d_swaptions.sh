# Flat LIBOR market model from batch files: every method on every option it
# accepts prices with a finite result and status 0 (the simulations with
# reduced path counts); the approximation gives its known default prices,
# with two factors too; a reset period of 0 is refused with a non-zero status.
. "$2/common.inc"
pairs="PayerSwaption:MC_GlassermanZhao:N_Simulation ReceiverSwaption:MC_GlassermanZhao:N_Simulation
PayerSwaption:AP_Swaption_LMM: ReceiverSwaption:AP_Swaption_LMM:
PayerBermudanSwaption:MC_Andersen_BermudanSwaption:N_Simulations
ReceiverBermudanSwaption:MC_Andersen_BermudanSwaption:N_Simulations
PayerBermudanSwaption:MC_LongstaffSchwartz_BermudanSwaption:N_Simulation
ReceiverBermudanSwaption:MC_LongstaffSchwartz_BermudanSwaption:N_Simulation"
for pair in $pairs; do
  o=${pair%%:*}; rest=${pair#*:}; meth=${rest%%:*}; paths=${rest#*:}
  size=''
  [ -n "$paths" ] && size="m ${paths//_/ } 2000\n"
  [ "$meth" = MC_Andersen_BermudanSwaption ] && size="${size}m N Simulations Parms 1000\n"
  printf "pro i\nact p\nmod LMM1D\nm Number of Factors 2\nopt %s\n%s\n$size" "$o" "$meth" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$o $meth: status $status"; }
  grep -qE '^Price: [0-9]' out.txt || { cat out.txt; fail "$o $meth: no finite price"; }
done
printf 'pro i\nact p\nmod LMM1D\nopt PayerSwaption\nAP_Swaption_LMM\n' > ap.in
run_cli out.txt '' ap.in
expect_in out.txt "Price: 0.011605"
printf 'pro i\nact p\nmod LMM1D\nopt ReceiverSwaption\nAP_Swaption_LMM\n' > ap.in
run_cli out.txt '' ap.in
expect_in out.txt "Price: 0.042527"
run_batch zero.in 'pro i\nact p\nmod LMM1D\nopt PayerSwaption\nm Reset Period 0\nAP_Swaption_LMM\n' '-ne 0' "reset period 0"
exit 0
