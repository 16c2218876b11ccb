// GIO's headers come first: Qt's keyword macros would rewrite some of their names.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "Platform/Linux/GioApplicationDatabase.h"

#include "Platform/Log.h"

#include <QByteArray>
#include <QUrl>

#include <memory>

namespace Platform::Linux {

namespace {

// Drops the one reference the pointer owns. unique_ptr does not call its deleter for null, so a
// failed lookup can be wrapped without a check.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, ObjectUnref>;

struct FreeString {
    void operator()(gchar* s) const { g_free(s); }
};
using StringPtr = std::unique_ptr<gchar, FreeString>;

QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Gives the first name of a themed icon, the preferred one, or the local path of a file icon. No
// icon, or one of another kind, gives an empty string.
QString iconName(GAppInfo* info)
{
    GIcon* icon = g_app_info_get_icon(info); // owned by the info
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? fromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        // The path is null for a file that has no local path; fromUtf8 turns that into an empty
        // string.
        const StringPtr path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        return fromUtf8(path.get());
    }
    return {};
}

// Copies the strings out, so the result outlives `info`, which stays the caller's. An entry
// without an id is dropped, since launch() finds applications by id alone.
std::optional<WorkspaceApplication> describe(GAppInfo* info)
{
    if (!info || !g_app_info_get_id(info))
        return std::nullopt;
    WorkspaceApplication app;
    app.id = fromUtf8(g_app_info_get_id(info));
    app.name = fromUtf8(g_app_info_get_display_name(info));
    app.iconName = iconName(info);
    if (G_IS_DESKTOP_APP_INFO(info))
        app.path = fromUtf8(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
    // An entry with no file name of its own still gets a non-empty path: its id.
    if (app.path.isEmpty())
        app.path = app.id;
    return app;
}

} // namespace

std::optional<WorkspaceApplication> GioApplicationDatabase::defaultFor(const QString& mimeType)
{
    const QByteArray type = mimeType.toUtf8();
    const AppInfoPtr info(g_app_info_get_default_for_type(type.constData(), FALSE));
    return describe(info.get());
}

std::vector<WorkspaceApplication> GioApplicationDatabase::allFor(const QString& mimeType)
{
    const QByteArray type = mimeType.toUtf8();
    GList* list = g_app_info_get_all_for_type(type.constData());
    std::vector<WorkspaceApplication> apps;
    for (GList* l = list; l; l = l->next) {
        if (const auto app = describe(G_APP_INFO(l->data)))
            apps.push_back(*app);
    }
    // The list owns a reference to each entry as well as its nodes; this releases both, including
    // entries that describe() turned down.
    g_list_free_full(list, g_object_unref);
    return apps;
}

bool GioApplicationDatabase::launch(const QString& applicationId, const QString& filePath)
{
    const QByteArray id = applicationId.toUtf8();
    const AppInfoPtr info(G_APP_INFO(g_desktop_app_info_new(id.constData())));
    if (!info)
        return false;
    const QByteArray uri = QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded).toUtf8();
    // A one-element list on the stack, borrowing the bytes of `uri`. It must not go to
    // g_list_free, and `uri` has to live until the launch call returns.
    GList uris{const_cast<char*>(uri.constData()), nullptr, nullptr};
    GError* error = nullptr;
    const bool started = g_app_info_launch_uris(info.get(), &uris, nullptr, &error);
    if (!started) {
        logFailure(QStringLiteral("Morvex could not start ") + applicationId + QStringLiteral(": ")
                   + fromUtf8(error ? error->message : nullptr));
        g_clear_error(&error);
    }
    return started;
}

} // namespace Platform::Linux
