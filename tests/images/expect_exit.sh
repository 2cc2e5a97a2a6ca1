# Sourced by the image-test scripts that drive a running application:
#   expect_exit <pid> <expected output file> <output file> <expected status>
# waits for the application and checks what it printed and how it ended.
expect_exit() {
  local pid=$1 expected=$2 out=$3 want=$4 status
  wait "$pid"
  status=$?
  if ! diff -u "$expected" "$out"; then
    echo "output differs" >&2
    exit 1
  fi
  [ "$status" -eq "$want" ] || { echo "exit status $status, expected $want" >&2; exit 1; }
}
