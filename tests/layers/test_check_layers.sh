#!/usr/bin/env bash
# The layer check on small trees: a clean one passes; every kind of broken rule is named.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform,app,data,controls,browse,species,sightings,content}
echo 'set(QUILL_APPCORE_NAMES Specs Shell)' >"$tree/app/CMakeLists.txt"
put() { printf '%s\n' "${@:2}" >"$tree/$1"; }
put platform/Http.cpp '#include "platform/Http.h"' '#include <QNetworkReply>'
put app/Specs.cpp '#include "app/Specs.h"' '#include "platform/Scene.h"'
put app/Banners.cpp '#include "browse/LocationPopup.h"' '#include "sightings/PhotoMenu.h"'
put app/main.cpp '#include "app/Startup.h"'
put data/Data.cpp '#include "app/Specs.h"' '#include "platform/Database.h"'
put browse/SpeciesView.cpp '#include "controls/Talvane/widgetX.h"' '#include "data/Data.h"' '#include "app/Shell.h"'
"$check" "$tree" >/dev/null || { echo "FAIL: a clean tree was refused"; exit 1; }

put app/Specs.h '#include "app/Banners.h"'
put data/Index.cpp '#include "browse/SpeciesView.h"'
put species/Pager.cpp '#include "browse/SearchableTableView.h"'
put content/View.cpp '#include <QWidget>'
put controls/List.cpp '#  include <QSqlQuery>'
out=$("$check" "$tree" 2>&1) && { echo "FAIL: a broken tree passed"; exit 1; }
status=0
for want in "app/Specs.h:1: core may not include app/Banners.h (shell)" \
            "data/Index.cpp:1: data may not include browse/SpeciesView.h (browse)" \
            "species/Pager.cpp:1: species may not include browse/SearchableTableView.h (browse)" \
            "content/View.cpp:1: only platform/ may include <QWidget>" \
            "controls/List.cpp:1: only platform/ may include <QSqlQuery>"; do
    grep -qF "$want" <<<"$out" || { echo "FAIL: missing \"$want\""; status=1; }
done
[ "$(grep -c 'may' <<<"$out")" = 5 ] || { echo "FAIL: unexpected findings:"; echo "$out"; status=1; }
[ $status = 0 ] && echo "the layer check passes a clean tree and names each broken rule"
exit $status
