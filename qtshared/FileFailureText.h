#pragma once
// Messages of failed opens and saves: the program's text for the failure, then the file's name and the
// reason the system gave (in the system's language), or what the program found wrong with the file.

#include <QString>
#include <optional>

#include "persistence/FileFailure.h"

// The reason of a failure as one line; empty when nothing is known.
QString FileFailureReason(const FileFailure& failure);
// `described` (for example "ﾌｧｲﾙを開けませんでした。"), then "ファイル: " and the path as the system writes
// it, then "理由: " and the reason when one is known.
QString FileFailureMessage(const QString& described, const QString& path,
                           const std::optional<FileFailure>& failure);
