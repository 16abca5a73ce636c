// The species list in the documents folder: the store's records, the index built from them
// and the in-memory search read back from that index.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    fuzz::writeDocument("species_qf.json", fuzz::bytes(data, size));
    fuzz::removeDocument(Data::indexFileName("en-US"));
    fuzz::removeDocument("list.json");
    DataPtr d = fuzz::makeData();
    if (!d)
        return 0;
    for (const QString& id : d->getTaxonList()) {
        d->getComName(id);
        d->getGroup(id);
        d->getThumbnail(id);
        d->getPatterns(id);
        d->getPlumages(id);
    }
    for (const QString& search : {"", "q", "quill", "'", "%", "a_", "123"}) {
        for (const QString& sort : {"COMNAME", "TAXONID", "LASTNAME"}) {
            for (const QString& names : {"commonName", "scientificName"}) {
                SpeciesListRequest r;
                r.searchText = search;
                r.sortType = sort;
                r.nameType = names;
                d->querySpeciesList(r);
            }
        }
    }
    d->queryGroups("noloc", "COMNAME");
    fuzz::forget();
    return 0;
}
