# The CGMY and NIG Asian pricers (Fourier-matrix recursion and Fusai-Meucci
# quadrature) run from batch files on every option they accept, twelve dates
# and 800 points: each exits 0 with a price, the fixed-strike calls within
# reach of the models' references (the Fourier-cosine scheme for CGMY,
# 6.85006; both schemes at 6000 points for NIG, 6.4176), and an average
# that starts after today is refused with its message and a failing status.
. "$2/common.inc"
price_of() { # MODEL OPTION METHOD
  printf 'pro j\nact p\nmod %s\nopt %s\n%s\nm Nb.of Monitoring Dates 12\nm Nb.of Integration Points  800\n' \
    "$1" "$2" "$3" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1 $2 $3: status $status"; }
  price=$(sed -n 's/^Price: //p' out.txt)
  [ -n "$price" ] || { cat out.txt; fail "$1 $2 $3: no price"; }
  grep -q '^Delta: ' out.txt || fail "$1 $2 $3: no delta"
}
near() { # VALUE EXPECTED TOLERANCE WHAT
  awk -v p="$1" -v e="$2" -v t="$3" 'BEGIN { d = p - e; if (d < 0) d = -d; exit !(d <= t) }' ||
    fail "$4: $1, expected $2"
}
for model in CGMY1D NIG1D; do
  for option in AsianCallFixedEuro AsianPutFixedEuro AsianCallFloatingEuro AsianPutFloatingEuro; do
    price_of $model $option AP_Asian_FMM_${model%1D}
  done
  for option in AsianCallFixedEuro AsianPutFixedEuro; do
    price_of $model $option AP_FixedAsian_FusaiMeucci_${model%1D}
  done
done
price_of CGMY1D AsianCallFixedEuro AP_Asian_FMM_CGMY
near "$price" 6.85006 0.015 "CGMY recursion"
price_of CGMY1D AsianCallFixedEuro AP_FixedAsian_FusaiMeucci_CGMY
near "$price" 6.85006 0.003 "CGMY quadrature"
price_of NIG1D AsianCallFixedEuro AP_Asian_FMM_NIG
near "$price" 6.4176 0.015 "NIG recursion"
price_of NIG1D AsianCallFixedEuro AP_FixedAsian_FusaiMeucci_NIG
near "$price" 6.4176 0.005 "NIG quadrature"

cat > early.in <<'IN'
pro j
act p
mod NIG1D
m Current Date 0.1
opt AsianPutFixedEuro
m PathDep StartingDate 0.2
AP_Asian_FMM_NIG
m Nb.of Integration Points  300
IN
run_cli early.txt '' early.in
[ $status -ne 0 ] || fail "a refused pricing must not exit 0"
expect_in early.txt "T_0 < t_0, untreated case"
