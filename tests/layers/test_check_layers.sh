#!/usr/bin/env bash
# The layer check on small trees: a clean one passes; every kind of broken rule is named.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform/services,core,shell/banners,data,controls,browse,species,sightings,content}
put() { printf '%s\n' "${@:2}" >"$tree/$1"; }
put platform/services/Http.cpp '#include "platform/services/Http.h"' '#include <QNetworkReply>'
put core/Specs.cpp '#include "core/Specs.h"' '#include "platform/runtime/Scene.h"'
put shell/Banners.cpp '#include "browse/LocationPopup.h"' '#include "sightings/PhotoMenu.h"'
put shell/banners/TopBanner.cpp '#include "shell/Banners.h"' '#include "core/Shell.h"'
put shell/main.cpp '#include "shell/Startup.h"'
put data/Data.cpp '#include "core/Specs.h"' '#include "platform/services/Database.h"'
put browse/SpeciesView.cpp '#include "controls/Talvane/widgetX.h"' '#include "data/Data.h"' '#include "core/Shell.h"'
"$check" "$tree" >/dev/null || { echo "FAIL: a clean tree was refused"; exit 1; }

put core/Specs.h '#include "shell/Banners.h"'
put platform/services/Native.cpp '#include "core/Globals.h"'
put data/Index.cpp '#include "browse/SpeciesView.h"'
put species/Pager.cpp '#include "browse/SearchableTableView.h"'
put content/View.cpp '#include <QWidget>'
put controls/List.cpp '#  include <QSqlQuery>'
out=$("$check" "$tree" 2>&1) && { echo "FAIL: a broken tree passed"; exit 1; }
status=0
for want in "core/Specs.h:1: core may not include shell/Banners.h (shell)" \
            "platform/services/Native.cpp:1: platform may not include core/Globals.h (core)" \
            "data/Index.cpp:1: data may not include browse/SpeciesView.h (browse)" \
            "species/Pager.cpp:1: species may not include browse/SearchableTableView.h (browse)" \
            "content/View.cpp:1: only platform/ may include <QWidget>" \
            "controls/List.cpp:1: only platform/ may include <QSqlQuery>"; do
    grep -qF "$want" <<<"$out" || { echo "FAIL: missing \"$want\""; status=1; }
done
[ "$(grep -c 'may' <<<"$out")" = 6 ] || { echo "FAIL: unexpected findings:"; echo "$out"; status=1; }
[ $status = 0 ] && echo "the layer check passes a clean tree and names each broken rule"
exit $status
