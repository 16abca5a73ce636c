// The app shell: edition sheet, terms, release check, helpers, splash and start-up.
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/ReleaseManager.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/TaxonId.h"
#include "core/Utils.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/services/Native.h"
#include "shell/SplashScreen.h"
#include "shell/Startup.h"
#include "shell/banners/TopBanner.h"
#include "support/Find.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using platform::vars;

namespace {

// Missing parent folders are made first, so a test can write "rangemaps/000042/map.png" in one
// call. Old content is replaced, not appended to. A failed open marks the test as failed but
// returns from this helper only.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of the shipped resources whose sheet has one cell of this edition replaced.
QString resourcesWith(QTemporaryDir& dir, const QString& field, const QString& value) {
    const QString src = testsupport::sourceDir() + "/resources";
    const QString dst = dir.path() + "/resources";
    QDir().mkpath(dst);
    // Files are copied because the sheet among them is rewritten below and tests add files of
    // their own beside it.
    for (const QString& f : QDir(src).entryList(QDir::Files))
        QFile::copy(src + "/" + f, dst + "/" + f);
    // Folders are only linked, which keeps this quick. A test must not write below them, as the
    // bytes would land in the source tree.
    for (const QString& d : QDir(src).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(src + "/" + d, dst + "/" + d);
    QString csv = QString::fromUtf8(read(src + "/specsSheet.csv"));
    QStringList lines = csv.split('\n');
    const QStringList keys = lines[0].split(',');
    for (QString& line : lines) {
        // Rows of other editions pass through unchanged; only the row with this marker is rebuilt.
        if (!line.startsWith("quiquistart"))
            continue;
        QStringList cells = line.split(',');
        // Braced cells hold commas; walk cell by cell keeping brace depth.
        QStringList merged;
        QString cur;
        int depth = 0;
        for (const QString& c : cells) {
            // A piece starts a new cell only at depth 0; otherwise it is glued back on with the
            // comma that split() took. For a,"{b,c}",d the pieces are a, "{b, c}" and d: the
            // second raises the depth to 1, the third brings it back to 0, and the cell "{b,c}" is
            // stored whole, quotes included.
            cur = cur.isEmpty() && depth == 0 ? c : cur + "," + c;
            depth += c.count('{') - c.count('}');
            if (depth == 0) {
                merged << cur;
                cur.clear();
            }
        }
        // Works only while merged cells and column names line up one to one, and the field must be
        // a name from the first line, as indexOf() gives -1 for others. The value goes in as it
        // is, so one with a comma needs braces.
        merged[keys.indexOf(field)] = value;
        line = merged.join(',');
    }
    write(dst + "/specsSheet.csv", lines.join('\n').toUtf8());
    return dst;
}

} // namespace

// Tests of the app shell, from parsing the edition sheet to the start-up sequence. init() gives
// each test a fresh platform with empty state; a test that needs another system, screen size or
// resource folder starts the platform again and puts the new scratch in place of the old. A slot
// ending in _data supplies the rows for the slot of the same name, which runs once for each row.
// Time moves by testsupport::advance, so waits of seconds cost nothing.
class TestShell : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Looks at the scratch of the moment, so after a test has restarted the platform the same call
    // leads to the new documents folder. Files must therefore be written after the restart.
    QString docs(const QString& name) const { return scratch->documents() + "/" + name; }

private slots:
    void init() { scratch = testsupport::startPlatform(); }

    // ---- edition sheet ----

    void sheetParse_data() {
        // The whole map is compared, so a surplus key fails a row just as a wrong value does. The
        // start marker is part of the result, while the end marker is not.
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QVariantMap>("expected");
        const QString keys = "lookupKeyStart,a,b,c,lookupKeyEnd\n";
        QTest::newRow("quoted braces keep commas") << keys + "xxstart,\"{one,two,three}\",t,u,xxend"
                                                   << QVariantMap{{"lookupKeyStart", "xxstart"},
                                                                  {"a", QStringList{"one", "two", "three"}},
                                                                  {"b", "t"},
                                                                  {"c", "u"}};
        // Quotes alone do not protect a comma: x goes to a, y moves on to b and z to c. The row
        // has one cell too few, which the split makes up for.
        QTest::newRow("comma without braces shifts values")
            << keys + "xxstart,\"x,y\",z,xxend"
            << QVariantMap{{"lookupKeyStart", "xxstart"}, {"a", "x"}, {"b", "y"}, {"c", "z"}};
        // The blank after the comma stays, so b is " two" and not "two".
        QTest::newRow("text with a comma splits")
            << keys + "xxstart,one, two,three,xxend"
            << QVariantMap{{"lookupKeyStart", "xxstart"}, {"a", "one"}, {"b", " two"}, {"c", "three"}};
        // Only the upper-case word turns into a boolean; lower-case "true" stays text, and an
        // empty cell is an empty text rather than a missing key.
        QTest::newRow("empty cell, booleans, empty lists")
            << keys + "xxstart,,TRUE,true,xxend"
            << QVariantMap{{"lookupKeyStart", "xxstart"}, {"a", ""}, {"b", true}, {"c", "true"}};
        // A nested brace empties the whole list instead of giving x. Its inner comma still does
        // not split the cell, as c gets the FALSE that follows.
        QTest::newRow("nested and empty braces give empty lists")
            << keys + "xxstart,{},{x,{y}},FALSE,xxend"
            << QVariantMap{
                   {"lookupKeyStart", "xxstart"}, {"a", QStringList{}}, {"b", QStringList{}}, {"c", false}};
        // The column without a name is left out before keys and values are paired: the keys a and
        // c take 1 and 2, and the 3 is left over.
        QTest::newRow("empty key cell moves values one key earlier")
            << "lookupKeyStart,a,,c,lookupKeyEnd\nxxstart,1,2,3,xxend"
            << QVariantMap{{"lookupKeyStart", "xxstart"}, {"a", "1"}, {"c", "2"}};
        // The blank before a comma is kept and the one after it dropped: "TRUE " keeps its end,
        // while " b" becomes "b". Words in a list are not turned into booleans.
        QTest::newRow("list items keep blanks before commas, TRUE stays text")
            << keys + "xxstart,\"{TRUE , b,c}\",,,xxend"
            << QVariantMap{{"lookupKeyStart", "xxstart"},
                           {"a", QStringList{"TRUE ", "b", "c"}},
                           {"b", ""},
                           {"c", ""}};
        QTest::newRow("rows of other editions are ignored")
            << keys + "yystart,n,n,n,yyend\nxxstart,1,2,3,xxend"
            << QVariantMap{{"lookupKeyStart", "xxstart"}, {"a", "1"}, {"b", "2"}, {"c", "3"}};
    }
    void sheetParse() {
        QFETCH(QString, csv);
        QFETCH(QVariantMap, expected);
        // The second argument picks the row: "xx" stands for the one that begins with xxstart.
        QCOMPARE(Specs::parseSheet(csv, "xx"), expected);
    }

    void sheetWithoutMarkersNamesWhatIsMissing() {
        try {
            // The header is complete but no row starts with the edition's marker. That is an error
            // and not an empty map, and its text has to name the marker that was looked for.
            Specs::parseSheet("lookupKeyStart,a,lookupKeyEnd\nnothing here", "quiqui");
            QFAIL("no error");
        } catch (const SpecsError& e) {
            QVERIFY(QString(e.what()).contains("quiquistart"));
        }
    }

    // The suffix goes on the first folder if there is a slash, else before the file ending, else
    // at the end. The first row has both a slash and a dot and shows that the slash decides. The
    // word "none" is passed through unchanged.
    void suffixRule_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("folder and dot") << "tutorial/slide.v2"
                                        << "tutorial_qf/slide.v2";
        QTest::newRow("plain") << "thumbnails"
                               << "thumbnails_qf";
        QTest::newRow("file") << "species.json"
                              << "species_qf.json";
        QTest::newRow("none") << "none"
                              << "none";
    }
    void suffixRule() {
        QFETCH(QString, value);
        QFETCH(QString, result);
        QCOMPARE(Specs::applySuffix(value, "_qf"), result);
    }

    // Reads the sheet in the resources folder, not a made-up one, so a change to these cells there
    // has to be made here as well.
    void shippedSheetBuildsTheEdition() {
        const Specs& s = Specs::get();
        QCOMPARE(s.app, QString("quillfern"));
        QCOMPARE(s.text("title"), QString("Quillfern"));
        QCOMPARE(s.text("speciesCache"), QString("species_qf.json"));
        QCOMPARE(s.list("mainTabs").first(), QString("Contents"));
        QVERIFY(s.flag("startWithTutorial"));
        // The suffix belongs to the folder in the resources only; in the documents the same
        // content lives under the plain name.
        QCOMPARE(s.contentFolders["photos"].resource, QString("photos_qf"));
        QCOMPARE(s.contentFolders["photos"].documents, QString("photos"));
        QVERIFY(s.content.contains("sightings"));
        QCOMPARE(s.projectIDs.value("Ridge Survey 2026"), 102); // blanks around the name dropped
        QVERIFY(!s.usesRemoteDownload);
        // Android: no Accept-Encoding.
        QVERIFY(!s.getHeaders.contains("Accept-Encoding"));
        QCOMPARE(s.getHeaders["QARN-Device-Display-Size"], QString("1080x1920"));
        QCOMPARE(s.getHeaders["User-Agent"], QString("Quillfern/1.0-1 (Android; en-US) ROruzeru"));
        // A language gets a table of its own, with both the accepted language and the User-Agent
        // changed. The last check reads the common table after this call to show that it still
        // says English.
        const HeaderTable es = s.headersForLanguage("es-MX");
        QCOMPARE(es["Accept-Language"], QString("es-MX;q=0.8"));
        QCOMPARE(es["User-Agent"], QString("Quillfern/1.0-1 (Android; es-MX) ROruzeru"));
        QCOMPARE(s.getHeaders["Accept-Language"], QString("en, en-us;q=0.8"));
    }

    // Builds the specs directly with "ios" while the platform from init() still runs, so the
    // system named in the call decides the headers.
    void iosHeaders() {
        Specs s =
            Specs::build(testsupport::sourceDir() + "/resources", scratch->documents(), "ios", 1125, 2436);
        QCOMPARE(s.getHeaders["Accept-Encoding"], QString("gzip"));
        QCOMPARE(s.getHeaders["QARN-Device-Type"], QString("iOS-x86_64"));
    }

    void projectListIdIsTheFirstDigitRun() {
        QTemporaryDir dir;
        const QString res = resourcesWith(dir, "projectIDsFile", "projects2");
        // The sheet says projects2 and the file read is projects2_qf.txt, so suffix and ending are
        // added to the cell. The first two lines are skipped. In "7 | Survey 2025" the id is 7,
        // not 2025, and the name loses its blanks and the carriage return. Of two lines with the
        // same name the later wins, so "Fern Watch" is 9.
        write(res + "/projects2_qf.txt", "h1\nh2\n7 | Survey 2025 \r\n8|Fern Watch\n9|Fern Watch\n");
        Specs s = Specs::build(res, scratch->documents(), "android", 1080, 1920);
        QCOMPARE(s.projectIDs.value("Survey 2025"), 7);
        QCOMPARE(s.projectIDs.value("Fern Watch"), 9);
        // The third line is the first that counts, and without a bar it stops the build. The two
        // lines above have no bar either and do no harm.
        write(res + "/projects2_qf.txt", "h1\nh2\nno bar here\n");
        QVERIFY_THROWS_EXCEPTION(SpecsError, Specs::build(res, scratch->documents(), "android", 1080, 1920));
    }

    // The first build finds no stamp and copies the one that ships with the resources. The second
    // finds a stored one and must leave it alone, or each start would set the date of the last
    // update back. The screen size of 1 x 1 plays no part here.
    void stampIsSeededOnlyWhenMissing() {
        const QString stamp = docs("lastUpdateDatetime.txt");
        Specs::build(testsupport::sourceDir() + "/resources", scratch->documents(), "android", 1, 1);
        QCOMPARE(read(stamp), read(testsupport::sourceDir() + "/resources/preloadedDatetime.txt"));
        write(stamp, "20270101120000");
        Specs::build(testsupport::sourceDir() + "/resources", scratch->documents(), "android", 1, 1);
        QCOMPARE(read(stamp), QByteArray("20270101120000"));
    }

    // ---- terms ----

    void terms_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophes") << "lastName"
                                     << "es"
                                     << "'Segundo' Nombre";
        QTest::newRow("nearby en") << "nearbySpecies"
                                   << "en"
                                   << "Nearby";
        // The language code is matched whatever its case.
        QTest::newRow("nearby es") << "nearbySpecies"
                                   << "ES"
                                   << "Especies cercanas";
        QTest::newRow("colon en") << "seasonalAbundance"
                                  << "en"
                                  << "Seasonal Abundance:";
        QTest::newRow("colon es") << "seasonalAbundance"
                                  << "es"
                                  << "Abundancia estacional:";
        // A language without terms gives an empty text; there is no fallback to English here.
        QTest::newRow("other language") << "cancel"
                                        << "fr"
                                        << "";
    }
    void terms() {
        QFETCH(QString, key);
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QCOMPARE(LocalizableStrings::getTerm(key, lang), text);
    }

    // ---- release check ----

    void releaseCheck() {
        const QString d = scratch->documents();
        // Stored and running version are equal, so manage() returns false and deletes nothing. The
        // database file is the probe: it stays now and has to go in the second half.
        write(d + "/storedAppVersion.txt", "1.1.0");
        write(d + "/speciesen-US.sql", "x");
        QVERIFY(!ReleaseManager::manage(d, "1.1.0"));
        QVERIFY(QFile::exists(d + "/speciesen-US.sql"));

        write(d + "/storedAppVersion.txt", "1.1.0\n"); // a line end counts as another version
        write(d + "/list.json", "{}");
        write(d + "/credquillfern.txt", "user");
        write(d + "/rangemaps/000042/map.png", "x");
        write(d + "/photos/000042/p.jpg", "x");
        // This folder is cleared selectively: the .bak file must outlive the picture beside it.
        // The folder of range maps, in contrast, goes as a whole, and photos are left untouched.
        write(d + "/illustrations/000042/list.json.bak", "keep");
        write(d + "/illustrations/000042/a.jpg", "x");
        write(d + "/thumbnails_qf/t.png", "x");
        QVERIFY(ReleaseManager::manage(d, "1.1.0"));
        // The stamp is rewritten without a line end. With it the next start would again see
        // another version and clear the files once more.
        QCOMPARE(read(d + "/storedAppVersion.txt"), QByteArray("1.1.0"));
        QVERIFY(!QFile::exists(d + "/speciesen-US.sql"));
        QVERIFY(!QFile::exists(d + "/credquillfern.txt"));
        QVERIFY(QFile::exists(d + "/list.json"));
        QVERIFY(!QFileInfo::exists(d + "/rangemaps"));
        QVERIFY(!QFileInfo::exists(d + "/thumbnails_qf"));
        QVERIFY(QFile::exists(d + "/photos/000042/p.jpg"));
        QVERIFY(QFile::exists(d + "/illustrations/000042/list.json.bak"));
        QVERIFY(!QFile::exists(d + "/illustrations/000042/a.jpg"));
    }

    // ---- helpers ----

    void joinUrl_data() {
        // Whatever slashes the two parts bring, exactly one stands where they meet. The first four
        // rows cover the cases none, left, right and several on both sides, and all give the same
        // address.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("joined");
        const QString want = "https://a.example/x/y?q=1";
        QTest::newRow("neither") << "https://a.example"
                                 << "x/y?q=1" << want;
        QTest::newRow("base only") << "https://a.example/"
                                   << "x/y?q=1" << want;
        QTest::newRow("path only") << "https://a.example"
                                   << "/x/y?q=1" << want;
        QTest::newRow("both, doubled") << "https://a.example//"
                                       << "//x/y?q=1" << want;
        QTest::newRow("base with a folder") << "https://a.example/api/"
                                            << "/x"
                                            << "https://a.example/api/x";
        // A path that begins with its query gets a slash as well, in front of the question mark.
        QTest::newRow("query only") << "https://maps.example"
                                    << "?saddr=1"
                                    << "https://maps.example/?saddr=1";
        // Only the seam is tidied; a double slash further inside the path is left as it is.
        QTest::newRow("slash inside the path stays") << "http://127.0.0.1:9"
                                                     << "a//b"
                                                     << "http://127.0.0.1:9/a//b";
    }
    void joinUrl() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, joined);
        QCOMPARE(Utils::joinUrl(base, path), joined);
    }

    // A taxon id from its text: its own text and its folder form, or no id.
    void taxonId_data() {
        // An empty id stands for text that must be refused. The folder form is filled up with
        // zeros to six digits, and blanks and leading zeros around the number do not matter.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::newRow("42") << "42"
                            << "42"
                            << "000042";
        QTest::newRow("leading zeros") << "0000042"
                                       << "42"
                                       << "000042";
        QTest::newRow("spaces around") << " 7 "
                                       << "7"
                                       << "000007";
        QTest::newRow("six digits") << "123456"
                                    << "123456"
                                    << "123456";
        // Six digits are a minimum, not a limit: a longer id is not cut, so two ids can't share a
        // folder.
        QTest::newRow("seven digits") << "1234567"
                                      << "1234567"
                                      << "1234567";
        // Zero is a proper id with a folder of its own and must not be taken for "no id".
        QTest::newRow("zero") << "0"
                              << "0"
                              << "000000";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // Signs are refused, even the plus, although a plain number conversion would take both.
        QTest::newRow("sign") << "-42"
                              << ""
                              << "";
        QTest::newRow("plus") << "+42"
                              << ""
                              << "";
        QTest::newRow("fraction") << "4.2"
                                  << ""
                                  << "";
        QTest::newRow("path") << "../42"
                              << ""
                              << "";
        // Twenty nines exceed the largest unsigned 64-bit number, 18446744073709551615. The text
        // is refused rather than wrapped round to some other taxon.
        QTest::newRow("past 64 bits") << "99999999999999999999"
                                      << ""
                                      << "";
    }
    void taxonId() {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(QString, folder);
        const std::optional<TaxonId> parsed = TaxonId::parse(text);
        QCOMPARE(parsed.has_value(), !id.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->text(), id);
            QCOMPARE(parsed->folder(), folder);
            // The number alone is enough to get the same id back, so an id can be kept as a number
            // without loss.
            QCOMPARE(TaxonId::fromNumber(parsed->number()), parsed);
        }
    }

    void fileHelpers() {
        const QString missing = docs("missing.txt");
        // A missing file gives no value, which keeps it apart from a file that is there but empty.
        QVERIFY(!Utils::readFile(missing).has_value());
        QVERIFY(!Utils::deleteFile(missing));
        QVERIFY(!Utils::fileExists(""));
        QVERIFY(Utils::writeFile(docs("a.txt"), "hello"));
        QCOMPARE(*Utils::readFile(docs("a.txt")), QString("hello"));
        QVERIFY(Utils::deleteFile(docs("a.txt")));
        QVERIFY(!Utils::fileExists(docs("a.txt")));
        // A nested copy changed at depth leaves the original as it was, and the reverse.
        const QVariantMap inner{{"k", 1}, {"list", QVariantList{1, QVariantMap{{"deep", "a"}}}}};
        QVariantMap original{{"x", inner}, {"y", QVariantList{inner, "text"}}, {"n", 3}};
        const QVariantMap before = original;
        QVariantMap copy = Utils::duplicateTable(original).toMap();
        QCOMPARE(copy, original);
        // toMap() and toList() hand out copies, so a change deep inside has to be put back level
        // by level: the list into x, then x into the copy. Without these steps the copy would stay
        // unchanged and the comparison with the original would prove nothing.
        QVariantMap x = copy["x"].toMap();
        QVariantList list = x["list"].toList();
        list[1] = QVariantMap{{"deep", "changed"}};
        x["list"] = list;
        copy["x"] = x;
        QVariantList y = copy["y"].toList();
        y[0] = QVariantMap{{"k", 2}};
        copy["y"] = y;
        QCOMPARE(original, before);
        QCOMPARE(copy["x"].toMap()["list"].toList()[1].toMap()["deep"].toString(), QString("changed"));
        // Now the other way round: the original changes and the copy keeps its 3.
        original["n"] = 4;
        QCOMPARE(copy["n"].toInt(), 3);
        QCOMPARE(copy["y"].toList()[1].toString(), QString("text"));
    }

    void updateTextKeepsARightAnchor() {
        auto* t = DisplayFunctions::createDisplayText({.text = "short",
                                                       .anchorX = 1,
                                                       .anchorY = 0.5,
                                                       .x = 300,
                                                       .y = 20,
                                                       .parent = &platform::stage().overlay()});
        // With anchorX 1 the position 300 is the right edge of the text. The edge is noted before
        // the change, so that the longer text can be shown to grow to the left only, by more than
        // 100 points.
        const double right = t->contentBounds().xMax;
        DisplayFunctions::updateText(t, "a much longer text than before");
        QCOMPARE(t->x(), 300.0);
        QCOMPARE(t->anchorX(), 1.0);
        QVERIFY(qAbs(t->contentBounds().xMax - right) < 0.01);
        QVERIFY(t->contentBounds().xMin < right - 100);
    }

    // ---- splash ----

    void splashCreditsGaps() {
        platform::composer().registerScene(scenes::SplashScreen,
                                           [] { return std::make_unique<SplashScreen>(); });
        platform::composer().gotoScene(scenes::SplashScreen);
        platform::Group* v = platform::composer().current()->view();
        // The subtitle lines, bottom up: "Greenleaf Press" (18) then "in association with" (12).
        const QList<platform::Text*> texts = testsupport::childrenOf<platform::Text>(v);
        auto find = [&](const QString& s) {
            for (auto* t : texts)
                if (t->text() == s)
                    return t;
            // The cast gives this return the same type as the one in the loop, which the lambda
            // needs as its return type is deduced. A line that is not found gives null, and the
            // checks below fail on it before it is used.
            return static_cast<platform::Text*>(nullptr);
        };
        auto* last = find("Greenleaf Press");
        auto* assoc = find("in association with");
        auto* company = find("Quillfern Labs");
        QVERIFY(last && assoc && company);
        QVERIFY(
            find("Map outlines: GSHHG, P. Wessel and W. H. F. Smith (LGPL)")); // the coastline data's credit
        // Only the lowest line has a fixed place, at 97 percent of the height. Each line above is
        // measured from the one below it, and the gap follows the size of that lower line.
        QCOMPARE(last->y(), S().H * 0.97);
        QVERIFY(qAbs(assoc->y() - (last->y() - last->height() - 2)) < 1e-6);     // size 18: 2 points
        QVERIFY(qAbs(company->y() - (assoc->y() - assoc->height() - 8)) < 1e-6); // size 12: 8 points
        // Touches on the splash do nothing.
        bool reached = false;
        // The listener notes the touch and reports it as handled. It sits on the stage behind the
        // scene, so the flag stays false only if the splash has taken the tap first.
        platform::stage().addRuntimeTouchListener(
            [&](const platform::TouchEvent&) { return reached = true; });
        testsupport::tap(S().CENTERX, S().CENTERY);
        QVERIFY(!reached);
    }

    void splashImageFillsTheWidth_data() {
        QTest::addColumn<int>("pw");
        QTest::addColumn<int>("ph");
        QTest::addColumn<double>("lift");
        // The lift of 4 points hangs on the exact pixel size: one pixel more in height, as in the
        // next row, and it is gone.
        QTest::newRow("iphone-x") << 1125 << 2436 << 4.0;
        QTest::newRow("other") << 1125 << 2437 << 0.0;
    }
    void splashImageFillsTheWidth() {
        QFETCH(int, pw);
        QFETCH(int, ph);
        QFETCH(double, lift);
        QTemporaryDir dir;
        const QString res = resourcesWith(dir, "splashImage", "splash.png");
        QImage img(640, 400, QImage::Format_ARGB32);
        img.fill(Qt::green);
        img.save(res + "/splash.png");
        // The platform is started again only once picture and sheet are in place, because it is
        // given this resource folder. The metrics are then set anew, as the screen is no longer
        // the one from init().
        scratch = testsupport::startPlatform("ios", pw, ph, res);
        globals::setScreenMetrics();
        platform::composer().registerScene(scenes::SplashScreen,
                                           [] { return std::make_unique<SplashScreen>(); });
        platform::composer().gotoScene(scenes::SplashScreen);
        platform::Group* v = platform::composer().current()->view();
        const auto images = testsupport::childrenOf<platform::Image>(v);
        // The image added last is the one measured. An empty list gives null, so a splash without
        // a picture fails the next check instead of reading past the list.
        platform::Image* shown = images.isEmpty() ? nullptr : images.last();
        QVERIFY(shown);
        QCOMPARE(shown->width(), 320.0); // 640 pixels drawn at half size
        QCOMPARE(shown->height(), 200.0);
        // y grows downwards, so taking the lift away moves the picture up.
        QCOMPARE(shown->y(), S().CENTERY - lift);
    }

    // ---- start-up ----

    void firstLaunchShowsTheTutorialThenTheList() {
        testsupport::runStartup();
        QCOMPARE(platform::composer().currentName(), QString("TutorialView"));
        QVERIFY(vars().get(keys::isFirstRun));
        // This file marks the first launch as done. Tests further down write it themselves to get
        // past the tutorial and straight to the species list.
        QCOMPARE(read(docs("checkFirst.txt")), QByteArray("first"));
        QCOMPARE(read(docs("storedAppVersion.txt")), QByteArray("1.1.0"));
        for (const BannerKey& k : {keys::topBanner, keys::topBannerSpecies})
            QVERIFY(!vars().get(k)->isShown());
        QCOMPARE(vars().get(keys::sortType), QString("COMNAME"));
        QCOMPARE(vars().get(keys::curLocation), QString("noloc"));
        QCOMPARE(vars().get(keys::nameType), QString("commonName"));
        QCOMPARE(vars().get(keys::languageChanged)["species"].toBool(), false);

        // Second launch on the same documents.
        const QString documents = scratch->documents();
        // The new run points at the documents of the first one, and the scratch that owns them is
        // kept. The specs are held between calls, so they are dropped before the second start and
        // built again from the resources.
        platform::RunOptions o;
        o.documentsDir = documents;
        o.temporaryDir = scratch->temporary();
        o.resourceDir = testsupport::sourceDir() + "/resources";
        platform::testing::start(o);
        Specs::resetForTest();
        testsupport::runStartup();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        // The fallback is true, so a flag that was never set fails this check instead of passing
        // for false.
        QVERIFY(!vars().get(keys::isFirstRun, true));
        QVERIFY(vars().get(keys::topBanner)->isShown());
    }

    // The two steps lie on either side of the limit: 1990 ms is still short of two seconds, and 20
    // ms more makes 2010.
    void splashStaysForTwoSeconds() {
        Startup::main();
        QCOMPARE(platform::composer().currentName(), QString("SplashScreen"));
        testsupport::advance(1990);
        QCOMPARE(platform::composer().currentName(), QString("SplashScreen"));
        testsupport::advance(20);
        QCOMPARE(platform::composer().currentName(), QString("TutorialView"));
    }

    void withoutTutorialTheListComesFirst() {
        QTemporaryDir dir;
        const QString res = resourcesWith(dir, "startWithTutorial", "FALSE");
        scratch = testsupport::startPlatform("android", 0, 0, res);
        testsupport::runStartup();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        // With the tutorial switched off the first launch is not recorded at all.
        QVERIFY(!QFile::exists(docs("checkFirst.txt")));
    }

    void interfaceLanguage_data() {
        QTest::addColumn<QString>("pref");
        QTest::addColumn<QString>("lang");
        // A language other than English and Spanish falls back to en-US. The other two rows keep
        // their region and come back in lower case, unlike the fallback, which keeps its capitals.
        QTest::newRow("french") << "fr-FR"
                                << "en-US";
        QTest::newRow("mexico") << "es-MX"
                                << "es-mx";
        QTest::newRow("britain") << "EN-GB"
                                 << "en-gb";
    }
    void interfaceLanguage() {
        QFETCH(QString, pref);
        QFETCH(QString, lang);
        QCOMPARE(Startup::interfaceLanguage(pref), lang);
    }

    // A missing file means no update, and so does any content but the four letters alone. Whoever
    // writes this file must not end it with a line break.
    void updateFlagIsExactlyTrue() {
        QVERIFY(!Startup::readUpdateAvailable());
        write(docs("updateAvailable.txt"), "true\n");
        QVERIFY(!Startup::readUpdateAvailable());
        write(docs("updateAvailable.txt"), "true");
        QVERIFY(Startup::readUpdateAvailable());
    }

    void bannersAndTheBackKey() {
        write(docs("checkFirst.txt"), "first");
        testsupport::runStartup();
        int backs = 0;
        auto species = bannerAs(keys::topBannerSpecies);
        // Set before the banner is shown. The later checks rely on the action still being there
        // after the banner has gone.
        species->backAction = [&] { ++backs; };
        auto changeBanner = vars().get(keys::changeBanner);
        changeBanner("topBannerSpecies");
        QVERIFY(species->isShown());
        changeBanner("none");
        QVERIFY(!species->isShown());
        QVERIFY(vars().has(keys::onBackButton)); // hiding leaves the action
        // The other banner is on screen now, yet the key press below still runs the action of the
        // species banner, as neither hiding nor switching has cleared it.
        changeBanner("topBanner");
        // One press, down and up: one back action.
        QVERIFY(platform::Runtime::dispatchKey({"back", "down"}));
        QVERIFY(platform::Runtime::dispatchKey({"back", "up"}));
        QCOMPARE(backs, 1);
    }

    void backKeyWithoutActionFallsThrough() {
        write(docs("checkFirst.txt"), "first");
        testsupport::runStartup();
        // False tells the platform that the key was not handled, so its own default can follow.
        QVERIFY(!platform::Runtime::dispatchKey({"back", "down"}));
    }

    void iosNeverHandlesTheBackKey() {
        scratch = testsupport::startPlatform("ios");
        // Written after the restart, since docs() leads to the folder of the new scratch.
        write(docs("checkFirst.txt"), "first");
        testsupport::runStartup();
        int backs = 0;
        // An action is set here on purpose: the refusal that follows is then due to the system and
        // not to a missing action.
        vars().set(keys::onBackButton, [&] { ++backs; });
        QVERIFY(!platform::Runtime::dispatchKey({"back", "down"}));
        QCOMPARE(backs, 0);
    }

    void unhandledErrorOffersAMailReport() {
        platform::device().overrideSetting("supportEmail", "help@quillfern.example");
        testsupport::runStartup();
        // Thrown from a timer and not from the test itself, so the error comes up through the
        // event loop, where no caller can catch it.
        platform::clock().after(1, [] { throw std::runtime_error("bad thing"); });
        testsupport::advance(20);
        const auto alerts = platform::testing::fakeNative().pendingAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0].title, QString("An unexpected error occurred"));
        QCOMPARE(alerts[0].message, QString("Please try restarting the app."));
        QCOMPARE(alerts[0].buttons, QStringList({"Report Error", "Dismiss"}));
        // Buttons are counted from 0, so this presses "Report Error".
        platform::testing::fakeNative().answerAlert(alerts[0].handle, 0);
        // value(0) gives an empty address if nothing was opened, and the scheme check then fails
        // without reading past the list.
        const QUrl mail = platform::testing::fakeNative().openedURLs().value(0);
        QCOMPARE(mail.scheme(), QString("mailto"));
        QCOMPARE(mail.path(), QString("help@quillfern.example"));
        // The query is taken fully encoded and decoded once, so blanks and line breaks can be
        // compared as plain text. The & at the end of the subject shows that nothing follows the
        // version there.
        const QString query = QUrl::fromPercentEncoding(mail.query(QUrl::FullyEncoded).toUtf8());
        QVERIFY(query.contains("subject=Support message: Quillfern - android - ver. 1.1.0&"));
        QVERIFY(query.contains("Error occured. \nbad thing\n"));
    }

    void storageGateWaitsOnADevice() {
        platform::DeviceProfile p = platform::DeviceProfile::android();
        // Both changes are needed for the gate to close: a real device, and no permission granted.
        // They must be in place before the start.
        p.simulator = false;
        p.grantedPermissions.clear();
        platform::device().configure(p);
        Startup::main();
        // Not even the splash comes up while the permission is missing.
        QVERIFY(platform::composer().currentName().isEmpty());
        testsupport::advance(3000);
        QVERIFY(platform::testing::fakeNative().permissionRequests().size() >= 3); // asked again every second
        QCOMPARE(platform::testing::fakeNative().permissionRequests()[0].rationaleTitle,
                 QString("Storage access required"));
        platform::device().grantPermission("Storage");
        // The grant is noticed at the next of the repeated checks, not at once, so a full second
        // has to pass before the splash is expected.
        testsupport::advance(1000);
        QCOMPARE(platform::composer().currentName(), QString("SplashScreen"));
    }

    void safeAreaNarrowsTheMetrics() {
        scratch = testsupport::startPlatform("ios");
        globals::setScreenMetrics();
        // 320 x 693 points on 1125 x 2436 pixels (2436 / 693 pixels a point), insets of 132
        // pixels at the top and 102 at the bottom.
        QCOMPARE(S().W, 320.0);
        QCOMPARE(S().LEFT, 0.0);
        // In numbers: one pixel is 693 / 2436 = 0.2845 points, so the top inset of 132 pixels is
        // about 37.55 points. Both insets, 132 + 102 = 234 pixels, take about 66.57 from the
        // height and leave 626.43. The bottom edge is then at 663.98 and the centre at 350.77, not
        // at 346.5, the middle of the full screen.
        QCOMPARE(S().TOP, 132.0 * 693 / 2436);
        QCOMPARE(S().H, 693.0 - 234.0 * 693 / 2436);
        QCOMPARE(S().BOTTOM, S().TOP + S().H);
        QCOMPARE(S().CENTERY, S().TOP + S().H * 0.5);
    }
};

// Supplies main() and runs the private slots in the order of their declaration. The .moc file has
// to be included below, because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
