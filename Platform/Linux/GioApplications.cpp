/*
 * Turns GIO's entries for a MIME type into a list for the user to choose from, and starts a chosen
 * entry by its id. forType() filters and orders the entries and copies their strings, so nothing
 * of GIO's outlives the call. launch() looks the id up afresh, so an entry removed in between
 * makes it return false.
 */
#include "Platform/Linux/GioApplications.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

// GIO's headers use "signals" as a name; Qt's keyword macro must not see them.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace Platform::Linux {

namespace {

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

QString iconName(GAppInfo* info)
{
    GIcon* icon = g_app_info_get_icon(info); // owned by the info
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? text(names[0]) : QString();
    }
    // Other icons are written in GIO's text form, which for a local file icon is its path. The
    // string is ours to free, and null becomes an empty name.
    gchar* printed = g_icon_to_string(icon);
    const QString name = text(printed);
    g_free(printed);
    return name;
}

// Compares the start of the id without regard to case, so "Morvex.desktop" and
// "morvex-edit.desktop" both match.
bool isMorvex(const QString& id) { return id.startsWith(QLatin1String("morvex"), Qt::CaseInsensitive); }

} // namespace

QList<Workspace::Application> GioApplications::forType(const QString& mimeType)
{
    const QByteArray type = mimeType.toUtf8();
    gchar* contentType = g_content_type_from_mime_type(type.constData());
    if (!contentType)
        return {};
    QList<Workspace::Application> result;
    QSet<QString> seen;
    GAppInfo* fallback = g_app_info_get_default_for_type(contentType, FALSE);
    // The id is copied before the reference is dropped; without a default it is empty, and no
    // listed entry can equal it because empty ids are skipped below.
    const QString defaultId = fallback ? text(g_app_info_get_id(fallback)) : QString();
    if (fallback)
        g_object_unref(fallback);
    QList<Workspace::Application> others;
    GList* all = g_app_info_get_all_for_type(contentType);
    for (GList* it = all; it; it = it->next) {
        auto* info = static_cast<GAppInfo*>(it->data);
        const QString id = text(g_app_info_get_id(info));
        const QString name = text(g_app_info_get_name(info));
        if (id.isEmpty() || name.isEmpty() || isMorvex(id) || seen.contains(id) || !g_app_info_should_show(info))
            continue;
        seen.insert(id);
        // The default is marked only if it passed the filter above. When it is hidden or is Morvex
        // itself, the list has no default and starts with the first of the others.
        Workspace::Application app{id, name, iconName(info), id == defaultId};
        if (app.isDefault)
            result.append(app);
        else
            others.append(app);
    }
    g_list_free_full(all, g_object_unref);
    g_free(contentType);
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    result.append(others);
    return result;
}

bool GioApplications::launch(const QString& applicationId, const QString& filePath)
{
    if (!QFileInfo(filePath).isFile())
        return false;
    const QByteArray id = applicationId.toUtf8();
    GDesktopAppInfo* info = g_desktop_app_info_new(id.constData());
    if (!info)
        return false;
    // The path is made absolute first, because a relative one would not give a complete file URI.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toEncoded();
    GList* uris = g_list_append(nullptr, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &error);
    // Frees only the list node; the text belongs to `uri`.
    g_list_free(uris);
    if (error)
        g_error_free(error);
    g_object_unref(info);
    return started;
}

} // namespace Platform::Linux
