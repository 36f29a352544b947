// screen-watch: times what a painter waits for in the real window. It sends the input itself (XTEST),
// so the clock starts the moment the key or the button goes down, and watches a rectangle of the
// screen (MIT-SHM snapshots) and the main window's caption until the picture there stops changing.
// bench/window-timing.sh builds and drives it; it is not part of the program.
//
//   screen-watch open WINDOW X Y W H CAPTION SETTLE_MS TIMEOUT_MS
//       presses Return (the open dialog's file name is typed in) and waits until WINDOW's caption is
//       CAPTION and the rectangle has not changed for SETTLE_MS; prints
//       "first_change_ms last_change_ms caption_ms" from the key press (-1: never)
//   screen-watch dab PX PY X Y W H SETTLE_MS TIMEOUT_MS
//       moves the pointer to (PX, PY), waits until the rectangle is still, presses the left button,
//       waits for the rectangle to change and to settle, releases the button and waits again; prints
//       "first_change_ms last_change_ms release_settled_ms" from the button press
//   screen-watch keys KEYSYM... X Y W H SETTLE_MS TIMEOUT_MS
//       presses the keys together (for example Control_L z), releases them and waits until the
//       rectangle has settled; prints "first_change_ms last_change_ms" from the press
//
// Rectangles are in screen pixels. Build: g++ -O2 -std=c++20 ScreenWatch.cpp -lX11 -lXext -l:libXtst.so.6

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// XTEST, from libXtst (its headers need not be installed).
extern "C" {
int XTestFakeKeyEvent(Display*, unsigned int keycode, Bool isPress, unsigned long delay);
int XTestFakeButtonEvent(Display*, unsigned int button, Bool isPress, unsigned long delay);
int XTestFakeMotionEvent(Display*, int screen, int x, int y, unsigned long delay);
}

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Sleep(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Snapshots of one screen rectangle through shared memory.
class Snapshot {
public:
    Snapshot(Display* display, int x, int y, int w, int h) : display_(display), x_(x), y_(y) {
        const int screen = DefaultScreen(display);
        image_ =
            XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                            nullptr, &info_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image_ == nullptr) {
            return;
        }
        info_.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
        if (info_.shmid < 0) {
            return;
        }
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        ok_ = XShmAttach(display, &info_) != 0;
        XSync(display, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);
        bytes_ = static_cast<std::size_t>(image_->bytes_per_line) * h;
    }
    ~Snapshot() {
        if (ok_) {
            XShmDetach(display_, &info_);
        }
        if (info_.shmaddr != nullptr) {
            shmdt(info_.shmaddr);
        }
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    bool Ok() const { return ok_; }
    // The rectangle as it is now.
    std::vector<char> Take() {
        XShmGetImage(display_, DefaultRootWindow(display_), image_, x_, y_, AllPlanes);
        return std::vector<char>(image_->data, image_->data + bytes_);
    }

private:
    Display* display_;
    int x_;
    int y_;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
    bool ok_ = false;
    std::size_t bytes_ = 0;
};

std::string Caption(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

struct Watch {
    double firstChange = -1.0;
    double lastChange = -1.0;
};

// Polls the rectangle from `start` on until it has been still for `settleMs` after `ready()` turned
// true (and after the first change when `needChange`), or until `timeoutMs`.
template <class Ready>
Watch WatchUntilStill(Snapshot& snap, std::vector<char> before, Clock::time_point start, double settleMs,
                      double timeoutMs, double pollMs, bool needChange, Ready ready) {
    Watch w;
    double readyAt = -1.0;
    while (true) {
        const double now = MsSince(start);
        std::vector<char> current = snap.Take();
        if (current != before) {
            if (w.firstChange < 0.0) {
                w.firstChange = now;
            }
            w.lastChange = now;
            before.swap(current);
        }
        if (readyAt < 0.0 && ready(now)) {
            readyAt = now;
        }
        const double quietSince = w.lastChange > readyAt ? w.lastChange : readyAt;
        if (readyAt >= 0.0 && (!needChange || w.firstChange >= 0.0) && now - quietSince >= settleMs) {
            return w;
        }
        if (now > timeoutMs) {
            return w;
        }
        Sleep(pollMs);
    }
}

int Fail(const char* text) {
    std::fprintf(stderr, "screen-watch: %s\n", text);
    return 1;
}

int Number(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 0));
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail("cannot open the display");
    }
    if (!XShmQueryExtension(display)) {
        return Fail("the display has no MIT-SHM");
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "open" && argc == 10) {
        const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
        Snapshot snap(display, Number(argv[3]), Number(argv[4]), Number(argv[5]), Number(argv[6]));
        if (!snap.Ok()) {
            return Fail("cannot take snapshots");
        }
        const std::string caption = argv[7];
        const KeyCode enter = XKeysymToKeycode(display, XStringToKeysym("Return"));
        std::vector<char> before = snap.Take();
        const Clock::time_point start = Clock::now();
        XTestFakeKeyEvent(display, enter, True, CurrentTime);
        XTestFakeKeyEvent(display, enter, False, CurrentTime);
        XFlush(display);
        double captionAt = -1.0;
        // Whole-window snapshots cost a few milliseconds; every 20 ms leaves the program its processors.
        const Watch w = WatchUntilStill(snap, before, start, std::atof(argv[8]), std::atof(argv[9]), 20.0,
                                        true, [&](double now) {
                                            if (captionAt < 0.0 && Caption(display, window) == caption) {
                                                captionAt = now;
                                            }
                                            return captionAt >= 0.0;
                                        });
        std::printf("%.1f %.1f %.1f\n", w.firstChange, w.lastChange, captionAt);
    } else if (mode == "dab" && argc == 10) {
        const int px = Number(argv[2]);
        const int py = Number(argv[3]);
        Snapshot snap(display, Number(argv[4]), Number(argv[5]), Number(argv[6]), Number(argv[7]));
        if (!snap.Ok()) {
            return Fail("cannot take snapshots");
        }
        const double settle = std::atof(argv[8]);
        const double timeout = std::atof(argv[9]);
        XTestFakeMotionEvent(display, DefaultScreen(display), px, py, CurrentTime);
        XFlush(display);
        // The brush outline follows the pointer: let it be drawn before the clock starts.
        WatchUntilStill(snap, snap.Take(), Clock::now(), settle, timeout, 1.0, false,
                        [](double) { return true; });
        const Clock::time_point start = Clock::now();
        std::vector<char> before = snap.Take();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        const Watch down =
            WatchUntilStill(snap, before, start, settle, timeout, 0.5, true, [](double) { return true; });
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        const Watch up = WatchUntilStill(snap, snap.Take(), start, settle, timeout + MsSince(start), 1.0,
                                         false, [](double) { return true; });
        std::printf("%.2f %.2f %.2f\n", down.firstChange, down.lastChange,
                    up.lastChange >= 0.0 ? up.lastChange : down.lastChange);
    } else if (mode == "keys" && argc >= 9) {
        const int keys = argc - 8;
        Snapshot snap(display, Number(argv[2 + keys]), Number(argv[3 + keys]), Number(argv[4 + keys]),
                      Number(argv[5 + keys]));
        if (!snap.Ok()) {
            return Fail("cannot take snapshots");
        }
        std::vector<KeyCode> codes;
        for (int i = 0; i < keys; ++i) {
            codes.push_back(XKeysymToKeycode(display, XStringToKeysym(argv[2 + i])));
        }
        std::vector<char> before = snap.Take();
        const Clock::time_point start = Clock::now();
        for (const KeyCode c : codes) {
            XTestFakeKeyEvent(display, c, True, CurrentTime);
        }
        for (auto c = codes.rbegin(); c != codes.rend(); ++c) {
            XTestFakeKeyEvent(display, *c, False, CurrentTime);
        }
        XFlush(display);
        const Watch w = WatchUntilStill(snap, before, start, std::atof(argv[6 + keys]),
                                        std::atof(argv[7 + keys]), 1.0, true, [](double) { return true; });
        std::printf("%.2f %.2f\n", w.firstChange, w.lastChange);
    } else {
        XCloseDisplay(display);
        return Fail(
            "usage: screen-watch open WINDOW X Y W H CAPTION SETTLE_MS TIMEOUT_MS | dab PX PY X Y W H "
            "SETTLE_MS TIMEOUT_MS | keys KEYSYM... X Y W H SETTLE_MS TIMEOUT_MS");
    }
    XCloseDisplay(display);
    return 0;
}
