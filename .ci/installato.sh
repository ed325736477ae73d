# Debian packages, sourced by .ci/deps and .ci/package:
#   installato PACKAGE   status 0 if dpkg has PACKAGE installed
# shellcheck shell=bash

installato() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}
