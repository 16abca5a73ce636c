/*
 * Looks up interface terms by key in a fixed English and Spanish table. getTerm cuts the language
 * down to a two-letter code, finds the key and picks one half of its pair, while hasTerm asks
 * about the key alone. Both read the same table, which is built on the first lookup and not
 * changed afterwards.
 */
#include "core/LocalizableStrings.h"

#include <QHash>
#include <utility>

namespace LocalizableStrings {

namespace {

using Pair = std::pair<const char*, const char*>;

// The first text of a pair is the English one and the second the Spanish one; getTerm relies on
// that order, so swapped texts would show up in the wrong language without any error. The pairs
// hold plain pointers, which is fine for string literals because they last as long as the program.
const QHash<QString, Pair>& terms() {
    static const QHash<QString, Pair> t = {
        {"tabBarContents", {"Contents", "Contenido"}},
        {"tabBarSpecies", {"Species", "Especies"}},
        {"tabBarLifeList", {"Life List", "Lista de vida"}},
        {"tabBarSettings", {"Settings", "Configuraciones"}},
        {"tabBarSubmit", {"Submit", "Enviar"}},
        {"tabBarSpeciesIllustrations", {"Illustrations", "Ilustraciones"}},
        {"tabBarSpeciesImages", {"Images", "Imágenes"}},
        {"tabBarSpeciesPhotos", {"Photos", "Fotos"}},
        {"tabBarSpeciesDescription", {"Description", "Descripción"}},
        {"tabBarSpeciesRange", {"Range", "Distribución"}},
        {"tabBarSpeciesSounds", {"Sounds", "Sonidos"}},
        {"cancel", {"Cancel", "Cancelar"}},
        {"commonName", {"Common Name", "Nombre Común"}},
        {"scientificName", {"Scientific Name", "Nombre científico"}},
        {"species", {"Species", "Especies"}},
        {"lifeList", {"Life List", "Lista de vida"}},
        {"introduction", {"Introduction", "Introducción"}},
        {"selectRegion", {"Select Region", "Seleccione una zona"}},
        {"list", {"List", "Lista"}},
        {"map", {"Map", "Mapa"}},
        {"nearbySpecies", {"Nearby", "Especies cercanas"}},
        {"searchByNameOrAlpha", {"Search by name or alpha code", "Buscar por nombre o código"}},
        {"searchByName", {"Search by name", "Buscar por nombre"}},
        {"seasonalAbundance", {"Seasonal Abundance:", "Abundancia estacional:"}},
        {"noIllustrations",
         {"No illustrations available for this species.", "No hay ilustraciones disponibles para esta especie."}},
        {"noSounds", {"No sounds available for this species.", "No hay sonidos disponibles para esta especie."}},
        {"smartSearch", {"Smart Search", "Búsqueda inteligente"}},
        {"settings", {"Settings", "Configuraciones"}},
        {"manageAccount", {"Manage Account", "Manejar cuenta"}},
        {"sortOrder", {"Sort Order", "Ordenar"}},
        {"sortOrderWithinGroups", {"Sort Order within Groups", "Ordenar por grupos"}},
        {"taxonomic", {"Taxonomic", "Taxonómico"}},
        {"lastName", {"'Last' Name", "'Segundo' Nombre"}},
        {"setLanguage", {"Set Language", "Cambiar idioma"}},
        {"setNameType", {"Set Name Type", "Cambiar el tipo de nombre"}},
        {"contactSupport", {"Contact Support", "Contáctanos"}},
        {"quickTutorial", {"Quick Tutorial", "Tutorial rápido"}},
        {"shareWithYourFriends", {"Share with your friends", "Compartir con tus amigos"}},
        // Kept with the vocabulary though no screen shows them.
        {"latitude", {"Latitude", "Latitud"}},
        {"longitude", {"Longitude", "Longitud"}},
        {"title", {"Title", "Título"}},
        {"region", {"Region", "Región"}},
        {"plumageDescription", {"Plumage Description...", "Descripción del plumaje..."}},
        {"selectLocation", {"Select a location.", "Seleccione un lugar."}},
        {"index", {"Index", "Índice"}},
        {"skipTutorial", {"Skip Tutorial", "Saltar tutorial"}},
        {"range", {"Range", "Distribución"}},
        {"sounds", {"Sounds", "Sonidos"}},
        {"photos", {"Photos", "Fotos"}},
        {"term", {"Term", "Término"}},
        {"speciesName", {"Species Name", "Nombre de la especie"}},
        {"noMatches", {"No matches?", "¿Sin resultados?"}},
        {"selectThreeColors", {"Select up to 3 colors", "Seleccione hasta 3 colores"}},
        {"locationTitle", {"Location Title....", "Título del lugar...."}},
        {"selectSize", {"Select a size", "Seleccione un tamaño"}},
        {"speciesGroup", {"Species Group", "Grupo de especies"}},
        {"selectHabitats", {"Select up to 2 habitats", "Seleccione hasta 2 hábitats"}},
        {"selectPattern", {"Select a pattern", "Seleccione un patrón"}},
        {"noRangeMap",
         {"No range maps available for this species.", "No hay mapas de distribución para esta especie."}},
        {"submit", {"Submit", "Enviar"}},
    };
    return t;
}

} // namespace

// An empty result can mean an unknown key or an unsupported language. A caller that needs to tell
// them apart can ask hasTerm.
QString getTerm(const QString& key, const QString& language) {
    // "en-US" and "en-us" both become "en", and "es-mx" becomes "es". An empty language stays
    // empty and matches neither branch below.
    const QString lang = language.left(2).toLower();
    // Unlike the language, the key is matched exactly, including case: "lifeList" is found,
    // "lifelist" is not.
    auto it = terms().find(key);
    if (it == terms().end())
        return {};
    if (lang == "en")
        return QString::fromUtf8(it->first);
    // The accented texts are decoded as UTF-8, so this source has to stay saved in that encoding;
    // otherwise words such as "Imágenes" come out garbled.
    if (lang == "es")
        return QString::fromUtf8(it->second);
    return {};
}

// True says nothing about the language: "cancel" is a known key, yet getTerm gives an empty text
// for it in "fr".
bool hasTerm(const QString& key) { return terms().contains(key); }

} // namespace LocalizableStrings
