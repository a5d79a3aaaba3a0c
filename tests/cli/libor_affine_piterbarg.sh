# Affine LIBOR and stochastic-volatility LIBOR models from batch files: every
# method prices every option it accepts with a finite result and status 0,
# the CIR closed forms and Fourier inversions give the same default prices,
# and the curve file chosen by key 1 is read from the data directory.
. "$2/common.inc"
runs="LIBOR_AFFINE_CIR1D:Cap:CF_LibAffCir1d_Direct_CapFloor,CF_LibAffCir1d_Fourier_CapFloor
LIBOR_AFFINE_CIR1D:Floor:CF_LibAffCir1d_Direct_CapFloor,CF_LibAffCir1d_Fourier_CapFloor
LIBOR_AFFINE_CIR1D:PayerSwaption:CF_LibAffCir1d_Direct_Swaption,CF_LibAffCir1d_Fourier_Swaption
LIBOR_AFFINE_CIR1D:ReceiverSwaption:CF_LibAffCir1d_Direct_Swaption,CF_LibAffCir1d_Fourier_Swaption
LIBOR_AFFINE_GOU1D:Cap:CF_LibAffGou1d_Fourier_CapFloor
LIBOR_AFFINE_GOU1D:Floor:CF_LibAffGou1d_Fourier_CapFloor
LIBOR_AFFINE_GOU1D:PayerSwaption:CF_LibAffGou1d_Fourier_Swaption
LIBOR_AFFINE_GOU1D:ReceiverSwaption:CF_LibAffGou1d_Fourier_Swaption
LMM_STOCHVOL_PITERBARG:Cap:AP_CapFloor_LmmPit
LMM_STOCHVOL_PITERBARG:Floor:AP_CapFloor_LmmPit
LMM_STOCHVOL_PITERBARG:PayerSwaption:AP_Swaption_LmmPit
LMM_STOCHVOL_PITERBARG:ReceiverSwaption:AP_Swaption_LmmPit"
for r in $runs; do
  IFS=: read -r m o meths <<<"$r"
  body="pro i\nact p\nmod $m\nopt $o\n"
  first=1
  for meth in ${meths//,/ }; do
    [ $first -eq 1 ] || body="${body}ma\n"
    body="${body}${meth}\n"
    first=0
  done
  printf "$body" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$m $o: status $status"; }
  n=$(grep -cE '^Price: [0-9]' out.txt)
  [ "$n" -eq "$(echo "$meths" | tr ',' '\n' | wc -l)" ] ||
    { cat out.txt; fail "$m $o: $n finite prices"; }
  # The two CIR methods print the same default price.
  [ "$(grep -E '^Price:' out.txt | sort -u | wc -l)" -eq 1 ] || { cat out.txt; fail "$m $o: prices differ"; }
done
printf 'pro i\nact p\nmod LIBOR_AFFINE_CIR1D\nopt PayerSwaption\nCF_LibAffCir1d_Direct_Swaption\n' > flat.in
run_cli out.txt '' flat.in
expect_in out.txt "Price: 0.107975"
run_batch file.in 'pro i\nact p\nmod LIBOR_AFFINE_CIR1D\nm Initial Yield Curve 1\nopt PayerSwaption\nCF_LibAffCir1d_Direct_Swaption\n' '-eq 0' "curve file"
grep -qE '^Price: 0\.[0-9]' out.txt || { cat out.txt; fail "curve file: no price"; }
grep -q "Price: 0.107975" out.txt && { cat out.txt; fail "curve file: the flat price"; }
run_batch file.in 'pro i\nact p\nmod LMM_STOCHVOL_PITERBARG\nm Initial Yield Curve 1\nopt Cap\nAP_CapFloor_LmmPit\n' '-eq 0' "curve file"
grep -qE '^Price: 0\.[0-9]' out.txt || { cat out.txt; fail "curve file: no price"; }
exit 0
