# CGMY LIBOR market model from batch files: both methods on both swaptions
# price with a finite result, its error and status 0 (reduced path counts);
# a Y of 2 is refused by the model's check with a non-zero status.
. "$2/common.inc"
for o in PayerSwaption ReceiverSwaption; do
  for meth in MC_Lmm1d_CGMY_Swaption MC_LogLevy_Swaption; do
    printf "pro i\nact p\nmod LMM1D_CGMY\nopt %s\nm Strike 0.05\n%s\nm N Simulation 100\n" \
      "$o" "$meth" > run.in
    run_cli out.txt '' run.in
    [ $status -eq 0 ] || { cat out.txt; fail "$o $meth: status $status"; }
    grep -qE '^Price: [0-9]' out.txt || { cat out.txt; fail "$o $meth: no finite price"; }
    grep -qE '^Price Error: [0-9]' out.txt || { cat out.txt; fail "$o $meth: no error"; }
  done
done
run_batch bad.in 'pro i\nact p\nmod LMM1D_CGMY\nm Y 2\nopt PayerSwaption\nMC_LogLevy_Swaption\n' '-ne 0' "Y = 2"
expect_in out.txt "Bad value 2 for Y"
exit 0
