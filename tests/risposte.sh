#!/usr/bin/env bash
# The reply scripts of tests/risposte against the built program, with the
# score and the number of question blocks that the hand-written table
# punteggi.tsv gives each one.
#
#   risposte.sh [--uscite OUT] PROGRAM SCRIPT SCORE BLOCKS
#       pipes SCRIPT into PROGRAM, started in a session of its own so that it
#       has no controlling terminal and its key waits return at once; the run
#       must end with status 0, write nothing to standard error, show SCORE
#       in the result box and BLOCKS question blocks (a block's first option
#       line starts with "1) ").
#   risposte.sh --tabella DIR
#       every row of DIR/punteggi.tsv is well formed and names a script of
#       DIR, and every script of DIR has a row: a script left out would never
#       be run.
#   risposte.sh [--uscite OUT] --tutte DIR PROGRAM
#       the table checked as with --tabella, then every row played as above;
#       one line for each script, and status 1 if any of them failed.
# With --uscite, the output of each run is kept as OUT/SCRIPT's name, for
# whoever wants to compare it with another program's.
set -uo pipefail

uscite=
if [ "${1:-}" = --uscite ]; then
    uscite=${2:?--uscite needs a folder}
    shift 2
    mkdir -p "$uscite" || exit 2
fi

# tabella DIR: checks DIR/punteggi.tsv against the scripts of DIR.
tabella() {
    local dir=$1 tabella=$1/punteggi.tsv stato=0 elencati=" " n=0 riga file f
    while IFS= read -r riga; do
        n=$((n + 1))
        case $riga in '#'* | '') continue ;; esac
        IFS=$'\t' read -r file _ <<<"$riga"
        if ! [[ $riga =~ ^[^$'\t']+$'\t'[0-9]+$'\t'[0-9]+($'\t'|$) ]]; then
            echo "$tabella:$n: not FILE<tab>SCORE<tab>BLOCKS: $riga"
            stato=1
        elif [ ! -f "$dir/$file" ]; then
            echo "$tabella:$n: no such script: $file"
            stato=1
        fi
        elencati+="$file "
    done <"$tabella"
    for f in "$dir"/*.txt; do
        [[ $elencati == *" $(basename "$f") "* ]] || { echo "$f has no row in $tabella"; stato=1; }
    done
    [ "$n" -gt 0 ] || { echo "$tabella is empty"; stato=1; }
    return $stato
}

# gioca PROGRAM SCRIPT SCORE BLOCKS: one run, checked.
gioca() {
    local programma=$1 copione=$2 punti=$3 blocchi=$4 uscita=$tmp/uscita st=0 stato=0 visti
    [ -z "$uscite" ] || uscita=$uscite/$(basename "$copione")
    LC_ALL=C setsid -w timeout 60 "$programma" <"$copione" >"$uscita" 2>"$tmp/errori" || st=$?
    [ "$st" -eq 0 ] || { echo "exit status $st (124: did not end within 60 s)"; stato=1; }
    [ ! -s "$tmp/errori" ] || { echo "wrote to standard error:"; sed 's/^/  | /' "$tmp/errori"; stato=1; }

    # The score row of the box: the number stands between fixed words.
    visti=$(grep -ao 'Hai totalizzato [0-9]* punti su 100' "$uscita" | sed 's/[^0-9]*\([0-9]*\).*/\1/')
    if [ "$visti" != "$punti" ]; then
        echo "score: expected $punti, the program showed ${visti:-none}"
        stato=1
    fi
    visti=$(grep -ac '^1) ' "$uscita")
    if [ "$visti" -ne "$blocchi" ]; then
        echo "question blocks: expected $blocchi, the program showed $visti"
        stato=1
    fi
    [ "$stato" -eq 0 ] && echo "$(basename "$copione"): $punti points, $blocchi blocks"
    return $stato
}

if [ "${1:-}" = --tabella ] && [ $# -eq 2 ]; then
    tabella "$2"
    exit
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "${1:-}" = --tutte ] && [ $# -eq 3 ]; then
    dir=$2 programma=$3
    [ -x "$programma" ] || { echo "nothing to run at $programma"; exit 1; }
    stato=0
    tabella "$dir" || stato=1
    while IFS=$'\t' read -r file punti blocchi _; do
        case $file in '#'* | '') continue ;; esac
        [ -f "$dir/$file" ] || continue  # already told by tabella
        gioca "$programma" "$dir/$file" "$punti" "$blocchi" >"$tmp/esito" ||
            { echo "FAIL $file:"; sed 's/^/  | /' "$tmp/esito"; stato=1; continue; }
        cat "$tmp/esito"
    done <"$dir/punteggi.tsv"
    exit $stato
fi

[ $# -eq 4 ] || {
    echo "usage: $0 [--uscite OUT] PROGRAM SCRIPT SCORE BLOCKS | --tabella DIR | [--uscite OUT] --tutte DIR PROGRAM" >&2
    exit 2
}
gioca "$@"
