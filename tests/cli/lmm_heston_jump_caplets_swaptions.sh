# LIBOR market models with Heston volatility and with jumps from batch files:
# every method on the option it accepts prices with a finite result and
# status 0 (the simulation with a reduced path count); a swaption date off
# the tenor grid and a caplet without a whole period are refused with a
# non-zero status and their message.
. "$2/common.inc"
pairs="LMM_HESTON1D:PayerSwaption:AP_WuZhang_LMMHeston LMM_JUMP1D:Caplet:AP_GlassermanMerener
LMM_JUMP1D:Caplet:MC_GlassermanMerener"
for pair in $pairs; do
  mod=${pair%%:*}; rest=${pair#*:}; o=${rest%%:*}; meth=${rest#*:}
  size=''
  [ "$meth" = MC_GlassermanMerener ] && size='m N Simulation 500\n'
  printf "pro i\nact p\nmod %s\nopt %s\n%s\n$size" "$mod" "$o" "$meth" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$mod $o $meth: status $status"; }
  grep -qE '^Price: [0-9]' out.txt || { cat out.txt; fail "$mod $o $meth: no finite price"; }
done
run_batch off.in 'pro i\nact p\nmod LMM_HESTON1D\nopt PayerSwaption\nm Option Maturity 0.3\nm Contract Maturity 1\nm Reset Period 0.1\nAP_WuZhang_LMMHeston\n' '-ne 0' "swaption date off the grid"
expect_in out.txt "swaption maturity must be a multiple of period"
run_batch short.in 'pro i\nact p\nmod LMM_JUMP1D\nopt Caplet\nm Contract Maturity 0.2\nAP_GlassermanMerener\n' '-ne 0' "caplet without a period"
exit 0
