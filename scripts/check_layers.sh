#!/usr/bin/env bash
# Fails when a file includes a header of a folder its layer may not use, or when a file
# outside platform/ includes a Qt widget, network, multimedia, web, positioning, SQL or SQLite header.
# Layers, one per folder, each using only those before it: platform/, core/ (the app core),
# data/, controls/, then browse/ species/ sightings/ content/ (never each other), then shell/
# and the executable (shell/main.cpp).
set -euo pipefail
# Checks the tree at $1, the source root by default.
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$top"
layer_of() { # path relative to the source root -> layer
    case $1 in
    shell/main.cpp) echo exe ;;
    platform/* | core/* | shell/* | data/* | controls/* | browse/* | species/* | sightings/* | content/*)
        echo "${1%%/*}" ;;
    *) echo other ;;
    esac
}

may_use() { # layer, used layer
    case $1 in
    platform) [[ $2 == platform ]] ;;
    core) [[ $2 == platform || $2 == core ]] ;;
    data) [[ $2 == platform || $2 == core || $2 == data ]] ;;
    controls) [[ $2 == platform || $2 == core || $2 == data || $2 == controls ]] ;;
    browse | species | sightings | content)
        [[ $2 == platform || $2 == core || $2 == data || $2 == controls || $2 == "$1" ]] ;;
    *) true ;;
    esac
}

qt_platform_only='^(Qt(Widgets|Network|Multimedia|MultimediaWidgets|WebEngine[A-Za-z]*|WebChannel|Positioning|Location|Sql)/|Q(Application|Widget|MainWindow|MessageBox|Dialog|Graphics[A-Za-z]*|Network[A-Za-z]*|Http[A-Za-z]*|Ssl[A-Za-z]*|TcpSocket|UdpSocket|HostAddress|Sql[A-Za-z]*|WebEngine[A-Za-z]*|Media[A-Za-z]*|Audio[A-Za-z]*|SoundEffect|Camera[A-Za-z]*|VideoSink|Geo[A-Za-z]*|Nmea[A-Za-z]*)$|sqlite3\.h$|qt6keychain/|quazip/)'

status=0
while IFS= read -r f; do
    mine=$(layer_of "$f")
    while IFS= read -r line; do
        n=${line%%:*}
        inc=${line#*:}
        if [[ $inc =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            used=$(layer_of "${BASH_REMATCH[1]}")
            if [[ $used != other ]] && ! may_use "$mine" "$used"; then
                echo "$f:$n: $mine may not include ${BASH_REMATCH[1]} ($used)"
                status=1
            fi
        elif [[ $mine != platform && $inc =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            if [[ ${BASH_REMATCH[1]} =~ $qt_platform_only ]]; then
                echo "$f:$n: only platform/ may include <${BASH_REMATCH[1]}>"
                status=1
            fi
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$f" || true)
done < <(find platform core shell data controls browse species sightings content -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ $status = 0 ] || echo "check_layers: layer rules broken (see scripts/check_layers.sh)" >&2
exit $status
