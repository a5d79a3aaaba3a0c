# Help where no help document exists: one line naming the document, then
# the dialogue goes on.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered"
  exit 0
fi
run_cli out.txt 'e\np\nh\n1\nn\n'
[ $status -eq 0 ] || fail "status $status"
grep -qE '^No help document for mod \(.*mod_doc\.pdf\)$' out.txt || { cat out.txt; fail "help line"; }
# The menu asks again and the model dialogue follows.
expect_in out.txt "New value?: "
expect_in out.txt "_____________________________Model:"
