// The zip entry filter. An accepted name must stay inside the destination and, with
// allowed folders, inside one of them.
#include "FuzzSupport.h"

#include "platform/services/Zip.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {

// The abort is what makes a broken rule count as a finding: libFuzzer treats it as a crash and
// keeps the input.
void require(bool ok, const char* what, const QString& name) {
    if (!ok) {
        fprintf(stderr, "accepted entry %s: %s\n", qPrintable(name), what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const QString name = QString::fromUtf8(fuzz::bytes(data, size));
    const QString root = "/dest/root";
    if (platform::Zip::checkEntryName(name, {}).isEmpty()) {
        // Cleaning resolves dots in the text alone, without a disk: "a/../../x" becomes "/dest/x"
        // and fails the test below. The slash after the root matters, or "/dest/root2" would pass.
        const QString target = QDir::cleanPath(root + "/" + name);
        require(target.startsWith(root + "/"), "leaves the destination", name);
    }
    const QStringList allowed{"illustrations_qf", "photos_qf"};
    if (platform::Zip::checkEntryName(name, allowed).isEmpty()) {
        const QString target = QDir::cleanPath(root + "/" + name);
        bool inside = false;
        // The folder itself counts as inside, but "photos_qf2/a" does not.
        for (const QString& folder : allowed)
            inside = inside || target == root + "/" + folder || target.startsWith(root + "/" + folder + "/");
        require(inside, "lies outside the allowed folders", name);
    }
    return 0;
}
