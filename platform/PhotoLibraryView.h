#pragma once
// The simulator's photo library, drawn as the profile's photo picker inside the phone
// window: a grid of the images in a folder (the run's --photos, by default the edition's
// sample photos), Cancel, and "Browse…", which opens the desktop's file dialog over the
// phone's screen. Thumbnails are made in the background within the decoding limits of every
// photo; files that do not decode are left out. Leaving the file dialog returns to the grid.
#include "platform/Button.h"
#include "platform/Handle.h"
#include "platform/ScrollView.h"
#include "platform/SystemSurface.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QFileDialog;
class QTemporaryDir;

namespace platform {

class PhotoLibraryView : public SystemSurface {
    Q_OBJECT
public:
    // The picker's folder holds at most this many photos that it shows, in name order.
    static constexpr int kMaxPhotos = 500;
    // onPicked gets the chosen file as it lies in the folder or where the file dialog found it.
    static PhotoLibraryView* show(const QString& folder, std::function<void(const QString&)> onPicked,
                                  std::function<void()> onCancel);
    ~PhotoLibraryView() override;

    // Whether the thumbnails are still being made.
    bool isLoading() const { return job_.isActive(); }
    // The files shown, in grid order, and their thumbnails.
    QStringList photos() const { return photos_; }
    QList<Image*> thumbnails() const;
    ScrollView* grid() const { return grid_; }
    Button* browseButton() const { return browse_; }
    Button* cancelButton() const { return cancel_; }
    // "No Photos", once the folder turned out to hold none.
    Text* emptyText() const { return empty_; }
    // The file dialog while it is open.
    QFileDialog* fileDialog() const;

protected:
    void backPressed() override { cancel(); }

private:
    PhotoLibraryView(const QString& folder, std::function<void(const QString&)> onPicked,
                     std::function<void()> onCancel);
    void buildFrame();
    void load(const QString& folder);
    // Each photo of the folder that decodes, with the file of its thumbnail.
    void showThumbnails(const QList<std::pair<QString, QString>>& thumbnails);
    void pick(const QString& file);
    void cancel();
    void openFileDialog();
    void placeFileDialog();

    std::function<void(const QString&)> onPicked_;
    std::function<void()> onCancel_;
    std::unique_ptr<QTemporaryDir> thumbnailDir_;
    Handle job_;
    QStringList photos_;
    QList<QPointer<Image>> thumbnails_;
    QPointer<ScrollView> grid_;
    QPointer<Button> browse_, cancel_;
    QPointer<Text> empty_;
    QPointer<QFileDialog> dialog_;
    QMetaObject::Connection letterbox_;
    double gridTop_ = 0, cell_ = 0, gap_ = 0;
    int columns_ = 3;
};

} // namespace platform
