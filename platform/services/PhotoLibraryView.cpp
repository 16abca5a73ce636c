/*
 * Shows a picker with a grid of square thumbnails made from a folder's images, framed in the iOS
 * or the Android style. The constructor lays out the frame, which fixes the cell size, and then
 * starts a background job that writes thumbnail files into a temporary folder; its result fills
 * the grid. A tap on a thumbnail and a choice in the file dialog both end in pick, the close
 * button in cancel. Both only call the owner's function and leave closing the view to others, and
 * they do nothing once closing has begun.
 */
#include "platform/services/PhotoLibraryView.h"
#include "platform/runtime/Device.h"
#include "platform/services/PhotoSource_qt.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/StageView.h"
#include "platform/services/Worker.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QImage>
#include <QLayout>
#include <QTemporaryDir>

namespace platform {

using namespace surface;

namespace {

const QStringList kImageFilters{"*.jpg", "*.jpeg", "*.png", "*.heic", "*.bmp", "*.gif", "*.webp"};
const Color kAndroidBackground = Color::rgb(0.996, 0.969, 1);

// The folder's images in name order, each read within the photo limits, cropped square and
// scaled to `pixels`; unreadable files are left out.
// Each entry: the photo in the folder, the file of its thumbnail.
using Thumbnails = QList<std::pair<QString, QString>>;

// Runs on the background job, so it works on files and QImage alone and touches no view. A stop
// request is noticed between two files, and what was finished until then is returned.
Thumbnails makeThumbnails(const QString& folder, const QString& outDir, int pixels, const StopToken& stop) {
    QStringList files;
    QDirIterator it(folder, kImageFilters, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext() && !stop.stopRequested())
        files << it.next();
    // The directory iterator promises no order. Sorting goes by the whole path, so the images of a
    // subfolder stay together.
    files.sort();
    Thumbnails out;
    for (const QString& source : std::as_const(files)) {
        // The limit counts finished thumbnails, so unreadable files do not use it up.
        if (stop.stopRequested() || int(out.size()) >= PhotoLibraryView::kMaxPhotos)
            break;
        QString error;
        QImage image = readPhoto(source, 2 * pixels, &error);
        if (image.isNull())
            continue;
        // Cuts the largest centred square: a 400 by 300 image gives side 300, taken from x = 50
        // and y = 0.
        const int side = std::min(image.width(), image.height());
        image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
        // Smaller squares are saved as they are; the grid later shows them at the cell size.
        if (side > pixels)
            image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The number is the count of thumbnails so far. After a failed save the count stands
        // still, so the next image reuses the name.
        const QString file = QDir(outDir).filePath(QString::number(out.size()) + ".jpg");
        // JPEG has no alpha channel, so the image is brought to an opaque format before saving.
        if (image.convertToFormat(QImage::Format_RGB32).save(file, "JPEG", 85))
            out.append({source, file});
    }
    return out;
}

// Android's close icon: a cross of two strokes.
Button* closeIconButton(Group* parent, std::function<void()> onRelease) {
    const double u = SystemSurface::unit();
    ButtonOptions o;
    o.shape = true;
    // A radius of half the side makes the button's area a circle. Its fill is fully transparent
    // until the button is pressed or hovered.
    o.width = o.height = 40 * u;
    o.cornerRadius = 20 * u;
    o.fillDefault = Color::rgb(0, 0, 0, 0);
    o.fillOver = Color::rgb(0, 0, 0, 0.1);
    o.onRelease = [fn = std::move(onRelease)](const ButtonEvent&) { fn(); };
    auto* b = new Button(parent, o);
    const double arm = 7 * u;
    // The sign flips the y values: 1 draws from top left to bottom right, -1 from bottom left to
    // top right.
    for (double dir : {1.0, -1.0}) {
        auto* stroke = new Line(b, -arm, -arm * dir, arm, arm * dir);
        stroke->setStroke(kAndroidTitle, 2 * u);
    }
    return b;
}

} // namespace

PhotoLibraryView* PhotoLibraryView::show(const QString& folder, std::function<void(const QString&)> onPicked,
                                         std::function<void()> onCancel) {
    return new PhotoLibraryView(folder, std::move(onPicked), std::move(onCancel));
}

// buildFrame has to run before load, which derives the thumbnail size from the cell size computed
// there.
PhotoLibraryView::PhotoLibraryView(const QString& folder, std::function<void(const QString&)> onPicked,
                                   std::function<void()> onCancel)
    : SystemSurface(device().isIOS() ? 0.25 : 0), onPicked_(std::move(onPicked)),
      onCancel_(std::move(onCancel)) {
    name = "photoLibrary";
    buildFrame();
    load(folder);
}

PhotoLibraryView::~PhotoLibraryView() {
    QObject::disconnect(letterbox_);
    // The dialog is a child of the stage view, not of this one, so it would stay on the screen if
    // it were not closed here. Deletion is deferred because this destructor may run inside one of
    // the dialog's own signals.
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
}

void PhotoLibraryView::buildFrame() {
    const double u = unit();
    const auto& c = device().content();
    const bool ios = device().isIOS();
    // Android's picker covers the screen; iOS's is a sheet from just below the status bar.
    const double top = ios ? c.safeY + 10 * u : c.safeY;
    const double barHeight = ios ? 56 * u : 64 * u;
    const Color background = ios ? Color::white() : kAndroidBackground;
    auto* sheet = new Rect(this, c.width, c.height - top, ios ? 10 * u : 0);
    // Covers the lower half with square corners, so that the iOS sheet is rounded only at its top.
    auto* foot = new Rect(this, c.width, (c.height - top) / 2);
    for (Rect* r : {sheet, foot}) {
        r->setAnchor(0, 0);
        r->setFillColor(background);
        takeTouches(r);
    }
    sheet->setPosition(0, top);
    foot->setPosition(0, top + (c.height - top) / 2);

    const double barY = top + barHeight / 2;
    const QString title = "Photos";
    if (ios) {
        auto* heading = new Text(this, title, "HelveticaBold", 17 * u);
        heading->setPosition(c.width / 2, barY);
        const double fontSize = 17 * u;
        cancel_ = iosButton(this, "Cancel", textWidth("Cancel", "Helvetica", fontSize) + 16 * u, 44 * u,
                            fontSize, false, [this] { cancel(); });
        // Buttons are placed by their centre, hence the half width: the left edge ends up 8 units
        // from the screen's edge.
        cancel_->setPosition(8 * u + cancel_->width() / 2, barY);
        const QString browse = QStringLiteral("Browse…");
        browse_ = iosButton(this, browse, textWidth(browse, "Helvetica", fontSize) + 16 * u, 44 * u, fontSize,
                            false, [this] { openFileDialog(); });
        browse_->setPosition(c.width - 8 * u - browse_->width() / 2, barY);
        iosHairline(this, 0, top + barHeight, c.width, false);
        gap_ = 2 * u;
    } else {
        cancel_ = closeIconButton(this, [this] { cancel(); });
        // The 20 units are half of the close button's 40, which leaves a margin of 8 on the left.
        cancel_->setPosition(8 * u + 20 * u, barY);
        auto* heading = new Text(this, title, "HelveticaNeue", 22 * u);
        heading->setAnchor(0, 0.5);
        heading->setPosition(64 * u, barY);
        heading->setFillColor(kAndroidTitle);
        browse_ = androidTextButton(this, QStringLiteral("Browse…"), [this] { openFileDialog(); });
        browse_->setPosition(c.width - 12 * u - browse_->width() / 2, barY);
        gap_ = 4 * u;
    }
    cancel_->name = "photoLibrary.cancel";
    browse_->name = "photoLibrary.browse";

    gridTop_ = top + barHeight;
    // The gaps lie only between columns, one fewer than there are columns. With a width of 360,
    // three columns and a gap of 3, a cell is (360 - 6) / 3 = 118 wide.
    cell_ = (c.width - (columns_ - 1) * gap_) / columns_;
    ScrollViewOptions o;
    o.top = gridTop_;
    o.width = c.width;
    o.height = c.height - gridTop_;
    o.backgroundColor = background;
    o.hideScrollBar = false;
    grid_ = new ScrollView(this, o);
    grid_->name = "photoLibrary.grid";
}

void PhotoLibraryView::load(const QString& folder) {
    // QTemporaryDir creates only the last folder of its path, so the parent must exist first.
    QDir().mkpath(device().temporaryDir());
    thumbnailDir_ =
        std::make_unique<QTemporaryDir>(QDir(device().temporaryDir()).filePath("photoLibrary-XXXXXX"));
    // An empty path marks a temporary folder that could not be made. The job then returns no
    // thumbnails and the view shows its empty text.
    const QString outDir = thumbnailDir_->isValid() ? thumbnailDir_->path() : QString();
    // Cells are measured in content units, files in device pixels. A cell of 118 at a scale of 2.2
    // needs 259.6, rounded up to 260 so that the thumbnail is not stretched.
    const int pixels = std::max(1, int(std::ceil(cell_ * device().contentScale())));
    // The work function gets copies of its inputs and does not use the view; only the function
    // taking the result does.
    job_ = runInBackground<Thumbnails>(
        "photo library",
        [folder, outDir, pixels](const StopToken& stop) {
            return outDir.isEmpty() || folder.isEmpty() ? Thumbnails{}
                                                        : makeThumbnails(folder, outDir, pixels, stop);
        },
        [this](Thumbnails thumbnails) { showThumbnails(thumbnails); });
}

void PhotoLibraryView::showThumbnails(const QList<std::pair<QString, QString>>& thumbnails) {
    if (!grid_)
        return;
    for (const auto& [source, file] : thumbnails) {
        // The image has no parent until it is inserted into the grid, so one that failed to load
        // must be deleted here.
        auto* image = new Image(nullptr, file, cell_, cell_);
        if (!image->isLoaded()) {
            delete image;
            continue;
        }
        // Counts the photos shown, not the loop's steps, so a skipped file leaves no hole. With
        // three columns, n = 4 lands in column 1 of row 1, both counted from 0.
        const int n = int(photos_.size());
        image->setAnchor(0, 0);
        image->setPosition((n % columns_) * (cell_ + gap_), (n / columns_) * (cell_ + gap_));
        image->name = "photoLibrary.photo" + QString::number(n);
        // The listener keeps the path of the original photo; the thumbnail file is only for
        // display.
        image->addTapListener([this, source = source](const TapEvent&) {
            pick(source);
            return true;
        });
        grid_->insert(image);
        // Both lists grow together, so an index means the same photo in each.
        photos_ << source;
        thumbnails_ << image;
    }
    if (photos_.isEmpty()) {
        const double u = unit();
        empty_ = new Text(this, "No Photos", device().isIOS() ? "HelveticaBold" : "HelveticaNeue", 20 * u);
        empty_->setFillColor(device().isIOS() ? kIOSGrey : kAndroidText);
        empty_->setPosition(device().content().width / 2,
                            gridTop_ + (device().content().height - gridTop_) / 3);
    }
}

QList<Image*> PhotoLibraryView::thumbnails() const {
    QList<Image*> out;
    for (const auto& t : thumbnails_)
        out << t.data();
    return out;
}

// A finished dialog is hidden but exists until its deferred deletion, so only a visible one counts
// as open. This lets openFileDialog make a new one right after the old one ended.
QFileDialog* PhotoLibraryView::fileDialog() const {
    return dialog_ && dialog_->isVisible() ? dialog_.data() : nullptr;
}

void PhotoLibraryView::pick(const QString& file) {
    if (isClosing())
        return;
    // Calls a copy, because the function may destroy this view and with it the member being
    // called.
    if (auto fn = onPicked_)
        fn(file);
}

void PhotoLibraryView::cancel() {
    if (isClosing())
        return;
    if (auto fn = onCancel_)
        fn();
}

void PhotoLibraryView::openFileDialog() {
    if (isClosing() || fileDialog())
        return;
    StageView* view = Runtime::view();
    auto* dialog = new QFileDialog(view, "Select Photo");
    // Only Qt's own dialog is a widget that can be embedded in the stage view and given a
    // geometry; a native one would open as a separate window.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter("Images (" + kImageFilters.join(' ') + ")");
    dialog_ = dialog;
    if (view) {
        // Inside the phone window, over its screen, as a phone's file browser.
        dialog->setWindowFlags(Qt::Widget);
        dialog->setAutoFillBackground(true);
        if (QLayout* l = dialog->layout())
            l->setSizeConstraint(QLayout::SetNoConstraint);
        // Together with the layout's lifted constraint this lets the dialog shrink to a phone
        // screen narrower than its usual minimum.
        dialog->setMinimumSize(0, 0);
        letterbox_ =
            QObject::connect(view, &StageView::letterboxChanged, this, [this] { placeFileDialog(); });
        placeFileDialog();
    }
    // A chosen file takes the same path as a tapped thumbnail, with the same check for a closing
    // view.
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { pick(file); });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
    dialog->raise();
}

// Runs on opening and again whenever the letterbox changes, since the safe area then maps to
// another rectangle of the widget. It does nothing once the dialog is gone.
void PhotoLibraryView::placeFileDialog() {
    StageView* view = Runtime::view();
    if (!dialog_ || !view)
        return;
    const auto& c = device().content();
    dialog_->setGeometry(view->contentToWidget(QRectF(c.safeX, c.safeY, c.safeWidth, c.safeHeight)));
}

} // namespace platform
