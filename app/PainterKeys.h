#pragma once
// The keys painters bring from other painting programs, taken in every window of the program (the main
// window and both tool windows) but never from a field that takes text, nor from a modal dialog or an
// open menu: Esc drops the path under way before it hides a tool window, Space held pans, [ and ] size
// the brush, Tab hides and shows the tool windows.

#include <QObject>

class COvaneView;
class QKeyEvent;
class QWidget;

class PainterKeys : public QObject {
public:
    // Watches the whole application's keys for `view`'s windows while it lives.
    explicit PainterKeys(COvaneView* view);
    ~PainterKeys() override;

    // A widget with the focus that takes typed text (a line edit, a spin box, an editable list): the keys
    // are its own.
    static bool TakesText(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPress(QWidget* receiver, QKeyEvent* event);
    bool KeyRelease(QWidget* receiver, QKeyEvent* event);
    bool ForThePainting(const QWidget* receiver) const;

    COvaneView* view_;
};
