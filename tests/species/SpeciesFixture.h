#pragma once
// A small edition content for the species-account tests: a copy of the shipped resources
// with five species, their description texts (all but the last), a glossary and one region
// with seasonal abundance.
#include <QList>
#include <QString>
#include <QVariantList>

namespace speciesfixture {

struct Species {
    QString id, comName, sciName;
};

// The five species, in list order.
const QList<Species>& species();
// The region of the abundance file (it builds the resources), and the values it gives each species (the fifth
// has none).
QString region();
QVariantList abundance(int speciesNumber);
// The resource folder, built once per run.
QString resources();
// curSpeciesList entries for the first n species.
QVariantList speciesList(int n);

} // namespace speciesfixture
