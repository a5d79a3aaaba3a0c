# The dynamic-programming scheme for Asian options on the average of 10
# dates, offered in the path-dependent menu of BS1D, at its defaults (spot
# and strike 100, volatility 0.2, annual rate 10%, one year): the European
# call and put against a Monte Carlo of the 10-date average with the
# geometric average as control variate (4e6 paths: 7.52045 and 2.59194,
# standard errors 1.4e-4 and 6e-5), within 0.5%; the American options
# against the same scheme on 300 x 600 cells (7.83292 and 3.21043), within
# 0.5%, and above the European ones.
. "$2/common.inc"
check() {
  printf 'pro e\nact p\nmod BS1D\nopt %s\nFD_FixedAsian_BenHameurBretonLecuyer\n' "$1" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  price=$(grep -E '^Price: ' out.txt | awk '{print $2}')
  [ -n "$price" ] || { cat out.txt; fail "$1: no price"; }
  echo "$price" | awk -v ref="$2" '{d = $1 - ref; if (d < 0) d = -d; if (d > 0.005 * ref) exit 1}' ||
    fail "$1: $price is more than 0.5% from $2"
}
check AsianCallFixedEuro 7.52045
check AsianPutFixedEuro 2.59194
check AsianCallFixedAmer 7.83292
check AsianPutFixedAmer 3.21043
exit 0
