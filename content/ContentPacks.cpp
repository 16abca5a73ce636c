/*
 * Builds the table of packs from an edition's configuration: one archive per media kind, the
 * thumbnails, then one text per supported language. fromSpecs collects the configuration, the
 * ContentPackTable constructor turns it into all_, and a last pass picks packSet_ from that by the
 * edition's content. No method changes the table after construction. formatContentStamp stands
 * apart and only formats a time.
 */
#include "content/ContentPacks.h"
#include "app/Utils.h"

namespace {

const QStringList kMediaPacks = {"illustrations", "photos", "sounds", "maps"};

} // namespace

ContentPackConfig ContentPackConfig::fromSpecs(const Specs& specs, const QString& baseUrl) {
    ContentPackConfig c;
    c.baseUrl = baseUrl;
    c.speciesTypeKey = specs.text("speciesTypeKey");
    c.nearbyURL = specs.text("nearbyURL");
    c.productId = specs.text("productId");
    c.thumbnailFolder = specs.text("thumbnailFolder");
    c.supportedLanguages = specs.list("supportedLanguages");
    c.content = specs.content;
    c.sharedHeaders = specs.getHeaders;
    // The function keeps a reference to specs, so it may be called only while specs lives; the
    // table calls it inside its constructor and does not keep it.
    c.headersForLanguage = [&specs](const QString& code) { return specs.headersForLanguage(code); };
    return c;
}

ContentPackTable::ContentPackTable(const ContentPackConfig& c) : shared_(c.sharedHeaders) {
    const QString s = c.speciesTypeKey;
    auto media = [&](const QString& name, const QString& folder, bool withIndex) {
        ContentPack p;
        p.name = name;
        p.type = "zip";
        p.zipUrl = Utils::joinUrl(c.baseUrl, s + "/" + name + ".zip");
        p.outputFile = name + ".zip";
        // Thumbnails come without an index, and their empty indexUrl is what lets the updater
        // install them without asking for one.
        if (withIndex) {
            p.indexUrl = Utils::joinUrl(c.baseUrl, s + "/" + name);
            p.resourceIndexFile = "resourceIndex.txt";
        }
        p.folder = folder;
        return p;
    };
    for (const QString& name : kMediaPacks)
        all_ << media(name, name, true);
    all_ << media("thumbnails", c.thumbnailFolder, false);

    for (const QString& code : c.supportedLanguages) {
        ContentPack p;
        p.name = "text" + code;
        p.type = "txt";
        p.zipUrl = Utils::joinUrl(c.baseUrl, c.nearbyURL + "/text?product_id=" + c.productId);
        p.outputFile = "descriptions/text-" + code + ".txt";
        p.folder = "descriptions";
        p.language = code;
        // The server knows Spanish as es-MX; the pack and its file keep the code.
        const QString asked = code == "es" ? "es-MX" : code;
        p.headers = c.headersForLanguage ? c.headersForLanguage(asked) : c.sharedHeaders;
        p.headers["Accept-Charset"] = "utf-8";
        p.headers["Content-type"] = "text/html; charset=utf-8";
        p.hasHeaders = true;
        all_ << p;
    }

    for (const ContentPack& p : all_) {
        // With content holding only "photos", the set is photos, thumbnails and every text; all_
        // still lists the other media.
        const bool wanted = p.name == "thumbnails" || p.type == "txt" || c.content.contains(p.name);
        if (wanted)
            packSet_ << p;
    }
}

// The pointer leads into all_ and lasts no longer than the table; null means no pack has that
// name.
const ContentPack* ContentPackTable::find(const QString& name) const {
    for (const ContentPack& p : all_)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The zero padding holds each field to its width: 9:07:03 gives 090703, not 973.
QString formatContentStamp(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return QString("%1%2%3%4%5%6")
        .arg(d.year(), 4, 10, QChar('0'))
        .arg(d.month(), 2, 10, QChar('0'))
        .arg(d.day(), 2, 10, QChar('0'))
        .arg(h.hour(), 2, 10, QChar('0'))
        .arg(h.minute(), 2, 10, QChar('0'))
        .arg(h.second(), 2, 10, QChar('0'));
}
