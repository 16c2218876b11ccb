// Shows the selection overlay on the real X server over frozen displays, as a session does
// without a compositor, and reports on stdout what a test needs to check it from outside:
//   overlay <window id>     one per display
//   translucent <0|1>
//   pickable <id> ...       the window picker's list while the overlays are up
//   ready
// It quits when its standard input says "quit" or closes.

#include "Capture/Selection/PickableWindow.h"
#include "Capture/Selection/SelectionCapture.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "Capture/Selection/SelectionOverlayView.h"
#include "Capture/Selection/SelectionOverlayWindow.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    auto server = std::make_shared<Platform::X11::X11WindowServer>();
    if (!server->isConnected())
        return 2;
    Platform::services().install<Platform::WindowServer>(server);

    std::vector<std::unique_ptr<SelectionOverlayWindow>> panels;
    const QList<Platform::DisplayInfo> displays = server->displays();
    const double primaryHeight = SelectionGeometry::primaryHeight(displays);

    SelectionCapture::freeze(displays, &app, [&](const QList<SelectionCapture::FrozenScreen>& frozen) {
        for (const SelectionCapture::FrozenScreen& still : frozen) {
            auto panel = std::make_unique<SelectionOverlayWindow>();
            const SelectionOverlayView::Geometry geometry{still.frame.origin, still.scale, primaryHeight};
            auto* view = new SelectionOverlayView(still.frame.size, SelectionMode::area, geometry, false);
            panel->setContentView(view); // the panel owns it
            panel->setFrame(still.frame);
            view->prepareForSession(SelectionMode::area, geometry, false);
            view->setFrozenImage(still.image);
            panel->show();
            panels.push_back(std::move(panel));
        }
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            for (const auto& panel : panels) {
                if (!panel->windowHandle() || !panel->windowHandle()->isExposed())
                    return;
            }
            poll->stop();
            for (const auto& panel : panels) {
                say("overlay " + QByteArray::number(panel->winId()));
                say(QByteArray("translucent ") + (panel->isTranslucent() ? "1" : "0"));
            }
            QByteArray ids = "pickable";
            for (const PickableWindow& w : PickableWindow::onScreen())
                ids += ' ' + QByteArray::number(w.id);
            say(ids);
            say("ready");
        });
        poll->start(20);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("quit"))
            app.quit();
    });
    const int status = app.exec();
    panels.clear();
    return status;
}
