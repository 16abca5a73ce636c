// The glossary page generator and its addresses: pieces cut at NUL bytes, the term first,
// then term and definition pairs of the glossary.
#include "FuzzSupport.h"

#include "species/GlossaryView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const QList<QByteArray> parts = fuzz::split(data, size, 1);
    const QString term = QString::fromUtf8(parts[0]);
    QMap<QString, QString> glossary;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        glossary.insert(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]));
    GlossaryView::pageText(term, glossary, "#29734D");
    GlossaryView::termFromUrl(term);
    GlossaryView::pageFileName(term);
    return 0;
}
