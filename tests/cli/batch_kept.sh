# Results kept: an interrupted run keeps every finished method's results
# in quorvel.out, and a run that fails before pricing leaves an existing
# quorvel.out alone.
. "$2/common.inc"
printf 'earlier results\n' > quorvel.out
printf 'pro e\nact p\nmod NOSUCH\nopt CallEuro\nCF_Call\n' > model.in
run_cli out.txt '' model.in
[ "$(cat quorvel.out)" = "earlier results" ] || fail "quorvel.out emptied by a failed run"

# A closed form, then a Monte Carlo run far too long to finish: stopped by
# SIGINT and by SIGTERM once it has started.
printf 'pro e\nact p\nmod BS1D\nopt CallEuro\nm Payoff Strike 100\nCF_Call\nma\nMC_Standard\nm N iterations 1000000000\n' > long.in
for sig in INT TERM; do
  rm -f quorvel.out
  # A background job of a script ignores SIGINT unless it is given back.
  env --default-signal=INT,TERM "$CLI" long.in > out.txt 2>&1 < /dev/null &
  pid=$!
  # The closed form's results reach quorvel.out as soon as it has run; the
  # Monte Carlo run starts right after.
  for i in $(seq 1 600); do
    grep -qE '^[0-9]' quorvel.out 2>/dev/null && break
    sleep 0.1
  done
  grep -qE '^[0-9]' quorvel.out 2>/dev/null || { kill -KILL $pid; fail "$sig: first method's results not written"; }
  sleep 1
  kill -0 $pid 2>/dev/null || fail "$sig: the run ended before the signal"
  kill -$sig $pid
  wait $pid
  [ $? -ne 0 ] || fail "$sig: status 0"
  expect_in quorvel.out "##Model:BlackScholes1dim"
  grep -E '^[0-9-]' quorvel.out | head -1 | awk '{if (($1-12.992737)^2 > 1e-10) exit 1}' ||
    { cat quorvel.out; fail "$sig: the closed-form price is lost"; }
done
