# The program ivra-lite (the stand-in interpreter host) loads the plug-in
# beside it and prices a call from a script, as the README shows; a failing
# statement stops the script with status 1, a plug-in it cannot load gives 2.
# Arguments: the program, the build tree (the install layout).
HOST=$(realpath "$1")
ROOT=$(realpath "$2")
WORK=$(mktemp -d /tmp/quorvel_host_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ASAN_OPTIONS=detect_leaks=1

fail() {
  echo "FAIL: $*"
  [ -f out.txt ] && { echo "--- output:"; cat out.txt; }
  exit 1
}

cat > price.ivra <<'SCRIPT'
quorvel_init("..")
p = quorvel_create()
p.set_asset(str="equity_Black_Scholes_type")
p.set_model(str="BlackScholes1dim")
p.set_option(str="CallEuro")
p.set_method(str="CF_Call")
p.compute()
r = p.get_method_results()
print r
SCRIPT

# From a file and from the standard input. The closed form at the defaults
# (spot and strike 100, one year, volatility 0.2, 10% a year, no dividend):
# 12.9927 (Delta 0.717879).
timeout 120 "$HOST" price.ivra >out.txt 2>&1
status=$?
[ $status -eq 0 ] || fail "status $status"
grep -qF "Quorvel directory: $ROOT" out.txt || fail "install root"
# Each result is a list of its kind, name, value and whether it can be set.
grep -A1 -F '= ["Price"]' out.txt | grep -qP '^ *\t= \[12\.9927\]$' || fail "price"
grep -A1 -F '= ["Delta"]' out.txt | grep -qP '^ *\t= \[0\.717879\]$' || fail "delta"
timeout 120 "$HOST" - <price.ivra >out.txt 2>&1 || fail "standard input: status $?"
grep -A1 -F '= ["Price"]' out.txt | grep -qP '^ *\t= \[12\.9927\]$' ||
  fail "price from the standard input"

# A method the option does not take: the plug-in's message, the line, status 1,
# and nothing after it runs.
sed 's/CF_Call/CF_Put/' price.ivra >bad.ivra
timeout 120 "$HOST" bad.ivra >out.txt 2>&1
status=$?
[ $status -eq 1 ] || fail "bad method: status $status"
grep -qF "bad.ivra:6: p.set_method failed" out.txt || fail "bad method: line"
grep -qF "Price" out.txt && fail "bad method: the script went on"

# No plug-in, no script, help.
timeout 60 "$HOST" --plugin "$WORK/none.so" price.ivra >out.txt 2>&1
[ $? -eq 2 ] || fail "missing plug-in"
grep -qF "cannot load the plug-in $WORK/none.so" out.txt || fail "missing plug-in: message"
timeout 60 "$HOST" none.ivra >out.txt 2>&1
[ $? -eq 2 ] || fail "missing script"
grep -qF "cannot open the script none.ivra" out.txt || fail "missing script: message"
timeout 60 "$HOST" --help >out.txt 2>&1 || fail "help: status $?"
grep -qF "Usage: ivra-lite" out.txt || fail "help text"
echo "host program: ok"
