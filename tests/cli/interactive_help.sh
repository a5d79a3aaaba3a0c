# Help where no help document exists: one line naming the document, then
# the dialogue goes on.
. "$2/common.inc"
# The build writes every help document: run a copy of the program from a
# tree whose help folder is empty.
mkdir -p root/bin root/man
cp "$CLI" root/bin/
ln -s "$(dirname "$CLI")/../data" root/data
CLI=$WORK/root/bin/$(basename "$CLI")
if ! has_model; then
  echo "no model registered"
  exit 0
fi
run_cli out.txt 'e\np\nh\n1\nn\n'
# The input ends inside the model's dialogue: nothing is priced.
[ $status -eq 1 ] || fail "status $status"
grep -qE '^No help document for mod \(.*mod_doc\.pdf\)$' out.txt || { cat out.txt; fail "help line"; }
# The menu asks again and the model dialogue follows.
expect_in out.txt "New value?: "
expect_in out.txt "_____________________________Model:"
