# The tally of a check script, sourced by .ci/package, .ci/windows, .ci/fuzz
# and bench/confronta:
#   esito NAME STATUS   prints "ok   NAME" or "FAIL NAME" as STATUS is 0 or
#                       not, and counts it
#   esiti WORD          prints "WORD: N passed, N failed"; returns non-zero
#                       if a check failed, or if none was counted at all
# shellcheck shell=bash
passati=0
falliti=0

esito() {
    if [ "$2" -eq 0 ]; then
        echo "ok   $1"
        passati=$((passati + 1))
    else
        echo "FAIL $1"
        falliti=$((falliti + 1))
    fi
}

esiti() {
    echo "$1: $passati passed, $falliti failed"
    [ "$falliti" -eq 0 ] && [ "$passati" -gt 0 ]
}
