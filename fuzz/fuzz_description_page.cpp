// The description page generator: a text and glossary terms, cut at NUL bytes
// (text, then one term per piece).
#include "FuzzSupport.h"

#include "data/CreateDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const QList<QByteArray> parts = fuzz::split(data, size, 1);
    QMap<QString, QString> glossary;
    for (qsizetype i = 1; i < parts.size(); ++i)
        glossary.insert(QString::fromUtf8(parts[i]), "definition");
    const QString text = QString::fromUtf8(parts[0]);
    CreateDescription::generate(text, glossary, "#29734D", "https://quillfern.example/glossary");
    CreateDescription::linkGlossaryTerms(text, glossary, "");
    for (auto it = glossary.begin(); it != glossary.end(); ++it)
        CreateDescription::linkMarkup(CreateDescription::glossaryLink("https://g.example", it.key()), text);
    return 0;
}
