// The species list: its query, its rows, the tap road into a species account and back, the
// search across that road, selection mode and the rebuild flags, driven by touches.
#include "fixtures/BrowseFixture.h"
#include "support/Find.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/StandInScene.h"
#include "shell/TabBar.h"
#include "shell/banners/TopBannerMain.h"
#include "shell/banners/TopBannerSpecies.h"
#include "browse/LocationPopup.h"
#include "browse/SpeciesView.h"
#include "data/SpeciesQueries.h"
#include "platform/services/Native.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/display/Stage.h"

#include <QTest>

using platform::vars;

namespace {

// Looked up by name at each call, so no test holds a pointer across a scene change. The cast is
// unchecked: the scene must exist before any helper here is used.
SpeciesView* speciesView() {
    return static_cast<SpeciesView*>(platform::composer().scene("SpeciesView"));
}
widgetX::TableView* list() {
    return speciesView()->searchable()->list();
}

// Reads the view's items, not the drawn rows, so species scrolled out of sight are counted too.
// The order is that of the list.
QStringList speciesIds() {
    QStringList ids;
    for (const SpeciesView::Item& item : speciesView()->items())
        if (!item.isHeader)
            ids << item.taxonId();
    return ids;
}

// One entry for each header item, so two groups with the same name appear twice.
QStringList headers() {
    QStringList out;
    for (const SpeciesView::Item& item : speciesView()->items())
        if (item.isHeader)
            out << item.group;
    return out;
}

// The list row of a species (row 1 is the search row).
int rowOf(const QString& taxonId) {
    // Items count from 0 and rows from 1, with the search row first: item 0 is row 2. The first
    // item is a header, so the first species is item 1 and row 3. A species that is filtered out
    // gives -1.
    const auto& items = speciesView()->items();
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].isHeader && items[i].taxonId() == taxonId)
            return i + 2;
    return -1;
}

// Brings a row into view and presses it at x.
void pressRow(int row, double x = 200) {
    // A row far off the screen has no view. The null test comes first, so a centre is asked for
    // just where a view exists. A row centred in the last 60 points above the bottom edge is
    // scrolled up as well before it is pressed.
    if (!list()->getRowAtIndex(row) || browsefixture::rowCentre(list(), row).y() > S().BOTTOM - 60) {
        list()->scrollToIndex(row, 1);
        browsefixture::settle(100);
    }
    // The centre is worked out again here because the scroll has moved the row. The default x of
    // 200 is on the names; 40 falls on the thumbnail, whose right edge is at 75.
    browsefixture::press(x, browsefixture::rowCentre(list(), row).y());
}

// Row 1 is the search row. Opening this way hides the main banner, unlike opening by the banner's
// search button, so tests pick the road they need.
void openSearchByTap() {
    browsefixture::press(100, browsefixture::rowCentre(list(), 1).y());
    browsefixture::settle(300);
}

// Needs an open search, because the field does not exist otherwise. A failed QVERIFY leaves this
// helper but not the calling test, which goes on with the failure recorded.
void type(const QString& text) {
    platform::TextField* field = speciesView()->searchable()->field();
    QVERIFY(field);
    field->userEdit(text);
}

TabBarPtr bar(const TabBarKey& key) { return tabBarAs(key); }
std::shared_ptr<TopBannerMain> mainBanner() {
    return bannerAs<TopBannerMain>(keys::topBanner);
}

// Sends both halves of a key press, as a device does, so a handler on either phase gets its event.
void backKey() {
    platform::Runtime::dispatchKey({"back", "down"});
    platform::Runtime::dispatchKey({"back", "up"});
}

// The texts drawn on a species row, top to bottom.
QStringList rowTexts(int row) {
    return testsupport::textsOf(list()->getRowAtIndex(row));
}

// The owner's drawing on a row: its texts, and how many images.
struct Drawing {
    QStringList texts;
    int images = 0;
};
// Looks at direct children only, so what lies inside nested groups, such as the cell, is not
// counted. A null view gives an empty drawing.
Drawing drawingOf(platform::Group* view) {
    Drawing d;
    for (int i = 0; view && i < view->numChildren(); ++i) {
        if (auto* t = qobject_cast<platform::Text*>(view->child(i)))
            d.texts << t->text();
        else if (qobject_cast<platform::Image*>(view->child(i)))
            ++d.images;
    }
    return d;
}

// Every drawn row shows its own item and nothing else: a header its group's name, a
// species its names over a thumbnail (and the seen mark when seen).
void checkDrawnRows() {
    // A failed comparison in here returns to the caller, not out of the test, so the test runs on
    // with the failure recorded.
    const DataPtr data = vars().get(keys::data);
    const auto& items = speciesView()->items();
    // The extra one is the search row, which has no item.
    QCOMPARE(list()->numRows(), 1 + items.size());
    for (int row = 2; row <= list()->numRows(); ++row) {
        widgetX::RowView* view = list()->getRowAtIndex(row);
        // Rows outside the drawn band have no view, and there is nothing to check on them.
        if (!view)
            continue;
        const SpeciesView::Item& item = items[row - 2];
        const Drawing d = drawingOf(view);
        QCOMPARE(view->isCategory, item.isHeader);
        QCOMPARE(view->cell()->height(), item.isHeader ? 25.0 : 70.0);
        // A separator belongs to species rows. A view that was a species row and is now a header
        // must have lost it, and the other way round.
        QCOMPARE(view->separator() != nullptr, !item.isHeader);
        if (item.isHeader) {
            QCOMPARE(d.texts, QStringList{item.group});
            QCOMPARE(d.images, 0);
        } else {
            const QString com = data->getComName(item.taxonId()).value_or(QString());
            QCOMPARE(d.texts, (QStringList{com, data->getSciName(item.taxonId()).value_or(QString())}));
            // The life list is asked by common name, not by id. A seen species has two images, the
            // thumbnail and the mark; the others have one.
            QCOMPARE(d.images, data->inLifeList(com).value_or(false) ? 2 : 1);
        }
    }
}

// The list's own objects (views, cells, separators, pinned header, scroll bar): what the
// owner draws into the rows is left out.
QList<QPointer<platform::DisplayObject>> listObjects(platform::Group* g) {
    // QPointer turns null when its object is destroyed, so a snapshot can be held over later edits
    // without dangling pointers.
    QList<QPointer<platform::DisplayObject>> out;
    for (int i = 0; i < g->numChildren(); ++i) {
        platform::DisplayObject* c = g->child(i);
        // Texts and images are redrawn with each result, so counting them would report new objects
        // after every edit.
        if (qobject_cast<platform::Text*>(c) || qobject_cast<platform::Image*>(c))
            continue;
        out << c;
        if (c->isGroup())
            out << listObjects(static_cast<platform::Group*>(c));
    }
    return out;
}

// The app on the fixture, with the account scenes as plain stand-ins: these tests are about
// the road to them and back.
browsefixture::App startList(const browsefixture::Options& options = {}) {
    browsefixture::App app = browsefixture::start(options);
    for (const char* name : {"DescriptionView", "IllustrationsView", "ImagesView"})
        registerStandInScene(name);
    return app;
}

} // namespace

// Each test starts its own app through startList(), except the query tests, which look at the SQL
// text and the bound values alone. Most tests act by touches and then read the view's items, the
// banners and the shared variables.
class TestSpeciesView : public QObject {
    Q_OBJECT
private slots:
    // Scenes and the data store go before the application object does.
    void cleanup() { platform::Runtime::shutdown(); }

    void queryText_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("nameType");
        QTest::addColumn<QString>("sqlHas");
        QTest::addColumn<QVariantList>("values");
        // The typographic apostrophe is given by its code point, so the expectations do not depend
        // on the encoding of this source file.
        const QString typo = QString(QChar(0x2019));
        // The values are listed in the order of the statement's placeholders. Just the third has
        // its apostrophe swapped; the others keep the text as typed, with % on both sides for a
        // match anywhere or at the end for a prefix.
        QTest::newRow("ascii apostrophe also tries the typographic one")
            << "lady's"
            << "noloc" << QStringList() << "COMNAME"
            << "commonName"
            << "ORDER BY GROUPNAME"
            << QVariantList{"%lady's%", "lady's%", "%lady" + typo + "s%", "%lady's%", "%lady's%", "lady's%"};
        QTest::newRow("typographic apostrophe also tries the ascii one")
            << "hart" + typo << "noloc" << QStringList() << "COMNAME"
            << "commonName"
            << "COMNAME LIKE ?"
            << QVariantList{"%hart" + typo + "%", "hart" + typo + "%",  "%hart'%",
                            "%hart" + typo + "%", "%hart" + typo + "%", "hart" + typo + "%"};
        // Of the four ids two are integers, one of them after trimming, and they are bound
        // together as the single JSON text [105,101]. That value comes first because the region
        // condition stands first; the empty search then gives %% and %, which let any text
        // through.
        QTest::newRow("region ids are bound, and only integers")
            << ""
            << "North Ridge" << QStringList{"105", "abc", "1) OR (1=1", " 101 "} << "TAXONID"
            << "commonName"
            << "TAXONID IN (SELECT value FROM json_each(?)) AND"
            << QVariantList{"[105,101]", "%%", "%", "%%", "%%", "%%", "%"};
        // Without an apostrophe there is nothing to swap, so the third value equals the first.
        QTest::newRow("scientific names, last-name order")
            << "x"
            << "noloc" << QStringList() << "LASTNAME"
            << "scientificName"
            << "SCINAME LIKE ? OR TAXONID" << QVariantList{"%x%", "x%", "%x%", "%x%", "%x%", "x%"};
    }
    void queryText() {
        QFETCH(QString, search);
        QFETCH(QString, location);
        QFETCH(QStringList, ids);
        QFETCH(QString, sort);
        QFETCH(QString, nameType);
        QFETCH(QString, sqlHas);
        QFETCH(QVariantList, values);
        const auto q = SpeciesQueries::speciesList({search, location, sort, nameType}, ids);
        QVERIFY2(q.sql.contains(sqlHas), qPrintable(q.sql));
        // The statement has no quote character at all, so a literal built from input would show up
        // here.
        QVERIFY(!q.sql.contains('\'')); // nothing typed or read reaches the statement's text
        QCOMPARE(q.values, values);
        // With scientific names the search is on SCINAME, but the stripped common name is still
        // searched, so a common name keeps finding its species. The order falls back on the last
        // word of the scientific name.
        if (nameType == "scientificName") {
            QVERIFY(q.sql.endsWith("SCILASTNAME"));
            QVERIFY(!q.sql.contains("COMNAME LIKE"));
            QVERIFY(q.sql.contains("COMNAMESTRIPPED LIKE"));
        }
    }

    // With a region chosen, an id list that is empty or has no integer in it must show nothing,
    // not everything. The flag says so without running a query. With noloc an empty id list is
    // normal and means no region filter.
    void aRegionWithoutIntegerIdsMatchesNothing() {
        QVERIFY(SpeciesQueries::speciesList({"", "North Ridge", "COMNAME", "commonName"}, {}).matchesNothing);
        QVERIFY(SpeciesQueries::speciesList({"", "North Ridge", "COMNAME", "commonName"}, {"x", ""}).matchesNothing);
        QVERIFY(!SpeciesQueries::speciesList({"", "noloc", "COMNAME", "commonName"}, {}).matchesNothing);
    }

    void groupsGetTheirOwnHeaders() {
        auto app = startList();
        // Group id 0 comes first and still gets its header; the two groups named
        // "Maidenhairs" each get one and keep their species apart.
        QCOMPARE(headers(), (QStringList{"Adder's-tongues", "Bracken Ferns", "Maidenhairs", "Maidenhairs",
                                         "Wood Ferns"}));
        const auto& items = speciesView()->items();
        // Headers are written as #, so one list shows both where each group starts and which
        // species it holds.
        QStringList firstGroups;
        for (int i = 0; i < 12; ++i)
            firstGroups << (items[i].isHeader ? "#" : items[i].taxonId());
        QCOMPARE(firstGroups,
                 (QStringList{"#", browsefixture::kAdders, "#", browsefixture::kBracken, browsefixture::kHayScented,
                              browsefixture::kLadyFern, "#", browsefixture::kHartsTongue, browsefixture::kNorthernMaidenhair,
                              "#", browsefixture::kHelecho, browsefixture::kSouthernMaidenhair}));
        QCOMPARE(speciesIds().size(), browsefixture::kSpecies);
        // The headers are category rows, 25 high; species rows are 70 high.
        widgetX::RowView* header = list()->getRowAtIndex(2);
        QVERIFY(header && header->isCategory);
        QCOMPARE(header->cell()->height(), 25.0);
        // The view's own parts come first among the children and the owner's drawing after them,
        // so the name is the last child.
        auto* name = qobject_cast<platform::Text*>(header->child(header->numChildren() - 1));
        QVERIFY(name && name->text() == "Adder's-tongues");
        QCOMPARE(name->fontName(), QString("HelveticaBold"));
        QCOMPARE(list()->getRowAtIndex(3)->cell()->height(), 70.0);
    }

    void firstBuildInsertsTenRowsPerFrame() {
        browsefixture::Options o;
        // Without settling, start() returns while the list is still being filled, which is the
        // state this test needs.
        o.settle = false;
        auto app = startList(o);
        QVERIFY(speciesView()->isBuilding());
        int rows = list()->numRows();
        // The full count is one search row, five headers and the species. Fewer rows now proves
        // that the build really is spread over frames.
        QVERIFY(rows < 1 + 5 + browsefixture::kSpecies);
        // The clock goes one frame at a time. The limit is on the growth since the previous frame,
        // so rows is renewed at the end of each turn.
        while (speciesView()->isBuilding()) {
            platform::clock().step();
            QVERIFY(list()->numRows() - rows <= 10);
            rows = list()->numRows();
        }
        QCOMPARE(rows, 1 + 5 + browsefixture::kSpecies);
    }

    void aBuildDuringTheFirstEndsIt() {
        browsefixture::Options o;
        o.settle = false;
        auto app = startList(o);
        QVERIFY(speciesView()->isBuilding());
        // Choosing a region rebuilds the list at once. The first build must stop there, or its
        // remaining rows would be added to the new, shorter list.
        mainBanner()->regionPopup()->choose("North Ridge");
        QVERIFY(!speciesView()->isBuilding());
        // One search row, three headers and three species. The same count after 200 ms shows that
        // no frame step of the first build was left running.
        QCOMPARE(list()->numRows(), 1 + 3 + 3);
        browsefixture::settle(200);
        QCOMPARE(list()->numRows(), 1 + 3 + 3);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        using namespace browsefixture;
        // The group "Bracken Ferns" holds the text too, but its other two species are not found:
        // group names are not searched.
        QTest::newRow("part of a name") << "brack" << QStringList{kBracken};
        QTest::newRow("alpha code, any case") << "hays" << QStringList{kHayScented};
        // Ids that begin with 10, and the one name that holds it.
        QTest::newRow("taxon id prefix") << "10" << QStringList{kAdders,      kBracken,
                                                                kHayScented,  kLadyFern,
                                                                kHartsTongue, kNorthernMaidenhair,
                                                                kHelecho,     kSouthernMaidenhair,
                                                                "210"};
        QTest::newRow("ascii apostrophe") << "Lady's" << QStringList{kLadyFern};
        QTest::newRow("ascii finds typographic") << "Hart's" << QStringList{kHartsTongue};
        QTest::newRow("typographic finds ascii") << QString::fromUtf8("Adder\u2019s") << QStringList{kAdders};
        // Text without accents finds the accented name by way of the stripped column.
        QTest::newRow("accents folded") << "comun" << QStringList{kHelecho};
        QTest::newRow("scientific name")
            << "adiantum" << QStringList{kNorthernMaidenhair, kSouthernMaidenhair};
        // The whole text is bound as a value and compared with the names, so it simply matches
        // none of them.
        QTest::newRow("quote games stay text") << "x' OR '1'='1" << QStringList();
        QTest::newRow("brackets and semicolons") << "); DROP TABLE SPECIES; --" << QStringList();
        // Binding does not switch off LIKE's wildcards: % between n and maid stands for whatever
        // lies between them in the two Maidenhair names.
        QTest::newRow("percent keeps its meaning")
            << "n%maid" << QStringList{kNorthernMaidenhair, kSouthernMaidenhair};
        QTest::newRow("no match") << "zzz" << QStringList();
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        auto app = startList();
        browsefixture::tapOn(mainBanner()->searchButton());
        browsefixture::settle(300);
        type(text);
        QCOMPARE(speciesIds(), ids);
        // The rows follow: the search row, then the headers and species.
        QCOMPARE(list()->numRows(), 1 + speciesView()->items().size());
        // After an edit the list rests 40 points up, whether the result is long or empty.
        QCOMPARE(list()->getContentPosition(), -40.0);
        // The table survived whatever was typed.
        type("");
        // Clearing the text brings back all species, which also shows that no search changed the
        // stored data.
        QCOMPARE(speciesIds().size(), browsefixture::kSpecies);
    }

    // Each edit's rows go into the list's views: every drawn row shows its own item and
    // nothing of an earlier result, and a result that needs no more views than the list
    // holds makes none (nor cells, separators, pinned header or scroll bar).
    void editsRedrawTheRowsIntoTheSameViews() {
        auto app = startList();
        // One species of the "wood" results gets the seen mark, so a view that had two images must
        // drop one when it is reused for an unseen species.
        vars().get(keys::data)->changeWhetherSpeciesSeen("Wood Fern 03");
        browsefixture::tapOn(mainBanner()->searchButton());
        browsefixture::settle(300);
        // An edit with empty text fills the list with all species in the same way as the later
        // edits, so the snapshot is taken from the state they start from.
        type("");
        browsefixture::settle(50);
        // The pinned header and the scroll bar must exist before the snapshot; made later, they
        // would count as new objects.
        QVERIFY(list()->pinnedHeader());
        QVERIFY(list()->_view->scroll.scrollBar);
        const QList<QPointer<platform::DisplayObject>> before = listObjects(list());
        // The full list's band holds the most rows; "fern" and later may need one more.
        bool counted = true;
        // The texts go from many rows to few, to none and back, so views are both freed and used
        // again. From "fern" on, counted stays false and just the drawing is checked.
        for (const QString& text : QStringList{"wood", "wood fern 1", "maiden", "zzz", "wood", "", "fern", "'s", "10", ""}) {
            type(text);
            browsefixture::settle(50);
            checkDrawnRows();
            counted = counted && text != "fern";
            if (!counted)
                continue;
            // Built anew for each text from the pointers that are still alive. An address kept
            // from a destroyed object could be given to a new one, which would then pass as old.
            QSet<platform::DisplayObject*> old;
            for (const auto& o : before)
                if (o)
                    old.insert(o.data());
            int made = 0;
            for (const auto& o : listObjects(list()))
                made += old.contains(o.data()) ? 0 : 1;
            QVERIFY2(made == 0, qPrintable(QString::number(made) + " objects made for \"" + text + "\""));
        }
    }

    void speciesRowsShowThumbnailNamesAndSeenMark() {
        auto app = startList();
        vars().get(keys::data)->changeWhetherSpeciesSeen("Bracken");
        // The row was drawn before the species was marked as seen, so it has to be drawn again to
        // show the mark.
        list()->reloadData();
        const int row = rowOf(browsefixture::kBracken);
        widgetX::RowView* view = list()->getRowAtIndex(row);
        QVERIFY(view);
        const QList<platform::Image*> images = testsupport::childrenOf<platform::Image>(view);
        QCOMPARE(images.size(), 2);
        // The thumbnail: 65 high, its aspect kept, top-right corner at (75, 2).
        QVERIFY(images[0]->path().endsWith("thumbnails_qf/000101/101-1.jpg"));
        QCOMPARE(images[0]->height(), 65.0);
        // 65 * 120 / 90 is about 86.7. With the right edge at 75, the left edge lies about 11.7
        // points beyond the screen's edge.
        QCOMPARE(images[0]->width(), 65.0 * 120 / 90);
        QCOMPARE(images[0]->anchorX(), 1.0);
        QCOMPARE(images[0]->x(), 75.0);
        // The seen mark sits on the thumbnail's bottom-right corner.
        QVERIFY(images[1]->path().contains("checkmark-list"));
        // The centre at 68 is 7 points in from the thumbnail's right edge.
        QCOMPARE(browsefixture::centreOf(images[1]).x(), 75.0 - 7);
        QCOMPARE(rowTexts(row), (QStringList{"Bracken", "Pteridium aquilinum"}));
        // A species without a thumbnail shows the edition's placeholder.
        widgetX::RowView* other = list()->getRowAtIndex(rowOf(browsefixture::kAdders));
        // This species is not marked as seen, so its last three children are the thumbnail and
        // then the two names; the image is third from the end.
        auto* placeholder = qobject_cast<platform::Image*>(other->child(other->numChildren() - 3));
        QVERIFY(placeholder && placeholder->path() == "essentialImages/noPhotoquillfern.png");
    }

    void tapOpensTheDescription() {
        auto app = startList();
        pressRow(rowOf(browsefixture::kBracken));
        // The taxon is set by the press itself, before the scene change has had time to run.
        QCOMPARE(vars().get(keys::curTaxon), browsefixture::kBracken);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        auto species = bannerAs<TopBannerSpecies>(keys::topBannerSpecies);
        QCOMPARE(species->title(), QString("Bracken"));
        QVERIFY(species->isShown());
        QVERIFY(!mainBanner()->isShown());
        QCOMPARE(species->backDestination(), QString("SpeciesView"));
        QVERIFY(!bar(keys::tabBar)->isShown());
        QVERIFY(bar(keys::tabBarSpecies)->isShown());
        // This list is what the account pages through. It holds species without headers, in list
        // order.
        const QVariantList walk = vars().get(keys::curSpeciesList);
        QCOMPARE(walk.size(), browsefixture::kSpecies);
        QCOMPARE(walk.first().toMap().value("taxonid").toString(), browsefixture::kAdders);
        // The index counts from 1: Bracken is number 2 and stands at walk[1].
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);
        QCOMPARE(walk[1].toMap().value("taxonid").toString(), browsefixture::kBracken);
    }

    void tapOnTheThumbnailOpensThePrimaryGallery() {
        auto app = startList();
        // x = 40 is on the thumbnail, and so the same row leads to the illustrations and not to
        // the description.
        pressRow(rowOf(browsefixture::kLadyFern), 40);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("IllustrationsView"));
    }

    void backReturnsToTheSameScrollPosition_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("back button") << false;
        QTest::newRow("back key") << true;
    }
    void backReturnsToTheSameScrollPosition() {
        QFETCH(bool, byKey);
        auto app = startList();
        testsupport::drag(160, 400, 160, 150, 10, 160);
        // The list goes on moving after the drag. It has to be at rest before its position is
        // read, because the position is later compared exactly.
        browsefixture::settle(3000);
        const double position = list()->getContentPosition();
        QVERIFY(position < -100);
        // A species row in the middle of the screen.
        int row = -1;
        // Takes the last species whose centre is less than 40 points from y = 250. Headers are
        // left out, as speciesIds() skips them.
        for (const QString& id : speciesIds()) {
            const int r = rowOf(id);
            if (list()->getRowAtIndex(r) && qAbs(browsefixture::rowCentre(list(), r).y() - 250) < 40)
                row = r;
        }
        QVERIFY(row > 0);
        // Pressed directly and not through pressRow(), which may scroll and so change the position
        // under test.
        browsefixture::press(200, browsefixture::rowCentre(list(), row).y());
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        // Both roads must end the same way, so all checks after this are shared.
        if (byKey)
            backKey();
        else
            browsefixture::tapOn(bannerAs(keys::topBannerSpecies)->backButton());
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(list()->getContentPosition(), position);
        QVERIFY(mainBanner()->isShown());
        QVERIFY(!vars().get(keys::topBannerSpecies)->isShown());
        QVERIFY(bar(keys::tabBar)->isShown());
        QVERIFY(!bar(keys::tabBarSpecies)->isShown());
        QCOMPARE(bar(keys::tabBar)->selected(), QString("Species"));
    }

    void searchByTapHidesTheBannerAndCancelRestores() {
        auto app = startList();
        openSearchByTap();
        SearchableTableView* s = speciesView()->searchable();
        QVERIFY(s->getActive());
        // The banner slides away but its top line stays, and its tap zone is shut although the
        // banner is out of sight.
        QVERIFY(!mainBanner()->isShown());
        QVERIFY(mainBanner()->isTopLineShown());
        QVERIFY(!mainBanner()->canTap());
        // The region tap zone stays shut while the search is open.
        testsupport::tap(60, S().TOP + 20);
        QVERIFY(!mainBanner()->regionPopup()->isShown());
        type("maiden");
        QCOMPARE(speciesIds(), (QStringList{browsefixture::kNorthernMaidenhair, browsefixture::kSouthernMaidenhair}));
        // Rebuilding for an edit does not open the zone under the open search.
        QVERIFY(!mainBanner()->canTap());
        // A second point of the zone, near its lower left corner, tried after the edit has rebuilt
        // the list.
        testsupport::tap(10, S().TOP + 38);
        QVERIFY(!mainBanner()->regionPopup()->isShown());
        browsefixture::tapOn(s->cancelButton());
        browsefixture::settle(300);
        QVERIFY(!s->getActive());
        QCOMPARE(speciesIds().size(), browsefixture::kSpecies);
        QVERIFY(mainBanner()->isShown());
        QVERIFY(mainBanner()->canTap());
        // Cancel returns the list to its top and not to the resting place of a filtered list.
        QCOMPARE(list()->getContentPosition(), 0.0);
    }

    // The other way to open the search: the banner stays in place, but its region tap zone is shut
    // just the same.
    void searchBySearchButtonKeepsTheBanner() {
        auto app = startList();
        browsefixture::tapOn(mainBanner()->searchButton());
        QVERIFY(speciesView()->searchable()->getActive());
        QVERIFY(mainBanner()->isShown());
        QVERIFY(!mainBanner()->canTap());
    }

    void anOpenSearchSurvivesTheAccount() {
        auto app = startList();
        openSearchByTap();
        type("maiden");
        pressRow(rowOf(browsefixture::kSouthernMaidenhair));
        browsefixture::settle();
        SearchableTableView* s = speciesView()->searchable();
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        // The search stays active while the account is shown; its text field and Cancel are what
        // is taken away, so they do not lie over the other scene.
        QVERIFY(s->getActive());
        QVERIFY(!s->field());
        QVERIFY(!s->cancelButton()->isVisible());
        // The species pager walks only the filtered species.
        const QVariantList walk = vars().get(keys::curSpeciesList);
        // The pager gets the two matches, and the tapped one is the second, counted from 1.
        QCOMPARE(walk.size(), 2);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);

        // Something on the way makes the list rebuild when it shows again.
        vars().set(keys::lifeListChanged, true);
        browsefixture::tapOn(bannerAs(keys::topBannerSpecies)->backButton());
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        // A new field is made on return and filled with the old text. It has no focus, so the
        // keyboard does not open by itself.
        QVERIFY(s->field());
        QCOMPARE(s->getText(), QString("maiden"));
        QVERIFY(!s->field()->hasFocus());
        QVERIFY(s->cancelButton()->isVisible());
        // The rows apply the text the field shows.
        QCOMPARE(speciesIds(), (QStringList{browsefixture::kNorthernMaidenhair, browsefixture::kSouthernMaidenhair}));
        // The rebuild clears its flag; left set, it would make the list rebuild at each show.
        QVERIFY(!vars().get(keys::lifeListChanged));
        // Later entries of the overlay are drawn on top. The search's image must come after the
        // banner, which was shown again on the way back, or the banner would cover it.
        const auto& overlay = platform::stage().overlay();
        QVERIFY(overlay.indexOf(s->editingImage()) > overlay.indexOf(mainBanner()->group()));
    }

    // The login's close comes back without the back parameter; the search left open for the
    // account must still come back with its field and Cancel, not as a hidden filter.
    void anOpenSearchSurvivesTheLoginRoad() {
        auto app = startList();
        openSearchByTap();
        type("maiden");
        pressRow(rowOf(browsefixture::kSouthernMaidenhair));
        browsefixture::settle();
        browsefixture::tapOn(browsefixture::find("topBannerSpecies.add"));
        // Adding the species without a login raises one alert. Answering it with button 0 leads to
        // the login scene.
        const auto alerts = platform::testing::fakeNative().pendingAlerts();
        QCOMPARE(alerts.size(), 1);
        platform::testing::fakeNative().answerAlert(alerts.first().handle, 0);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("LogInView"));
        browsefixture::tapOn(browsefixture::find("LogInView.close"));
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        SearchableTableView* s = speciesView()->searchable();
        QVERIFY(s->getActive());
        QVERIFY(s->field());
        QCOMPARE(s->getText(), QString("maiden"));
        QVERIFY(s->cancelButton()->isVisible());
        QCOMPARE(speciesIds(), (QStringList{browsefixture::kNorthernMaidenhair, browsefixture::kSouthernMaidenhair}));
        // Cancel then gives the whole list back.
        browsefixture::tapOn(s->cancelButton());
        // Closing the search is immediate, so no settling is needed before the checks.
        QVERIFY(!s->getActive());
        QCOMPARE(speciesIds().size(), browsefixture::kSpecies);
    }

    void leavingForAnotherTabClosesTheSearch() {
        auto app = startList();
        openSearchByTap();
        type("brack");
        TabBarPtr main = bar(keys::tabBar);
        // Tab 0 is the contents. Leaving by a tab is unlike leaving for an account: the search is
        // closed and its filter dropped.
        testsupport::tap(main->tabX(0), main->tabY());
        QCOMPARE(platform::composer().currentName(), QString("ContentsView"));
        QVERIFY(!speciesView()->searchable()->getActive());
        // The rows are whole again while the scene is already hidden, so the next show does not
        // start from the filtered list.
        QCOMPARE(speciesIds().size(), browsefixture::kSpecies);
        QVERIFY(mainBanner()->isShown());
    }

    void selectionMode() {
        auto app = startList();
        // The list shows scientific names here, so the check on the common name in the selection
        // bar cannot pass by accident.
        vars().set(keys::nameType, "scientificName");
        vars().set(keys::nameTypeChanged, true);
        // The form is visited first so that its scene exists, the banner is changed next, and then
        // the list is shown with selectSpecies, which turns the mode on.
        platform::composer().gotoScene(scenes::SubmitSightingView);
        shell::changeBanner(keys::topBannerSelectSpecies);
        platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::FromRight, 300,
                                       {{"selectSpecies", true}, {"scrollIndex", 1}});
        browsefixture::settle();
        QVERIFY(speciesView()->inSelectionMode());
        QVERIFY(!bar(keys::tabBar)->isShown());
        // This text stands in the bar until a species has been chosen.
        QCOMPARE(speciesView()->selectionText()->text(), QString("Selected Species"));
        // The form stays: selection mode returns to it.
        QVERIFY(platform::composer().scene("SubmitSightingView"));

        // A tap only chooses, also on the thumbnail; the bar shows the common name.
        pressRow(rowOf(browsefixture::kHayScented), 40);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        // The choice goes into selectedTaxon, and the scene stays the same even though x = 40
        // opens the gallery outside this mode.
        QCOMPARE(vars().get(keys::selectedTaxon), browsefixture::kHayScented);
        QCOMPARE(speciesView()->selectionText()->text(), QString("Hay-scented Fern"));
        QCOMPARE(speciesView()->selectionText()->x(), S().W / 2);

        // A plain show leaves the mode.
        platform::composer().gotoScene(scenes::ContentsView);
        // The parameters are missing here, and that alone ends the mode: the selection text is
        // gone and the tab bar is back.
        platform::composer().gotoScene(scenes::SpeciesView);
        QVERIFY(!speciesView()->inSelectionMode());
        QVERIFY(!speciesView()->selectionText());
        QVERIFY(bar(keys::tabBar)->isShown());
    }

    void regionFilter() {
        auto app = startList();
        // This is the point that stays without effect while a search is open; here it opens the
        // region popup.
        testsupport::tap(60, S().TOP + 20);
        browsefixture::tapOn(browsefixture::find("LocationPopup.row.North Ridge"));
        QCOMPARE(speciesIds(), (QStringList{browsefixture::kBracken, browsefixture::kNorthernMaidenhair, "201"}));
        QCOMPARE(mainBanner()->title(), QString("North Ridge"));
        QVERIFY(mainBanner()->canTap());
        testsupport::tap(60, S().TOP + 20);
        browsefixture::tapOn(browsefixture::find("LocationPopup.row.Saltmarsh Coast"));
        // No species is listed for this region, so the search row is left alone, without headers.
        QCOMPARE(list()->numRows(), 1);
        testsupport::tap(60, S().TOP + 20);
        // noloc is the choice of no region: all species return and the banner shows the edition's
        // name again.
        browsefixture::tapOn(browsefixture::find("LocationPopup.row.noloc"));
        QCOMPARE(speciesIds().size(), browsefixture::kSpecies);
        QCOMPARE(mainBanner()->title(), QString("Quillfern"));
    }

    void regionChosenElsewhereRebuildsAtTheNextShow() {
        auto app = startList();
        TabBarPtr main = bar(keys::tabBar);
        testsupport::tap(main->tabX(2), main->tabY());
        QCOMPARE(platform::composer().currentName(), QString("LifeListView"));
        // Set while another tab is in front and without a change flag, so the list has to notice
        // at its next show that its rows belong to another region.
        vars().set(keys::curLocation, "North Ridge");
        testsupport::tap(main->tabX(1), main->tabY());
        QCOMPARE(speciesIds().size(), 3);
    }

    void nameTypeAndSortOrder_data() {
        QTest::addColumn<QString>("nameType");
        QTest::addColumn<QString>("sortType");
        QTest::addColumn<QStringList>("brackenGroup");
        QTest::addColumn<QStringList>("firstTexts");
        using namespace browsefixture;
        QTest::newRow("common names by common name")
            << "commonName"
            << "COMNAME" << QStringList{kBracken, kHayScented, kLadyFern}
            << QStringList{"Bracken", "Pteridium aquilinum"};
        // The name type decides which name is drawn first, and the sort type alone decides the
        // order.
        QTest::newRow("scientific names stay in common-name order")
            << "scientificName"
            << "COMNAME" << QStringList{kBracken, kHayScented, kLadyFern}
            << QStringList{"Pteridium aquilinum", "Bracken"};
        // aquilinum sorts before punctilobula, so Bracken stays first and Hay-scented Fern moves
        // to the end of the group.
        QTest::newRow("scientific last names, last word first")
            << "scientificName"
            << "LASTNAME" << QStringList{kBracken, kLadyFern, kHayScented}
            << QStringList{"Pteridium aquilinum", "Bracken"};
        QTest::newRow("taxonomic order within groups")
            << "commonName"
            << "TAXONID" << QStringList{kHayScented, kBracken, kLadyFern}
            << QStringList{"Hay-scented Fern", "Dennstaedtia punctilobula"};
    }
    void nameTypeAndSortOrder() {
        QFETCH(QString, nameType);
        QFETCH(QString, sortType);
        QFETCH(QStringList, brackenGroup);
        QFETCH(QStringList, firstTexts);
        auto app = startList();
        TabBarPtr main = bar(keys::tabBar);
        // The list is moved before it is left, so that the later check can tell a restored
        // position from a reset one.
        list()->scrollToY({-100, 0, {}});
        browsefixture::settle(100);
        testsupport::tap(main->tabX(3), main->tabY());
        vars().set(keys::nameType, nameType);
        vars().set(keys::sortType, sortType);
        // The new values are set while the list is hidden. The flag makes it rebuild when its tab
        // is tapped.
        vars().set(keys::sortOrderChanged, true);
        testsupport::tap(main->tabX(1), main->tabY());
        QVERIFY(!vars().get(keys::sortOrderChanged));
        // Rebuilt, then moved to the stored position: the same offset.
        QCOMPARE(list()->getContentPosition(), -100.0);
        // Species 0 is the one of the first group, so positions 1 to 3 are the Bracken group. The
        // groups keep their places; the order changes inside them.
        QCOMPARE(speciesIds().mid(1, 3), brackenGroup);
        // The first row of the group must be on the screen, since its texts are read from its
        // view.
        list()->scrollToY({0, 0, {}});
        browsefixture::settle(100);
        QCOMPARE(rowTexts(rowOf(brackenGroup.first())), firstTexts);
    }

    void languageFlagRebuildsOnce() {
        auto app = startList();
        // One map holds a flag for each of three screens. The list may clear its own entry and
        // must leave the others as they are.
        vars().set(keys::languageChanged,
                                {{"contents", true}, {"species", true}, {"lifelist", true}});
        TabBarPtr main = bar(keys::tabBar);
        testsupport::tap(main->tabX(0), main->tabY());
        testsupport::tap(main->tabX(1), main->tabY());
        const QVariantMap flags = vars().get(keys::languageChanged);
        QCOMPARE(flags.value("species").toBool(), false);
        // The contents entry is still set after both tabs have been shown; replacing the whole map
        // would have lost it.
        QCOMPARE(flags.value("contents").toBool(), true);
    }

    void contentsJumpScrollsAfterTenMilliseconds() {
        auto app = startList();
        platform::composer().gotoScene(scenes::ContentsView);
        // Row 25: inside the Wood Ferns group, which starts at row 14.
        platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::None, 0, {{"scrollIndex", 25}});
        // The jump is delayed: 5 ms after the show the list has not moved, and after a further 700
        // ms it has arrived.
        const double before = list()->getContentPosition();
        testsupport::advance(5);
        QCOMPARE(list()->getContentPosition(), before);
        browsefixture::settle(700);
        // Row 25 rests just below the pinned Wood Ferns header.
        widgetX::RowView* row = list()->getRowAtIndex(25);
        QVERIFY(row);
        // The pinned header is 25 high and starts 40 below the top, so the row begins at 65.
        // Without room for the header, the row would lie hidden under it.
        QCOMPARE(row->contentBounds().yMin, S().TOP + 40 + 25);
        QVERIFY(list()->pinnedHeader());
    }

    void didShowDropsTheFormUnlessSelecting() {
        auto app = startList();
        platform::composer().gotoScene(scenes::SubmitSightingView);
        // Shown with the back parameters, the list removes the form's scene at once.
        platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::None, 0, platform::backParams());
        QVERIFY(!platform::composer().scene("SubmitSightingView"));
        platform::composer().gotoScene(scenes::SubmitSightingView);
        // The plain call carries no parameters, and right after it the form's scene is still
        // there.
        platform::composer().gotoScene(scenes::SpeciesView);
        QVERIFY(platform::composer().scene("SubmitSightingView"));
        // Showing the list also records it as the scene to return to when the login is closed.
        QCOMPARE(vars().get(keys::sceneOnLogInExit), QString("SpeciesView"));
    }
};

// Provides main() for the class above; the moc output follows because Q_OBJECT is used in a source
// file.
QTEST_MAIN(TestSpeciesView)
#include "test_species_view.moc"
