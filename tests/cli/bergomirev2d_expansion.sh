# The revisited Bergomi model's expansion, offered for European options, at
# the defaults (spot and strike 100, one year, the shipped forward-variance
# data): against a Monte Carlo of the model (1e6 paths of 400 steps, the
# Black-Scholes path of the same draws as control: call 8.79294, put
# 4.94802, standard errors 0.0056 and 0.0040), within 1%; a vol of vol so
# large that the expansion's small parameter passes its limit is refused
# with its message and a failing exit status.
. "$2/common.inc"
check() {
  printf 'pro v\nact p\nmod BERGOMIREV2D\nopt %s\nAP_EXPANSION_BERGOMIREV\n' "$1" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  price=$(grep -E '^Price: ' out.txt | awk '{print $2}')
  [ -n "$price" ] || { cat out.txt; fail "$1: no price"; }
  echo "$price" | awk -v ref="$2" '{d = $1 - ref; if (d < 0) d = -d; if (d > 0.01 * ref) exit 1}' ||
    fail "$1: $price is more than 1% from $2"
}
check CallEuro 8.79294
check PutEuro 4.94802
printf '1\n0\t6\t0.04\n' > wild.dat
printf 'pro v\nact p\nmod BERGOMIREV2D\nm ForwardVarianceData wild.dat\nopt CallEuro\nm Maturity 2\nAP_EXPANSION_BERGOMIREV\n' > long.in
run_cli long.txt '' long.in
[ $status -ne 0 ] || { cat long.txt; fail "a vol of vol of 6 was priced"; }
expect_in long.txt "use a shorter maturity"
exit 0
