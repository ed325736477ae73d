#!/usr/bin/env bash
# The reply scripts of tests/risposte against the built program, with the
# score and the number of question blocks that the hand-written table
# punteggi.tsv gives each one.
#
#   risposte.sh PROGRAM SCRIPT SCORE BLOCKS
#       pipes SCRIPT into PROGRAM, started in a session of its own so that it
#       has no controlling terminal and its key waits return at once; the run
#       must end with status 0, write nothing to standard error, show SCORE
#       in the result box and BLOCKS question blocks (a block's first option
#       line starts with "1) ").
#   risposte.sh --tabella DIR
#       every row of DIR/punteggi.tsv is well formed and names a script of
#       DIR, and every script of DIR has a row: a script left out would never
#       be run.
set -uo pipefail

if [ "${1:-}" = --tabella ]; then
    dir=$2
    tabella=$dir/punteggi.tsv
    stato=0
    elencati=" "
    n=0
    while IFS= read -r riga; do
        n=$((n + 1))
        case $riga in '#'* | '') continue ;; esac
        IFS=$'\t' read -r file punti blocchi _ <<<"$riga"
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
        nome=$(basename "$f")
        [[ $elencati == *" $nome "* ]] || { echo "$f has no row in $tabella"; stato=1; }
    done
    [ "$n" -gt 0 ] || { echo "$tabella is empty"; stato=1; }
    exit $stato
fi

[ $# -eq 4 ] || { echo "usage: $0 PROGRAM SCRIPT SCORE BLOCKS | --tabella DIR" >&2; exit 2; }
programma=$1 copione=$2 punti=$3 blocchi=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

st=0
LC_ALL=C setsid -w timeout 60 "$programma" <"$copione" >"$tmp/uscita" 2>"$tmp/errori" || st=$?
stato=0
[ "$st" -eq 0 ] || { echo "exit status $st (124: did not end within 60 s)"; stato=1; }
[ ! -s "$tmp/errori" ] || { echo "wrote to standard error:"; sed 's/^/  | /' "$tmp/errori"; stato=1; }

# The score row of the box: the number stands between fixed words.
visti=$(grep -ao 'Hai totalizzato [0-9]* punti su 100' "$tmp/uscita" | sed 's/[^0-9]*\([0-9]*\).*/\1/')
if [ "$visti" != "$punti" ]; then
    echo "score: expected $punti, the program showed ${visti:-none}"
    stato=1
fi
visti=$(grep -ac '^1) ' "$tmp/uscita")
if [ "$visti" -ne "$blocchi" ]; then
    echo "question blocks: expected $blocchi, the program showed $visti"
    stato=1
fi
[ "$stato" -eq 0 ] && echo "$(basename "$copione"): $punti points, $blocchi blocks"
exit $stato
