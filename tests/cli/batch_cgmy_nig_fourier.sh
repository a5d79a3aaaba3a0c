# The CGMY contour and Asian pricers, the NIG saddle-point pricers and the
# one-factor NIG call run from batch files on every option they accept,
# each with status 0 and the price of its independent reference at the
# defaults (Lewis integrals; a refined Asian sum; an inversion along
# another line).
. "$2/common.inc"
check() { # ASSET MODEL OPTION METHOD EXPECTED-PRICE TOLERANCE
  printf 'pro %s\nact p\nmod %s\nopt %s\n%s\n' "$1" "$2" "$3" "$4" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$2 $3 $4: status $status"; }
  price=$(sed -n 's/^Price: //p' out.txt)
  awk -v p="$price" -v e="$5" -v t="$6" 'BEGIN { d = p - e; if (d < 0) d = -d; exit !(p != "" && d <= t) }' ||
    { cat out.txt; fail "$2 $3 $4: price $price, expected $5"; }
}
check j CGMY1D CallEuro AP_PARFT 13.414066 2e-6
check j CGMY1D PutEuro AP_PARFT 4.323157 2e-6
check j CGMY1D AsianCallFixedEuro AP_FourierCosine_CGMY_FixedAsian 6.881929 1e-4
check j CGMY1D AsianPutFixedEuro AP_FourierCosine_CGMY_FixedAsian 2.407280 1e-4
check j NIG1D CallEuro AP_SaddlePoint_NIG 12.330064 0.05
check j NIG1D PutEuro AP_SaddlePoint_NIG 3.239155 0.05
check j NIG1D CallEuro CF_SaddlePoint_NIG 12.330064 1e-4
check j NIG1D PutEuro CF_SaddlePoint_NIG 3.239155 1e-4
check g NIG1FACT1D CallEuro AP_GOR 36.888461 1e-5
