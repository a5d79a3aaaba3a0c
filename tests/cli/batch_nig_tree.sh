# The NIG multinomial tree runs from batch files on every option it
# accepts at its defaults (100 steps), each with status 0: the European
# options against the Lewis price, the American call (no dividend) as the
# European call, the American put against the centred finite-difference
# price; the small-time scheme at a long maturity is refused with a message.
. "$2/common.inc"
check() { # OPTION EXPECTED-PRICE TOLERANCE
  printf 'pro j\nact p\nmod NIG1D\nopt %s\nTR_MSS_NIG\n' "$1" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  price=$(sed -n 's/^Price: //p' out.txt)
  awk -v p="$price" -v e="$2" -v t="$3" 'BEGIN { d = p - e; if (d < 0) d = -d; exit !(p != "" && d <= t) }' ||
    { cat out.txt; fail "$1: price $price, expected $2"; }
}
check CallEuro 12.330064 5e-3
check PutEuro 3.239155 5e-3
check CallAmer 12.330064 5e-3
check PutAmer 4.504733 5e-3

printf 'pro j\nact p\nmod NIG1D\nopt PutEuro\nm Maturity 3\nTR_MSS_NIG\nm Type of tree 2\n' > refused.in
run_cli refused.txt '' refused.in
[ $status -ne 0 ] || fail "small-time scheme at maturity 3: status 0"
expect_in refused.txt "raise TimeStepNumber or use the Improved Scheme"
