// The desktop's photo sources: the first camera of QtMultimedia with a full-window preview
// over the stage, and the simulator's photo library drawn in the phone window.
#include "platform/PhotoSource_qt.h"
#include "platform/AlertView.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/PhotoLibraryView.h"
#include "platform/Runtime.h"
#include "platform/StageView.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace platform {

namespace {

// Names the permission in isSourceAvailable() and in requestCameraPermission(), so the check and
// the grant must keep using the same string.
const char* const kCameraPermission = "Camera";

// Holds one answer; cancelling drops it and closes what asked (a widget or a surface of the
// phone's own).
class PhotoWork : public Handle::Work {
public:
    explicit PhotoWork(QObject* ui = nullptr) : ui_(ui) {}
    // For a ui made after the work: its callbacks need the work's pointer and alive flag, so the
    // work has to exist first.
    void setUi(QObject* ui) { ui_ = ui; }
    ~PhotoWork() override { close(); }
    void cancel() override {
        active_ = false;
        close();
    }
    bool isActive() const override { return active_; }
    // Delivers at most once, then closes the widget.
    template <typename Fn> void finish(Fn&& deliver) {
        // A second answer stops here, as does one that arrives after cancel().
        if (!active_)
            return;
        // The state is cleared and the ui closed before deliver runs, so the receiver sees a
        // finished request and no picker or preview in its way.
        active_ = false;
        close();
        Runtime::guarded("photo source", deliver);
    }
    // Callbacks hold the work by raw pointer and this flag by weak_ptr. The flag reads false once
    // the work has closed and is expired once the work is destroyed, so both must be tested before
    // the pointer is used.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

private:
    // Runs from finish(), cancel() and the destructor, so it can run more than once for one work.
    // The flag drops first: if closing the ui sets off its cancel callback, that callback finds
    // the request over and delivers nothing.
    void close() {
        *alive = false;
        if (auto* surface = qobject_cast<SystemSurface*>(ui_.data())) {
            surface->close();
        } else if (auto* widget = qobject_cast<QWidget*>(ui_.data())) {
            // Hidden at once, but deleted later: close() can be running inside the clicked signal
            // of one of this widget's own buttons.
            widget->hide();
            widget->deleteLater();
        }
    }
    // A QPointer, because a parent may delete the ui before the work ends; close() then finds null
    // and does nothing to it.
    QPointer<QObject> ui_;
    bool active_ = true;
};

// The answer when the user backs out: a result left at its defaults, with no error text, so that
// it differs from Failed.
PhotoResult abandoned() {
    return PhotoResult{};
}

// The preview over the whole window, with a shutter and a way back.
class CaptureView : public QWidget {
public:
    CaptureView(QWidget* parent, PhotoCallback done) : QWidget(parent), done_(std::move(done)) {
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet("background: black; color: white;");
        auto* video = new QVideoWidget(this);
        auto* cancel = new QPushButton("Cancel", this);
        auto* shutter = new QPushButton("Take", this);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cancel);
        buttons->addStretch();
        buttons->addWidget(shutter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(video, 1);
        layout->addLayout(buttons);
        camera_.setCameraDevice(QMediaDevices::defaultVideoInput());
        session_.setCamera(&camera_);
        session_.setImageCapture(&capture_);
        session_.setVideoOutput(video);
        connect(cancel, &QPushButton::clicked, this, [this] { done_(abandoned()); });
        connect(shutter, &QPushButton::clicked, this, [this, shutter] {
            // Stays disabled for the rest of the view's life, because either outcome of the
            // capture, a frame or an error, ends the view through done_.
            shutter->setEnabled(false);
            capture_.capture();
        });
        connect(&capture_, &QImageCapture::imageCaptured, this, [this](int, const QImage& frame) {
            // The frame is scaled and written to the temporary directory here, before done_ hides
            // the preview.
            done_(preparePhotoImage(frame, device().temporaryDir()));
        });
        connect(&capture_, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString&) { fail(); });
        connect(&camera_, &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString&) {
            if (e != QCamera::NoError)
                fail();
        });
        // The size is taken once from the parent; this class does not follow later resizes.
        if (parent)
            setGeometry(parent->rect());
        camera_.start();
    }

private:
    // Camera and capture errors end the same way. If both signals arrive, the second done_ call
    // finds the request over and is ignored.
    void fail() {
        PhotoResult r;
        r.status = PhotoResult::Failed;
        r.error = "The camera could not take a photo.";
        done_(r);
    }
    PhotoCallback done_;
    QCamera camera_;
    QImageCapture capture_;
    // Declared last and so destroyed first, while the camera and the capture it refers to still
    // exist.
    QMediaCaptureSession session_;
};

// The three requests share one pattern: make the work, give the ui callbacks its raw pointer with
// a weak copy of its flag, then move the work into the returned Handle. Destroying the work closes
// the ui, so an answer arrives only while the work lives.
class QtPhotoSource : public PhotoSource {
public:
    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    // The library can be offered without asking; the camera needs both a device and a permission
    // granted earlier.
    bool isSourceAvailable(PhotoSourceKind kind) const override {
        if (kind == PhotoSourceKind::Library)
            return true;
        return hasCamera() && device().hasPermission(kCameraPermission);
    }

    // The simulator's stand-in for the phone's permission dialog: the rationale with a
    // choice; the back key denies.
    Handle requestCameraPermission(const Native::PermissionRequest& request,
                                   PermissionCallback done) override {
        auto work = std::make_unique<PhotoWork>();
        PhotoWork* w = work.get();
        std::weak_ptr<bool> alive = w->alive;
        auto answer = [w, alive, done](bool allowed) {
            if (alive.expired() || !*alive.lock())
                return;
            // Stays empty on denial, so done hears of a refusal as a list without the permission.
            QStringList granted;
            if (allowed) {
                device().grantPermission(kCameraPermission);
                granted << kCameraPermission;
            }
            w->finish([&] { done(granted); });
        };
        // Button 0 is "Allow" and button 1 is "Deny"; leaving the alert without a button counts as
        // a denial too.
        w->setUi(AlertView::show(
            request.rationaleTitle, request.rationaleText, {"Allow", "Deny"},
            [answer](int i) { answer(i == 0); }, [answer] { answer(false); }));
        return Handle(std::move(work));
    }

    Handle capture(PhotoCallback done) override {
        auto work = std::make_unique<PhotoWork>();
        PhotoWork* w = work.get();
        std::weak_ptr<bool> alive = w->alive;
        auto finish = [w, alive, done](const PhotoResult& r) {
            if (!alive.expired() && *alive.lock())
                w->finish([&] { done(r); });
        };
        StageView* view = Runtime::view();
        if (!hasCamera() || !view) {
            PhotoResult r;
            r.status = PhotoResult::Failed;
            r.error = "There is no camera to take a photo with.";
            // Even an immediate failure goes through the clock, so done is not called from inside
            // capture(), before the caller has the Handle. If the work is gone by then, finish
            // does nothing.
            clock().after(0, [finish, r] { finish(r); });
        } else {
            auto* ui = new CaptureView(view, finish);
            w->setUi(ui);
            ui->show();
            ui->raise();
        }
        return Handle(std::move(work));
    }

    Handle pick(PhotoCallback done) override {
        auto work = std::make_unique<PhotoWork>();
        PhotoWork* w = work.get();
        std::weak_ptr<bool> alive = w->alive;
        auto live = [alive] { return !alive.expired() && *alive.lock(); };
        w->setUi(PhotoLibraryView::show(
            device().photoLibraryDir(),
            [w, live, done](const QString& file) {
                if (!live())
                    return;
                // The chosen file is decoded and copied before finish() closes the library. A file
                // that cannot be read still finishes the request, with a Failed result.
                const PhotoResult r = preparePhotoFile(file, device().temporaryDir());
                w->finish([&] { done(r); });
            },
            [w, live, done] {
                if (live())
                    w->finish([&] { done(abandoned()); });
            }));
        return Handle(std::move(work));
    }
};

} // namespace

std::unique_ptr<PhotoSource> makeQtPhotoSource() {
    return std::make_unique<QtPhotoSource>();
}

} // namespace platform
