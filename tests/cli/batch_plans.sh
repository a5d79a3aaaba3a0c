# Iteration plans in batch: every method prices over the grid of the
# iterated model parameter, whatever parameters it has, and a later method
# that lacks an iterated method parameter is priced once, not as a column of
# identical rows.
. "$2/common.inc"
cat > vol.in <<'IN'
pro e
act p
mod BS1D
opt CallEuro
m Spot 100
i Volatility 0.1 to 0.3 step 2
m Payoff Strike 100
CF_Call
ma
MC_Standard
m N iterations 20000
ma
TR_CoxRossRubinstein
m StepNumber 1000
IN
run_cli out.txt '' vol.in
[ $status -eq 0 ] || fail "status $status"
# No question is asked in batch.
grep -qF "Would you like to iterate" out.txt && fail "a batch run asked a question"
# Three methods, each headed by the iterated model parameter.
[ "$(grep -c '^#Volatility$' quorvel.out)" -eq 3 ] || { cat quorvel.out; fail "each block names Volatility"; }
grep -E '^[0-9-]' quorvel.out > values.txt
[ "$(wc -l < values.txt)" -eq 9 ] || { cat quorvel.out; fail "nine value lines expected"; }
# Closed-form calls at volatility 0.1, 0.2, 0.3 (S = K = 100, T = 1,
# r = log 1.1): 9.958134, 12.992737, 16.491829; the Monte Carlo prices of
# 20000 paths lie within 0.5 of them, those of a 1000-step tree within 0.01.
awk 'BEGIN {cf[1]=9.958134; cf[2]=12.992737; cf[3]=16.491829}
     {i=(NR-1)%3+1; if (($1-(0.1*i))^2 > 1e-12) {print "grid", NR; exit 1}}
     NR<=3 {c[i]=$2; if ((c[i]-cf[i])^2 > 1e-10) {print "cf", NR; exit 1}}
     NR>3 && NR<=6 {if ((($2-cf[i])^2) > 0.25) {print "mc", NR; exit 1}}
     NR>6 {if ((($2-cf[i])^2) > 1e-4) {print "tree", NR; exit 1}}' values.txt ||
  { cat values.txt; fail "grid or prices differ"; }
# The plot data of the Monte Carlo method follow the same grid.
expect_in Standard1.dat "#Volatility"

# A method parameter iterated by the first method: the next method, which
# has no such parameter, is priced once.
cat > steps.in <<'IN'
pro e
act p
mod BS1D
opt CallEuro
m Payoff Strike 100
TR_CoxRossRubinstein
i StepNumber 100 to 300 step 2
ma
CF_Call
IN
run_cli out.txt '' steps.in
[ $status -eq 0 ] || fail "steps: status $status"
grep -E '^[0-9-]' quorvel.out > values.txt
[ "$(wc -l < values.txt)" -eq 4 ] || { cat quorvel.out; fail "three tree lines and one closed-form line expected"; }
awk 'NR==4 {if (NF != 2 || ($1-12.992737)^2 > 1e-10) exit 1}' values.txt || { cat values.txt; fail "closed form once"; }
# Its data file spans the grid with the one price: a flat line from 100 to 300.
grep -E '^[0-9]' Call1.dat > call.txt
[ "$(wc -l < call.txt)" -eq 2 ] || { cat Call1.dat; fail "two range lines expected"; }
awk '{if (($2-12.992737)^2 > 1e-10) exit 1} NR==1 && $1+0 != 100 {exit 1} NR==2 && $1+0 != 300 {exit 1}' call.txt ||
  { cat Call1.dat; fail "range lines"; }
