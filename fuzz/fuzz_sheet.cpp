// The edition sheet: its parse and every check of the record built from it.
#include "FuzzSupport.h"

#include "core/Specs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const QString csv = QString::fromUtf8(fuzz::bytes(data, size));
    fuzz::writeResource("specsSheet.csv", csv.toUtf8());
    try {
        Specs::parseSheet(csv, Specs::kBlockKey);
        const Specs s = Specs::build(fuzz::resourceDir(), fuzz::documentsDir(), "android", 640, 1136);
        for (const QString& f : s.fields().keys())
            Specs::applySuffix(s.text(f), "_qf");
        s.headersForLanguage("es-MX");
    } catch (const SpecsError&) {
    }
    return 0;
}
