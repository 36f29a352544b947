#pragma once
// "新規作成": asks for the size of a new canvas. The caller sets width and height, runs the dialog and
// reads them back after OK. Both fields take whole numbers only; OK with a size out of range shows the
// range's message and keeps the dialog open with the field at fault selected.

#include <QDialog>
#include <cstdint>
#include <functional>

#include "engine/ResultCode.h"

class QLineEdit;

class CDlgNewImage : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNewImage(QWidget* parent = nullptr);

    std::int32_t width = 0;
    std::int32_t height = 0;
    // 0 when a canvas of this size may be made, else the code that refuses it; without one only sides
    // below 1 are refused.
    std::function<ResultCode(std::int32_t width, std::int32_t height)> sizeCheck;

    // The fields take width and height when the dialog starts.
    void showEvent(QShowEvent* event) override;
    // OK: closes the dialog only for a size that may be made.
    void accept() override;
    // Reads the fields back when the dialog ends, after OK as well as after キャンセル.
    void done(int result) override;

    // The numbers of the size buttons 1024..1031.
    struct Preset {
        int id;
        int width;
        int height;
    };
    static const Preset Presets[8];
    // A field's text as a signed integer; text that is not a number reads as 0, a number past the range
    // of an integer as the nearest integer.
    static std::int32_t ReadInt(const QString& text);

private:
    void LoadFields();
    // The field whose value is out of range and the code that says so; no field when the size is fine.
    std::pair<QLineEdit*, ResultCode> Refusal() const;

    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    bool loaded_ = false;
};
