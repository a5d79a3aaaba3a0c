# American double knock-outs at the defaults (limits 90 and 110, no rebate):
# the holder can exercise until a limit is reached, and every finite-
# difference, finite-element and tree method meets the value of an
# independent fine grid (nodes on both limits, 6400 space and time steps,
# exact complementarity per step): 6.0050631 for the call, 3.7164514 for
# the put, within 0.3%.
. "$2/common.inc"
check() {
  printf 'pro e\nact p\nmod BS1D\nopt %s\nFD_Psor_Out\nma\nFD_Cryer_Out\nma\nFD_Gauss_Out\nma\nFD_Fem_Out\nma\nTR_Ritchken_Out\n' "$1" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  prices=$(grep -E '^Price: ' out.txt | awk '{print $2}')
  [ "$(echo "$prices" | wc -l)" -eq 5 ] || { cat out.txt; fail "$1: five prices expected"; }
  echo "$prices" | awk -v ref="$2" '{d = $1 - ref; if (d < 0) d = -d; if (d > 0.003 * ref) exit 1}' ||
    fail "$1: a price is more than 0.3% from $2: $(echo $prices)"
}
check DoubleCallOutAmer 6.0050631
check DoublePutOutAmer 3.7164514
exit 0
