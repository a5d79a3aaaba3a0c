# The CGMY and NIG discretely monitored lookback (Fourier extremum
# recursion) and Asian (backward convolution) pricers run from batch files
# on every option they accept at their defaults, each with status 0 and a
# positive price.
. "$2/common.inc"
check() { # MODEL OPTION METHOD
  printf 'pro j\nact p\nmod %s\nopt %s\n%s\n' "$1" "$2" "$3" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1 $2 $3: status $status"; }
  price=$(sed -n 's/^Price: //p' out.txt)
  awk -v p="$price" 'BEGIN { exit !(p != "" && p + 0 > 0 && p + 0 < 100) }' ||
    { cat out.txt; fail "$1 $2 $3: price $price"; }
}
for m in CGMY NIG; do
  for o in LookBackCallFloatingEuro LookBackPutFloatingEuro; do
    check ${m}1D $o FFT_${m}_LookbackFloating
  done
  for o in LookBackCallFixedEuro LookBackPutFixedEuro; do
    check ${m}1D $o FFT_${m}_LookbackFixed
  done
  for o in AsianCallFixedEuro AsianPutFixedEuro; do
    check ${m}1D $o AP_CernyKyriakou_${m}_FixedAsian
  done
  for o in AsianCallFloatingEuro AsianPutFloatingEuro; do
    check ${m}1D $o AP_CernyKyriakou_${m}_FloatingAsian
  done
done
echo PASS
