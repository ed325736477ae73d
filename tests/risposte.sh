#!/usr/bin/env bash
# The reply scripts of tests/risposte against the built program, with the
# score and the number of question blocks that the hand-written table
# punteggi.tsv gives each one. This is the one reader of that table for the
# shell: other scripts ask it for what the table says.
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
#   risposte.sh --punti SCRIPT
#       prints the score that the table of SCRIPT's folder gives SCRIPT;
#       status 1 if it has no row there.
# With --uscite, the output of each run is kept as OUT/SCRIPT's name, for
# whoever wants to compare it with another program's.
set -uo pipefail

uscite=
if [ "${1:-}" = --uscite ]; then
    uscite=${2:?--uscite needs a folder}
    shift 2
    mkdir -p "$uscite" || exit 2
fi

# righe DIR COMMAND...: runs COMMAND... SCRIPT SCORE BLOCKS for each row of
# DIR/punteggi.tsv, SCRIPT being DIR/FILE; comments and blank lines are left
# out. A row that is not FILE<tab>SCORE<tab>BLOCKS (what it covers may follow
# in a fourth column), a second row for a file and a row whose script is
# missing are told on standard error instead. Sets elencati to the files the
# rows name, each between blanks. Returns 1 if a row was told, there was no
# row, or a COMMAND failed.
righe() {
    local dir=$1 tabella=$1/punteggi.tsv stato=0 n=0 contate=0 riga file punti blocchi
    shift
    elencati=" "
    while IFS= read -r -u 3 riga; do
        n=$((n + 1))
        case $riga in '#'* | '') continue ;; esac
        contate=$((contate + 1))
        if ! [[ $riga =~ ^([^$'\t']+)$'\t'([0-9]+)$'\t'([0-9]+)($'\t'|$) ]]; then
            echo "$tabella:$n: not FILE<tab>SCORE<tab>BLOCKS: $riga" >&2
            stato=1
            continue
        fi
        file=${BASH_REMATCH[1]} punti=${BASH_REMATCH[2]} blocchi=${BASH_REMATCH[3]}
        if [[ $elencati == *" $file "* ]]; then
            echo "$tabella:$n: a second row for $file" >&2
            stato=1
        elif [ ! -f "$dir/$file" ]; then
            echo "$tabella:$n: no such script: $file" >&2
            stato=1
        else
            "$@" "$dir/$file" "$punti" "$blocchi" 3<&- || stato=1
        fi
        elencati+="$file "
    done 3<"$tabella"
    [ "$contate" -gt 0 ] || { echo "$tabella has no row" >&2; stato=1; }
    return $stato
}

# tabella DIR [COMMAND...]: checks DIR/punteggi.tsv against the scripts of DIR,
# running COMMAND for each row as righe does.
tabella() {
    local dir=$1 stato=0 f
    shift
    [ $# -gt 0 ] || set -- true
    righe "$dir" "$@" || stato=1
    for f in "$dir"/*.txt; do
        [ -f "$f" ] || continue  # none at all
        [[ $elencati == *" $(basename "$f") "* ]] ||
            { echo "$f has no row in $dir/punteggi.tsv" >&2; stato=1; }
    done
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

# gioca_riga PROGRAM SCRIPT SCORE BLOCKS: one run of --tutte, its line printed,
# and what went wrong under FAIL.
gioca_riga() {
    gioca "$@" >"$tmp/esito" || { echo "FAIL $(basename "$2"):"; sed 's/^/  | /' "$tmp/esito"; return 1; }
    cat "$tmp/esito"
}

# trova SCRIPT SCORE BLOCKS: keeps in trovati the score of $copione's row,
# the row whose script is the same file however the two paths are written.
trova() {
    if [ "$1" -ef "$copione" ]; then trovati=$2; fi
}

if [ "${1:-}" = --tabella ] && [ $# -eq 2 ]; then
    tabella "$2"
    exit
fi

if [ "${1:-}" = --punti ] && [ $# -eq 2 ]; then
    copione=$2 trovati=
    # Rows that are wrong elsewhere in the table are told, but leave this
    # one's score good.
    righe "$(dirname "$copione")" trova
    [ -n "$trovati" ] || { echo "$copione has no row in $(dirname "$copione")/punteggi.tsv" >&2; exit 1; }
    echo "$trovati"
    exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "${1:-}" = --tutte ] && [ $# -eq 3 ]; then
    dir=$2 programma=$3
    [ -x "$programma" ] || { echo "nothing to run at $programma"; exit 1; }
    # What is wrong with the table goes with the runs' lines.
    tabella "$dir" gioca_riga "$programma" 2>&1
    exit
fi

[ $# -eq 4 ] || {
    echo "usage: $0 [--uscite OUT] PROGRAM SCRIPT SCORE BLOCKS | --tabella DIR | [--uscite OUT] --tutte DIR PROGRAM | --punti SCRIPT" >&2
    exit 2
}
gioca "$@"
