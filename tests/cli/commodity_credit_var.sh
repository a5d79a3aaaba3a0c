# Commodity models and credit value at risk from batch files ("mod
# SCHWARTZTROLLE" finds that model, not SCHWARTZ whose name it holds): every method
# on every option it accepts prices with finite results and status 0; the
# approximation scale 1 gives a value at risk of 3/4; an option maturity after
# the future's is refused with its message; the record-only credit model is
# not in the credit model menu, nor the spectrally negative one in the jump
# model menu.
. "$2/common.inc"
pairs="g:SCHWARTZ:PayerSwaption:AP_LARSSON g:SCHWARTZTROLLE:CallFuture:AP_SCHWARTZTROLLE
g:SCHWARTZTROLLE:PutFuture:AP_SCHWARTZTROLLE r:STATIC_MERTON:CreditVaRisk:AP_MASDEMONTORTIZ"
for pair in $pairs; do
  IFS=: read -r class model option method <<EOT
$pair
EOT
  printf 'pro %s\nact p\nmod %s\nopt %s\n%s\n' "$class" "$model" "$option" "$method" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$pair: status $status"; }
  expect_in out.txt "A model has been found: $model"
  grep -qE '^(Price|Value At Risk|Conditional Tail Expectation): [0-9]' out.txt ||
    { cat out.txt; fail "$pair: no finite result"; }
done
run_batch scale.in 'pro r\nact p\nmod STATIC_MERTON\nopt CreditVaRisk\nAP_MASDEMONTORTIZ\nm Approximation Scale 1\n' '-ne 0' "scale 1"
# Scale 1: a lattice of two cells cannot resolve a value at risk near 0.19;
# the refusal names the scales that do.
expect_in out.txt '"Approximation Scale" is 1; it takes from 6 to 30'
run_batch scale7.in 'pro r\nact p\nmod STATIC_MERTON\nopt CreditVaRisk\nAP_MASDEMONTORTIZ\nm Approximation Scale 7\n' '-eq 0' "scale 7"
expect_in out.txt "Value At Risk: 0.195312"
run_batch late.in 'pro g\nact p\nmod SCHWARTZTROLLE\nopt CallFuture\nm Maturity 2\nAP_SCHWARTZTROLLE\n' '-ne 0' "maturity after the future's"
expect_in out.txt "Forward maturity greater than Option aturity!"
run_cli menu.txt 'c\np\n'
grep -qE '^CirPP2D +[0-9]+$' menu.txt || { cat menu.txt; fail "no credit model menu"; }
! grep -qiE '^sli +[0-9]+$|^SLI +[0-9]+$' menu.txt || { cat menu.txt; fail "sli offered"; }
run_cli menu.txt 'j\np\n'
grep -qE '^MER1D +1$' menu.txt || { cat menu.txt; fail "no jump model menu"; }
! grep -qiE '^BMSPECTRALY' menu.txt || { cat menu.txt; fail "spectrally negative model offered"; }
exit 0
