# The scripts that users copy: each script of the README's plug-in section
# and the example of `ivra-lite --help`, taken from the text as it stands and
# run through the built ivra-lite. Every statement must run (status 0, no
# "... failed"), and the documented numbers must come out.
# Arguments: the program, README.md.
HOST=$(realpath "$1")
README=$(realpath "$2")
WORK=$(mktemp -d /tmp/quorvel_docs_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ASAN_OPTIONS=detect_leaks=1

fail() {
  echo "FAIL: $*"
  [ -f out.txt ] && { echo "--- output:"; cat out.txt; }
  exit 1
}

# Runs the script file $1; fails on a non-zero status or a failed statement.
run() {
  timeout 120 "$HOST" "$1" >out.txt 2>&1
  status=$?
  [ $status -eq 0 ] || fail "$2: status $status"
  grep -q ' failed$' out.txt && fail "$2: a statement failed"
}

# The heredocs `cat > NAME <<'SCRIPT'` ... `SCRIPT` of the plug-in section,
# each written to NAME with the README's indentation removed.
awk '
  /^## The interpreter plug-in/ { in_section = 1; next }
  /^## / { in_section = 0 }
  !in_section { next }
  match($0, /cat > [^ ]+ <<.SCRIPT.$/) {
    split($0, w, " "); file = w[3]; printf "" > file; print file >> "scripts.txt"; next
  }
  file != "" && $0 ~ /^ *SCRIPT$/ { close(file); file = ""; next }
  file != "" { sub(/^    /, ""); print >> file }
' "$README"
[ -f scripts.txt ] || fail "the README's plug-in section holds no script"
grep -qx price.ivra scripts.txt || fail "no price.ivra in the README"
grep -qx reprice.ivra scripts.txt || fail "no reprice.ivra in the README"
while read -r script; do
  run "$script" "README $script"
  case $script in
    price.ivra)
      # The closed form at the defaults: 12.9927, Delta 0.717879.
      grep -A1 -F '= ["Price"]' out.txt | grep -qP '^ *\t= \[12\.9927\]$' || fail "price.ivra: price"
      grep -A1 -F '= ["Delta"]' out.txt | grep -qP '^ *\t= \[0\.717879\]$' || fail "price.ivra: delta"
      ;;
    reprice.ivra)
      # Spot 110, strike 105, 1000 tree steps: the README's 17.4213 (the
      # closed form is 17.4203), i.e. every change reached the pricing.
      grep -qP '^x\t= \[17\.4213\]$' out.txt || fail "reprice.ivra: price"
      grep -qF "$(printf 'x\t= [17.4213]')" "$README" || fail "the README's reprice output"
      grep -qF '= ["Annual Interest Rate"]' out.txt || fail "reprice.ivra: model values"
      ;;
  esac
done <scripts.txt

# The example of --help: its indented lines after "An example script".
timeout 60 "$HOST" --help >help.txt 2>&1 || fail "help: status $?"
awk '/^An example script/ { on = 1; next } on && /^$/ { exit } on && /^  / { sub(/^  /, ""); print }' \
  help.txt >help.ivra
grep -q 'set_model_values' help.ivra || fail "the help's example sets no value"
run help.ivra "--help example"
# Spot 110 and the defaults (strike 100, one year, volatility 0.2, 10% a
# year) by the closed form: 20.9058.
grep -qP '^x\t= \[20\.9058\]$' out.txt || fail "--help example: price"
echo "documented scripts: ok"
