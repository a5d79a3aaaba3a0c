# The Merton additions from batch files: both Monte Carlo methods and the
# static hedge on a European call, and the two-asset model read with its
# correlation labels as written (the misspelt "Browwnian" and the trailing
# blank of "Poisson Correlation "), priced by the Fourier-cosine method on
# the basket call and put.
. "$2/common.inc"
cat > mc.in <<'IN'
pro j
act p
mod MER1D
opt CallEuro
m Maturity 1
MC_Merton
m N iterations 2000
ma
MC_Privault
m N iterations 2000
ma
AP_STATICHEDGING_CARRWU
m Hedging Maturity 0.25
IN
run_cli out.txt '' mc.in
[ $status -eq 0 ] || fail "status $status"
[ "$(grep -c -E '^Error Price: ' out.txt)" -eq 2 ] || fail "two Monte Carlo runs expected"
expect_in out.txt "#Strikes: "
expect_in out.txt "#Strikes Weights: "
# (The option's maturity comes first: the reader takes the first line that
# holds a parameter's name, and "Hedging Maturity" holds "Maturity".)
cat > late.in <<'IN'
pro j
act p
mod MER1D
opt CallEuro
m Maturity 1
AP_STATICHEDGING_CARRWU
m Hedging Maturity 2
IN
run_cli out2.txt '' late.in
[ $status -ne 0 ] || fail "a hedging maturity beyond the option's must not exit 0"
expect_in out2.txt "HEGDING_MATURITY_GREATER_THAN_MATURITY"
for opt in CallBasketAmer_2d PutBasketAmer_2d; do
  cat > cos.in <<IN
pro j
act p
mod MER2D
m Browwnian Correlation 0.7
m Poisson Correlation  0.4
opt $opt
AP_FourierCosine_Merton2d
m Number of integration steps 32
m Number of early-exercise date 3
IN
  run_cli out3.txt '' cos.in
  [ $status -eq 0 ] || fail "$opt: status $status"
  expect_in out3.txt "#Browwnian Correlation: 0.700000"
  expect_in out3.txt "#Poisson Correlation : 0.400000"
  grep -qE '^Price: [0-9]+\.[0-9]+$' out3.txt || fail "$opt: no price"
done
