#pragma once

#include "DesignSystem/Theme.h"
#include "QuickAccess/ToastContent.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The notice for files refused one by one, each with why: one is named with its reason, more
// are counted and the first three named. `outcome` ends the message (" could not be opened"),
// `files` counts them ("files"); an empty path reads as `unnamed`.
namespace RefusedFilesToast {

inline QString quotedName(const QString& path, const QString& unnamed)
{
    return path.isEmpty() ? unnamed : QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D");
}

inline ToastContent make(const QList<std::pair<QString, QString>>& refused, const QString& outcome, const QString& files,
                         const QString& unnamed = {})
{
    constexpr qsizetype namesInDetail = 3;
    ToastContent content;
    content.icon = QStringLiteral("exclamationmark.triangle.fill");
    content.iconTint = Theme::Colors::error().current();
    if (refused.size() == 1) {
        content.message = quotedName(refused.first().first, unnamed) + outcome;
        content.detail = refused.first().second;
        return content;
    }
    content.message = QString::number(refused.size()) + QLatin1Char(' ') + files + outcome;
    QStringList names;
    for (qsizetype i = 0; i < refused.size() && i < namesInDetail; ++i)
        names.append(quotedName(refused.at(i).first, unnamed));
    QString detail = names.join(QStringLiteral(", "));
    if (refused.size() > namesInDetail)
        detail += QStringLiteral(" and %1 more").arg(refused.size() - namesInDetail);
    content.detail = detail;
    return content;
}

} // namespace RefusedFilesToast
