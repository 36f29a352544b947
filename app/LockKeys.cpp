/*
 * Reports whether caps, num and scroll lock are on: on Windows from the key toggles, elsewhere
 * from the LED folders under /sys/class/leds.
 */
#include "app/LockKeys.h"

#include <QDir>
#include <QFile>

#include "engine/WindowsHeaders.h"

namespace {
bool AnyLightOn(const QDir& folder, const QString& suffix) {
    const QStringList names =
        folder.entryList({QStringLiteral("*::") + suffix}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile file(folder.filePath(name + QStringLiteral("/brightness")));
        // A lock counts as on when any matching LED has a brightness above 0; a file that cannot
        // be read or holds no number counts as 0.
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().toInt() > 0) {
            return true;
        }
    }
    return false;
}
} // namespace

LockKeyState ReadLockKeys(const QString& ledsFolder) {
    const QDir folder(ledsFolder);
    LockKeyState state;
    if (!folder.exists()) {
        // Without the folder, the state stays as LockKeyState starts it.
        return state;
    }
    state.capsLock = AnyLightOn(folder, QStringLiteral("capslock"));
    state.numLock = AnyLightOn(folder, QStringLiteral("numlock"));
    state.scrollLock = AnyLightOn(folder, QStringLiteral("scrolllock"));
    return state;
}

LockKeyState CurrentLockKeys() {
#ifdef _WIN32
    // The low bit of a key's state is its toggle.
    LockKeyState state;
    state.capsLock = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    state.numLock = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.scrollLock = (::GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
#else
    return ReadLockKeys(QStringLiteral("/sys/class/leds"));
#endif
}
