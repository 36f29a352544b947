#pragma once
// The view's status line and its busy state: the texts the status pane shows (a message, the progress of
// a long piece of work, the time it took), the wait cursor while the window's thread is held, and the
// clock of that work, which stands while a dialog waits for the user.

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

class ViewBusy {
public:
    // `window` is the widget whose window ShowNow repaints; `statusChanged` hears every new status text.
    ViewBusy(QWidget& window, std::function<void(const QString&)> statusChanged);
    ~ViewBusy();
    ViewBusy(const ViewBusy&) = delete;
    ViewBusy& operator=(const ViewBusy&) = delete;

    // ---- The status line ----
    void SetStatusText(const std::string& text);
    const QString& StatusText() const { return statusText_; }
    // The status text changed less than `millis` milliseconds ago.
    bool StatusNewerThan(qint64 millis) const {
        return statusSince_.isValid() && statusSince_.elapsed() < millis;
    }
    void ShowProgress(const std::string& text, int percent);
    // A document's progress: the pane changes only when its text does.
    void ReportProgress(int phase, int percent);

    // ---- The busy state ----
    // The wait cursor and the busy clock start; `text`, when given, goes on the status line.
    void Begin(const char* text);
    // The status line tells how long the work took; the ordinary cursor comes back.
    void End();
    bool Busy() const { return busyCursor_; }
    // A dialog or message box opens (true) or closed (false): the busy clock stops meanwhile.
    void WaitForUser(bool waiting);
    // Lets the wait cursor and the busy text reach the screen, and a dialog just closed leave it, before a
    // long piece of work holds the window's thread. No input is handled meanwhile.
    void ShowNow();
    // After a command or a stroke that was busy: the presses, keys and wheel turns the user gave
    // meanwhile are dropped, so that no click on the frozen picture becomes paint afterwards.
    void DiscardInputMadeWhileBusy();

private:
    void SetText(const QString& text);

    QWidget& window_;
    std::function<void(const QString&)> statusChanged_;
    QString statusText_;
    QElapsedTimer statusSince_; // when the status text last changed
    bool busyCursor_ = false;
    bool busySinceInput_ = false; // Begin ran since the queued input was last dropped
    QElapsedTimer busyStart_;
    qint64 busyWorked_ = 0;    // milliseconds of work before the last wait for the user
    bool busyWaiting_ = false; // the busy clock stands while a dialog waits for the user
    int waitDepth_ = 0;
};
