# Values a method cannot resolve, refused before any work with a line that
# states the range (status 2): counts below their minimum or beyond what
# the method runs through in about a minute, a spot so far above the strike
# that the finite differences cannot tell the call from the forward, a
# variance or a strike the Fourier inversion cannot resolve, default rates
# the credit chain cannot resolve, and a swap recovery the method does not
# use. Each refusal leaves no price behind.
. "$2/common.inc"

# refused FILE TEXT MESSAGE: the batch TEXT ends with status 2 and prints
# MESSAGE, and no price.
refused() {
  run_batch "$1" "$2" '-eq 2' "$1"
  expect_in out.txt "$3"
  if grep -qE '^(Price|Cost|#Price\(bp\)): ' out.txt; then cat out.txt; fail "$1: a price"; fi
}

# Counts.
refused kinks.in 'pro i\nact p\nmod LMM1D\nopt PayerBermudanSwaption\nMC_Andersen_BermudanSwaption\nm N Kink-Points -5\n' \
  'MC_Andersen_BermudanSwaption: "N Kink-Points" is -5; it takes from 1 to'
for run in MC_Direct_ACDP:100000001 MC_Path_ACDP:3000001; do
  met=${run%:*} n=${run#*:}
  refused acdp_$met.in "pro e\nact p\nmod ACDP1D\nopt CallEuro\n$met\nm N iterations $n\n" \
    "$met: \"N iterations\" is $n; it takes from 40 to"
done
# Past the most paths of any simulation: refused at the method's check
# (status 1).
run_batch hawkes.in 'pro t\nact p\nmod HAWKES_TRADING\nopt OptimalExecution\nMC_AlfonsiBlanc\nm N iterations 2147483648\n' \
  '-eq 1' hawkes.in
expect_in out.txt 'Bad value 2147483648 for N iterations: it must be from 2 to 1000000000'
run_batch lmmjump.in 'pro i\nact p\nmod LMM_JUMP1D\nopt Caplet\nMC_GlassermanMerener\nm N Simulation 2147483648\n' \
  '-eq 1' lmmjump.in
expect_in out.txt 'Bad value 2147483648 for N Simulation: it must be from 2 to 1000000000'
refused steps.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt CallDownOutEuro\nFD_ImpExpDownOut\nm TimeStepNumber 2000000\n' \
  'this grid takes from 1 to'

# A spot of 10^12 on a strike of 100: the knock-out calls of the three
# tempered-stable-type models printed prices above the spot.
for model in TEMPEREDSTABLE1D NIG1D VARIANCEGAMMA1D; do
  refused spot_$model.in "pro j\nact p\nmod $model\nm Spot 1e12\nopt CallDownOutEuro\nFD_ImpExpDownOut\n" \
    'the call is resolved for spots up to'
done
run_batch spot_near.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nm Spot 1000\nopt CallDownOutEuro\nFD_ImpExpDownOut\n' '-eq 0' "a spot of 1000"
price=$(sed -n 's/^Price: //p' out.txt)
awk -v p="$price" 'BEGIN { exit !(p > 900 && p < 1000) }' || { cat out.txt; fail "a spot of 1000: price $price"; }

# The swaption's Fourier inversion: a variance of 10^12 and a strike of
# 10^12 gave negative prices, a vanishing variance one below its floor.
head='pro i\nact p\nmod LMM_HESTON1D\n'
refused variance.in "${head}m Current Variance 1e12\nopt PayerSwaption\nAP_WuZhang_LMMHeston\n" \
  "the Fourier inversion resolves at most 20"
refused strike.in "${head}opt PayerSwaption\nm Strike 1e12\nAP_WuZhang_LMMHeston\n" \
  "the Fourier inversion resolves strikes from"
refused flat.in "${head}m Current Variance 0\nm Long-Run Variance 0\nopt PayerSwaption\nAP_WuZhang_LMMHeston\n" \
  "the Fourier integrals have not converged"

# The credit chain: lambda_1 of 10^12 gave a negative premium leg.
refused lambda.in 'pro c\nact p\nmod DYNAMIC\nopt CDO\nEberleinFreyVHammerstein\nm lambda_1 1e12\n' \
  'with this lambda_0 and lambda_2 lambda_1 takes values up to'

# The swap's recovery: priced only when it is the model's.
head='pro c\nact p\nmod DYNAMIC\n'
refused recovery.in "${head}opt CreditDefaultSwap\nm CreditDefaultSwap Recovery 0.5\nHerbertsson\n" \
  "Herbertsson: the swap's Recovery 0.5 is not the model's Recovery 0.4"
run_batch both.in "${head}m DYNAMIC Recovery 0.5\nopt CreditDefaultSwap\nm CreditDefaultSwap Recovery 0.5\nHerbertsson\n" '-eq 0' "both recoveries 0.5"
grep -q '^Price: [0-9]' out.txt || { cat out.txt; fail "both recoveries 0.5: no price"; }
grep -qF 'Price: 41.711284' out.txt && fail "a recovery of 0.5 priced as 0.4"
refused quarterly.in "${head}opt CDO_HEDGING\nm Number of coupon payments per year 2\nHedging_FreyBackhaus\n" \
  "Hedging_FreyBackhaus: the premiums are paid quarterly"
exit 0
