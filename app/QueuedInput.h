#pragma once

#include <memory>
// Input the user gives while the window's thread is busy with a long piece of work (a new canvas, a
// load, a save, a full redraw, a long path) waits in the window system's queue and would reach the
// windows once the work is over: clicks made on the frozen picture would become dots of paint, keys and
// clicks on the menu would start commands nobody asked for any more.

// Delivers what waits in the queue with every press, double click, key, shortcut and wheel turn taken
// out, so that only what the user does afterwards counts. Releases and moves still arrive: they finish
// nothing that a press did not start, and a release that never came would leave a button held. A close
// asked for meanwhile is refused. Timers do not run meanwhile.
void DiscardQueuedInput();

class QObject;

// Long work that lets the window paint meanwhile (a full redraw shows its bands as they come): while the
// scope lives, every press, double click, key, shortcut and wheel turn that reaches the application is
// dropped as DiscardQueuedInput drops it, at once, while the busy cursor says so. Input held back from a
// nested event loop would otherwise reach the windows only after the work, and a click on the picture
// being drawn would become a dot of paint.
class InputDropScope {
public:
    InputDropScope();
    ~InputDropScope();
    InputDropScope(const InputDropScope&) = delete;
    InputDropScope& operator=(const InputDropScope&) = delete;
    // Lets the window system have what was drawn and delivers what waits, the input above dropped.
    static void ShowWork();

private:
    std::unique_ptr<QObject> filter_;
};
