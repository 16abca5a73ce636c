/*
 * Keeps scenes by name and moves between them, running their callbacks in a fixed order. A scene
 * is made by its factory on first use, stays hidden in scenes_ once left, and is reused until it
 * is removed. Callbacks may remove scenes, so scenes are looked up by name again after create and
 * when a move ends. A move with an effect ends later, when the incoming view's transition
 * completes and calls finish.
 */
#include "platform/runtime/Scene.h"
#include "platform/runtime/Device.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Transition.h"

namespace platform {

Scene::~Scene() = default;

SceneManager::~SceneManager() { removeAll(); }

void SceneManager::registerScene(const QString& name, Factory f) { factories_[name] = std::move(f); }

Scene* SceneManager::scene(const QString& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

Scene* SceneManager::loadScene(const QString& name, const SceneParams& params) {
    if (Scene* s = scene(name))
        return s;
    auto it = factories_.find(name);
    if (it == factories_.end())
        return nullptr;
    auto made = it->second();
    Scene* next = made.get();
    next->name_ = name;
    next->view_ = new Group(&stage().sceneLayer());
    next->view_->name = name;
    next->view_->setVisible(false);
    // Stored before create runs, so that create can already find the scene by name. The lookup on
    // return gives null if create removed it.
    scenes_[name] = std::move(made);
    next->create(params);
    return scene(name);
}

void SceneManager::gotoScene(const QString& name, SceneEffect effect, int timeMs, const SceneParams& params) {
    if (name == current_ && scene(name))
        return;
    Scene* oldScene = current();
    const QString oldName = current_;
    Scene* next = scene(name);
    const bool creating = !next;
    if (creating) {
        auto it = factories_.find(name);
        // An unknown name returns before any state changes, so the old scene stays current.
        if (it == factories_.end()) {
            qWarning("gotoScene: no scene named %s", qPrintable(name));
            return;
        }
        auto made = it->second();
        next = made.get();
        next->name_ = name;
        next->view_ = new Group(&stage().sceneLayer());
        next->view_->name = name;
        next->view_->setVisible(false);
        scenes_[name] = std::move(made);
    }
    // The names change before the callbacks, so willHide, create and willShow already see the new
    // scene as current.
    history_.append(name);
    previous_ = oldName;
    current_ = name;

    if (oldScene)
        oldScene->willHide();
    if (creating)
        next->create(params);
    if (!scene(name))
        return; // the scene removed itself while being created
    next->view()->setVisible(true);
    next->view()->toFront();
    next->willShow(params);

    const double w = device().content().width, top = next->viewTop();
    if (effect == SceneEffect::None || timeMs <= 0) {
        next->view()->setPosition(0, top);
        next->view()->setAlpha(1);
        finish(oldName, name, params);
        return;
    }
    transitioning_ = true;
    TweenParams tp;
    tp.time = timeMs;
    tp.easing = Easing::OutQuad;
    if (effect == SceneEffect::Fade) {
        next->view()->setPosition(0, top);
        next->view()->setAlpha(0);
        tp.alpha = 1;
    } else if (effect == SceneEffect::FromBottom) {
        next->view()->setPosition(0, top + device().content().height);
        tp.y = top;
    } else {
        // With a content width of 320, FromRight starts the new view at 320 and sends the old one
        // to -320. Both use the same time and easing, so their edges stay together.
        const double startX = effect == SceneEffect::FromRight ? w : -w;
        next->view()->setPosition(startX, top);
        tp.x = 0;
        if (oldScene) {
            TweenParams out;
            out.time = timeMs;
            out.easing = Easing::OutQuad;
            out.x = -startX;
            transition::to(oldScene->view(), out);
        }
    }
    tp.onComplete = [this, oldName, name, params] {
        transitioning_ = false;
        finish(oldName, name, params);
    };
    transition::to(next->view(), tp);
}

void Scene::setViewTop(double y) {
    viewTop_ = y;
    if (view_)
        view_->setY(y);
}

// Another move may have started during the transition. After A to B and quickly back to A, the
// first move's finish finds A current again, so it neither hides A nor calls didShow on B.
void SceneManager::finish(const QString& oldName, const QString& newName, const SceneParams& params) {
    if (Scene* old = scene(oldName); old && oldName != current_) {
        old->view()->setVisible(false);
        old->view()->setPosition(0, old->viewTop());
        old->didHide();
    }
    if (Scene* s = scene(newName); s && newName == current_)
        s->didShow(params);
}

void SceneManager::removeScene(QString name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end())
        return;
    std::unique_ptr<Scene> s = std::move(it->second);
    // Out of the registry before destroy runs, so a nested removal of the same name finds nothing
    // and returns.
    scenes_.erase(it);
    if (current_ == name)
        current_.clear();
    s->destroy();
    Group* v = s->view_;
    s->view_ = nullptr;
    if (v)
        v->removeSelf();
}

void SceneManager::removeAll() {
    // Takes the first entry afresh each time, because destroy may itself remove scenes and
    // invalidate an iterator.
    while (!scenes_.empty())
        removeScene(scenes_.begin()->first);
    current_.clear();
    previous_.clear();
    history_.clear();
    transitioning_ = false;
}

} // namespace platform
