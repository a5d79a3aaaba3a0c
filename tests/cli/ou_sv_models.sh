# Batch runs of the Ornstein-Uhlenbeck volatility models, the time-dependent
# Heston model and the two-hypergeometric model: a zero volatility of the
# volatility process is the Black-Scholes model and is refused by every
# method with a non-zero status; the other models price from their
# defaults.
. "$2/common.inc"
for pair in 'STEIN1D AP_Alos_Stein' 'STEIN1D AP_AntonelliScarlatti_Stein' 'SCOTT1D MC_MultiLevel'; do
  set -- $pair
  printf 'pro v\nact p\nmod %s\nm Volatility of Vt 0\nopt PutEuro\n%s\n' "$1" "$2" > zero.in
  run_cli out.txt '' zero.in
  [ $status -ne 0 ] || fail "$1 $2 with a zero volatility of Vt: status 0"
  expect_in out.txt "BLACK-SHOLES MODEL"
done
run_batch timehes.in 'pro v\nact p\nmod TIMEHES1D\nopt PutEuro\nAP_BGM_TimeHeston\n' '-eq 0' "TIMEHES1D"
expect_in out.txt "Price: "
run_batch twohyper.in 'pro v\nact p\nmod TWOHYPERGEOMETRIC1D\nopt CallEuro\nAP_CALLPRIVAULTSHE\n' '-eq 0' "TWOHYPERGEOMETRIC1D"
expect_in out.txt "Implied Volatility: "
exit 0
