// Contents, life list, region chooser and smart search scenes on the fixture edition,
// driven by touches on the manual clock.
#include "fixtures/BrowseFixture.h"
#include "support/Find.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/banners/TopBannerMain.h"
#include "browse/ContentsView.h"
#include "browse/LifeListView.h"
#include "browse/LocationPopup.h"
#include "browse/MapView.h"
#include "browse/SmartSearchView.h"
#include "browse/SpeciesView.h"
#include "data/Data.h"
#include "platform/controls/MapView.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/ScrollView.h"
#include "platform/display/Stage.h"

#include <QTest>
#include <cmath>

using platform::vars;

namespace {

// Null when there is no such scene or when it is of another type, so a wrong name shows up as a
// null pointer and not as a bad cast.
template <typename T> T* scene(const char* name) {
    return dynamic_cast<T*>(platform::composer().scene(name));
}

// The clock moves only when a test advances it, so the scene change gets 100 ms here to take
// effect before the caller looks at the result.
void go(const char* name) {
    platform::composer().gotoScene(name);
    browsefixture::settle(100);
}

// Looks the banner up afresh on each call, because every start makes a new app. Null when the
// stored banner is missing or is not a TopBannerMain.
LocationPopup* popup() {
    auto main = std::dynamic_pointer_cast<TopBannerMain>(vars().get(keys::topBanner));
    return main ? main->regionPopup() : nullptr;
}

// A release on a drawn row of a list control, held past its press delay.
void pressRow(widgetX::TableView* list, int index) {
    // The row must be drawn already, otherwise rowCentre ends the whole run; tests scroll to far
    // rows first.
    const QPointF c = browsefixture::rowCentre(list, index);
    browsefixture::press(c.x(), c.y());
}

} // namespace

// Qt Test runs the private slots one by one and feeds each slot the rows of its _data partner, if
// it has one. The tests set shared variables, open scenes by name and then compare what the views
// report. They share no state on purpose, as init replaces the app before each run.
class TestBrowseScenes : public QObject {
    Q_OBJECT
    browsefixture::App app;

private slots:
    // Runs before every test and every data row. The new app is started in full before the
    // assignment releases the old one's folders. Pointers to scenes, menus or popups taken before
    // a start must not be used after it.
    void init() { app = browsefixture::start(); }

    // ---- contents ----

    void contentsRowsAndCounts_data() {
        // The limit counts UTF-8 bytes and not letters: 32 plain letters and two of two bytes each
        // make 36 bytes, which already needs the taller row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("height");
        QTest::newRow("35 bytes") << QString(35, 'a') << 40.0;
        QTest::newRow("36 bytes") << QString(36, 'a') << 60.0;
        QTest::newRow("34 letters, 36 bytes") << QString(32, 'a') + QString::fromUtf8("éé") << 60.0;
    }
    void contentsRowsAndCounts() {
        QFETCH(QString, name);
        QFETCH(double, height);
        QCOMPARE(ContentsView::groupRowHeight(name), height);
        QCOMPARE(ContentsView::countText(1), QString("1 sp."));
        QCOMPARE(ContentsView::countText(12), QString("12 spp."));
        // Each group takes one header row plus its species, and the first species stands in row 3.
        // So the next jumps are 3 + 4 + 1 = 8 and 8 + 6 + 1 = 15; the size of the last group has
        // no effect.
        QCOMPARE(ContentsView::jumpTable({{"a", 4}, {"b", 6}, {"c", 1}}), (QList<int>{3, 8, 15}));
    }

    // Every group's jump lands on that group's first species in the species list, for each
    // order and with a region, and the tap opens the list there.
    void contentsJumpsToTheGroupsFirstSpecies_data() {
        // The last row repeats the common name order with a region whose default file names only
        // three species, in three different groups.
        QTest::addColumn<QString>("sortType");
        QTest::addColumn<QString>("location");
        QTest::newRow("common name") << "COMNAME"
                                     << "noloc";
        QTest::newRow("taxonomic") << "TAXONID"
                                   << "noloc";
        QTest::newRow("last name") << "LASTNAME"
                                   << "noloc";
        QTest::newRow("region") << "COMNAME"
                                << "North Ridge";
    }
    void contentsJumpsToTheGroupsFirstSpecies() {
        QFETCH(QString, sortType);
        QFETCH(QString, location);
        // The order is set before the first visit and flagged as changed, so that both scenes are
        // expected to build with it.
        vars().set(keys::sortType, sortType);
        vars().set(keys::sortOrderChanged, true);
        go(scenes::ContentsView);
        go(scenes::SpeciesView);
        popup()->choose(location); // rebuilds the species list shown
        // The contents are opened again after the region was chosen, so the groups and counts read
        // below belong to the same region as the species list.
        go(scenes::ContentsView);
        auto* contents = scene<ContentsView>(scenes::ContentsView);
        QVERIFY(contents);
        const QList<ContentsView::GroupEntry> groups = contents->groups();
        QVERIFY(groups.size() >= 2);
        const QList<int> jumps = ContentsView::jumpTable(groups);

        go(scenes::SpeciesView);
        auto* species = scene<SpeciesView>(scenes::SpeciesView);
        species->searchable()->list(); // built
        browsefixture::settle(500);
        const QList<SpeciesView::Item>& items = species->items();
        for (int g = 0; g < groups.size(); ++g) {
            // List row k shows item k - 1: the header one row above the first species.
            const int item = jumps[g] - 2;
            // The first jump is 3, which gives index 1 with its header at index 0. The lower bound
            // of 1 keeps the header lookup inside the list.
            QVERIFY(item >= 1 && item < items.size());
            QVERIFY2(items[item - 1].isHeader, qPrintable(groups[g].groupName));
            QCOMPARE(items[item - 1].group, groups[g].groupName);
            QVERIFY(!items[item].isHeader);
        }

        // A tap on the last group's row opens the species list at that row.
        go(scenes::ContentsView);
        // Two fixed rows come before the groups, so with three groups the last one is in row 5. It
        // is scrolled into view first because pressRow needs a drawn row. The view pointers from
        // above are used again, which relies on scenes staying alive while another one is shown.
        widgetX::TableView* list = contents->searchable()->list();
        const int row = 2 + int(groups.size());
        list->scrollToIndex(row, 0);
        browsefixture::settle(100);
        pressRow(list, row);
        browsefixture::settle(700);
        QCOMPARE(platform::composer().currentName(), QString(scenes::SpeciesView));
        widgetX::TableView* speciesList = species->searchable()->list();
        // A row is returned only while it is drawn, so this already shows that the list opened
        // near the wanted place; the position within the view is checked next.
        QVERIFY(speciesList->getRowAtIndex(jumps.last()));
        const double top = speciesList->getRowAtIndex(jumps.last())->contentBounds().yMin;
        const double listTop = speciesList->contentBounds().yMin;
        // Below the pinned header, unless the list ends before it can scroll that far.
        if (location == "noloc")
            QVERIFY2(top - listTop >= 24 && top - listTop <= 26, qPrintable(QString::number(top - listTop)));
    }

    // While the search is open the banner must not react to taps on its title; cancelling has to
    // bring that back, which the last tap proves by opening the region popup.
    void contentsSearchGivesTheRegionTapZoneBack() {
        go(scenes::ContentsView);
        auto* contents = scene<ContentsView>(scenes::ContentsView);
        auto main = shell::mainBanner();
        browsefixture::tapOn(browsefixture::find("topBanner.search"));
        browsefixture::settle(300);
        QVERIFY(contents->searchable()->getActive());
        QVERIFY(!main->canTap());
        contents->searchable()->field()->userEdit("(");
        QCOMPARE(contents->searchable()->list()->numRows(), 2); // no group name holds a bracket
        contents->searchable()->field()->userEdit("maiden");
        // The two fixed rows stay, and both groups called Maidenhairs match although the text
        // typed is in lower case: 2 + 2 = 4.
        QCOMPARE(contents->searchable()->list()->numRows(), 4);
        browsefixture::tapOn(contents->searchable()->cancelButton());
        browsefixture::settle(300);
        QVERIFY(main->canTap());
        testsupport::tap(60, 20);
        QVERIFY(popup()->isShown());
    }

    // ---- life list ----

    void lifeListScrollLimit_data() {
        // The expected values agree with the larger of 40 - 42 * (numSpecies - n) and viewHeight -
        // 42 * numSpecies. For 30 of 38 that is -296 against -1198, so -296. For two of 38 it is
        // -1472 against -1198, so the second term takes over.
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("numSpecies");
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("margin");
        QTest::newRow("all shown") << 38 << 38 << 398.0 << 40.0;
        QTest::newRow("two of 38: the count line passes the top") << 2 << 38 << 398.0 << 398.0 - 42 * 38;
        QTest::newRow("30 of 38: the last result 40 above the bottom") << 30 << 38 << 398.0 << 40.0 - 42 * 8;
    }
    void lifeListScrollLimit() {
        QFETCH(int, n);
        QFETCH(int, numSpecies);
        QFETCH(double, viewHeight);
        QFETCH(double, margin);
        QCOMPARE(LifeListView::maxScrollFor(n, numSpecies, viewHeight), margin);
    }

    // Marks the first species and unmarks it again, checking after each press the mark, the count
    // line and, after the first, the stored life list.
    void lifeListTogglesAndTheSpeciesListFollows() {
        go(scenes::LifeListView);
        auto* life = scene<LifeListView>(scenes::LifeListView);
        widgetX::TableView* list = life->searchable()->list();
        // Two rows stand above the species, 38 + 2 = 40. Row 2 is the count line and row 3 shows
        // the first result, whose taxon id is kept in first.
        QCOMPARE(list->numRows(), browsefixture::kSpecies + 2);
        const QString first = life->results().first();
        QVERIFY(testsupport::textsOf(list->getRowAtIndex(2))
                    .first()
                    .endsWith(QString(": 0 of %1 species").arg(browsefixture::kSpecies)));
        pressRow(list, 3);
        QVERIFY(vars().get(keys::lifeListChanged));
        QVERIFY(browsefixture::find("lifeList.seen." + first));
        QVERIFY(testsupport::textsOf(list->getRowAtIndex(2)).first().endsWith(": 1 of 38 species"));

        go(scenes::SpeciesView);
        auto* species = scene<SpeciesView>(scenes::SpeciesView);
        // Opening the species list has to use up the change flag; if it stayed set, the list would
        // not have taken in the new mark.
        QVERIFY(!vars().get(keys::lifeListChanged));
        const DataPtr data = vars().get(keys::data);
        QVERIFY(data->inLifeList(data->getComName(first).value()).value());
        Q_UNUSED(species)

        go(scenes::LifeListView);
        // The same row pressed a second time takes the mark away. The list pointer is still the
        // one from the first visit.
        pressRow(list, 3);
        QVERIFY(!browsefixture::find("lifeList.seen." + first));
        QVERIFY(testsupport::textsOf(list->getRowAtIndex(2)).first().endsWith(": 0 of 38 species"));
    }

    // Scientific names shown and ordered by their words last word first (the 'Last' Name
    // order); a tap still marks the species by its common name.
    void lifeListInScientificNames() {
        // Both settings are made before the scene opens, so its first build already uses them.
        vars().set(keys::nameType, QString("scientificName"));
        vars().set(keys::sortType, QString("LASTNAME"));
        go(scenes::LifeListView);
        auto* life = scene<LifeListView>(scenes::LifeListView);
        widgetX::TableView* list = life->searchable()->list();
        // Rows 7 and 8: the first group named Maidenhairs, whose two orders differ.
        auto maidenhairs = [list] {
            // Row 3 holds the one species of group 0 and rows 4 to 6 the three of group 1, so the
            // two of group 2 follow in rows 7 and 8. Each row is expected to give a single text.
            return testsupport::textsOf(list->getRowAtIndex(7)) + testsupport::textsOf(list->getRowAtIndex(8));
        };
        // Last word first compares "pedatum Adiantum" with "scolopendrium Asplenium", so Adiantum
        // comes first.
        QCOMPARE(maidenhairs(), (QStringList{"Adiantum pedatum", "Asplenium scolopendrium"}));
        pressRow(list, 8);
        // Row 8 showed Asplenium scolopendrium, yet the life list is asked for the common name,
        // with its curly apostrophe.
        const DataPtr data = vars().get(keys::data);
        QVERIFY(data->inLifeList(QString::fromUtf8("Hart\u2019s-tongue Fern")).value_or(false));
        QVERIFY(browsefixture::find("lifeList.seen." + browsefixture::kHartsTongue));

        // The Common Name order stays by common name while the rows show scientific names.
        vars().set(keys::sortType, QString("COMNAME"));
        // Leaving the scene and coming back makes it pick up the new order.
        go(scenes::ContentsView);
        go(scenes::LifeListView);
        // By common name "Hart's-tongue Fern" comes before "Northern Maidenhair", so the two
        // scientific names change places.
        QCOMPARE(maidenhairs(), (QStringList{"Asplenium scolopendrium", "Adiantum pedatum"}));
    }

    // After a search rebuild no drawn row shows an old result, above or below the band.
    void lifeListShowsNoStaleRowAfterASearch() {
        go(scenes::LifeListView);
        auto* life = scene<LifeListView>(scenes::LifeListView);
        widgetX::TableView* list = life->searchable()->list();
        // Scrolls down by twelve rows of 42, so the search starts while rows from further down the
        // list are drawn; those are the ones that could keep old text.
        list->scrollToY({-42 * 12, 0, {}});
        browsefixture::settle(200);
        life->searchable()->activate();
        browsefixture::settle(300);
        life->searchable()->field()->userEdit("Maidenhair");
        browsefixture::settle(100);
        // Only Northern and Southern Maidenhair have the word in their common name; group names do
        // not count as matches here.
        QCOMPARE(life->results().size(), 2);
        // Rows 1 and 2 are fixed and rows 3 and 4 hold the results, so from row 5 on a drawn row
        // must carry no text. Rows that are not drawn give null and are passed over.
        for (int i = 5; i <= list->numRows(); ++i)
            if (widgetX::RowView* row = list->getRowAtIndex(i))
                QVERIFY2(testsupport::textsOf(row).isEmpty(),
                         qPrintable(QString("row %1: %2").arg(i).arg(testsupport::textsOf(row).join(","))));
        // The list scrolls no further than -82, where only the two results remain.
        for (int i = 0; i < 3; ++i) {
            // Each drag moves up by 340 and then gets time to coast and spring back, so three of
            // them push well past the limit.
            testsupport::drag(160, 400, 160, 60, 10, 100);
            browsefixture::settle(1500);
        }
        // Scrolling down makes the position more negative; half a pixel is allowed for rounding.
        QVERIFY(list->getContentPosition() >= -82 - 0.5);
    }

    // ---- region chooser ----

    void regionDescriptionsMoveTheRowsBelow() {
        LocationPopup* p = popup();
        p->show();
        const int region = 3; // North Ridge, which has a description
        QCOMPARE(p->numRows(), 4);
        // Position and height are measured while no description is open, and everything below is
        // compared with these two values.
        const double below = p->rowTarget(4)->y();
        const double height = p->regionList()->scrollHeight();
        // A touch at nine tenths of the width opens the description, whereas one near the left
        // edge chooses the region.
        p->tapRow(region, 0.9 * S().W);
        QCOMPARE(p->openDescription(), region);
        QCOMPARE(p->descriptionText()->text(), QString("Upland woods."));
        const double h = p->descriptionText()->height();
        // The row below moves by the text's height plus 10, while the scroll height grows by the
        // text's height plus 50.
        QCOMPARE(p->rowTarget(4)->y(), below + h + 10);
        QCOMPARE(p->regionList()->scrollHeight(), height + h + 50);

        // The row without a description opens an empty one, closing the first.
        p->tapRow(4, 0.9 * S().W);
        QCOMPARE(p->openDescription(), 4);
        QCOMPARE(p->descriptionText()->text(), QString());
        // Row 4 is back in its first place: the description above it has closed, and its own opens
        // beneath it.
        QCOMPARE(p->rowTarget(4)->y(), below);
        p->tapRow(1, 0.9 * S().W); // the first two rows have none
        QCOMPARE(p->openDescription(), 4);
        p->hide();
        // Hiding closes the description as well; 0 stands for none open, as rows count from 1.
        QCOMPARE(p->openDescription(), 0);
        QCOMPARE(p->regionList()->scrollHeight(), height);
    }

    void choosingRetitlesAndRefreshesTheOwner() {
        const DataPtr data = vars().get(keys::data);
        // Nearby has no file in the fixture, so the two species are handed to the data directly,
        // from two different groups.
        data->setNearbyRecords({QVariantMap{{"taxon_id", 105}}, QVariantMap{{"taxon_id", 108}}});
        LocationPopup* p = popup();
        p->show();
        // A touch on the row's left part, through the stage.
        browsefixture::tapOn(p->rowTarget(2));
        QVERIFY(!p->isShown());
        QCOMPARE(vars().get(keys::curLocation), QString("nearby"));
        QCOMPARE(shell::mainBanner()->title(), QString("Nearby"));
        // No scene change happens between the choice and this look at the list, so the choice
        // itself must have refreshed it.
        auto* species = scene<SpeciesView>(scenes::SpeciesView);
        QStringList ids;
        // Headers are left out and the ids are compared in any order, as sorting is not the point
        // here.
        for (const auto& item : species->items())
            if (!item.isHeader)
                ids << item.taxonId();
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids.contains("105") && ids.contains("108"));

        p->show();
        // A touch at x = 10 is on the choosing part of the row. Row 1 stands for no region and
        // brings the app's own title back.
        p->tapRow(1, 10);
        QCOMPARE(vars().get(keys::curLocation), QString("noloc"));
        QCOMPARE(shell::mainBanner()->title(), QString("Quillfern"));
    }

    // Goes through each way out of the map, which are cancelling, switching back early and
    // choosing a marker, and checks that none leaves a map behind.
    void mapModeChoosesByMarkerAndAlwaysReopensOnTheList() {
        LocationPopup* p = popup();
        p->show();
        browsefixture::tapOn(p->toggleButton());
        QVERIFY(p->inMapMode());
        QVERIFY(!p->regionList()->isVisible());
        QCOMPARE(p->toggleButton()->label(), QString("List"));
        QCOMPARE(p->map()->markerCount(), 0); // on Android the markers come half a second later
        browsefixture::settle(MapView::kAndroidMarkerDelayMs);
        // Two markers for three entries in the regions file, because the entry "all" has no
        // coordinates.
        QCOMPARE(p->map()->markerCount(), 2);
        // The camera is the chooser's region.
        auto* shown = qobject_cast<platform::MapView*>(p->map()->object());
        QVERIFY(shown && p->map()->region());
        QVERIFY(std::abs(shown->region().latitude - p->map()->region()->latitude) < 1e-6);
        QVERIFY(std::abs(shown->region().longitude - p->map()->region()->longitude) < 1e-6);
        // The centre must match, but the spans may come out larger, since the map has to fit the
        // region into its own proportions.
        QVERIFY(shown->region().latitudeSpan >= p->map()->region()->latitudeSpan - 1e-6);
        QVERIFY(shown->region().longitudeSpan >= p->map()->region()->longitudeSpan - 1e-6);

        // Cancel in map mode: the next show has the list.
        browsefixture::tapOn(p->cancelButton());
        browsefixture::settle(50);
        QVERIFY(!p->isShown());
        p->show();
        QVERIFY(!p->inMapMode());
        QVERIFY(p->regionList()->isVisible());
        QCOMPARE(p->toggleButton()->label(), QString("Map"));
        QVERIFY(!browsefixture::find("MapView"));

        browsefixture::tapOn(p->toggleButton());
        browsefixture::tapOn(p->toggleButton()); // back to the list before the markers came: no late markers
        // Twice the marker delay is waited, so a timer left over from the closed map would have
        // fired by now and would show.
        browsefixture::settle(MapView::kAndroidMarkerDelayMs * 2);
        QVERIFY(!browsefixture::find("MapView"));
        browsefixture::tapOn(p->toggleButton());
        browsefixture::settle(MapView::kAndroidMarkerDelayMs);
        QCOMPARE(p->map()->markerCount(), 2);
        double x = 0, y = 0;
        // Turns the coordinates of Saltmarsh Coast into a point on the stage, so the tap lands on
        // that marker wherever the map has put it.
        qobject_cast<platform::MapView*>(p->map()->object())->contentPointOf({44.1, -72.3}, &x, &y);
        platform::stage().tap(x, y);
        browsefixture::settle(50);
        QCOMPARE(vars().get(keys::curLocation), QString("Saltmarsh Coast"));
        QVERIFY(!p->isShown());
        QVERIFY(!browsefixture::find("MapView"));
        p->show();
        QCOMPARE(p->toggleButton()->label(), QString("Map"));
    }

    void mapRegions_data() {
        // A place holds its latitude in x and its longitude in y. The range is latitude, longitude
        // and one span that serves both directions.
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<QList<QPointF>>("places");
        QTest::addColumn<QList<double>>("expected"); // lat, lng, latSpan, lngSpan; empty: none
        QTest::newRow("the edition's range wins")
            << QStringList{"44.30", "-72.60", "2.5"} << QList<QPointF>{{1, 1}}
            << QList<double>{44.3, -72.6, 2.5, 2.5};
        // The corner takes the largest latitude, 45, and the smallest longitude, -73. The box is 1
        // by 2 degrees, so doubling gives spans of 2 and 4.
        QTest::newRow("north-west corner, twice the box")
            << QStringList() << QList<QPointF>{{44, -73}, {45, -71}} << QList<double>{45, -73, 2, 4};
        // A single place makes a box of size zero, and doubling that would still give zero.
        QTest::newRow("one region gets the minimum span")
            << QStringList() << QList<QPointF>{{44, -73}}
            << QList<double>{44, -73, MapView::kMinimumSpan, MapView::kMinimumSpan};
        QTest::newRow("nothing: the platform's default")
            << QStringList() << QList<QPointF>() << QList<double>();
    }
    void mapRegions() {
        QFETCH(QStringList, range);
        QFETCH(QList<QPointF>, places);
        QFETCH(QList<double>, expected);
        QList<LocationRecord> records;
        for (const QPointF& p : places)
            records.append({"r", p.x(), p.y(), {}, false});
        const auto r = MapView::regionFor(range, records);
        // Compared first, so that a row without expected values never reaches the indexed reads
        // below.
        QCOMPARE(r.has_value(), !expected.isEmpty());
        if (r) {
            QCOMPARE(r->latitude, expected[0]);
            QCOMPARE(r->longitude, expected[1]);
            QCOMPARE(r->latitudeSpan, expected[2]);
            QCOMPARE(r->longitudeSpan, expected[3]);
        }
    }

    // ---- smart search ----

    void smartSearchPanelSlidesToItsRestPlaces() {
        // The region is set before the scene opens, because smart search ranks the species of a
        // region.
        vars().set(keys::curLocation, QString("North Ridge"));
        go(scenes::SmartSearchView);
        SmartSearchMenu* menu = scene<SmartSearchView>(scenes::SmartSearchView)->menu();
        // The second argument of tabImage picks the selected or the plain image of a tab, and
        // exactly one of the two should be visible.
        QVERIFY(menu->tabImage(1, true)->isVisible());
        QVERIFY(!menu->tabImage(1, false)->isVisible());
        QVERIFY(menu->isShown("pattern"));
        QVERIFY(menu->arrow(false)->isVisible() && !menu->arrow(true)->isVisible());

        // arrow(false) is the one shown while the panel is open and lowers it; arrow(true)
        // replaces it once the panel is down.
        browsefixture::tapOn(menu->arrow(false));
        browsefixture::settle(150);
        browsefixture::tapOn(menu->arrow(false)); // again during the slide: back up
        browsefixture::settle(SmartSearchMenu::kSlideMs + 100);
        // A y of 0 is the open place. The second tap must turn the slide around instead of being
        // lost or leaving the panel halfway.
        QCOMPARE(menu->group()->y(), 0.0);
        QVERIFY(menu->isOpen());
        QVERIFY(menu->arrow(false)->isVisible() && !menu->arrow(true)->isVisible());

        browsefixture::tapOn(menu->arrow(false));
        browsefixture::settle(SmartSearchMenu::kSlideMs + 100);
        // The lower rest place is a share of the screen height, so the check holds for other
        // screen sizes too.
        QCOMPARE(menu->group()->y(), 0.21 * S().H);
        QVERIFY(menu->arrow(true)->isVisible() && !menu->arrow(false)->isVisible());
        browsefixture::tapOn(menu->arrow(true));
        browsefixture::settle(SmartSearchMenu::kSlideMs + 100);
        QCOMPARE(menu->group()->y(), 0.0);
    }

    // Tab 1 is the pattern or the size tab as the edition's first filter says, tab 2 the
    // habitats, tab 3 the colours; a fourth hides every option and keeps the current kind. At
    // first the last tab is selected.
    void smartSearchTabsShowTheirKinds_data() {
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QStringList>("states"); // tab pressed (0: none yet) > current kind, kind shown
        // In "4>color," tab 4 is pressed, the current kind stays color and the empty part after
        // the comma means that no options are shown.
        QTest::newRow("pattern first") << "{pattern,habitat,color}"
                                       << QStringList{"0>pattern,pattern", "2>habitat,habitat",
                                                      "1>pattern,pattern", "3>color,color", "4>color,"};
        QTest::newRow("size first") << "{size,habitat,color}"
                                    << QStringList{"0>color,color", "1>size,size", "4>size,", "3>color,color",
                                                   "2>habitat,habitat"};
    }
    void smartSearchTabsShowTheirKinds() {
        QFETCH(QString, filters);
        QFETCH(QStringList, states);
        browsefixture::Options options;
        const QString icon = "smartSearch/filterPattern.png";
        // Three filters but four icons give four tabs, the last one without a kind. The lists
        // contain commas, so the fixture puts them in quotes when it writes the sheet.
        options.sheet = {{"filters", filters},
                         {"filterIcons", QString("{%1,%1,%1,%1}").arg(icon)},
                         {"habitatIcons", "{smartSearch/pattern1.png,smartSearch/pattern2.png}"},
                         {"habitats", "{Wet,Dry}"},
                         {"colors", "{gray,blue,red}"}};
        // Replaces the app that init started, since the sheet is read at start-up. The menu is
        // therefore looked up only afterwards.
        app = browsefixture::start(options);
        vars().set(keys::curLocation, QString("North Ridge"));
        go(scenes::SmartSearchView);
        SmartSearchMenu* menu = scene<SmartSearchView>(scenes::SmartSearchView)->menu();
        // "current kind,shown kinds" and the tabs showing their selected image.
        auto state = [menu] {
            QStringList shown;
            for (const char* k : {"pattern", "size", "habitat", "color"})
                if (menu->isShown(k))
                    shown << k;
            QList<int> selected;
            // A tab is left out only when its selected image is hidden and its plain one visible,
            // so a tab caught between the two states is reported as well.
            for (int tab = 1; tab <= 4; ++tab)
                if (menu->tabImage(tab, true)->isVisible() || !menu->tabImage(tab, false)->isVisible())
                    selected << tab;
            return std::make_pair(menu->currentKind() + "," + shown.join(' '), selected);
        };
        auto pressTab = [menu](int tab) {
            // The image that is hidden cannot be tapped, so the one now visible is used; this also
            // allows pressing a tab that is already selected.
            platform::DisplayObject* button = menu->tabImage(tab, false);
            browsefixture::tapOn(button->isVisible() ? button : menu->tabImage(tab, true));
        };
        for (const QString& step : states) {
            // The part before the > is the tab and the rest is the expected state. Tab 0 presses
            // nothing, and then the fourth tab is expected to be selected.
            const int tab = step.section('>', 0, 0).toInt();
            if (tab > 0)
                pressTab(tab);
            QCOMPARE(state(), std::make_pair(step.section('>', 1), QList<int>{tab > 0 ? tab : 4}));
        }
        // The options shown take the presses.
        pressTab(2);
        browsefixture::tapOn(menu->option("habitat", 2));
        QCOMPARE(menu->selections("habitat"), QList<int>{2});
    }

    // The buckets as rows under their titles, best first, and the walk a tap hands on.
    void smartSearchResultsAndTheWalkTheyGive() {
        // The abundances are out of order on purpose, so a list that merely kept the region's
        // order would fail.
        browsefixture::Options options;
        // In region order: scores 0.1, 0.19, 0.55, 1 and 0.37.
        options.northRidge = {{browsefixture::kLadyFern, 0},
                              {"201", 1},
                              {browsefixture::kNorthernMaidenhair, 5},
                              {browsefixture::kBracken, 10},
                              {browsefixture::kHartsTongue, 3}};
        app = browsefixture::start(options);
        vars().set(keys::curLocation, QString("North Ridge"));
        go(scenes::SmartSearchView);
        auto* view = scene<SmartSearchView>(scenes::SmartSearchView);
        platform::TableView* list = view->resultList();
        QStringList shown;
        // Rows count from 1. Titles get a # in front so that one list of strings checks the order,
        // the buckets and the texts together.
        for (int i = 1; i <= list->numRows(); ++i) {
            platform::TableRow* row = list->rowAt(i);
            QVERIFY(row);
            const QStringList texts = testsupport::textsOf(row);
            shown << (row->isCategory ? "# " : "") + texts.join(" / ");
            QCOMPARE(row->rowHeight, row->isCategory ? 25.0 : 70.0);
        }
        const QString hart = QString::fromUtf8("Hart\u2019s-tongue Fern");
        // The scores fit 0.1 + 0.09 * abundance, so 10 gives 1, 5 gives 0.55 and 3 gives 0.37, all
        // good matches. 1 gives 0.19, a possible match, and 0 gives 0.1, which falls in the last
        // bucket.
        QCOMPARE(shown,
                 (QStringList{"# Good Matches", "Bracken / Pteridium aquilinum",
                              "Northern Maidenhair / Adiantum pedatum", hart + " / Asplenium scolopendrium",
                              "# Possible Matches", "Wood Fern 01 / Dryopteris species1",
                              "# Not-so-good Matches", "Lady's Fern / Athyrium filix-femina"}));

        // A tap on the second good match: the pager walks the results in their shown order.
        const QPointF second = browsefixture::centreOf(list->rowAt(3)->cell());
        browsefixture::press(second.x(), second.y());
        browsefixture::settle(700);
        QCOMPARE(platform::composer().currentName(), QString("IllustrationsView"));
        QCOMPARE(vars().get(keys::curTaxon), browsefixture::kNorthernMaidenhair);
        QStringList walk;
        for (const QVariant& v : vars().get(keys::curSpeciesList))
            walk << v.toMap().value("taxonid").toString();
        // The walk runs on across the buckets and leaves the titles out.
        QCOMPARE(walk, (QStringList{browsefixture::kBracken, browsefixture::kNorthernMaidenhair, browsefixture::kHartsTongue,
                                    "201", browsefixture::kLadyFern}));
        // The index counts from 1, so the second result has index 2 and not 1.
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);
        // A drag to the left turns one page, from the second result to the third, and the index
        // and the taxon must move together.
        testsupport::drag(250, 300, 100, 300, 5, 80);
        browsefixture::settle(600);
        QCOMPARE(vars().get(keys::curTaxon), browsefixture::kHartsTongue);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 3);
    }

    // Checks the limit on selected options, how one is taken back and that the dots follow the
    // selection.
    void smartSearchOptionsDotAndRescore() {
        vars().set(keys::curLocation, QString("North Ridge"));
        go(scenes::SmartSearchView);
        auto* view = scene<SmartSearchView>(scenes::SmartSearchView);
        SmartSearchMenu* menu = view->menu();
        for (int k : {1, 2, 3, 4})
            browsefixture::tapOn(menu->option("pattern", k));
        // Four options are tapped but three stay: the fourth pushes out the oldest, 1.
        QCOMPARE(menu->selections("pattern"), (QList<int>{2, 3, 4}));
        QCOMPARE(menu->dotCount(), 3);
        // A tap on a selected option removes it and leaves the order of the others as it was.
        browsefixture::tapOn(menu->option("pattern", 3));
        QCOMPARE(menu->selections("pattern"), (QList<int>{2, 4}));
        QCOMPARE(menu->dotCount(), 2);
        // The fixture's species have no variants: every score is 0 and nothing shows.
        QCOMPARE(view->resultList()->numRows(), 0);
    }
};

// Supplies the main function that creates the application object and runs the class. The moc code
// is included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestBrowseScenes)
#include "test_browse_scenes.moc"
