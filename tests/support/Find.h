#pragma once
// Searches of the display tree by name and type, for tests.
#include "platform/display/Display.h"
#include "platform/display/Stage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// Every T named `name` under root (root included), in drawing order: bottom first.
template <typename T = platform::DisplayObject>
QList<T*> findAll(platform::DisplayObject* root, const QString& name) {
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

// The T named `name` under root (the whole stage by default) that lies on top: the later
// sibling wins, so a scene shown over another is searched first. Null when there is none.
template <typename T = platform::DisplayObject>
T* find(const QString& name, platform::DisplayObject* root = nullptr) {
    if (!root)
        root = &platform::stage().root();
    auto* g = qobject_cast<platform::Group*>(root);
    if (!g)
        return root->name == name ? qobject_cast<T*>(root) : nullptr;
    for (int i = g->numChildren() - 1; i >= 0; --i) {
        platform::DisplayObject* c = g->child(i);
        if (c->name == name)
            if (auto* t = qobject_cast<T*>(c))
                return t;
        if (c->isGroup())
            if (T* hit = find<T>(name, c))
                return hit;
    }
    return nullptr;
}

// The direct children of g that are Ts, in drawing order.
template <typename T> QList<T*> childrenOf(const platform::Group* g) {
    QList<T*> out;
    for (int i = 0; g && i < g->numChildren(); ++i)
        if (auto* t = qobject_cast<T*>(g->child(i)))
            out << t;
    return out;
}

// The texts of g's direct children, in drawing order.
inline QStringList textsOf(const platform::Group* g) {
    QStringList out;
    for (auto* t : childrenOf<platform::Text>(g))
        out << t->text();
    return out;
}

} // namespace testsupport
