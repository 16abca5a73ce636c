// The sightings map's texts and its directions addresses.
#include "species/SightingsMap.h"

#include <QLocale>
#include <QTest>

using namespace sightingsmap;

class TestSightingsMap : public QObject {
    Q_OBJECT

private slots:
    void subtitlesAndTitleSizes() {
        QCOMPARE(subtitle("2024-03-15 10:00:00"), QString("03/15/24 -  Record"));
        // The date is also read without separators, and the time never shows in the result.
        QCOMPARE(subtitle("20240315 1000"), QString("03/15/24 -  Record"));
        // With no date the separator stays, hence the leading space.
        QCOMPARE(subtitle({}), QString(" -  Record"));
        // The limit is counted in UTF-8 bytes: 30 is still short, 31 is long. The last case has
        // only 16 characters, but at two bytes each it passes the limit.
        QVERIFY(!isLongTitle(QString(30, 'a')));
        QVERIFY(isLongTitle(QString(31, 'a')));
        QVERIFY(isLongTitle(QString(16, QChar(0xe9)))); // 32 bytes in UTF-8
    }

    void directions_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("googleApp");
        QTest::addColumn<QString>("expected");
        // Coordinates are written with six decimals, and the comma between them is encoded as %2C.
        const QString from = "44.300000%2C-72.600000", to = "-0.600496%2C-90.675318";
        QTest::newRow("android") << "android" << true
                                 << "https://maps.google.com/maps?z=12&saddr=" + from + "&daddr=" + to +
                                        "&directionsmode=driving&travelmode=driving";
        QTest::newRow("ios with the Google app") << "ios" << true
                                                 << "comgooglemaps://?saddr=" + from + "&daddr=" + to +
                                                        "&directionsmode=driving&travelmode=driving";
        QTest::newRow("ios without it")
            << "ios" << false << "https://maps.apple.com/?saddr=" + from + "&daddr=" + to + "&dirflg=d";
        // No address is built here, even with googleApp true.
        QTest::newRow("desktop") << "desktop" << true << QString();
    }
    void directions() {
        QFETCH(QString, platform);
        QFETCH(bool, googleApp);
        // German formatting would turn 44.3 into 44,3, which could not be told from the comma
        // between latitude and longitude.
        QFETCH(QString, expected);
        // A comma decimal mark in the user's locale changes nothing.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // One base address ends in a slash and the other does not; both must give exactly one
        // slash before the path or query.
        const QUrl url = directionsUrl(platform, googleApp, Point{44.3, -72.6}, Point{-0.600496, -90.675318},
                                       "https://maps.google.com/", "https://maps.apple.com");
        // Reset before the comparison, since a failing QCOMPARE returns at once and would leave
        // the German default to later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    }

    // An absent start keeps the saddr parameter with nothing after it, while the destination is
    // still padded: 2.25 becomes 2.250000.
    void directionsWithoutAStart() {
        const QUrl url =
            directionsUrl("android", false, std::nullopt, Point{1.5, 2.25}, "https://maps.google.com", {});
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QString("https://maps.google.com/maps?z=12&saddr=&daddr=1.500000%2C2.250000"
                         "&directionsmode=driving&travelmode=driving"));
    }
};

QTEST_MAIN(TestSightingsMap)
#include "test_sightings_map.moc"
