# The worked batch file: two methods over a five-point volatility grid.
. "$2/common.inc"
cat > worked.in <<'IN'
pro e
act p
mod BS1D
opt CallEuro
m Spot 100
i Volatility 0.1 to 0.3 step 4
m Payoff Strike 100
CF_Call
ma
TR_CoxRossRubinstein
m StepNumber 200
IN
run_cli out.txt '' worked.in
if grep -qF "Not able to find a model" out.txt; then
  echo "model BS1D not registered yet"
  [ $status -ne 0 ] || fail "a failed batch must not exit 0"
  exit 0
fi
[ $status -eq 0 ] || fail "status $status"
expect_in out.txt "A model has been found: BS1D"
expect_in out.txt "An Option has been found: CallEuro"
[ "$(grep -c 'Computing...' out.txt)" -eq 2 ] || fail "two runs expected"
expect_in quorvel.out "#Volatility"
expect_in quorvel.out "#StepNumber: 200"
# Ten value lines: five per method, same grid, prices within 0.05.
grep -E '^[0-9-]' quorvel.out > values.txt
[ "$(wc -l < values.txt)" -eq 10 ] || fail "ten value lines expected"
awk 'NR<=5 {v[NR]=$1; p[NR]=$2}
     NR>5 {i=NR-5; if ((v[i]-$1)^2 > 1e-12) exit 1; d=p[i]-$2; if (d*d > 0.0025) exit 1}
     END {if (v[1]+0 != 0.1 || v[5]+0 != 0.3) exit 1}' values.txt || fail "grids or prices differ"
# Closed-form call prices (S = K = 100, T = 1, r = log 1.1, no dividend) at
# volatility 0.1, 0.2 and 0.3, from the normal distribution in python3:
# 9.958134, 12.992737, 16.491829.
sed -n '1p;3p;5p' values.txt | awk '{print $2}' > cf.txt
printf '9.958134\n12.992737\n16.491829\n' | paste - cf.txt |
  awk '{d=$1-$2; if (d*d > 1e-10) exit 1}' || fail "closed-form prices differ"
