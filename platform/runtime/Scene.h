#pragma once
// Scenes and the scene manager: a registry of scenes by name, moves between them with an
// effect and parameters, and the shared scene variables that carry the app's state.
#include "platform/display/Display.h"
#include "platform/runtime/Platform.h"

#include <QString>
#include <QVariantMap>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace platform {

// Scene parameters. A move back carries fromBack = true.
using SceneParams = QVariantMap;
inline SceneParams backParams() { return {{"fromBack", true}}; }
inline bool isFromBack(const SceneParams& p) { return p.value("fromBack").toBool(); }

class Scene {
public:
    virtual ~Scene();
    Group* view() const { return view_; }
    QString sceneName() const { return name_; }

    virtual void create(const SceneParams&) {}
    virtual void willShow(const SceneParams&) {}
    virtual void didShow(const SceneParams&) {}
    virtual void willHide() {}
    virtual void didHide() {}
    // Called before the view is deleted when the scene is removed.
    virtual void destroy() {}

    // Where the view rests vertically (for example below a safe area); every move and
    // transition of the scene manager places it there.
    void setViewTop(double y);
    double viewTop() const { return viewTop_; }

private:
    friend class SceneManager;
    Group* view_ = nullptr;
    double viewTop_ = 0;
    QString name_;
};

enum class SceneEffect {
    None,
    FromRight, // the new scene slides in from the right (forward moves)
    FromLeft,  // the new scene slides in from the left (moves back)
    FromBottom, // the new scene slides up over the old one
    Fade,
};

class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;
    SceneManager() = default;
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void registerScene(const QString& name, Factory f);
    bool isRegistered(const QString& name) const { return factories_.count(name) > 0; }

    // Phases: old willHide, new create (first visit), new willShow, transition,
    // old didHide, new didShow. With no effect everything happens in this call.
    void gotoScene(const QString& name, SceneEffect effect = SceneEffect::None, int timeMs = 0,
                   const SceneParams& params = {});
    // By value: callers may pass the registry's own key, which the removal frees.
    void removeScene(QString name);
    // Creates the scene (create phase only) without showing it; an existing one stays as it is.
    Scene* loadScene(const QString& name, const SceneParams& params = {});
    void removeAll();

    QString currentName() const { return current_; }
    QString previousName() const { return previous_; }
    Scene* scene(const QString& name) const;
    Scene* current() const { return scene(current_); }
    bool isTransitioning() const { return transitioning_; }
    // Names of the moves made, in order (for tests).
    const QStringList& history() const { return history_; }

private:
    void finish(const QString& oldName, const QString& newName, const SceneParams& params);
    std::map<QString, Factory> factories_;
    std::map<QString, std::unique_ptr<Scene>> scenes_;
    QString current_, previous_;
    bool transitioning_ = false;
    QStringList history_;
};

// The name of a shared scene variable and the one type stored under it (the app's keys are
// listed in app/SharedKeys.h).
template <typename T> struct Key {
    const char* name;
};

// A shared variable read as a type other than the one stored under its name: a programming
// error, thrown so that the unhandled-error report shows it.
class WrongKeyType : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The shared scene variables: one process-wide store of values under typed keys.
class SceneVariables {
public:
    template <typename T> void set(const Key<T>& key, std::type_identity_t<T> value) {
        values_[key.name] = std::any(std::move(value));
    }
    template <typename T> bool has(const Key<T>& key) const { return values_.count(key.name) > 0; }
    template <typename T> void remove(const Key<T>& key) { values_.erase(key.name); }
    void clear() { values_.clear(); }

    // The value under key; an absent key gives def (a default-constructed T unless given).
    // Throws WrongKeyType when a value of another type is stored under the key's name.
    template <typename T> T get(const Key<T>& key, std::type_identity_t<T> def = T()) const {
        auto it = values_.find(key.name);
        if (it == values_.end())
            return def;
        if (const T* v = std::any_cast<T>(&it->second))
            return *v;
        throw WrongKeyType(std::string("shared variable \"") + key.name + "\" holds a " +
                           it->second.type().name() + ", read as a " + typeid(T).name());
    }

private:
    std::map<QString, std::any> values_;
};

} // namespace platform
