#pragma once
// The smart search's filter panel across the lower part of its scene: one tab per filter
// kind of the edition, the options of the shown kind (patterns, sizes, habitats or colours),
// dots on the selected options, and an arrow that slides the panel down and back up. Every
// option press hands the current selections and the season to the owner.
#include "browse/SearchAlgorithm.h"
#include "platform/display/Display.h"

#include <QMap>
#include <QPointer>
#include <functional>

namespace platform {
class Button;
}

class SmartSearchMenu {
public:
    using OnChange = std::function<void(const FilterRecord&)>;
    static constexpr int kSlideMs = 500;

    // month: the current month 1..12 (the season is taken once, here). Calls onChange once
    // with the empty selections before it returns.
    SmartSearchMenu(platform::Group* parent, OnChange onChange, int month);
    ~SmartSearchMenu();
    SmartSearchMenu(const SmartSearchMenu&) = delete;
    SmartSearchMenu& operator=(const SmartSearchMenu&) = delete;

    // The selection rule: a selected option goes; a new one is appended, dropping the
    // oldest when the kind already holds `most`.
    static QList<int> select(QList<int> selected, int option, int most);
    static int mostSelections(const QString& kind);

    platform::Group* group() const { return group_; }
    FilterRecord record() const;
    QList<int> selections(const QString& kind) const { return selected_.value(kind); }
    QString currentKind() const { return current_; }
    bool isOpen() const { return open_; }
    // The kinds built for this edition, and the shown state of their options.
    bool isShown(const QString& kind) const;
    platform::DisplayObject* option(const QString& kind, int i) const;
    platform::DisplayObject* tabImage(int k, bool selected) const;
    platform::DisplayObject* arrow(bool opening) const;
    int dotCount() const;

    void pressTab(int k);
    void pressOption(const QString& kind, int i);
    void pressArrow();

private:
    struct Option {
        QPointer<platform::DisplayObject> object;
        double x = 0, y = 0, halfW = 0, halfH = 0, dotFactor = 1;
        QVariant value;
    };
    void buildFrame();
    void buildTabs();
    void buildOptions();
    void addOption(const QString& kind, platform::DisplayObject* obj, double x, double y, double w, double h,
                   double dotFactor, const QVariant& value);
    void showKind(const QString& kind);
    void placeDots(const QString& kind);
    void showArrows();

    QPointer<platform::Group> group_;
    OnChange onChange_;
    QList<int> season_;
    QStringList filters_;
    QMap<QString, QList<Option>> options_;
    QMap<QString, QPointer<platform::Group>> kindGroups_;
    QMap<QString, QList<int>> selected_;
    QList<QPointer<platform::DisplayObject>> dots_;
    QList<QPointer<platform::DisplayObject>> tabButtons_, tabSelected_;
    QPointer<platform::DisplayObject> arrowOpen_, arrowClose_;
    QString current_;
    bool open_ = true;
};
