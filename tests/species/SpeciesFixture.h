#pragma once
// A small edition content for the species-account tests: a copy of the shipped resources
// with five species, their description texts (all but the last), a glossary and one region
// with seasonal abundance.
#include "platform/Display.h"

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
// A copy of it whose edition sheet has every `from` replaced by `to` (an edition with other
// content kinds or another map range), built once per run for each pair.
QString resourcesWithSheetEdit(const QString& from, const QString& to);
// curSpeciesList entries for the first n species.
QVariantList speciesList(int n);

// Every object named name under root, in tree order.
template <typename T> QList<T*> findAll(platform::DisplayObject* root, const QString& name) {
    QList<T*> out;
    if (!root)
        return out;
    if (root->name == name)
        if (auto* t = qobject_cast<T*>(root))
            out << t;
    if (auto* g = qobject_cast<platform::Group*>(root))
        for (int i = 0; i < g->numChildren(); ++i)
            out << findAll<T>(g->child(i), name);
    return out;
}

// The road from the species list into an account tab: the walk of the five species at
// position index, the species banner and tab bar, the scene (shown anew when it is current).
void openTab(const QString& scene, int index);

} // namespace speciesfixture
